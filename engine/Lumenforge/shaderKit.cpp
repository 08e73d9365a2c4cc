// The shader kit's start-up, device change and shutdown.
#include "Lumenforge/shaderKit.h"
#include "Lumenforge/fluidReflection.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "console/console.h"

bool initShaderKit()
{
   LFFluid::setReflectionSizeLimit(Con::getIntVariable("$pref::Water::reflectionSize", 1));
   LFFluid::setRefractionAllowed(Con::getBoolVariable("$pref::Water::refract", false));
   return true;
}

void killShaderKit()
{
   ShaderKitRenderState::releaseScreenCopy();
   RenderTextureManager::killTextures();
}

void resurrectShaderKit()
{
   RenderTextureManager::resurrectTextures();
}

void shutdownShaderKit()
{
   ShaderKitRenderState::releaseScreenCopy();
   RenderTextureManager::destroy();
}
