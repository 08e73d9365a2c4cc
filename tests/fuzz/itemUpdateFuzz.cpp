// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of an item:
// the shape base's part, then the initial flags and scale, the collision object, the rotation
// and the position with its velocity and warp flag. A read the object accepts leaves a finite
// transform and velocity, a usable scale and a warp within $Item::maxWarpTicks.
#include "fuzzGhostUpdate.h"
#include "game/item.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is an item's datablock, id 4 a plain shape base one the object refuses.
   startFuzzWorld("datablock ItemData(FuzzAmmo) { useGravity = true; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   Item* ghost = readFuzzedGhost<Item>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      if (!isFiniteMatrix(ghost->getTransform()))
         std::abort();
      const Point3F v = ghost->getVelocity();
      const Point3F scale = ghost->getScale();
      if (!std::isfinite(v.x) || !std::isfinite(v.y) || !std::isfinite(v.z) || scale.x == 0.0f ||
          scale.y == 0.0f || scale.z == 0.0f || !std::isfinite(scale.x))
         std::abort();
      if (ghost->getWarpTicks() < 0 || ghost->getWarpTicks() > Item::sMaxWarpTicks)
         std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
