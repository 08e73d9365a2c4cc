/*
 * Builds a list of textures that runs parallel to an interior's materials, with null where a
 * material gets no detail map. Each picture is loaded, given its mip chain, faded in memory and
 * only then registered as a texture. Building starts by clearing, so the same object can be
 * initialised again for another interior.
 */
#include "lightingSystem/qfDetailMapping.h"

#include "console/console.h"
#include "console/simManager.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"

void qfDetailMapping::clear()
{
   for (TextureHandle* texture : mDetailTextures)
      delete texture;
   mDetailTextures.clear();
   mNeutral = TextureHandle();
   mOwner = nullptr;
}

bool qfDetailMapping::fadeMipLevels(GBitmap* bitmap)
{
   const GBitmap::BitmapFormat format = bitmap->getFormat();
   if (format != GBitmap::RGB && format != GBitmap::RGBA)
      return false;
   const U32 bytesPerPixel = bitmap->getBytesPerPixel();
   const U32 levels = bitmap->getNumMipLevels();
   F32 k = 1.0f;
   for (U32 level = 0; level < levels; level++)
   {
      const U32 pixels = bitmap->getWidth(level) * bitmap->getHeight(level);
      U8* bytes = bitmap->getAddress(0, 0, level);
      // Only the three colour bytes fade; alpha stays. With 4 levels k runs 1, 0.5, 0, 0, so a
      // byte of 227 becomes 177 on level 1 and 127 from level 2 on.
      for (U32 i = 0; i < pixels; i++, bytes += bytesPerPixel)
         for (U32 c = 0; c < 3; c++)
            bytes[c] = U8(S32((F32(bytes[c]) - 127.0f) * k + 127.0f));
      k = mClampF(k - 2.0f / F32(levels), 0.0f, 1.0f);
   }
   return true;
}

void qfDetailMapping::init(const void* owner, const MaterialList* materials)
{
   clear();
   // Recorded before the early return, so an owner does not prove that any texture was built.
   mOwner = owner;
   if (!LightManager::useDetailMaps() || !materials)
      return;
   GBitmap* neutral = new GBitmap(2, 2, false, GBitmap::RGB);
   Platform::memset(neutral->getAddress(0, 0), 127, 2 * 2 * 3);
   mNeutral = TextureHandle(TextureManager::registerTexture(nullptr, neutral, false));

   MaterialPropertyMap* properties = dynamic_cast<MaterialPropertyMap*>(Sim::findObject("MaterialPropertyMap"));
   mDetailTextures.setSize(materials->size());
   for (U32 i = 0; i < materials->size(); i++)
   {
      // Set first because each continue below leaves the slot as it is, and getDetailTexture and
      // clear both read it.
      mDetailTextures[i] = nullptr;
      const char* name = materials->getMaterialName(i);
      const MaterialPropertyMap::MapEntry* entry = properties && name ? properties->getMapEntry(name) : nullptr;
      if (!entry || !entry->detailMapName)
         continue;
      GBitmap* bitmap = TextureManager::loadBitmapInstance(entry->detailMapName);
      if (!bitmap)
         continue;
      // The chain must exist before the fade: with level 0 alone, k would stay 1 and nothing would
      // change.
      bitmap->extrudeMipLevels();
      if (!fadeMipLevels(bitmap))
      {
         Con::warnf("qfDetailMapping::init - the detail map %s of %s is neither RGB nor RGBA; it is not used.",
                    entry->detailMapName, name);
         delete bitmap;
         continue;
      }
      mDetailTextures[i] = new TextureHandle(TextureManager::registerTexture(nullptr, bitmap, false));
   }
}
