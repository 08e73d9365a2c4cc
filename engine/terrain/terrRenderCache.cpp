// The terrain texture caches: each block has its own (made when it is first drawn), so blocks
// drawn one after another in a frame keep their textures. A cache holds one slot per square of
// levels 2 to 6 of its block and the main (levels 2 to 5) and large (level 6) lists in
// most-recently-drawn order. The frame list of the entries the block being drawn uses, the
// chains of entries that repeated tiles add for a slot in one frame, and the stack of spare GL
// textures that new entries re-fill instead of creating and deleting GL names belong to the
// renderer and serve every block. A slot's texture depends only on the slot, since every tile
// repeats the same block, so an entry moves between tiles with its texture.
#include "terrain/terrRender.h"

#include "console/console.h"
#include "dgl/gBitmap.h"
#include "lightingSystem/lightManager.h"
#include "math/mMathFn.h"
#include "terrain/terrBlender.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"

namespace TerrainRender
{
namespace
{
/// A list between two sentinel records.
struct EntryList
{
   TerrainTextureEntry head;
   TerrainTextureEntry tail;
   EntryList()
   {
      head.next = &tail;
      head.prev = nullptr;
      tail.prev = &head;
      tail.next = nullptr;
   }
   bool empty() const { return head.next == &tail; }
   TerrainTextureEntry* first() { return empty() ? nullptr : head.next; }
   void pushFront(TerrainTextureEntry* entry)
   {
      entry->prev = &head;
      entry->next = head.next;
      head.next->prev = entry;
      head.next = entry;
   }
};

void unlink(TerrainTextureEntry* entry)
{
   if (entry->prev)
      entry->prev->next = entry->next;
   if (entry->next)
      entry->next->prev = entry->prev;
   entry->next = entry->prev = nullptr;
}

EntryList sFrameList;
Vector<TextureHandle> sRecycled;
/// The frame's chained entries, deleted when the frame ends.
Vector<TerrainTextureEntry*> sChained;
bool sRecycledMade = false;

/// Every cache made, so that a flush of the renderer reaches them all.
Vector<TerrainTextureCache*> sCaches;

/// Where each level's slots begin: 64 x 64 slots of level 2, then 32 x 32 of level 3, and on.
const U32 LevelBase[MaxTextureLevel + 1] = {0, 0, 0, 4096, 5120, 5376, 5440};

U32 slotIndex(S32 x, S32 y, S32 level)
{
   const U32 mask = TerrainFile::BlockMask;
   return LevelBase[level] + ((U32(y) & mask) >> level) * (TerrainFile::BlockSize >> level) + ((U32(x) & mask) >> level);
}

TerrainTextureEntry* newEntry(S32 level, S32 x, S32 y)
{
   TerrainTextureEntry* entry = new TerrainTextureEntry;
   entry->level = level;
   entry->x = x;
   entry->y = y;
   entry->chunks = nullptr;
   entry->next = entry->prev = entry->chain = nullptr;
   return entry;
}

/// Whether [a, a + lengthA) and [b, b + lengthB) share a square on the block's circle of 256.
bool overlapsModulo(S32 a, S32 lengthA, S32 b, S32 lengthB)
{
   const S32 side = S32(TerrainFile::BlockSize);
   if (lengthA >= side || lengthB >= side)
      return true;
   return ((b - a) & (side - 1)) < lengthA || ((a - b) & (side - 1)) < lengthB;
}

} // namespace
} // namespace TerrainRender

/// One block's cached textures.
struct TerrainTextureCache
{
   using EntryList = TerrainRender::EntryList;

   TerrainTextureEntry* slots[TerrainRender::CacheSlots] = {};
   EntryList mainList;
   EntryList largeList;
   bool blendedLighting = false; ///< the lighting mode its textures were blended with

   /// Unlinks, clears the slot of and releases every entry of the list.
   void releaseList(EntryList& list)
   {
      while (TerrainTextureEntry* entry = list.first())
      {
         TerrainRender::unlink(entry);
         slots[TerrainRender::slotIndex(entry->x, entry->y, entry->level)] = nullptr;
         delete entry;
      }
   }
};

namespace TerrainRender
{

TerrainTextureCache* createCache()
{
   TerrainTextureCache* cache = new TerrainTextureCache;
   sCaches.push_back(cache);
   return cache;
}

void deleteCache(TerrainTextureCache* cache)
{
   if (!cache)
      return;
   flushCache(cache);
   for (U32 i = 0; i < sCaches.size(); i++)
      if (sCaches[i] == cache)
      {
         sCaches.erase(i);
         break;
      }
   if (gFrame.cache == cache)
      gFrame.cache = nullptr;
   delete cache;
}

bool setCacheLighting(TerrainTextureCache* cache, bool blended)
{
   if (cache->blendedLighting == blended)
      return false;
   flushCache(cache);
   cache->blendedLighting = blended;
   return true;
}

void acquireTextureEntry(S32 x, S32 y, S32 level)
{
   const S32 ex = gFrame.originGridOffset.x + gFrame.tileGridOffset.x + x;
   const S32 ey = gFrame.originGridOffset.y + gFrame.tileGridOffset.y + y;
   TerrainTextureEntry*& slot = gFrame.cache->slots[slotIndex(x, y, level)];
   TerrainTextureEntry* entry = slot;
   if (!entry)
   {
      entry = newEntry(level, ex, ey);
      sFrameList.pushFront(entry);
      slot = entry;
   }
   else if (entry->chunks && (entry->x != ex || entry->y != ey))
   {
      // Another tile needs the slot in this frame: its own entry, drawn with the slot's texture.
      TerrainTextureEntry* chained = entry->chain;
      while (chained && (chained->x != ex || chained->y != ey))
         chained = chained->chain;
      if (!chained)
      {
         chained = newEntry(level, ex, ey);
         chained->chain = entry->chain;
         entry->chain = chained;
         sChained.push_back(chained);
      }
      entry = chained;
   }
   else
   {
      entry->x = ex;
      entry->y = ey;
      unlink(entry);
      sFrameList.pushFront(entry);
   }
   gFrame.currentEntry = entry;
}

void trimCache()
{
   TerrainTextureCache& cache = *gFrame.cache;
   const S32 keep = getMax(gSettings.textureCacheSize, 0);
   S32 kept = 0;
   for (TerrainTextureEntry* entry = cache.mainList.head.next; entry != &cache.mainList.tail;)
   {
      TerrainTextureEntry* next = entry->next;
      if (kept++ >= keep)
      {
         unlink(entry);
         cache.slots[slotIndex(entry->x, entry->y, entry->level)] = nullptr;
         releaseTextureEntry(entry);
      }
      entry = next;
   }
}

TerrainTextureEntry* takeFrameEntry()
{
   TerrainTextureEntry* entry = sFrameList.first();
   if (!entry)
      return nullptr;
   unlink(entry);
   (entry->level == MaxTextureLevel ? gFrame.cache->largeList : gFrame.cache->mainList).pushFront(entry);
   return entry;
}

void deleteChainedEntries()
{
   for (TerrainTextureEntry* entry : sChained)
      delete entry;
   sChained.clear();
}

void makeRecycledTextures()
{
   if (sRecycledMade || !gBlendBitmap)
      return;
   sRecycledMade = true;
   for (U32 i = 0; i < RecycledTextures; i++)
      sRecycled.push_back(TextureHandle(nullptr, gBlendBitmap, TexTerrain, true));
}

void buildEntryTexture(TerrainTextureEntry* entry)
{
   TerrainBlock& block = *gFrame.block;
   const U16* light = LightManager::useBlendedTerrainLighting()
                         ? block.prepareBlendedLighting()
                         : reinterpret_cast<const U16*>(block.getLightMap()->getBits(0));
   U16* levels[TerrainBlender::OutputLevels];
   for (U32 i = 0; i < TerrainBlender::OutputLevels; i++)
      levels[i] = reinterpret_cast<U16*>(gBlendBitmap->getWritableBits(i));
   block.getBlender()->buildTexture(entry->x, entry->y, U32(entry->level), light, levels);
   gSettings.dynamicTextureCount++;
   if (!sRecycled.empty())
   {
      entry->texture = sRecycled.last();
      sRecycled.pop_back();
      TextureManager::refreshFromBitmap(entry->texture, gBlendBitmap);
   }
   else
      entry->texture = TextureHandle(nullptr, gBlendBitmap, TexTerrain, true);
}

void releaseTextureEntry(TerrainTextureEntry* entry)
{
   if (entry->texture)
      sRecycled.push_back(entry->texture);
   delete entry;
}

void flushCache(TerrainTextureCache* cache)
{
   if (!cache)
      return;
   cache->releaseList(cache->mainList);
   cache->releaseList(cache->largeList);
   for (TerrainTextureEntry*& slot : cache->slots)
      slot = nullptr;
}

void flushCache()
{
   for (TerrainTextureCache* cache : sCaches)
      flushCache(cache);
   sRecycled.clear();
}

void invalidateCacheRect(TerrainTextureCache* cache, const RectI& rect)
{
   if (!cache)
      return;
   const S32 x = rect.point.x - 1, y = rect.point.y - 1;
   const S32 width = rect.extent.x + 2, height = rect.extent.y + 2;
   for (TerrainTextureEntry*& slot : cache->slots)
   {
      TerrainTextureEntry* entry = slot;
      if (!entry)
         continue;
      const S32 side = 1 << entry->level;
      if (!overlapsModulo(entry->x, side, x, width) || !overlapsModulo(entry->y, side, y, height))
         continue;
      slot = nullptr;
      unlink(entry);
      releaseTextureEntry(entry);
   }
}

U32 getCachedEntryCount(const TerrainTextureCache* cache)
{
   U32 count = 0;
   for (const EntryList* list : {&cache->mainList, &cache->largeList})
      for (const TerrainTextureEntry* entry = list->head.next; entry != &list->tail; entry = entry->next)
         count++;
   return count;
}

U32 getRecycledTextureCount()
{
   return sRecycled.size();
}
} // namespace TerrainRender
