// Feeds arbitrary bytes, as a hostile server could send them, to the ghost updates of the
// mission's fixed objects: the first byte picks a static scenery shape, a static shape or a
// vehicle blocker (the rest is its update), or a static shape's datablock (the rest is its
// network form). An update the object accepts leaves a finite transform and a scale without
// an empty axis, and at most seven light ghosts; a blocker's box stays a box.
#include "fuzzDataBlock.h"
#include "fuzzGhostUpdate.h"
#include "game/staticShape.h"
#include "game/tsStatic.h"
#include "game/vehicles/vehicleBlocker.h"
#include "platform/platform.h"
#include <cmath>
#include <cstdlib>

namespace
{
void checkPlacement(const SceneObject* object)
{
   if (!isFiniteMatrix(object->getTransform()))
      std::abort();
   const Point3F scale = object->getScale();
   for (U32 axis = 0; axis < 3; axis++)
      if (!std::isfinite(scale[axis]) || scale[axis] == 0.0f)
         std::abort();
   if (object->getLightGhostIndices().size() > SceneObject::MaxSentLightGhosts)
      std::abort();
}

template <class T> void readGhost(const uint8_t* data, size_t size)
{
   T* ghost = readFuzzedGhost<T>(data, size);
   if (!ghost)
      return;
   if (!NetConnection::hasLastError())
      checkPlacement(ghost);
   delete ghost;
   NetConnection::clearLastError();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Id 3 is a static shape's datablock, id 4 a plain shape base one a static shape refuses.
   startFuzzWorld("datablock StaticShapeData(FuzzFloor) { dynamicType = 7; };"
                  "datablock ShapeBaseData(FuzzOther) { category = \"fuzz\"; };");
   if (size == 0)
      return 0;
   switch (data[0] % 4)
   {
   case 0:
      readGhost<TSStatic>(data + 1, size - 1);
      break;
   case 1:
      readGhost<StaticShape>(data + 1, size - 1);
      break;
   case 2:
   {
      VehicleBlocker* ghost = readFuzzedGhost<VehicleBlocker>(data + 1, size - 1);
      if (!ghost)
         break;
      if (!NetConnection::hasLastError())
      {
         checkPlacement(ghost);
         if (!ghost->getObjBox().isValidBox())
            std::abort();
      }
      delete ghost;
      NetConnection::clearLastError();
      break;
   }
   default:
   {
      StaticShapeData dataBlock;
      unpackFuzzedDataBlock(dataBlock, data + 1, size - 1);
      if (!dataBlock.shapeName || Platform::strlen(dataBlock.shapeName) > 255)
         std::abort();
      break;
   }
   }
   return 0;
}
