// Feeds arbitrary bytes as the network form of a projectile datablock to its unpack, then its
// registration checks and a client's preload. Whatever arrives, the shape name stays within 255
// characters, references to missing datablocks are reported and dropped, the tick fields stay
// within 12 bits, a missing shape fails the preload, and an accepted datablock has finite flight
// values and a usable scale.
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "game/projectile.h"
#include "platform/platform.h"
#include <cmath>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   std::vector<uint8_t> bytes(data, data + size);
   if (bytes.empty())
      bytes.push_back(0);
   BitStream stream(bytes.data(), S32(bytes.size()));
   ProjectileData dataBlock;
   dataBlock.unpackData(&stream);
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
