// Feeds arbitrary bytes to the PNG reader; a picture it accepts in a written format must
// write and read back the same.
#include "bitmapFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   GBitmap bitmap;
   if (fuzzReadBitmap(bitmap, &GBitmap::readPNG, data, size))
      fuzzPngRoundTrip(bitmap);
   return 0;
}
