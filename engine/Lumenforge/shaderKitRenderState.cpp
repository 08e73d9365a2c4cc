// The shader kit's render state: the render target's size and the reflection pass.
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/renderTexture.h"
#include "Lumenforge/fluidReflection.h"
#include "platform/glApi.h"
#include "platform/platformWindow.h"

Point2I ShaderKitRenderState::getTargetSize()
{
   if (smTargetSize.x > 0 && smTargetSize.y > 0)
      return smTargetSize;
   return Platform::getWindowSize();
}

void ShaderKitRenderState::setReflection(MatrixF* camera, const PlaneF& plane, RenderTexture* target)
{
   smReflectionTarget = target;
   *camera = mirrorCamera(*camera, plane);
}

bool ShaderKitRenderState::beginReflectionRender()
{
   if (!smReflectionTarget)
      return false;
   smReflectionActive = true;
   RenderTextureManager::setRenderTarget(smReflectionTarget);
   return true;
}

void ShaderKitRenderState::endReflectionRender()
{
   RenderTextureManager::setRenderTarget(nullptr);
   smReflectionTarget = nullptr;
   smReflectionActive = false;
}

MatrixF ShaderKitRenderState::mirrorCamera(const MatrixF& camera, const PlaneF& plane)
{
   const Point3F normal(plane.x, plane.y, plane.z);
   const Point3F position = camera.getPosition();
   MatrixF mirrored(true);
   for (S32 axis = 0; axis < 3; axis++)
   {
      const Point3F v = camera.getColumn(axis);
      mirrored.setColumn(axis, v - normal * (2.0f * mDot(v, normal)));
   }
   const F32 distance = mDot(normal, position) + plane.d;
   mirrored.setPosition(position - normal * (2.0f * distance));
   return mirrored;
}

void ShaderKitRenderState::copyScreen()
{
   GLint viewport[4];
   glGetIntegerv(GL_VIEWPORT, viewport);
   if (viewport[2] <= 0 || viewport[3] <= 0)
      return;
   const Point2I size(LFFluid::raiseToPowerOfTwo(viewport[2]), LFFluid::raiseToPowerOfTwo(viewport[3]));
   if (smScreenTexture && size != smScreenTextureSize)
      releaseScreenCopy();
   if (!smScreenTexture)
   {
      glGenTextures(1, &smScreenTexture);
      glBindTexture(GL_TEXTURE_2D, smScreenTexture);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, size.x, size.y, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
      smScreenTextureSize = size;
   }
   glBindTexture(GL_TEXTURE_2D, smScreenTexture);
   glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, viewport[0], viewport[1], viewport[2], viewport[3]);
   glBindTexture(GL_TEXTURE_2D, 0);
}

void ShaderKitRenderState::bindScreenCopy(U32 unit)
{
   if (gGLCaps.multitexture)
      glActiveTextureARB(GL_TEXTURE0_ARB + unit);
   glBindTexture(GL_TEXTURE_2D, smScreenTexture);
}

void ShaderKitRenderState::releaseScreenCopy()
{
   if (smScreenTexture)
      glDeleteTextures(1, &smScreenTexture);
   smScreenTexture = 0;
   smScreenTextureSize = Point2I(0, 0);
}
