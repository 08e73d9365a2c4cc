/*
 * Cuts a bitmap into a grid of small textures and keeps the resulting objects in one global linked
 * list. A handle gets its object from loadTexture or registerTexture, which hand it out uncounted,
 * and then counts itself; the last handle to let go unlinks and deletes the object. Registration
 * fixes the grid size first, then cuts and registers the tiles, then drops the bitmap if it need
 * not stay. Around a texture flush, releaseAllTiles empties the objects but leaves them listed,
 * and rebuildAllTiles fills them again.
 */
#include "dgl/gChunkedTexManager.h"

#include "dgl/gBitmap.h"
#include "platform/platform.h"

namespace
{
ChunkedTextureObject* sChunkedList = nullptr;

// Rounds up, so a partly filled tile counts: 256 pixels give 1 tile, 257 give (257 + 255) / 256 =
// 2.
U32 tileCount(U32 side) { return (side + ChunkedTextureObject::TileSize - 1) / ChunkedTextureObject::TileSize; }

/// Sizes and tile counts from the bitmap (sides of 0 taken as 1).
void takeSizes(ChunkedTextureObject* object, const GBitmap& bitmap)
{
   // A side of 0 becomes 1, so the grid has at least one tile in either direction.
   object->width = bitmap.getWidth() ? bitmap.getWidth() : 1;
   object->height = bitmap.getHeight() ? bitmap.getHeight() : 1;
   object->texWidthCount = tileCount(object->width);
   object->texHeightCount = tileCount(object->height);
}

/// The tile of level 0 at (x, y), of at most TileSize pixels on a side, in the bitmap's format.
GBitmap* cutTile(const GBitmap& source, U32 x, U32 y)
{
   // Tiles on the right and bottom edges are cut short: a source 600 wide leaves 88 pixels at x =
   // 512. The subtraction is unsigned, so x and y must lie inside the source.
   const U32 width = source.getWidth() - x < ChunkedTextureObject::TileSize ? source.getWidth() - x
                                                                           : ChunkedTextureObject::TileSize;
   const U32 height = source.getHeight() - y < ChunkedTextureObject::TileSize ? source.getHeight() - y
                                                                             : ChunkedTextureObject::TileSize;
   GBitmap* tile = new GBitmap(width, height, false, source.getFormat());
   // A bitmap owns and deletes its palette, so the tile needs a copy of its own.
   if (source.getPalette())
      tile->setPalette(new GPalette(*source.getPalette()));
   const U32 rowBytes = width * source.getBytesPerPixel();
   // Rows are packed to the width of their own bitmap, so tile and source differ in stride and the
   // copy goes row by row.
   for (U32 row = 0; row < height; row++)
      Platform::memcpy(tile->getAddress(0, row), source.getAddress(x, y + row), rowBytes);
   return tile;
}

/// Drops the bitmap once the tiles live in GL, unless the object keeps it.
void dropBitmapWhenUploaded(ChunkedTextureObject* object)
{
   // While uploads are not allowed the pixels exist nowhere else, so the bitmap stays for a later
   // rebuild.
   if (object->keepBitmap || !TextureManager::uploadsAllowed())
      return;
   delete object->bitmap;
   object->bitmap = nullptr;
}
} // namespace

void ChunkedTextureObject::releaseTiles()
{
   // Destroying the array drops the counted reference of each tile handle. Repeating the call is
   // harmless, as the pointer is null afterwards.
   delete[] textureHandles;
   textureHandles = nullptr;
}

void ChunkedTextureObject::createTiles()
{
   // Without a bitmap the present tiles stay as they are; with an empty one they are released and
   // none replace them.
   if (!bitmap)
      return;
   releaseTiles();
   if (bitmap->isEmpty())
      return;
   textureHandles = new TextureHandle[texWidthCount * texHeightCount];
   for (U32 row = 0; row < texHeightCount; row++)
      for (U32 column = 0; column < texWidthCount; column++)
      {
         // Tiles are stored row by row: with 3 columns, column 2 of row 1 is entry 2 + 1 * 3 = 5,
         // the same sum getSubTexture uses.
         GBitmap* tile = cutTile(*bitmap, column * TileSize, row * TileSize);
         textureHandles[column + row * texWidthCount] =
            TextureHandle(TextureManager::registerTextureOfType(nullptr, tile, TexBitmap, true));
      }
}

namespace ChunkedTextureManager
{
ChunkedTextureObject* loadTexture(const char* name)
{
   if (!name || !name[0])
      return nullptr;
   // The string table gives equal names one pointer, so the list walk compares pointers instead of
   // text.
   StringTableEntry entry = StringTable->insert(name, true);
   for (ChunkedTextureObject* walk = sChunkedList; walk; walk = walk->next)
      if (walk->texFileName == entry)
         return walk;
   GBitmap* bitmap = TextureManager::loadBitmapInstance(entry, true);
   return bitmap ? registerTexture(entry, bitmap, false) : nullptr;
}

ChunkedTextureObject* registerTexture(const char* name, GBitmap* bitmap, bool keep)
{
   if (!bitmap)
      return nullptr;
   StringTableEntry entry = name ? StringTable->insert(name, true) : nullptr;
   ChunkedTextureObject* object = nullptr;
   // An object whose bitmap was already dropped is not refreshed; a second object of that name
   // then goes to the front of the list, where loadTexture meets it first.
   if (entry)
      for (ChunkedTextureObject* walk = sChunkedList; walk && !object; walk = walk->next)
         if (walk->texFileName == entry && walk->bitmap)
            object = walk;
   if (object)
   {
      // The caller may pass the bitmap the object already holds, which must survive.
      if (object->bitmap != bitmap)
         delete object->bitmap;
   }
   else
   {
      // The parentheses zero every field: createTiles relies on a null tile array, and the handles
      // count up from 0.
      object = new ChunkedTextureObject();
      object->texFileName = entry;
      object->next = sChunkedList;
      sChunkedList = object;
   }
   // The sides follow the new bitmap, so no tile is cut past its end.
   object->bitmap = bitmap;
   object->keepBitmap = keep;
   // The tile counts must be set before createTiles, which sizes its array and loops by them.
   takeSizes(object, *bitmap);
   object->createTiles();
   dropBitmapWhenUploaded(object);
   return object;
}

void freeTexture(ChunkedTextureObject* object)
{
   // Walking the links rather than the objects lets the head and a middle entry be unlinked by the
   // same assignment.
   for (ChunkedTextureObject** link = &sChunkedList; *link; link = &(*link)->next)
      if (*link == object)
      {
         *link = object->next;
         break;
      }
   object->releaseTiles();
   delete object->bitmap;
   delete object;
}

void releaseAllTiles()
{
   for (ChunkedTextureObject* walk = sChunkedList; walk; walk = walk->next)
      walk->releaseTiles();
}

void rebuildAllTiles()
{
   for (ChunkedTextureObject* walk = sChunkedList; walk; walk = walk->next)
   {
      // A dropped bitmap is loaded again by name.
      if (!walk->bitmap && walk->texFileName)
         walk->bitmap = TextureManager::loadBitmapInstance(walk->texFileName, true);
      walk->createTiles();
      dropBitmapWhenUploaded(walk);
   }
}

ChunkedTextureObject* getList() { return sChunkedList; }
} // namespace ChunkedTextureManager

ChunkedTextureHandle::ChunkedTextureHandle(const char* name) : object(ChunkedTextureManager::loadTexture(name))
{
   lock();
}

ChunkedTextureHandle::ChunkedTextureHandle(const char* name, GBitmap* bitmap, bool keep)
   : object(ChunkedTextureManager::registerTexture(name, bitmap, keep))
{
   lock();
}

ChunkedTextureHandle::ChunkedTextureHandle(const ChunkedTextureHandle& other) : object(other.object)
{
   lock();
}

ChunkedTextureHandle& ChunkedTextureHandle::operator=(const ChunkedTextureHandle& other)
{
   // The new object is counted before the old one is released. When a sole handle is assigned to
   // itself the count goes 1, 2, 1; the other order would free the object in between.
   ChunkedTextureObject* incoming = other.object;
   if (incoming)
      incoming->refCount++;
   unlock();
   object = incoming;
   return *this;
}

void ChunkedTextureHandle::lock()
{
   if (object)
      object->refCount++;
}

void ChunkedTextureHandle::unlock()
{
   if (!object)
      return;
   ChunkedTextureObject* old = object;
   // The handle is cleared before the count drops, so it never points at a freed object and a
   // second unlock does nothing.
   object = nullptr;
   if (--old->refCount <= 0)
      ChunkedTextureManager::freeTexture(old);
}

TextureHandle ChunkedTextureHandle::getSubTexture(U32 column, U32 row) const
{
   if (!object || !object->textureHandles || column >= object->texWidthCount || row >= object->texHeightCount)
      return TextureHandle();
   return object->textureHandles[column + row * object->texWidthCount];
}
