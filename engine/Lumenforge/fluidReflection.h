// FluidReflection: the water reflection holder that every fluid owns, a square render texture
// into which a 3D view renders the world mirrored about the water plane, and a refraction
// switch. Before a view renders water, it hands the holder the water block's reflection size
// and refraction flag and the water plane (setupReflection); the holder makes its texture the
// reflection target and mirrors the view's camera.
//
// The fluid's shader path goes through the holder too: it hands over its mesh for the
// refraction mask (written into the window's alpha through the material "waterRefractionMask"),
// asks for the water material (setupShader: "waterSubmerged", "waterReflectRefract" or
// "waterReflectOnly", with their size parameters) and binds the reflection texture. Without the
// material it needs the fluid draws its fixed-function passes.
//
// Two settings of the whole kit bound every holder: the reflection size limit (a power of
// two, from "$pref::Water::reflectionSize" when the kit starts; 1 at first, which leaves
// every fluid without a texture) and whether refraction is allowed ("$pref::Water::refract").
// Script changes them through LFFluid::setReflectionSize and LFFluid::enableRefraction.
#pragma once

#include "math/mMatrix.h"
#include "math/mPlane.h"
#include "platform/types.h"

class RenderTexture;

namespace LFFluid
{
/// The limit, raised to a power of two.
void setReflectionSizeLimit(S32 size);
S32 getReflectionSizeLimit();
void setRefractionAllowed(bool allowed);
bool isRefractionAllowed();
/// The next power of two of a size (in 64-bit arithmetic, at most GL_MAX_TEXTURE_SIZE while a
/// context is current), 1 for anything not above 1.
S32 raiseToPowerOfTwo(S32 size);
} // namespace LFFluid

class FluidReflection
{
public:
   /// Size the limit, refraction the switch, no texture.
   FluidReflection();
   ~FluidReflection();
   FluidReflection(const FluidReflection&) = delete;
   FluidReflection& operator=(const FluidReflection&) = delete;

   /// The size lowered to the limit and raised to at least 1 and to a power of two. A texture
   /// of another size is dropped; a size of at least 2 makes one when there is none.
   void setReflectionSize(S32 size);
   S32 getReflectionSize() const { return mSize; }
   /// Refraction only when both the flag and the kit's switch are set.
   void setRefraction(bool refract);
   bool getRefraction() const { return mRefract; }
   /// Makes the texture when missing, then the reflection target, with the camera mirrored
   /// about the plane.
   void setupReflection(MatrixF* camera, const PlaneF& plane);
   RenderTexture* getTexture() const { return mTexture; }
   /// Binds the reflection texture to texture unit 0 + unit (nothing without a texture).
   void bindTexture(U32 unit) const;

   /// Writes the fluid's mesh (positions first in records of stride bytes, 16-bit triangle
   /// indices) into the window's alpha only, through "waterRefractionMask"; nothing without
   /// it. Culling, depth test, blending, alpha test, fog and lighting are off around it and
   /// restored; the drawing layer's canonical state is set after.
   void drawRefractionMask(const void* vertices, const U16* indices, U32 stride, U32 indexCount);
   /// Binds the mask material (maskPass), or the water material for a camera above or below
   /// the surface with its parameters; false when the material needed is missing or does not
   /// bind (the fluid then draws its ordinary way).
   bool setupShader(bool cameraSubmerged, bool maskPass);

private:
   RenderTexture* mTexture = nullptr;
   S32 mSize;
   bool mRefract;
};
