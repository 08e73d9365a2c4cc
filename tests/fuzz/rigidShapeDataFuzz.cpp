// Feeds arbitrary bytes as the network form of a rigid shape datablock to its unpack, then runs
// a client's preload. A datablock that preloads has its fix-ups applied: finite physics fields,
// dragForce at least 0.01, vertFactor in [0, 1], integration in 0..32, a mass above 0 and
// the centre of mass at the origin; references to missing datablocks resolve to nothing.
#include "fuzzDataBlock.h"
#include "game/rigidShape.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup(); // the datablock's constructor interns strings
   RigidShapeData dataBlock;
   if (!unpackAndPreloadFuzzed(dataBlock, data, size))
      return 0;
   if (!(dataBlock.dragForce >= 0.01f) || dataBlock.vertFactor < 0.0f || dataBlock.vertFactor > 1.0f ||
       dataBlock.integration < 0 || dataBlock.integration > RigidShapeData::MaxIntegration || !(dataBlock.mass > 0.0f) ||
       !std::isfinite(dataBlock.collisionTol) || dataBlock.massCenter != Point3F(0.0f, 0.0f, 0.0f))
      std::abort();
   if (dataBlock.softImpactSound || dataBlock.hardImpactSound || dataBlock.dustEmitter || dataBlock.dustTrailEmitter ||
       dataBlock.splashEmitterList[0] || dataBlock.splashEmitterList[1])
      std::abort(); // no such datablocks exist here
   for (const AudioProfile* sound : dataBlock.waterSound)
      if (sound)
         std::abort();
   return 0;
}
