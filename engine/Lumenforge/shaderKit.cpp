// The shader kit's start-up, device change and shutdown, and the kit's GL queries.
#include "Lumenforge/shaderKit.h"

#include "Lumenforge/drlPass.h"
#include "Lumenforge/fluidReflection.h"
#include "Lumenforge/materialManager.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"
#include "Lumenforge/vertexBufferObject.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/glApi.h"

bool hasCurrentGLContext()
{
   const GLEntry& entry = gGLEntries[GLIndex_wglGetCurrentContext];
   return entry.loaded != GLBinding::getStub(GLIndex_wglGetCurrentContext) && wglGetCurrentContext() != nullptr;
}

bool isShaderKitUp()
{
   return gShaderManager != nullptr;
}

bool initShaderKit()
{
   if (isShaderKitUp())
      return true;
   ShaderManager::create();
   VBOManager::create();
   MaterialManager::create();
   RenderTextureManager::create();
   DRLPass::create();
   ShaderKitRenderState::create();
   LFFluid::setReflectionSizeLimit(Con::getIntVariable("$pref::Water::reflectionSize", 1));
   LFFluid::setRefractionAllowed(Con::getBoolVariable("$pref::Water::refract", false));
   gMaterialManager->adoptRegisteredMaterials();
   return true;
}

void killShaderKit()
{
   if (gShaderManager)
      gShaderManager->killShaders();
   if (gVBOManager)
      gVBOManager->killBuffers();
   if (gRenderTextureManager)
      gRenderTextureManager->killTextures();
}

void resurrectShaderKit()
{
   if (!isShaderKitUp())
      return;
   // The display device detects the new context's extensions only after this step: the
   // entry points the kit's objects need are bound here first.
   GLBinding::bindNamedExtensions();
   if (gShaderManager)
      gShaderManager->resurrectShaders();
   if (gVBOManager)
      gVBOManager->resurrectBuffers();
   if (gRenderTextureManager)
      gRenderTextureManager->resurrectTextures();
}

void shutdownShaderKit()
{
   if (!isShaderKitUp())
      return;
   ShaderManager::destroy();
   VBOManager::destroy();
   MaterialManager::destroy();
   RenderTextureManager::destroy();
   // The render-texture manager freed the pass's targets with its own.
   DRLPass::destroy();
   ShaderKitRenderState::destroy();
}

namespace
{
/// A GL string of the current context; "" without one.
const char* glText(GLenum name)
{
   const GLubyte* text = hasCurrentGLContext() ? glGetString(name) : nullptr;
   return text ? reinterpret_cast<const char*>(text) : "";
}
} // namespace

ConsoleFunction(getLFVersion, const char*, 1, 1)
{
   return "LF v0.8 build 0010";
}

ConsoleFunction(getGLRenderer, const char*, 1, 1)
{
   return glText(GL_RENDERER);
}

ConsoleFunction(getGLVendor, const char*, 1, 1)
{
   return glText(GL_VENDOR);
}

ConsoleFunction(getGLVersion, const char*, 1, 1)
{
   return glText(GL_VERSION);
}
