// Feeds arbitrary bytes to the ".dts" reader through its two entry points, the resource create
// function on a stream and the read of a byte span, for files of every version (the seeds hold
// both the block form and the old plain stream). A shape that loads answers its queries: every
// detail's bounds and accelerator, every mesh's polygons, features, support and ray cast.
#include "../consoleStart.h"
#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "collision/rayInfo.h"
#include "core/memStream.h"
#include "ts/tsMesh.h"
#include "ts/tsShape.h"
#include <vector>

namespace
{
void query(TSShape& shape)
{
   for (U32 d = 0; d < shape.details.size(); d++)
   {
      Box3F bounds;
      shape.computeDetailBounds(S32(d), bounds);
      shape.getAccelerator(S32(d));
   }
   for (TSMesh* mesh : shape.meshes)
   {
      if (!mesh)
         continue;
      mesh->getNumPolys();
      for (S32 frame = 0; frame < mesh->mNumFrames && frame < 4; frame++)
      {
         ConcretePolyList polys;
         U32 key = 0;
         mesh->buildPolyList(frame, &polys, key);
         ConvexFeature features;
         mesh->getFeatures(frame, MatrixF(true), Point3F(0, 0, 1), &features, shape.materialList);
         F32 best = -1e30f;
         Point3F point;
         mesh->support(frame, Point3F(1, 2, 3), &best, &point);
         RayInfo hit;
         mesh->castRay(frame, Point3F(-100, -100, -100), Point3F(100, 100, 100), &hit);
      }
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   if (ResourceInstance* made = TSShape::createFromStream(stream))
   {
      query(*static_cast<TSShape*>(made));
      delete made;
   }
   TSShape direct;
   if (direct.read(data, U32(size)))
      query(direct);
   return 0;
}
