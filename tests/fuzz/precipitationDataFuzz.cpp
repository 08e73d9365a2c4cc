// Feeds arbitrary bytes as the network form of a precipitation datablock. Whatever arrives, the
// texture names stay within 255 characters and the quad sizes are finite; a sound that names no
// profile is reported at registration and the datablock is still accepted.
#include "fuzzDataBlock.h"
#include "game/fx/precipitation.h"
#include "platform/platform.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   PrecipitationData dataBlock;
   if (!unpackAndPreloadFuzzed(dataBlock, data, size))
      return 0;
   if (!dataBlock.dropTexture || Platform::strlen(dataBlock.dropTexture) > 255 || !dataBlock.splashTexture ||
       Platform::strlen(dataBlock.splashTexture) > 255)
      __builtin_trap();
   if (!std::isfinite(dataBlock.dropSize) || !std::isfinite(dataBlock.splashSize))
      __builtin_trap();
   if (dataBlock.soundProfile)
      __builtin_trap(); // resolved only at registration
   return 0;
}
