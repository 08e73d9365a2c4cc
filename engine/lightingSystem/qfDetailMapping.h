// qfDetailMapping: the detail textures of one interior, one per material whose entry in the
// "MaterialPropertyMap" names a detail map, each faded towards neutral grey (127) over its mip
// chain so that the detail vanishes with distance: with n levels, level j keeps the factor
// k(j) of the difference from 127, k(0) = 1 and k(j + 1) = clamp(k(j) - 2 / n, 0, 1). Nothing
// is built unless the light manager's detail maps are usable. A 2 x 2 neutral texture of 127s
// stands for "no detail" on the unit the detail maps use.
//
// The fade walks the bitmap's own bytes per pixel: RGB and RGBA pictures are faded, any other
// format keeps no detail map (with a warning).
#pragma once

#include "core/vector.h"
#include "dgl/gTexManager.h"

class GBitmap;
class MaterialList;

class qfDetailMapping
{
public:
   qfDetailMapping() = default;
   ~qfDetailMapping() { clear(); }
   qfDetailMapping(const qfDetailMapping&) = delete;
   qfDetailMapping& operator=(const qfDetailMapping&) = delete;

   /// Builds the detail textures of the materials; owner is the interior they are for.
   void init(const void* owner, const MaterialList* materials);
   /// Releases every texture and forgets the interior.
   void clear();

   /// Fades a bitmap's mip chain in place; false (unchanged) for a format other than RGB and RGBA.
   static bool fadeMipLevels(GBitmap* bitmap);

   const TextureHandle& getNeutralTexture() const { return mNeutral; }
   /// The detail texture of a material, null when it has none.
   const TextureHandle* getDetailTexture(U32 material) const
   {
      return material < mDetailTextures.size() ? mDetailTextures[material] : nullptr;
   }
   const void* getOwner() const { return mOwner; }

private:
   TextureHandle mNeutral;
   const void* mOwner = nullptr;
   Vector<TextureHandle*> mDetailTextures;
};
