// What renderers read of the shader kit's render state: whether a reflection pass is being
// drawn (the scene neither advances its frame times nor draws unflipped then, and the pixel
// scale stays as it was) and the size of the current render target, which is the window's
// while no off-screen target is bound. Main thread only.
#pragma once

#include "math/mPoint.h"

class ShaderKitRenderState
{
public:
   static bool isReflectionActive() { return smReflectionActive; }
   static void setReflectionActive(bool active) { smReflectionActive = active; }

   /// The size of the bound render target, else of the window ((0, 0) without one).
   static Point2I getTargetSize();
   /// Binds an off-screen target of that size; (0, 0) returns to the window.
   static void setTargetSize(const Point2I& size) { smTargetSize = size; }

private:
   static inline bool smReflectionActive = false;
   static inline Point2I smTargetSize = Point2I(0, 0);
};
