// Feeds arbitrary bytes, as a hostile server could send them, to the whole-state update of a sun
// flare. An accepted read leaves a finite placement; animated for a few long steps, whatever its
// periods and key strings, the flare ends every step with its drawn angles in their ranges and
// its values finite.
#include "fuzzGhostUpdate.h"
#include "game/fx/fxSunLight.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startFuzzWorld("");
   fxSunLight* ghost = readFuzzedGhost<fxSunLight>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      if (!isFiniteMatrix(ghost->getTransform()))
         std::abort();
      for (const F32 dt : {0.0f, 0.016f, 4194304.0f, 1.0e30f})
      {
         ghost->animate(dt);
         const F32 azimuth = ghost->getDrawnAzimuth(), elevation = ghost->getDrawnElevation();
         if (!(azimuth >= 0.0f && azimuth <= 359.0f) || !(elevation >= -360.0f && elevation <= 360.0f) ||
             !std::isfinite(ghost->getAnimSize()) || !std::isfinite(ghost->getAnimRotation()) ||
             !std::isfinite(ghost->getAnimColour().red))
            std::abort();
      }
      if (U32(ghost->mBlendMode) > 2)
         std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
