// Feeds arbitrary bytes to the JPEG reader; a picture it accepts must write as JPEG again.
#include "bitmapFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   GBitmap bitmap;
   if (!fuzzReadBitmap(bitmap, &GBitmap::readJPEG, data, size) || bitmap.getHeight() > 4095 ||
       bitmap.getByteSize() > (1u << 20))
      return 0;
   std::vector<uint8_t> buffer(bitmap.getByteSize() * 4 + 65536);
   MemStream out(U32(buffer.size()), buffer.data(), false, true);
   if (!bitmap.writeJPEG(out))
      __builtin_trap();
   return 0;
}
