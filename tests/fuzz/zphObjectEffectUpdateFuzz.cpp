// Feeds arbitrary bytes to a mooring ghost's update, with the real mooring datablocks a server
// sends (one that tracks the position only, one that sends the whole transform): an accepted
// update leaves a finite transform.
#include "fuzzGhostUpdate.h"
#include "zph/zephrane.h"
#include "zph/zphMooring.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("datablock zphMooringData(FuzzPinned) { trackPosOnly = true; };"
                     "datablock zphMooringData(FuzzTurned) { displayAxisMarker = true; };");
      initEffectsKit();
      sKit = true;
   }
   zphMooring* ghost = readFuzzedGhost<zphMooring>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError() && !isFiniteMatrix(ghost->getTransform()))
      std::abort();
   delete ghost;
   return 0;
}
