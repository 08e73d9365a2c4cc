// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a decal
// projector: the game base's part, the transform, the projected flag and the hit. An accepted
// read leaves a finite placement and hit; the decal it lays (its datablock a real decal
// datablock) goes to the effect decal manager when there is one.
#include "fuzzGhostUpdate.h"
#include "lightingSystem/qfDecalProjector.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a decal datablock, id 4 a datablock of another class.
   startFuzzWorld("datablock DecalData(FuzzMark) { sizeX = 2; sizeY = 3; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   qfDecalProjector* ghost = readFuzzedGhost<qfDecalProjector>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      const Point3F& p = ghost->getHitPoint();
      const Point3F& n = ghost->getHitNormal();
      if (!isFiniteMatrix(ghost->getTransform()) || !std::isfinite(p.x) || !std::isfinite(p.y) ||
          !std::isfinite(p.z) || !std::isfinite(n.x) || !std::isfinite(n.y) || !std::isfinite(n.z))
         std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
