// Chunked textures: a bitmap larger than a texture should be (full-screen GUI backgrounds) shown
// as a grid of tiles of at most 256 by 256 pixels, each its own anonymous, clamped TexBitmap
// texture. The chunked bitmap control draws the tiles side by side.
//
// Every chunked texture is in one global list. The texture manager has them all let go of their
// tiles before a flush and rebuild them at the end of a resurrect: from the kept bitmap, or by
// loading the file again.
#pragma once

#include "core/stringTable.h"
#include "dgl/gTexManager.h"

class GBitmap;

struct ChunkedTextureObject
{
   static constexpr U32 TileSize = 256; ///< pixels on a side of a full tile

   ChunkedTextureObject* next;   ///< list of every chunked texture, newest first
   StringTableEntry texFileName; ///< null for anonymous ones
   U32 texWidthCount;            ///< tile columns
   U32 texHeightCount;           ///< tile rows
   U32 width;                    ///< the bitmap's sides (0 taken as 1)
   U32 height;
   TextureHandle* textureHandles; ///< texWidthCount x texHeightCount, row-major, or null
   S32 refCount;                  ///< chunked handles
   GBitmap* bitmap;               ///< the source bitmap while kept, else null
   bool keepBitmap;               ///< registered to keep the bitmap (else it goes once tiles are uploaded)

   /// Makes the tiles from the bitmap (nothing without one), releasing the old ones.
   void createTiles();
   /// Releases every tile handle.
   void releaseTiles();
};

namespace ChunkedTextureManager
{
/// The chunked texture of that name, or one made from the file; null when none is found.
ChunkedTextureObject* loadTexture(const char* name);
/// Makes (or, for a known name that keeps its bitmap, refreshes) a chunked texture from the
/// bitmap, which it owns from then on; keep holds it for later rebuilds.
ChunkedTextureObject* registerTexture(const char* name, GBitmap* bitmap, bool keep);
/// Unlinks the object, releases its tiles and deletes it with its bitmap.
void freeTexture(ChunkedTextureObject* object);

/// Before a flush and at the start of a resurrect.
void releaseAllTiles();
/// At the end of a resurrect: tiles from the kept bitmaps, else from the files.
void rebuildAllTiles();
/// The list of every chunked texture, newest first.
ChunkedTextureObject* getList();
} // namespace ChunkedTextureManager

/// A counted reference to a chunked texture (or none).
class ChunkedTextureHandle
{
public:
   ChunkedTextureHandle() : object(nullptr) {}
   /// ChunkedTextureManager::loadTexture.
   explicit ChunkedTextureHandle(const char* name);
   /// ChunkedTextureManager::registerTexture.
   ChunkedTextureHandle(const char* name, GBitmap* bitmap, bool keep);
   ChunkedTextureHandle(const ChunkedTextureHandle& other);
   ChunkedTextureHandle& operator=(const ChunkedTextureHandle& other);
   ~ChunkedTextureHandle() { unlock(); }

   void lock();
   /// One reference fewer; the object is freed with its last handle. The handle becomes empty.
   void unlock();

   bool isNull() const { return object == nullptr; }
   ChunkedTextureObject* getObject() const { return object; }

   /// A counted handle of the tile at (column, row); empty when there is none.
   TextureHandle getSubTexture(U32 column, U32 row) const;
   U32 getTextureCountWidth() const { return object ? object->texWidthCount : 0; }
   U32 getTextureCountHeight() const { return object ? object->texHeightCount : 0; }
   U32 getWidth() const { return object ? object->width : 0; }
   U32 getHeight() const { return object ? object->height : 0; }

private:
   ChunkedTextureObject* object;
};
