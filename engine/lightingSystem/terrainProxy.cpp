#include "lightingSystem/terrainProxy.h"
#include "dgl/gBitmap.h"
#include "collision/rayInfo.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/qfRelightFilter.h"
#include "sim/container.h"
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

/// A lexel index of a world coordinate, truncated, clamped to 0..limit in float first.
U32 lexelIndex(F64 coordinate, F64 origin, F64 step, U32 limit)
{
   const F32 index = F32((coordinate - origin) / step);
   return index > 0.0f ? U32(getMin(index, F32(limit))) : 0u;
}

bool inZoneZero(const LightRecord& light)
{
   return light.zones[0] == 0 || light.zones[1] == 0;
}
} // namespace

qfTerrainLightMap::qfTerrainLightMap(TerrainBlock* terrain)
   : qfLightMap(TerrainBlock::LightMapSize, TerrainBlock::LightMapSize), mTerrain(terrain)
{
   const F64 square = F64(terrain->getSquareSize());
   mOrigin = {-128.0 * square, -128.0 * square, 0.0};
   mColumnStep = {square / 2.0, 0.0, 0.0};
   mRowStep = {0.0, square / 2.0, 0.0};
}

void qfTerrainLightMap::processLight(const LightRecord& light)
{
   // Diffuse only: the vector lights' sweep gives the terrain its ambient.
   if (light.diffuseRestrictZone && !inZoneZero(light))
      return;
   const U32 start = Platform::getRealMilliseconds();
   LightRecord bound = light;
   qfLightingModel* model = qfLightingModelManager::getModel(light.lightingModelName);
   model->setLight(&bound);
   model->prepare();
   const F32 reach = model->getRadius(false, false);
   const U32 firstColumn = lexelIndex(F64(light.position.x) - reach, mOrigin.x, mColumnStep.x, mWidth - 1);
   const U32 endColumn = lexelIndex(F64(light.position.x) + reach, mOrigin.x, mColumnStep.x, mWidth - 1);
   const U32 firstRow = lexelIndex(F64(light.position.y) - reach, mOrigin.y, mRowStep.y, mHeight - 1);
   const U32 endRow = lexelIndex(F64(light.position.y) + reach, mOrigin.y, mRowStep.y, mHeight - 1);
   const bool shadows = light.castsShadows && LightManager::allowProfileShadows();
   Container* container = mTerrain->getContainer();
   const F32 visible = 1.0f / 255.0f;
   for (U32 row = firstRow; row < endRow; row++)
      for (U32 column = firstColumn; column < endColumn; column++)
      {
         gLightingStats.add(LightingStats::TerrainLexelCount);
         const Point2F at(F32(column * mColumnStep.x), F32(row * mRowStep.y));
         Point3F normal(0.0f, 0.0f, 1.0f);
         F32 height = 0.0f;
         if (!mTerrain->getNormalAndHeight(at, &normal, &height))
            continue;
         const Point3F point(F32(at.x + mOrigin.x), F32(at.y + mOrigin.y), height);
         ColorF diffuse(0.0f, 0.0f, 0.0f, 0.0f);
         ColorF ambient(0.0f, 0.0f, 0.0f, 0.0f);
         Point3F toLight(0.0f, 0.0f, 0.0f);
         model->lightPoint(point, normal, diffuse, ambient, toLight);
         if (diffuse.red <= visible && diffuse.green <= visible && diffuse.blue <= visible)
            continue;
         RayInfo hit;
         // The ray stops short of the ground, towards the light, so the lit point never hides itself.
         if (shadows && container &&
             container->castRay(light.position, point + toLight * 0.5f, TerrainBlock::StaticOccluderType, &hit))
            continue;
         Lexel& target = lexel(column, row);
         target.red += diffuse.red;
         target.green += diffuse.green;
         target.blue += diffuse.blue;
         target.alpha += diffuse.alpha;
      }
   model->reset();
   gLightingStats.add(LightingStats::TerrainLexelTime, Platform::getRealMilliseconds() - start);
}

SceneLighting::TerrainProxy::TerrainProxy(TerrainBlock* terrain) : ObjectProxy(terrain) {}

SceneLighting::TerrainProxy::~TerrainProxy()
{
   delete[] mSunBuffer;
   delete[] mStaticBuffer;
}

void SceneLighting::TerrainProxy::beginLighting()
{
   if (!mSunBuffer)
      mSunBuffer = new ColorF[TexelCount];
   if (!mStaticBuffer)
      mStaticBuffer = new ColorF[TexelCount];
   for (U32 i = 0; i < TexelCount; i++)
   {
      mSunBuffer[i].set(0.0f, 0.0f, 0.0f, 0.0f);
      mStaticBuffer[i].set(0.0f, 0.0f, 0.0f, 0.0f);
   }
   mStaticLights.clear();
}

void SceneLighting::TerrainProxy::applyLight(const LightRecord& light)
{
   TerrainBlock* terrain = getTerrain();
   if (!terrain || !mSunBuffer)
      return;
   if (light.isStatic())
   {
      if (!mStaticLights.empty() && mStaticLights[0] == &light)
         lightStaticLights();
      return;
   }
   if (light.type != LightRecord::Vector)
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

void SceneLighting::TerrainProxy::lightStaticLights()
{
   qfTerrainLightMap map(getTerrain());
   for (const LightRecord* light : mStaticLights)
      map.processLight(*light);
   map.filterLexels();
   for (U32 row = 0; row < map.getHeight(); row++)
      for (U32 column = 0; column < map.getWidth(); column++)
      {
         const qfLightMap::Lexel& lexel = map.lexel(column, row);
         ColorF& sum = mStaticBuffer[row * map.getWidth() + column];
         sum.set(sum.red + lexel.red, sum.green + lexel.green, sum.blue + lexel.blue, sum.alpha + lexel.alpha);
      }
}

void SceneLighting::TerrainProxy::endLight(bool last)
{
   U16* texels = lightMapTexels();
   if (!last || !texels || !mSunBuffer || !mStaticBuffer)
      return;
   for (U32 i = 0; i < TexelCount; i++)
   {
      const ColorF& sun = mSunBuffer[i];
      const ColorF& lamps = mStaticBuffer[i];
      const U32 red = channelBits(sun.red + lamps.red);
      const U32 green = channelBits(sun.green + lamps.green);
      const U32 blue = channelBits(sun.blue + lamps.blue);
      texels[i] = U16((((blue << 5 | green) << 5 | red) << 1) | 1);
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
   if (!getTerrain())
      return false;
   if (light.isStatic())
   {
      bool listed = false;
      for (const LightRecord* known : mStaticLights)
         listed = listed || known == &light;
      if (!listed)
         mStaticLights.push_back(&light);
      return true;
   }
   return light.type == LightRecord::Vector;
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
