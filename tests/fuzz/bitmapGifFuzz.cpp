// Feeds arbitrary bytes to the GIF reader; a picture it accepts must write and read back as
// PNG.
#include "bitmapFuzz.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   GBitmap bitmap;
   if (fuzzReadBitmap(bitmap, &GBitmap::readGIF, data, size))
      fuzzPngRoundTrip(bitmap);
   return 0;
}
