// Ground for tests that need a terrain under a scene without a file on disk: a terrain file
// made in memory from given heights (its grid map built), known to the resource manager under a
// name of its own, and handed to a block, which takes global bounds as its onAdd would.
#pragma once

#include "core/resManager.h"
#include "terrain/terrData.h"
#include <algorithm>
#include <string>
#include <vector>

/// heights: 256 x 256 grid heights in 1/32 units, index y * 256 + x.
inline void setTestTerrainHeights(TerrainBlock* block, const std::vector<U16>& heights)
{
   static int counter = 0;
   TerrainFile* file = new TerrainFile;
   std::copy(heights.begin(), heights.end(), file->mHeightMap);
   file->buildGridMap();
   const std::string name = "terrains/testGround" + std::to_string(counter++) + ".ter";
   ResourceManager->addNewResource(name.c_str(), file, true);
   block->setFile(ResourceHandle<TerrainFile>(ResourceManager->load(name.c_str())));
   block->setGlobalBounds(true);
}
