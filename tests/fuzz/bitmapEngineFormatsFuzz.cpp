// Feeds arbitrary bytes to the readers of the engine's own bitmap files, ".dbm" and ".bm8". A
// ".dbm" the reader accepts is written again, and what was written must read back and write
// out the very same bytes.
#include "bitmapFuzz.h"

namespace
{
std::vector<uint8_t> written(const GBitmap& bitmap)
{
   std::vector<uint8_t> buffer(bitmap.getByteSize() + 4096);
   MemStream out(U32(buffer.size()), buffer.data(), false, true);
   if (!bitmap.write(out))
      __builtin_trap();
   buffer.resize(out.getPosition());
   return buffer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   GBitmap bm8;
   fuzzReadBitmap(bm8, &GBitmap::readBmp8, data, size);

   GBitmap dbm;
   if (!fuzzReadBitmap(dbm, &GBitmap::read, data, size))
      return 0;
   const std::vector<uint8_t> first = written(dbm);
   GBitmap again;
   if (!fuzzReadBitmap(again, &GBitmap::read, first.data(), first.size()) || written(again) != first)
      __builtin_trap();
   return 0;
}
