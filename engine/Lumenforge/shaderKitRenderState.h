// The shader kit's render state: the reflection target that redirects a 3D view's rendering
// into a water reflection texture, the mirrored camera it renders with, and the screen copy
// (the window's frame in a texture of power-of-two sides, for refraction and post-processing).
// It is one of the kit's singletons; renderers of every subsystem reach it through the static
// entry points below, which answer as a machine without the kit would while it is down: no
// reflection is active or begins, nothing is copied or bound, and the target size is the
// window's.
//
// A view's reflection pass: the water hooks set a target and mirror the view's camera
// (setReflection); the view renders between beginReflectionRender, which refuses when there
// is no target (no reflection this frame, not an error), and endReflectionRender, which
// returns to the window and consumes the target. While the pass runs, isReflectionActive is
// true: the interior material path and the bloom pass stay off, the scene draws flipped, and
// the drawing layer keeps its pixel scale. Main thread only.
#pragma once

#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "math/mPoint.h"

class RenderTexture;

class ShaderKitRenderState
{
public:
   /// Makes the singleton (nothing when it exists) and deletes it.
   static void create();
   static void destroy();
   static bool exists() { return smState != nullptr; }

   static bool isReflectionActive() { return smState && smState->mReflectionActive; }
   /// The current render target's size, else the window's client size.
   static Point2I getTargetSize();

   /// The target of the next reflection pass (null: none), and the camera mirrored for it
   /// about the plane (unit normal, distance term).
   static void setReflection(MatrixF* camera, const PlaneF& plane, RenderTexture* target);
   /// Starts rendering into the reflection target; false when there is none.
   static bool beginReflectionRender();
   /// Back to the window; the target is consumed.
   static void endReflectionRender();

   /// Copies the window's frame into the screen copy, made (or made again after a resize) at
   /// the window's size raised to powers of two; the frame lands in its lower left corner.
   static void copyScreen();
   /// Binds the screen copy to texture unit 0 + unit, when there is one.
   static void bindScreenCopy(U32 unit);
   static RenderTexture* getScreenCopy() { return smState ? smState->mScreenCopy : nullptr; }
   /// The render-texture manager tells the state of a texture it deletes.
   static void forgetTexture(RenderTexture* texture);

   /// The camera transform mirrored about the plane: each axis v becomes v - 2 (v . n) n and
   /// the position p becomes p - 2 (n . p + d) n. The frame is left-handed, so a view drawn
   /// with it culls front faces.
   static MatrixF mirrorCamera(const MatrixF& camera, const PlaneF& plane);

private:
   ShaderKitRenderState() = default;

   RenderTexture* mReflectionTarget = nullptr;
   RenderTexture* mScreenCopy = nullptr;
   bool mReflectionActive = false;

   static inline ShaderKitRenderState* smState = nullptr;
};
