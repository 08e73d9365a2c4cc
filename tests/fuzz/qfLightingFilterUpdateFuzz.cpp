// Feeds arbitrary bytes, as a hostile server could send them, to a mission lighting filter: the
// first byte picks the reader. Even: the filter's datablock form, then a client's preload; an
// accepted datablock holds finite values and tints a light to colours within 0..1. Odd: the
// filter's ghost update (the game base's part and the transform); an accepted read leaves a
// finite placement.
#include "fuzzDataBlock.h"
#include "fuzzGhostUpdate.h"
#include "lightingSystem/qfMissionLightingFilter.h"
#include <cmath>
#include <cstdlib>

namespace
{
bool unitColour(const ColorF& c)
{
   for (const F32 channel : {c.red, c.green, c.blue, c.alpha})
      if (!(channel >= 0.0f && channel <= 1.0f))
         return false;
   return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a filter's datablock, id 4 a datablock of another class.
   startFuzzWorld("datablock qfMissionLightingFilterData(FuzzDusk) { CinematicFilter = true;"
                  " LightingFilter = \"1 0.6 0.4 1\"; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   if (size < 1)
      return 0;
   if (data[0] % 2 == 0)
   {
      qfMissionLightingFilterData dataBlock;
      if (!unpackAndPreloadFuzzed(dataBlock, data + 1, size - 1))
         return 0;
      if (dataBlock.firstNonFiniteField())
         std::abort();
      ColorF colour(1, 0.5f, 0.25f, 1), ambient(0.3f, 0.3f, 0.3f, 1);
      qfMissionLightingFilter::filter(dataBlock, colour, ambient);
      if (!unitColour(colour) || !unitColour(ambient))
         std::abort();
      return 0;
   }
   qfMissionLightingFilter* ghost = readFuzzedGhost<qfMissionLightingFilter>(data + 1, size - 1);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError() && !isFiniteMatrix(ghost->getTransform()))
      std::abort();
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
