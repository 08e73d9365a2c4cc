// Feeds arbitrary bytes as the network form of a magic missile datablock to its unpack and a
// client's preload. A datablock the preload accepts holds only finite wiggle values and no more
// of them than the input could carry.
#include "fuzzDataBlock.h"
#include "zph/zphMagicMissile.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   zphMagicMissileData dataBlock;
   if (!unpackAndPreloadFuzzed(dataBlock, data, size))
      return 0;
   if (dataBlock.wiggleMagnitudes.size() * 4 > size + 1 || dataBlock.getWiggleAxes().size() * 12 > size + 1)
      __builtin_trap();
   for (F32 value : dataBlock.wiggleMagnitudes)
      if (!std::isfinite(value))
         __builtin_trap();
   return 0;
}
