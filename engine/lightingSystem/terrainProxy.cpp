#include "lightingSystem/terrainProxy.h"
#include "dgl/gBitmap.h"
#include "lightingSystem/lightManager.h"
#include "platform/platform.h"
#include "terrain/terrData.h"

static_assert(U32(TerrainBlock::LightMapSize) == U32(PersistInfo::TerrainChunk::Size), "the cache holds the whole light map");

namespace
{
const U32 TexelCount = PersistInfo::TerrainChunk::TexelCount;

F32 clampUnit(F32 value)
{
   return value > 0.0f ? getMin(value, 1.0f) : 0.0f;
}

/// A channel of 0..1 as 5 bits, rounded.
U32 channelBits(F32 value)
{
   return U32(clampUnit(value) * 31.0f + 0.5f);
}
} // namespace

SceneLighting::TerrainProxy::TerrainProxy(TerrainBlock* terrain) : ObjectProxy(terrain) {}

SceneLighting::TerrainProxy::~TerrainProxy()
{
   delete[] mSunBuffer;
}

void SceneLighting::TerrainProxy::beginLighting()
{
   if (!mSunBuffer)
      mSunBuffer = new ColorF[TexelCount];
   for (U32 i = 0; i < TexelCount; i++)
      mSunBuffer[i].set(0.0f, 0.0f, 0.0f, 0.0f);
}

void SceneLighting::TerrainProxy::applyLight(const LightRecord& light)
{
   TerrainBlock* terrain = getTerrain();
   if (!terrain || !mSunBuffer || light.type != LightRecord::Vector)
      return;
   Point3F direction = light.direction;
   direction.normalize();
   // Each light is divided and clamped on its own before it joins the others.
   ColorF* scratch = new ColorF[TexelCount];
   if (terrain->sweepLight(light.colour, light.ambient, direction, scratch))
      for (U32 i = 0; i < TexelCount; i++)
      {
         ColorF& sum = mSunBuffer[i];
         sum.set(sum.red + clampUnit(scratch[i].red), sum.green + clampUnit(scratch[i].green),
                 sum.blue + clampUnit(scratch[i].blue), sum.alpha + clampUnit(scratch[i].alpha));
      }
   delete[] scratch;
}

void SceneLighting::TerrainProxy::endLight(bool last)
{
   U16* texels = lightMapTexels();
   if (!last || !texels || !mSunBuffer)
      return;
   for (U32 i = 0; i < TexelCount; i++)
   {
      const ColorF& c = mSunBuffer[i];
      texels[i] = U16((((channelBits(c.blue) << 5 | channelBits(c.green)) << 5 | channelBits(c.red)) << 1) | 1);
   }
   lightMapChanged();
}

void SceneLighting::TerrainProxy::lightMapChanged()
{
   getTerrain()->releaseBlendedLighting();
   getTerrain()->refreshMaterials();
}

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
   Platform::memcpy(texels, terrainChunk.mLightMap, TexelCount * sizeof(U16));
   lightMapChanged();
   return true;
}
