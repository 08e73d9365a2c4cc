// The shader kit's render state: the render target's size and the reflection pass.
#include "Lumenforge/shaderKitRenderState.h"
#include "Lumenforge/renderTexture.h"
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
