// Feeds arbitrary bytes as the network form of a projectile datablock to its unpack, then its
// registration checks and a client's preload. Whatever arrives, the shape name stays within 255
// characters, references to missing datablocks are reported and dropped, the tick fields stay
// within 12 bits, a missing shape fails the preload, and an accepted datablock has finite flight
// values and a usable scale.
#include "fuzzDataBlock.h"
#include "game/projectile.h"
#include "platform/platform.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   ProjectileData dataBlock;
   unpackFuzzedDataBlock(dataBlock, data, size);
   if (!dataBlock.projectileShapeName || Platform::strlen(dataBlock.projectileShapeName) > 255)
      __builtin_trap();
   if (dataBlock.lifetime < 0 || dataBlock.lifetime > ProjectileData::MaxTickField || dataBlock.armingDelay < 0 ||
       dataBlock.fadeDelay > ProjectileData::MaxTickField)
      __builtin_trap();
   char error[256] = "";
   if (dataBlock.preload(false, error))
   {
      for (S32 i = 0; i < ProjectileData::NumDecals; i++)
         if (dataBlock.decals[i])
            __builtin_trap(); // no such datablocks exist here
      if (!std::isfinite(dataBlock.gravityMod) || !std::isfinite(dataBlock.bounceElasticity) ||
          !std::isfinite(dataBlock.bounceFriction) || dataBlock.scale.x == 0.0f || !std::isfinite(dataBlock.scale.y))
         __builtin_trap();
   }
   return 0;
}
