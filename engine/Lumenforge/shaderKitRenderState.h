// The shader kit's render state: the reflection target that redirects a 3D view's rendering
// into a water reflection texture, the mirrored camera it renders with, and what renderers read
// of it: whether a reflection pass is being drawn (the scene neither advances its frame times
// nor draws unflipped then, and the pixel scale stays as it was) and the size of the current
// render target, which is the window's while no off-screen target is bound.
//
// A view's reflection pass: the water hooks set a target and mirror the view's camera
// (setReflection); the view renders between beginReflectionRender, which refuses when there
// is no target (no reflection this frame, not an error), and endReflectionRender, which
// returns to the window and consumes the target.
//
// A refracting water surface samples the frame drawn behind it: copyScreen copies the current
// viewport into the kit's screen texture (made on first use, power-of-two sides, lower left
// corner the viewport's), bindScreenCopy binds it for a shader. Main thread only.
#pragma once

#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

class RenderTexture;

class ShaderKitRenderState
{
public:
   static bool isReflectionActive() { return smReflectionActive; }
   static void setReflectionActive(bool active) { smReflectionActive = active; }

   /// The size of the bound render target, else of the window ((0, 0) without one).
   static Point2I getTargetSize();
   /// Binds an off-screen target of that size; (0, 0) returns to the window.
   static void setTargetSize(const Point2I& size) { smTargetSize = size; }

   /// The target of the next reflection pass (null: none) and the camera mirrored for it about
   /// the plane (unit normal, distance term).
   static void setReflection(MatrixF* camera, const PlaneF& plane, RenderTexture* target);
   /// Starts rendering into the reflection target; false when there is none.
   static bool beginReflectionRender();
   /// Back to the window; the target is consumed.
   static void endReflectionRender();

   /// Copies the current viewport of the frame buffer into the screen texture.
   static void copyScreen();
   /// Binds the screen texture to texture unit 0 + unit (name 0 before the first copy).
   static void bindScreenCopy(U32 unit);
   /// Deletes the screen texture's GL name (the GL context is about to go); the next copy
   /// makes it again.
   static void releaseScreenCopy();

   /// The camera transform mirrored about the plane: each axis and the position reflected. The
   /// frame is left-handed, so a view drawn with it culls front faces.
   static MatrixF mirrorCamera(const MatrixF& camera, const PlaneF& plane);

private:
   static inline bool smReflectionActive = false;
   static inline Point2I smTargetSize = Point2I(0, 0);
   static inline RenderTexture* smReflectionTarget = nullptr;
   static inline U32 smScreenTexture = 0;
   static inline Point2I smScreenTextureSize = Point2I(0, 0);
};
