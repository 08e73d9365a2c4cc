// Feeds arbitrary bytes to the ".ter" create function. A terrain it accepts is handed to a block,
// which then answers a few rays through it (tiled and not), a box's polygons and the convexes
// around a moving box: whatever the heights, empty flags and grid map say, nothing reads or
// writes outside the file's arrays and no query fails to end.
#include "collision/boxConvex.h"
#include "collision/concretePolyList.h"
#include "core/memStream.h"
#include "fuzzScratch.h"
#include "terrain/terrData.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   TerrainFile* file = static_cast<TerrainFile*>(constructTerrainFile(stream));
   if (!file)
      return 0;
   if (!ResourceManager->addNewResource("fuzz/in.ter", file, false))
      __builtin_trap();
   {
      TerrainBlock block;
      block.setFile(ResourceHandle<TerrainFile>(ResourceManager->load("fuzz/in.ter")));
      // The empty flags a file can carry are the ones the block's runs set.
      for (U32 i = 0; i < 64 && i < bytes.size(); i++)
         file->mMaterialMap[(bytes[i] * 257u + i * 1031u) & 0xFFFF].flags |= TerrainFile::EmptySquare;
      file->updateGridEmptyFlags();

      RayInfo info;
      const Point3F rays[][2] = {{Point3F(10, 20, 3000), Point3F(1500, 900, -10)},
                                 {Point3F(-3000, 700, 1000), Point3F(5000, -400, 0)},
                                 {Point3F(400, 400, 5000), Point3F(400, 400, -5000)},
                                 {Point3F(-100, 2100, 10), Point3F(2200, -50, 2000)}};
      for (const bool tile : {true, false})
      {
         block.setDataField(StringTable->insert("tile"), nullptr, tile ? "1" : "0");
         for (const auto& ray : rays)
            block.castRay(ray[0], ray[1], &info);
         ConcretePolyList list;
         block.buildPolyList(&list, Box3F(-20, 1990, -5, 60, 2070, 2100), SphereF());
      }

      BoxConvex mover;
      mover.mCenter.set(0, 0, 0);
      mover.mHalfSize.set(12, 9, 30);
      block.buildConvex(Box3F(1000, 1000, -10, 1030, 1020, 2100), &mover);
      for (CollisionWorkingList* node = mover.getWorkingList().workingLink.next; node != &mover.getWorkingList();
           node = node->workingLink.next)
      {
         ConvexFeature feature;
         node->convex->getFeatures(MatrixF(true), Point3F(0, 0, -1), &feature);
         node->convex->support(Point3F(0.3f, -0.2f, -1));
      }
   }
   ResourceManager->purge();
   return 0;
}
