// The water reflection holders, their kit-wide limits and the script functions that set them.
#include "Lumenforge/fluidReflection.h"
#include "Lumenforge/material.h"
#include "Lumenforge/materialManager.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/shaderManager.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "dgl/dgl.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"

namespace
{
S32 sReflectionSizeLimit = 1;
bool sRefractionAllowed = false;
/// The reflection texture's colour and depth bits.
const S32 ReflectionColorBits = 32;
const S32 ReflectionDepthBits = 24;

// Nulls the caller's pointer whether or not a manager is there, so no holder keeps an address it
// has given up. Once the manager is gone the pointer is only forgotten.
void releaseTexture(RenderTexture*& texture)
{
   if (gRenderTextureManager)
      gRenderTextureManager->releaseTexture(texture);
   texture = nullptr;
}
} // namespace

namespace LFFluid
{
// Zero, negative sizes and 1 are answered here, before textureSide is asked; 300 gives 512, where
// the driver's largest texture allows it.
S32 raiseToPowerOfTwo(S32 size)
{
   return size > 1 ? S32(RenderTextureManager::textureSide(size)) : 1;
}

void setReflectionSizeLimit(S32 size)
{
   // Existing holders are not touched. A lowered limit reaches a holder at its next
   // setupReflection, which passes its own size through the limit again. A raised limit does not
   // enlarge it that way, since mSize was already lowered; it needs a new setReflectionSize.
   sReflectionSizeLimit = raiseToPowerOfTwo(size);
}

S32 getReflectionSizeLimit()
{
   return sReflectionSizeLimit;
}

void setRefractionAllowed(bool allowed)
{
   // Holders read the switch only when made and in setRefraction, so one that already refracts
   // goes on until its flag is set again.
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
   // Lowering comes before raising. With a limit of 512, a request of 2000 becomes 512 and one of
   // 300 also becomes 512; since the limit is itself a power of two, the raise cannot pass it.
   mSize = LFFluid::raiseToPowerOfTwo(size > sReflectionSizeLimit ? sReflectionSizeLimit : size);
   if (mTexture && mTexture->getWidth() != RenderTextureManager::textureSide(mSize))
      releaseTexture(mTexture);
   // Size 1 stands for no reflection. If creation gave null, the next call tries again, because
   // the test is on the pointer and not on a change of size.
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
   // Applying the current size again picks up a lowered limit and makes a missing texture, so this
   // has to come before mTexture is handed over as the target. At size 1 that target is null.
   setReflectionSize(mSize);
   ShaderKitRenderState::setReflection(camera, plane, mTexture);
}

void FluidReflection::bindTexture(U32 unit) const
{
   if (mTexture)
      mTexture->bind(unit);
}

namespace
{
/// Binds the named material; false when it is missing or has no shader.
bool bindMaterial(const char* name)
{
   Material* material = gMaterialManager ? gMaterialManager->findByName(name) : nullptr;
   return material && material->bind();
}

/// "RefractTexSize" and "TexRatio": the screen copy's size (the window's raised to powers of
/// two) and the part of it the window fills.
void setRefractionParameters()
{
   // A window of 800 x 600 gives a copy of 1024 x 1024 and a ratio of about 0.78 by 0.59. Callers
   // have already checked gShaderManager.
   const Point2I window = Platform::getWindowSize();
   const F32 width = F32(RenderTextureManager::textureSide(window.x));
   const F32 height = F32(RenderTextureManager::textureSide(window.y));
   gShaderManager->setParameter2f("RefractTexSize", width, height);
   gShaderManager->setParameter2f("TexRatio", F32(window.x) / width, F32(window.y) / height);
}
} // namespace

void FluidReflection::drawRefractionMask(const void* vertices, const U16* indices, U32 stride, U32 indexCount)
{
   // Leaving here, before any GL state has changed, means there is nothing to restore.
   if (!setupShader(false, true))
      return;
   // This saves the enable flags only. The array buffer binding, the client vertex array and the
   // colour mask are outside it and are put back by hand below.
   glPushAttrib(GL_ENABLE_BIT);
   glDisable(GL_CULL_FACE);
   glDisable(GL_DEPTH_TEST);
   glDisable(GL_BLEND);
   glDisable(GL_ALPHA_TEST);
   glDisable(GL_FOG);
   glDisable(GL_LIGHTING);
   // The mesh is in client memory: no array buffer while it draws.
   GLint arrayBuffer = 0;
   if (gGLCaps.vertexBufferObjects)
   {
      // With a buffer bound, glVertexPointer would take the address as an offset into that buffer.
      glGetIntegerv(GL_ARRAY_BUFFER_BINDING_ARB, &arrayBuffer);
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
   }
   glEnableClientState(GL_VERTEX_ARRAY);
   glVertexPointer(3, GL_FLOAT, GLsizei(stride), vertices);
   // Only alpha is written; depth stays as it was too, since GL writes no depth while the depth
   // test is off.
   glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_TRUE);
   glDrawElements(GL_TRIANGLES, GLsizei(indexCount), GL_UNSIGNED_SHORT, indices);
   glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
   glDisableClientState(GL_VERTEX_ARRAY);
   if (gGLCaps.vertexBufferObjects)
      glBindBufferARB(GL_ARRAY_BUFFER_ARB, GLuint(arrayBuffer));
   gShaderManager->unbindShader();
   glPopAttrib();
   dglSetCanonicalState();
}

// The order of the tests decides the material: the mask ignores size and refraction, and a
// submerged camera without refraction falls through to "waterReflectOnly". Parameters are set
// after the bind, because GLSL uniforms go to the program in use.
bool FluidReflection::setupShader(bool cameraSubmerged, bool maskPass)
{
   if (!gShaderManager)
      return false;
   if (maskPass)
      return bindMaterial("waterRefractionMask");
   if (cameraSubmerged && mRefract)
   {
      if (!bindMaterial("waterSubmerged"))
         return false;
      setRefractionParameters();
      return true;
   }
   if (mRefract)
   {
      // The size is tested first, so that no material is left bound when there is no reflection to
      // show. The submerged case above has no such test and works at size 1.
      if (mSize <= 1 || !bindMaterial("waterReflectRefract"))
         return false;
      gShaderManager->setParameter1f("ReflectTexSize", F32(mSize));
      setRefractionParameters();
      return true;
   }
   if (mSize <= 1 || !bindMaterial("waterReflectOnly"))
      return false;
   gShaderManager->setParameter1f("ReflectTexSize", F32(mSize));
   return true;
}

namespace
{
// The two script functions of the namespace LFFluid.
void lfFluidSetReflectionSize(SimObject*, S32, const char** argv)
{
   const S32 requested = Platform::atoi(argv[1]);
   // The preference receives the raised value, not the request: asking for 300 stores 512.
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
