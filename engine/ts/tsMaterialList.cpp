/*
 * Keeps seven per-material arrays in step with the names and textures of the plain list, so that
 * one index addresses them all. Reading sizes every array to the plain list with defaults,
 * overwrites those the file version carries, then checks the map indices and adjusts old data; a
 * failure at any step empties the whole list. Appending adds one entry to each array at once, and
 * loading picks the texture kind from the flags before the plain list does the work.
 */
#include "ts/tsMaterialList.h"

#include "core/stream.h"
#include "platform/platform.h"

namespace
{
/// Whether the name ends in ".ifl" (from its last '.', ignoring case).
bool hasIflExtension(const char* name)
{
   const char* dot = name ? Platform::strrchr(name, '.') : nullptr;
   return dot && Platform::stricmp(dot, ".ifl") == 0;
}

template <class T> bool readArray(Stream& stream, Vector<T>& array)
{
   // The byte count below is size times 4, so an element of another size would read too little or
   // too much. An empty array succeeds without touching the stream.
   static_assert(sizeof(T) == 4, "material arrays are 32-bit");
   return array.empty() || stream.read(array.size() * 4, array.address());
}
} // namespace

TSMaterialList::TSMaterialList() {}

TSMaterialList::TSMaterialList(const TSMaterialList& other)
   : MaterialList(other), mFlags(other.mFlags), mReflectanceMaps(other.mReflectanceMaps),
     mBumpMaps(other.mBumpMaps), mDetailMaps(other.mDetailMaps), mLightMaps(other.mLightMaps),
     mDetailScales(other.mDetailScales), mReflectionAmounts(other.mReflectionAmounts)
{
}

TSMaterialList::~TSMaterialList() { TSMaterialList::free(); }

void TSMaterialList::free()
{
   mFlags.clear();
   mReflectanceMaps.clear();
   mBumpMaps.clear();
   mDetailMaps.clear();
   mLightMaps.clear();
   mDetailScales.clear();
   mReflectionAmounts.clear();
   Parent::free();
}

void TSMaterialList::setDefaults()
{
   // The count comes from the plain list, so its names must be in place before this runs.
   const U32 count = size();
   mFlags.setSize(count);
   mReflectanceMaps.setSize(count);
   mBumpMaps.setSize(count);
   mDetailMaps.setSize(count);
   mLightMaps.setSize(count);
   mDetailScales.setSize(count);
   mReflectionAmounts.setSize(count);
   for (U32 i = 0; i < count; i++)
   {
      mFlags[i] = S_Wrap | T_Wrap;
      mReflectanceMaps[i] = S32(i);
      mBumpMaps[i] = -1;
      mDetailMaps[i] = -1;
      mLightMaps[i] = -1;
      mDetailScales[i] = 1.0f;
      mReflectionAmounts[i] = 1.0f;
   }
}

bool TSMaterialList::read(Stream& stream, S32 version, const char** failure)
{
   const char* failed = nullptr;
   if (!Parent::read(stream))
      failed = "material list names unreadable";
   else
      failed = readArrays(stream, version);
   if (failed)
   {
      // The names may already be loaded when an array fails; dropping both keeps them at one
      // length.
      free();
      if (failure)
         *failure = failed;
      return false;
   }
   return true;
}

const char* TSMaterialList::readArrays(Stream& stream, S32 version)
{
   setDefaults();
   const U32 count = size();
   // Each comparison counts as 0 or 1, giving the number of arrays stored: version 12 makes 1 + 3
   // + 0 + 1 + 0 = 5, version 25 all 7.
   const U32 arrays = (version >= 2) + 3 * (version >= 5) + (version >= 25) + (version >= 12) + (version >= 21);
   // The count came from the file: the arrays it calls for must be there before any is read.
   const U64 left = stream.getStreamSize() > stream.getPosition() ? stream.getStreamSize() - stream.getPosition() : 0;
   // Multiplied in 64 bits, since 0x40000000 materials x 4 bytes would wrap to 0 in 32.
   if (U64(count) * arrays * 4 > left)
      return "material count beyond the bytes left";
   bool ok = true;
   if (version >= 2)
      ok = ok && readArray(stream, mFlags);
   if (version >= 5)
      ok = ok && readArray(stream, mReflectanceMaps) && readArray(stream, mBumpMaps) && readArray(stream, mDetailMaps);
   // The light maps lie before the scales although they need a higher version: the tests follow
   // stream order, not version order.
   if (version >= 25)
      ok = ok && readArray(stream, mLightMaps);
   if (version >= 12)
      ok = ok && readArray(stream, mDetailScales);
   if (version >= 21)
      ok = ok && readArray(stream, mReflectionAmounts);
   if (!ok || stream.getStatus() != StreamOk)
      return "material list short";

   for (U32 i = 0; i < count; i++)
   {
      for (const Vector<S32>* maps : {&mReflectanceMaps, &mBumpMaps, &mDetailMaps, &mLightMaps})
         if ((*maps)[i] < -1 || (*maps)[i] >= S32(count))
            return "material map index not -1 and not below the count";
      if (version < 16 && (mFlags[i] & Translucent))
         mFlags[i] |= NeverEnvMap;
      // A frame-list material shows its frames' textures, never one of its own.
      if ((mFlags[i] & IflMaterial) || (version < 6 && hasIflExtension(getMaterialName(i))))
         setMaterialName(i, nullptr);
   }
   return nullptr;
}

bool TSMaterialList::loadMaterial(U32 index, const char* path)
{
   const U32 flags = getFlags(index);
   // NoMipMap wins when both flags are set.
   setTextureType((flags & NoMipMap) ? TexBitmap : (flags & MipMap_ZeroBorder) ? TexClearBorder : TexMesh);
   return Parent::loadMaterial(index, path);
}

U32 TSMaterialList::pushMaterial(const char* name, U32 flags, S32 reflectanceMap, S32 bumpMap, S32 detailMap,
                                 F32 detailScale, F32 reflectionAmount, S32 lightMap)
{
   const U32 index = addMaterial(name);
   mFlags.push_back(flags);
   // A reflectance map is stored as a real index, while the other maps keep -1 for none.
   mReflectanceMaps.push_back(reflectanceMap == -1 ? S32(index) : reflectanceMap);
   mBumpMaps.push_back(bumpMap);
   mDetailMaps.push_back(detailMap);
   mLightMaps.push_back(lightMap);
   mDetailScales.push_back(detailScale);
   mReflectionAmounts.push_back(reflectionAmount);
   return index;
}

void TSMaterialList::setMaterial(U32 target, U32 source)
{
   if (target >= size() || source >= size() || target == source)
      return;
   // The target keeps its own flags, map indices and amounts; just texture and name change.
   getMaterial(target) = getMaterial(source);
   setMaterialName(target, getMaterialName(source));
}
