// Feeds arbitrary bytes as the network form of an item datablock to its unpack, then a client's
// preload. Whatever arrives, the light type stays one of its three values and an accepted
// datablock has finite light and speed values and friction and elasticity within [0, 1].
#include "fuzzDataBlock.h"
#include "game/item.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   ItemData dataBlock;
   if (unpackAndPreloadFuzzed(dataBlock, data, size))
   {
      if (dataBlock.lightType < 0 || dataBlock.lightType >= ItemData::NumLightTypes)
         __builtin_trap();
      if (!std::isfinite(dataBlock.maxVelocity) || !std::isfinite(dataBlock.lightRadius) ||
          dataBlock.friction < 0.0f || dataBlock.friction > 1.0f || dataBlock.elasticity < 0.0f ||
          dataBlock.elasticity > 1.0f || dataBlock.gravityMod < -1.0f || dataBlock.gravityMod > 1.0f)
         __builtin_trap();
   }
   return 0;
}
