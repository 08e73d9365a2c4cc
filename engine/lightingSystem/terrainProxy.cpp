#include "lightingSystem/terrainProxy.h"
#include "dgl/gBitmap.h"
#include "lightingSystem/lightManager.h"
#include "platform/platform.h"
#include "terrain/terrData.h"

static_assert(U32(TerrainBlock::LightMapSize) == U32(PersistInfo::TerrainChunk::Size), "the cache holds the whole light map");

SceneLighting::TerrainProxy::TerrainProxy(TerrainBlock* terrain) : ObjectProxy(terrain) {}

TerrainBlock* SceneLighting::TerrainProxy::getTerrain() const
{
   return static_cast<TerrainBlock*>(getObject());
}

U16* SceneLighting::TerrainProxy::lightMapTexels() const
{
   TerrainBlock* terrain = getTerrain();
   GBitmap* lightMap = terrain ? terrain->getLightMap() : nullptr;
   if (!lightMap || lightMap->getFormat() != GBitmap::RGB5551 || lightMap->getWidth() != TerrainBlock::LightMapSize ||
       lightMap->getHeight() != TerrainBlock::LightMapSize)
      return nullptr;
   return reinterpret_cast<U16*>(lightMap->getAddress(0, 0));
}

bool SceneLighting::TerrainProxy::acceptsLight(const LightRecord& light)
{
   return getTerrain() && (light.type == LightRecord::Vector || light.isStatic());
}

U32 SceneLighting::TerrainProxy::computeValidationCrc()
{
   TerrainBlock* terrain = getTerrain();
   return terrain ? terrain->getFileCRC() : 0;
}

bool SceneLighting::TerrainProxy::storeToChunk(PersistInfo::PersistChunk& chunk)
{
   ObjectProxy::storeToChunk(chunk);
   const U16* texels = lightMapTexels();
   if (!texels)
      return false;
   auto& terrainChunk = static_cast<PersistInfo::TerrainChunk&>(chunk);
   delete[] terrainChunk.mLightMap;
   terrainChunk.mLightMap = new U16[PersistInfo::TerrainChunk::TexelCount];
   Platform::memcpy(terrainChunk.mLightMap, texels, PersistInfo::TerrainChunk::TexelCount * sizeof(U16));
   return true;
}

bool SceneLighting::TerrainProxy::restoreFromChunk(PersistInfo::PersistChunk& chunk)
{
   ObjectProxy::restoreFromChunk(chunk);
   U16* texels = lightMapTexels();
   const auto& terrainChunk = static_cast<const PersistInfo::TerrainChunk&>(chunk);
   if (!texels || !terrainChunk.mLightMap)
      return false;
   TerrainBlock* terrain = getTerrain();
   terrain->releaseBlendedLighting();
   Platform::memcpy(texels, terrainChunk.mLightMap, PersistInfo::TerrainChunk::TexelCount * sizeof(U16));
   terrain->refreshMaterials();
   return true;
}
