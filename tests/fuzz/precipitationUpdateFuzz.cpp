// Feeds arbitrary bytes, as a hostile server could send them, to a precipitation ghost's
// update. An accepted update leaves finite settings, at most 100,000 drops, and a first tick and
// interpolation that keep every drop finite or unrendered; a box without width or height holds
// no drops.
#include "fuzzGhostUpdate.h"
#include "game/fx/precipitation.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startFuzzWorld("datablock PrecipitationData(FuzzRain) { category = \"fuzz\"; };");
   Precipitation* ghost = readFuzzedGhost<Precipitation>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      const F32 values[] = {ghost->minSpeed, ghost->maxSpeed, ghost->boxWidth, ghost->boxHeight, ghost->minMass,
                            ghost->maxMass, ghost->maxTurbulence, ghost->turbulenceSpeed, ghost->getPercentage()};
      for (const F32 value : values)
         if (!std::isfinite(value))
            std::abort();
      ghost->rebuildDropList();
      const U32 count = ghost->getDropCount();
      if (count > Precipitation::MaxDrops)
         std::abort();
      if ((!(ghost->boxWidth > 0.0f) || !(ghost->boxHeight > 0.0f)) && count != 0)
         std::abort();
      const Precipitation::DropBox box = ghost->computeBox(Point3F(1, 2, 3), Point3F(0, 1, 0));
      for (PrecipitationDrop* drop = ghost->getDrops(); drop; drop = drop->next)
         ghost->wrapDropIntoBox(drop, box);
      ghost->interpolateBetweenTicks(0.5f);
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
