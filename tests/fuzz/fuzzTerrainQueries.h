// What the terrain targets ask of a terrain the reader accepted: rays through a block over it
// (tiled and not), a box's polygons and the convexes around a moving box; the whole-file target
// first sets empty squares from the input's first bytes (the flags a file can carry are the ones
// the block's runs set).
// Whatever the heights, empty flags and grid map say, nothing may read or write outside the
// file's arrays and no query may fail to end.
#pragma once

#include "fuzzScratch.h"
#include "collision/boxConvex.h"
#include "collision/concretePolyList.h"
#include "terrain/terrData.h"
#include <cstdint>
#include <cstddef>

/// Rays through the block (tiled and not), a box's polygons and the convexes around a moving
/// box.
inline void queryFuzzBlock(TerrainBlock& block)
{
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

/// Hands the file to a block (as a resource of the manager), sets empty squares from the
/// input's first bytes (each input then walks the whole grid once more) and queries it; the
/// resource is purged afterwards.
inline void queryFuzzTerrain(TerrainFile* file, const uint8_t* data, size_t size)
{
   if (!ResourceManager->addNewResource("fuzz/in.ter", file, false))
      __builtin_trap();
   {
      TerrainBlock block;
      block.setFile(ResourceHandle<TerrainFile>(ResourceManager->load("fuzz/in.ter")));
      for (U32 i = 0; i < 64 && i < size; i++)
         file->mMaterialMap[(data[i] * 257u + i * 1031u) & 0xFFFF].flags |= TerrainFile::EmptySquare;
      file->updateGridEmptyFlags();
      queryFuzzBlock(block);
   }
   ResourceManager->purge();
}
