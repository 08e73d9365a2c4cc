// Feeds arbitrary bytes as the network form of a player datablock to its unpack, then runs a
// client's preload. A datablock that preloads has its fix-ups applied: finite fields, delays
// within 0..127, a jump speed range that is not empty, the pickup radius within the box's
// bounds, the eight actions of a shapeless datablock; references to missing datablocks
// resolve to nothing.
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "game/player.h"
#include <cmath>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   std::vector<uint8_t> bytes(data, data + size);
   if (bytes.empty())
      bytes.push_back(0);
   BitStream stream(bytes.data(), S32(bytes.size()));
   PlayerData dataBlock;
   dataBlock.unpackData(&stream);
   char error[256] = "";
   if (!dataBlock.preload(false, error))
      return 0;
   const F32 m = dataBlock.boxSize.x > dataBlock.boxSize.y ? dataBlock.boxSize.x : dataBlock.boxSize.y;
   if (dataBlock.jumpDelay < 0 || dataBlock.jumpDelay > 127 || dataBlock.recoverDelay < 0 ||
       dataBlock.recoverDelay > 127 || !(dataBlock.maxJumpSpeed > dataBlock.minJumpSpeed) ||
       !std::isfinite(dataBlock.maxForwardSpeed) || !std::isfinite(dataBlock.boxSize.z) ||
       dataBlock.pickupRadius < m || dataBlock.pickupRadius > 2.0f * m || dataBlock.actionCount != 8)
      std::abort();
   for (const AudioProfile* sound : dataBlock.sound)
      if (sound)
         std::abort(); // no such datablocks exist here
   if (dataBlock.footPuffEmitter || dataBlock.dustEmitter || dataBlock.splash || dataBlock.splashEmitterList[0])
      std::abort();
   return 0;
}
