// Feeds arbitrary bytes to the ".map" create function: the tokenizer, the entity and brush
// parser, and the building of every brush (at most 256 planes each). When a resource comes of
// them, every brush that built answers rays and a poly list, so that a mesh the checks let
// through with bad indices shows as a fault here.
#include "fuzzScratch.h"
#include "collision/concretePolyList.h"
#include "collision/convexBrush.h"
#include "collision/rayInfo.h"
#include "core/memStream.h"
#include "interior/interiorMapResource.h"
#include <vector>

namespace
{
/// At most this many brushes are queried, to keep an input quick.
const U32 MaxQueried = 64;

void query(ConvexBrush& brush)
{
   const Point3F centre = brush.mBounds.getCenter();
   const Point3F reach = (brush.mBounds.max - brush.mBounds.min) + Point3F(1, 1, 1);
   for (const Point3F& along : {Point3F(0, 0, 1), Point3F(1, 0, 0), Point3F(1, 1, 1)})
   {
      const Point3F offset(along.x * reach.x, along.y * reach.y, along.z * reach.z);
      RayInfo info;
      brush.castRay(centre + offset, centre - offset, &info);
   }
   ConcretePolyList list;
   list.setTransform(&brush.mTransform, Point3F(1, 1, 1));
   brush.getPolyList(&list);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   InteriorMapResource* map = static_cast<InteriorMapResource*>(InteriorMapResource::create(stream));
   if (!map)
      return 0;
   U32 queried = 0;
   for (ConvexBrush* brush : map->mBrushes)
      if (brush->mStatus == ConvexBrush::Good && queried++ < MaxQueried)
         query(*brush);
   delete map;
   return 0;
}
