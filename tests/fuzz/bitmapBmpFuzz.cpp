// Feeds arbitrary bytes to the Windows BMP reader; an accepted 8-bit picture must carry a
// palette, a 24-bit one must write and read back as PNG.
#include "bitmapFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   GBitmap bitmap;
   if (!fuzzReadBitmap(bitmap, &GBitmap::readMSBmp, data, size))
      return 0;
   if (bitmap.getFormat() == GBitmap::Palettized && !bitmap.getPalette())
      __builtin_trap();
   fuzzPngRoundTrip(bitmap);
   return 0;
}
