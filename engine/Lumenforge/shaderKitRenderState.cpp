#include "Lumenforge/shaderKitRenderState.h"

#include "platform/platformWindow.h"

Point2I ShaderKitRenderState::getTargetSize()
{
   if (smTargetSize.x > 0 && smTargetSize.y > 0)
      return smTargetSize;
   return Platform::getWindowSize();
}
