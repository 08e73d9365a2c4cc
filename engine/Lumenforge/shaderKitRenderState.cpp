// The shader kit's render state: the reflection pass and the screen copy.
#include "Lumenforge/shaderKitRenderState.h"

#include "Lumenforge/renderTexture.h"
#include "platform/platformWindow.h"

// Redirects drawing into a texture and back through gRenderTextureManager, and keeps the screen
// copy, with the pointers held in smState. A reflection pass runs setReflection,
// beginReflectionRender, the drawing, then endReflectionRender, which clears the target so the
// next pass needs its own setReflection. copyScreen works apart from that sequence. forgetTexture
// keeps both pointers from outliving their textures.
void ShaderKitRenderState::create()
{
   if (!smState)
      smState = new ShaderKitRenderState;
}

void ShaderKitRenderState::destroy()
{
   delete smState;
   smState = nullptr;
}

Point2I ShaderKitRenderState::getTargetSize()
{
   if (const RenderTexture* target = gRenderTextureManager ? gRenderTextureManager->getRenderTarget() : nullptr)
      return Point2I(S32(target->getWidth()), S32(target->getHeight()));
   return Platform::getWindowSize();
}

void ShaderKitRenderState::setReflection(MatrixF* camera, const PlaneF& plane, RenderTexture* target)
{
   if (!smState)
      return;
   // The camera is overwritten in place, so a second call with the same camera and plane would
   // mirror it back.
   smState->mReflectionTarget = target;
   *camera = mirrorCamera(*camera, plane);
}

bool ShaderKitRenderState::beginReflectionRender()
{
   if (!smState || !smState->mReflectionTarget || !gRenderTextureManager)
      return false;
   smState->mReflectionActive = true;
   gRenderTextureManager->setRenderTarget(smState->mReflectionTarget);
   return true;
}

void ShaderKitRenderState::endReflectionRender()
{
   if (!smState)
      return;
   if (gRenderTextureManager)
      gRenderTextureManager->setRenderTarget(nullptr);
   smState->mReflectionTarget = nullptr;
   smState->mReflectionActive = false;
}

MatrixF ShaderKitRenderState::mirrorCamera(const MatrixF& camera, const PlaneF& plane)
{
   const Point3F normal(plane.x, plane.y, plane.z);
   const Point3F position = camera.getPosition();
   MatrixF mirrored(true);
   for (S32 axis = 0; axis < 3; axis++)
   {
      // Axes are directions, so plane.d plays no part here; only the position below uses it.
      const Point3F v = camera.getColumn(axis);
      mirrored.setColumn(axis, v - normal * (2.0f * mDot(v, normal)));
   }
   // For the plane z = 2 (normal 0 0 1, d = -2), a camera at (5, 0, 7) has distance 5 and lands at
   // (5, 0, -3).
   const F32 distance = mDot(normal, position) + plane.d;
   mirrored.setPosition(position - normal * (2.0f * distance));
   return mirrored;
}

void ShaderKitRenderState::copyScreen()
{
   if (!smState || !gRenderTextureManager)
      return;
   const Point2I window = Platform::getWindowSize();
   const U32 width = RenderTextureManager::textureSide(window.x);
   const U32 height = RenderTextureManager::textureSide(window.y);
   // A reference to the member, so when the release below leads to forgetTexture, copy itself
   // reads null and a new texture is made.
   RenderTexture*& copy = smState->mScreenCopy;
   // Sizes are compared after rounding up: going from 1280x720 to 1300x700 keeps the same
   // 2048x1024 texture.
   if (copy && (copy->getWidth() != width || copy->getHeight() != height))
      gRenderTextureManager->releaseTexture(copy);
   if (!copy)
   {
      RenderTextureFormat requested;
      requested.colorBits = 32;
      RenderTextureFormat format;
      gRenderTextureManager->chooseFormat(requested, format);
      copy = gRenderTextureManager->createTexture(window.x, window.y, format);
   }
   if (copy)
      copy->copyFromFrameBuffer();
}

void ShaderKitRenderState::bindScreenCopy(U32 unit)
{
   if (RenderTexture* copy = getScreenCopy())
      copy->bind(unit);
}

void ShaderKitRenderState::forgetTexture(RenderTexture* texture)
{
   if (!smState)
      return;
   if (smState->mReflectionTarget == texture)
      smState->mReflectionTarget = nullptr;
   if (smState->mScreenCopy == texture)
      smState->mScreenCopy = nullptr;
}
