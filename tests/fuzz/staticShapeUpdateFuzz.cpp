// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a static
// shape: the shape base's part, then its transform and scale, powered flag and lighting
// fields. A read the object accepts leaves a finite transform and a usable scale.
#include "fuzzGhostUpdate.h"
#include "game/staticShape.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a static shape's datablock, id 4 a plain shape base one the object refuses.
   startFuzzWorld("datablock StaticShapeData(FuzzFloor) { dynamicType = 7; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   StaticShape* ghost = readFuzzedGhost<StaticShape>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      const MatrixF& transform = ghost->getTransform();
      for (S32 i = 0; i < 16; i++)
         if (!std::isfinite(transform[i]))
            std::abort();
      const Point3F scale = ghost->getScale();
      if (!std::isfinite(scale.x) || !std::isfinite(scale.y) || !std::isfinite(scale.z) || scale.x == 0.0f ||
          scale.y == 0.0f || scale.z == 0.0f)
         std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
