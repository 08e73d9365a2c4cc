// TSMaterialList: the material list of a shape (and of an interior's static meshes): the plain
// material list (names and textures) with, per material, its flags, the indices of its
// auxiliary maps (reflectance, bump, detail, light map), a detail-map scale and a reflection
// amount. The shape reader reads it after the sequences; frame-list set-up appends one material
// per frame; the mesh material switch reads the flags of every primitive; instances copy the
// list to re-skin.
//
// Stream form: the plain list's numbered form (its count n names the materials), then 32-bit
// arrays of n entries each, as the version of the shape file allows: flags (2 and later; else
// S_Wrap | T_Wrap), reflectance, bump and detail map indices (5 and later; else the material's
// own index and -1, -1), light map indices (25 and later; else -1), detail scales (12 and
// later; else 1.0), reflection amounts (21 and later; else 1.0). The arrays must fit in the
// bytes left, and every map index is -1 or below n, or the read fails.
#pragma once

#include "core/vector.h"
#include "dgl/materialList.h"

class TSMaterialList : public MaterialList
{
   typedef MaterialList Parent;

public:
   /// Material flags (also published to script as $MaterialFlags::<name>).
   enum Flags : U32
   {
      S_Wrap = 0x1,             ///< repeats in S, else clamps
      T_Wrap = 0x2,             ///< repeats in T, else clamps
      Translucent = 0x4,        ///< blended, no depth writes, drawn after the opaque objects
      Additive = 0x8,           ///< blend (source alpha, one)
      Subtractive = 0x10,       ///< blend (zero, one minus source colour)
      SelfIlluminating = 0x20,  ///< unlit, grey
      NeverEnvMap = 0x40,       ///< no environment map
      NoMipMap = 0x80,          ///< loaded without mip levels
      MipMap_ZeroBorder = 0x100, ///< loaded with a cleared border
      IflMaterial = 0x8000000,  ///< animated by a frame list; shows no texture of its own
      IflFrame = 0x10000000,    ///< a frame appended by frame-list set-up
      DetailMapOnly = 0x20000000,
      BumpMapOnly = 0x40000000,
      ReflectanceMapOnly = 0x80000000,
      AuxiliaryMap = 0xe0000000, ///< any of the three: never a surface
   };

   TSMaterialList();
   /// Copies the plain list (names and references on the textures) and every array.
   TSMaterialList(const TSMaterialList& other);
   TSMaterialList& operator=(const TSMaterialList&) = delete;
   ~TSMaterialList() override;

   /// Reads the stream form for a shape file of the version; true when every item was there
   /// and the stream is in a good state. A failed read leaves the list empty and, when failure
   /// is given, points it at a text naming the check.
   bool read(Stream& stream, S32 version, const char** failure = nullptr);

   /// Sets the texture kind from the material's flags (NoMipMap: TexBitmap, else
   /// MipMap_ZeroBorder: TexClearBorder, else TexMesh), then loads as the plain list does.
   bool loadMaterial(U32 index, const char* path = nullptr) override;
   /// Empties every array and the plain list.
   void free() override;

   /// Appends a material to every array; a reflectance map of -1 means its own index.
   U32 pushMaterial(const char* name, U32 flags, S32 reflectanceMap = -1, S32 bumpMap = -1, S32 detailMap = -1,
                    F32 detailScale = 1.0f, F32 reflectionAmount = 1.0f, S32 lightMap = -1);
   /// Makes the target show the source: a reference on the source's texture and its name.
   void setMaterial(U32 target, U32 source);

   U32 getFlags(U32 index) const { return index < mFlags.size() ? mFlags[index] : 0; }
   void setFlags(U32 index, U32 flags)
   {
      if (index < mFlags.size())
         mFlags[index] = flags;
   }
   S32 getReflectanceMap(U32 index) const { return mapOf(mReflectanceMaps, index); }
   S32 getBumpMap(U32 index) const { return mapOf(mBumpMaps, index); }
   S32 getDetailMap(U32 index) const { return mapOf(mDetailMaps, index); }
   S32 getLightMap(U32 index) const { return mapOf(mLightMaps, index); }
   F32 getDetailScale(U32 index) const { return index < mDetailScales.size() ? mDetailScales[index] : 1.0f; }
   F32 getReflectionAmount(U32 index) const
   {
      return index < mReflectionAmounts.size() ? mReflectionAmounts[index] : 1.0f;
   }

private:
   static S32 mapOf(const Vector<S32>& maps, U32 index) { return index < maps.size() ? maps[index] : -1; }
   /// Reads the arrays after the plain list; the text of the failed check, or null.
   const char* readArrays(Stream& stream, S32 version);
   /// Sizes every array to the plain list's count with the defaults of old versions.
   void setDefaults();

   Vector<U32> mFlags;
   Vector<S32> mReflectanceMaps;
   Vector<S32> mBumpMaps;
   Vector<S32> mDetailMaps;
   Vector<S32> mLightMaps;
   Vector<F32> mDetailScales;
   Vector<F32> mReflectionAmounts;
};
