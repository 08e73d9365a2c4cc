// SceneLighting::TerrainProxy: the scene lighting pass's view of one terrain block. It ties the
// block to the pass by the CRC of the block's terrain file and moves the block's 512 x 512
// 5-5-5-1 light map into and out of the lighting cache (a terrain chunk).
//
// Every vector light is swept across the heightfield with the terrain's own shadows into a
// scratch buffer, clamped to 0..1 and added to the sun buffer; at the end the sum, clamped, is
// packed into the light map (each channel rounded to 5 bits, bit 0 set). The kit's static lights
// are taken but add nothing yet, and interiors and shapes cast no shadows on the terrain yet.
#pragma once

#include "core/color.h"
#include "lightingSystem/sceneLighting.h"

class TerrainBlock;

class SceneLighting::TerrainProxy : public SceneLighting::ObjectProxy
{
public:
   explicit TerrainProxy(TerrainBlock* terrain);

   /// Vector lights and static point and spot lights; never without a terrain.
   ~TerrainProxy() override;
   /// Zeroes the sun buffer.
   void beginLighting() override;
   bool acceptsLight(const LightRecord& light) override;
   /// Sweeps a vector light into the sun buffer.
   void applyLight(const LightRecord& light) override;
   /// With last set, writes the sun buffer into the block's light map.
   void endLight(bool last) override;
   U32 computeValidationCrc() override;
   bool restoreFromChunk(PersistInfo::PersistChunk& chunk) override;
   bool storeToChunk(PersistInfo::PersistChunk& chunk) override;
   PersistInfo::PersistChunk::ChunkType chunkType() const override { return PersistInfo::PersistChunk::TerrainChunkType; }
   bool isTerrain() const override { return true; }

private:
   TerrainBlock* getTerrain() const;
   /// The block's light map texels, 512 x 512; null without a terrain or light map.
   U16* lightMapTexels() const;
   /// The block's light map changed: its derived bitmap and texture go, its materials refresh.
   void lightMapChanged();

   /// 512 x 512 colours, rows first; null before beginLighting. Owned.
   ColorF* mSunBuffer = nullptr;
};
