// Feeds arbitrary bytes as the network form of a player datablock to its unpack, then runs a
// client's preload. A datablock that preloads has its fix-ups applied: finite fields, delays
// within 0..127, a jump speed range that is not reversed, the pickup radius within the box's
// bounds, the eight actions of a shapeless datablock; references to missing datablocks
// resolve to nothing.
#include "fuzzDataBlock.h"
#include "game/player.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup(); // the datablock's constructor interns strings
   PlayerData dataBlock;
   if (!unpackAndPreloadFuzzed(dataBlock, data, size))
      return 0;
   const F32 m = dataBlock.boxSize.x > dataBlock.boxSize.y ? dataBlock.boxSize.x : dataBlock.boxSize.y;
   if (dataBlock.jumpDelay < 0 || dataBlock.jumpDelay > 127 || dataBlock.recoverDelay < 0 ||
       dataBlock.recoverDelay > 127 || !(dataBlock.maxJumpSpeed >= dataBlock.minJumpSpeed) ||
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
