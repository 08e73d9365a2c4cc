// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a volume
// light: the light object's part, then the shaft's transform, texture name, distances,
// extents, subdivisions and colours. An accepted read leaves finite boxes and placement and
// subdivisions within 1..256, so drawing the shaft stays bounded.
#include "fuzzGhostUpdate.h"
#include "lightingSystem/volumeLight.h"
#include <cmath>
#include <cstdlib>

namespace
{
bool finitePoint(const Point3F& p)
{
   return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a light object's datablock, id 4 a datablock of another class.
   startFuzzWorld("datablock qfLightObjectData(FuzzShaftLamp) { Radius = 6; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   volumeLight* ghost = readFuzzedGhost<volumeLight>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      if (!isFiniteMatrix(ghost->getTransform()) || !finitePoint(ghost->getWorldBox().min) ||
          !finitePoint(ghost->getWorldBox().max) || ghost->getSubdivideU() < 1 || ghost->getSubdivideU() > 256 ||
          ghost->getSubdivideV() < 1 || ghost->getSubdivideV() > 256)
         std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
