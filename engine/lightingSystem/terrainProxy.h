// SceneLighting::TerrainProxy: the scene lighting pass's view of one terrain block. It ties the
// block to the pass by the CRC of the block's terrain file and moves the block's 512 x 512
// 5-5-5-1 light map into and out of the lighting cache (a terrain chunk). It takes the vector
// lights and the kit's static lights; until the terrain's own sweep is built the block keeps
// the light map it lit when it was added, so a pass caches and restores exactly that.
#pragma once

#include "lightingSystem/sceneLighting.h"

class TerrainBlock;

class SceneLighting::TerrainProxy : public SceneLighting::ObjectProxy
{
public:
   explicit TerrainProxy(TerrainBlock* terrain);

   /// Vector lights and static point and spot lights; never without a terrain.
   bool acceptsLight(const LightRecord& light) override;
   U32 computeValidationCrc() override;
   bool restoreFromChunk(PersistInfo::PersistChunk& chunk) override;
   bool storeToChunk(PersistInfo::PersistChunk& chunk) override;
   PersistInfo::PersistChunk::ChunkType chunkType() const override { return PersistInfo::PersistChunk::TerrainChunkType; }
   bool isTerrain() const override { return true; }

private:
   TerrainBlock* getTerrain() const;
   /// The block's light map texels, 512 x 512; null without a terrain or light map.
   U16* lightMapTexels() const;
};
