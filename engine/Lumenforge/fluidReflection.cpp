// The water reflection holders, their kit-wide limits and the script functions that set them.
#include "Lumenforge/fluidReflection.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "platform/platform.h"

namespace
{
S32 sReflectionSizeLimit = 1;
bool sRefractionAllowed = false;
/// The reflection texture's colour and depth bits.
const S32 ReflectionColorBits = 32;
const S32 ReflectionDepthBits = 24;

void releaseTexture(RenderTexture*& texture)
{
   if (gRenderTextureManager)
      gRenderTextureManager->releaseTexture(texture);
   texture = nullptr;
}
} // namespace

namespace LFFluid
{
S32 raiseToPowerOfTwo(S32 size)
{
   S32 power = 1;
   while (power < size && power < (1 << 30))
      power <<= 1;
   return power;
}

void setReflectionSizeLimit(S32 size)
{
   sReflectionSizeLimit = raiseToPowerOfTwo(size);
}

S32 getReflectionSizeLimit()
{
   return sReflectionSizeLimit;
}

void setRefractionAllowed(bool allowed)
{
   sRefractionAllowed = allowed;
}

bool isRefractionAllowed()
{
   return sRefractionAllowed;
}
} // namespace LFFluid

FluidReflection::FluidReflection() : mSize(sReflectionSizeLimit), mRefract(sRefractionAllowed) {}

FluidReflection::~FluidReflection()
{
   releaseTexture(mTexture);
}

void FluidReflection::setReflectionSize(S32 size)
{
   mSize = LFFluid::raiseToPowerOfTwo(size > sReflectionSizeLimit ? sReflectionSizeLimit : size);
   if (mTexture && mTexture->getWidth() != RenderTextureManager::textureSide(mSize))
      releaseTexture(mTexture);
   if (!mTexture && mSize >= 2 && gRenderTextureManager)
   {
      RenderTextureFormat requested;
      requested.colorBits = ReflectionColorBits;
      requested.depthBits = ReflectionDepthBits;
      RenderTextureFormat format;
      gRenderTextureManager->chooseFormat(requested, format);
      mTexture = gRenderTextureManager->createTexture(mSize, mSize, format);
   }
}

void FluidReflection::setRefraction(bool refract)
{
   mRefract = refract && sRefractionAllowed;
}

void FluidReflection::setupReflection(MatrixF* camera, const PlaneF& plane)
{
   setReflectionSize(mSize);
   ShaderKitRenderState::setReflection(camera, plane, mTexture);
}

void FluidReflection::bindTexture(U32 unit) const
{
   if (mTexture)
      mTexture->bind(unit);
}

void FluidReflection::drawRefractionMask(const void*, const U16*, U32, U32)
{
   // The mask is drawn for the water shader, which the kit does not have yet.
}

bool FluidReflection::setupShader(bool, U32)
{
   return false;
}

namespace
{
// The two script functions of the namespace LFFluid.
void lfFluidSetReflectionSize(SimObject*, S32, const char** argv)
{
   const S32 requested = Platform::atoi(argv[1]);
   const S32 size = LFFluid::raiseToPowerOfTwo(requested == 0 ? 1 : requested);
   LFFluid::setReflectionSizeLimit(size);
   Con::setIntVariable("$pref::Water::reflectionSize", size);
}
ConsoleFunctionRegistration gLFFluidSetReflectionSize("LFFluid", "setReflectionSize", lfFluidSetReflectionSize, "",
                                                      2, 2);

void lfFluidEnableRefraction(SimObject*, S32, const char** argv)
{
   const bool allowed = Platform::atob(argv[1]);
   LFFluid::setRefractionAllowed(allowed);
   Con::setBoolVariable("$pref::Water::Refract", allowed);
}
ConsoleFunctionRegistration gLFFluidEnableRefraction("LFFluid", "enableRefraction", lfFluidEnableRefraction, "", 2,
                                                     2);
} // namespace
