// What the bitmap fuzz targets share: the console once per process and one reader run over
// the input in a memory stream, after which a bitmap the reader accepted must hold a valid
// level layout and survive a mip chain being built on it.
#pragma once

#include "../consoleStart.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include <cstdint>
#include <cstring>
#include <vector>

/// Runs the reader over the bytes; true when it accepted them. A refused input must leave the
/// bitmap empty.
inline bool fuzzReadBitmap(GBitmap& bitmap, bool (GBitmap::*reader)(Stream&), const uint8_t* data, size_t size)
{
   startConsole();
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   if (!(bitmap.*reader)(stream))
   {
      if (!bitmap.isEmpty())
         __builtin_trap();
      return false;
   }
   // Every level lies inside the block.
   for (U32 level = 0; level < bitmap.getNumMipLevels(); level++)
      if (U64(bitmap.getMipLevelOffset(level)) + bitmap.getLevelSize(level) > bitmap.getByteSize())
         __builtin_trap();
   if (bitmap.getByteSize() <= (1u << 20))
   {
      GBitmap copy(bitmap);
      copy.extrudeMipLevels(true);
   }
   return true;
}

/// A PNG the writer takes, and the reader too (2048 rows at most), must read back to the same
/// level 0.
inline void fuzzPngRoundTrip(const GBitmap& bitmap)
{
   const GBitmap::BitmapFormat format = bitmap.getFormat();
   if ((format != GBitmap::RGB && format != GBitmap::RGBA && format != GBitmap::Alpha) || bitmap.getHeight() > 2048 ||
       bitmap.getByteSize() > (1u << 20))
      return;
   std::vector<uint8_t> buffer(bitmap.getByteSize() * 2 + 4096);
   MemStream out(U32(buffer.size()), buffer.data(), false, true);
   if (!bitmap.writePNG(out))
      __builtin_trap();
   MemStream in(out.getPosition(), buffer.data(), true, false);
   GBitmap read;
   if (!read.readPNG(in) || read.getFormat() != format || read.getWidth() != bitmap.getWidth() ||
       read.getHeight() != bitmap.getHeight() ||
       std::memcmp(read.getBits(), bitmap.getBits(), bitmap.getLevelSize(0)) != 0)
      __builtin_trap();
}
