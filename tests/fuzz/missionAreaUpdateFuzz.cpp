// Feeds arbitrary bytes, as a hostile server could send them, to the ghost updates of the
// mission objects: a mission area, a waypoint and a spawn sphere each read the same input. A
// read that the area accepts leaves finite ceiling values, and a refused one leaves it as it
// was; the markers accept only a finite transform and a usable scale, and a sphere only
// finite values.
#include "fuzzGhostUpdate.h"
#include "game/missionArea.h"
#include "game/missionMarker.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

namespace
{
void checkPlacement(const SceneObject* marker)
{
   const MatrixF& transform = marker->getTransform();
   for (S32 i = 0; i < 16; i++)
      if (!std::isfinite(transform[i]))
         std::abort();
   const Point3F scale = marker->getScale();
   if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z))
      std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startFuzzWorld("datablock MissionMarkerData(FuzzMarker) { category = \"fuzz\"; };");
   MissionArea* area = readFuzzedGhost<MissionArea>(data, size);
   if (!area)
      return 0;
   if (!std::isfinite(area->getFlightCeiling()) || !std::isfinite(area->getFlightCeilingRange()))
      std::abort();
   if (NetConnection::hasLastError() && !(area->getArea() == RectI(768, 768, 512, 512)))
      std::abort();
   delete area;

   WayPoint* wayPoint = readFuzzedGhost<WayPoint>(data, size);
   if (!NetConnection::hasLastError())
   {
      checkPlacement(wayPoint);
      if (!wayPoint->getWayPointName())
         std::abort();
   }
   delete wayPoint;

   SpawnSphere* sphere = readFuzzedGhost<SpawnSphere>(data, size);
   if (!NetConnection::hasLastError())
   {
      checkPlacement(sphere);
      if (!std::isfinite(sphere->getRadius()))
         std::abort();
   }
   delete sphere;
   NetConnection::clearLastError();
   return 0;
}
