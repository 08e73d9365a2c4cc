/*
 * Computes a terrain's static light map and moves it to and from the lighting cache. Lights split
 * into two streams: each vector light is swept over the terrain on its own and summed into the sun
 * buffer, while static lights are collected by acceptsLight and lit together through
 * qfTerrainLightMap into the static buffer. For a vector light, a shadow volume tree is built from
 * the shapes and interiors, and each texel's lit share is measured before the sweep reads it. The
 * last endLight adds both buffers and packs them into the terrain's 16-bit bitmap. beginLighting
 * has to run first, since it allocates the buffers and empties the list of static lights.
 */
#include "lightingSystem/terrainProxy.h"
#include "dgl/gBitmap.h"
#include "collision/concretePolyList.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "game/staticShape.h"
#include "game/tsStatic.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfInteriorOcclusion.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/qfRelightFilter.h"
#include "lightingSystem/qfWorkerPool.h"
#include "sim/container.h"
#include "math/mSphere.h"
#include "platform/platform.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/shadowVolumeBSP.h"
#include "terrain/terrData.h"
#include <algorithm>
#include <atomic>
#include <memory>

// storeToChunk and restoreFromChunk copy TexelCount texels straight between bitmap and chunk, so a
// difference in size would overrun one of them.
static_assert(U32(TerrainBlock::LightMapSize) == U32(PersistInfo::TerrainChunk::Size), "the cache holds the whole light map");

namespace
{
const U32 TexelCount = PersistInfo::TerrainChunk::TexelCount;

// A NaN fails the comparison and comes out as 0, so it cannot reach the integer conversion in
// channelBits.
F32 clampUnit(F32 value)
{
   return value > 0.0f ? getMin(value, 1.0f) : 0.0f;
}

/// A channel of 0..1 as 5 bits, rounded.
U32 channelBits(F32 value)
{
   // Adding 0.5 turns truncation into rounding: 0.5 gives 16, and 1.0 gives 31.5, cut to 31, so
   // the result fits in 5 bits.
   return U32(clampUnit(value) * 31.0f + 0.5f);
}

/// A lexel index of a world coordinate, truncated, clamped to 0..limit in float first.
U32 lexelIndex(F64 coordinate, F64 origin, F64 step, U32 limit)
{
   // Converting a negative or too large float to unsigned is undefined, hence the clamp before the
   // cast. With origin -1024 and step 4, coordinate 10 gives 258.5 and so index 258.
   const F32 index = F32((coordinate - origin) / step);
   return index > 0.0f ? U32(getMin(index, F32(limit))) : 0u;
}

// Zone 0 is the outside, as addInteriorShadows also takes it. A light restricted to its zones
// reaches the terrain only if one of its two zones is 0.
bool inZoneZero(const LightRecord& light)
{
   return light.zones[0] == 0 || light.zones[1] == 0;
}
} // namespace

// The map is centred on world x and y 0 and has two lexels to a terrain square each way. With
// squares of 8 units the origin is -1024 and the step 4, so lexel 256 lies at world 0.
qfTerrainLightMap::qfTerrainLightMap(TerrainBlock* terrain)
   : qfLightMap(TerrainBlock::LightMapSize, TerrainBlock::LightMapSize), mTerrain(terrain)
{
   const F64 square = F64(terrain->getSquareSize());
   mOrigin = {-128.0 * square, -128.0 * square, 0.0};
   mColumnStep = {square / 2.0, 0.0, 0.0};
   mRowStep = {0.0, square / 2.0, 0.0};
}

// Takes the batch path with one light and one worker, so a single light follows the same rules as
// many.
void qfTerrainLightMap::processLight(const LightRecord& light)
{
   Vector<const LightRecord*> one;
   one.push_back(&light);
   processLights(one, 1);
}

// Works in two phases. The calling thread first gives each light a span: a copy of the light, the
// lexels it can reach and the objects that may block it. Then the workers light whole rows from
// those spans.
void qfTerrainLightMap::processLights(const Vector<const LightRecord*>& lights, U32 workers)
{
   const U32 start = Platform::getRealMilliseconds();
   Container* container = mTerrain->getContainer();
   const bool profileShadows = LightManager::allowProfileShadows();
   // A container ray sets the interiors' lighting switch from these; the workers get it as is.
   const bool lightingRay = Interior::smLightingRaySwitch || SceneObject::isAmbientProbe();
   std::vector<Span> spans;
   spans.reserve(lights.size());
   // An empty range to begin with: if no light reaches a row, firstRow stays above endRow and no
   // worker starts.
   U32 firstRow = mHeight, endRow = 0;
   for (const LightRecord* light : lights)
   {
      // Diffuse only: the vector lights' sweep gives the terrain its ambient.
      if (light->diffuseRestrictZone && !inZoneZero(*light))
         continue;
      spans.emplace_back();
      Span& span = spans.back();
      span.bound = *light;
      // This shared model only serves to find the reach on the calling thread. It is reset before
      // the next light, and the workers use model sets of their own.
      qfLightingModel* model = qfLightingModelManager::getModel(light->lightingModelName);
      model->setLight(&span.bound);
      model->prepare();
      const F32 reach = model->getRadius(false, false);
      model->reset();
      const Point3F& at = light->position;
      // The span is half open. With origin -1024 and step 4, a light at x 10 with reach 20 covers
      // columns 253 to 262, endColumn being 263. A light wholly beyond an edge has both ends
      // clamped to the same index, which leaves an empty span.
      span.firstColumn = lexelIndex(F64(at.x) - reach, mOrigin.x, mColumnStep.x, mWidth - 1);
      span.endColumn = lexelIndex(F64(at.x) + reach, mOrigin.x, mColumnStep.x, mWidth - 1);
      span.firstRow = lexelIndex(F64(at.y) - reach, mOrigin.y, mRowStep.y, mHeight - 1);
      span.endRow = lexelIndex(F64(at.y) + reach, mOrigin.y, mRowStep.y, mHeight - 1);
      if (span.firstRow < span.endRow)
      {
         firstRow = getMin(firstRow, span.firstRow);
         endRow = getMax(endRow, span.endRow);
      }
      if (light->castsShadows && profileShadows && container)
      {
         // Every ray of the light stays within its reach across the ground.
         const F32 tall = 1.0e8f;
         // Occluders are collected once here, before the workers start, so the rows only read the
         // list. The box is limited across the ground but practically unlimited in height.
         container->findObjectsInBox(
            Box3F(at.x - reach, at.y - reach, -tall, at.x + reach, at.y + reach, tall), TerrainBlock::StaticOccluderType,
            [](SceneObject* object, void* key) { static_cast<Vector<SceneObject*>*>(key)->push_back(object); },
            &span.occluders);
         span.shadows = true;
      }
   }
   if (firstRow < endRow)
   {
      // A model holds the light it was last given, so two workers sharing one would overwrite each
      // other's light. At least one set is made even when workers is 0.
      std::vector<std::unique_ptr<qfLightingModelSet>> models;
      for (U32 w = 0; w < getMax(workers, 1u); w++)
         models.emplace_back(new qfLightingModelSet);
      std::atomic<U32> lexels{0};
      // A row is one job, so no two workers write the same lexel and no lock is needed. Within a
      // row the lights are added in span order, which keeps the float sums equal for any number of
      // workers.
      qfWorkerPool::run(endRow - firstRow, workers, [&](U32 index, U32 worker) {
         lexels.fetch_add(lightRow(spans, firstRow + index, *models[worker], lightingRay), std::memory_order_relaxed);
      });
      gLightingStats.add(LightingStats::TerrainLexelCount, lexels.load());
   }
   gLightingStats.add(LightingStats::TerrainLexelTime, Platform::getRealMilliseconds() - start);
}

// Tests the segment from light to ground against the light's occluders and stops at the first that
// blocks. The box test is a cheap rejection before the costly one; objects with global bounds skip
// it because their box says nothing about where they are.
bool qfTerrainLightMap::shadowed(const Span& span, const Point3F& from, const Point3F& to, bool lightingRay)
{
   for (SceneObject* object : span.occluders)
      if ((object->isGlobalBounds() || object->getWorldBox().collideLine(from, to)) &&
          qfInteriorOcclusion::objectBlocks(*object, ::Point3D(from), ::Point3D(to), lightingRay))
         return true;
   return false;
}

// Adds each light that reaches this row to its lexels. The returned count is the width of the
// spans visited, including lexels later skipped as dark, shadowed or without ground.
U32 qfTerrainLightMap::lightRow(std::vector<Span>& spans, U32 row, const qfLightingModelSet& models, bool lightingRay)
{
   // Light that exceeds 1/255 in no channel is dropped before the shadow ray is cast. One channel
   // above it keeps the whole colour: (0.003, 0.01, 0.003) is added in full.
   const F32 visible = 1.0f / 255.0f;
   U32 lexels = 0;
   for (Span& span : spans)
   {
      if (row < span.firstRow || row >= span.endRow || span.firstColumn >= span.endColumn)
         continue;
      qfLightingModel* model = models.getModel(span.bound.lightingModelName);
      model->setLight(&span.bound);
      model->prepare();
      lexels += span.endColumn - span.firstColumn;
      for (U32 column = span.firstColumn; column < span.endColumn; column++)
      {
         // The height lookup counts from the map's corner, not from the world origin; mOrigin is
         // added only for the lighting point. With squares of 8 units, column 258 is 1032 here and
         // 8 in the world.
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
         // The ray stops short of the ground, towards the light, so the lit point never hides itself.
         if (span.shadows && shadowed(span, span.bound.position, point + toLight * 0.5f, lightingRay))
            continue;
         Lexel& target = lexel(column, row);
         target.red += diffuse.red;
         target.green += diffuse.green;
         target.blue += diffuse.blue;
         target.alpha += diffuse.alpha;
      }
      model->reset();
   }
   return lexels;
}

SceneLighting::TerrainProxy::TerrainProxy(TerrainBlock* terrain) : ObjectProxy(terrain) {}

// The proxy owns both buffers. They are still null if beginLighting never ran, as when the scene
// came from the cache, and deleting null does nothing.
SceneLighting::TerrainProxy::~TerrainProxy()
{
   delete[] mSunBuffer;
   delete[] mStaticBuffer;
}

// Must run before acceptsLight, because it empties the list that acceptsLight fills. The buffers
// also serve as the sign that lighting has begun: applyLight and endLight do nothing without them.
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
   // One bit for each of the 256 by 256 terrain squares, 32 to a word, which makes 2048 words.
   mSquareFlags.setSize(256 * 256 / 32);
   for (U32& word : mSquareFlags)
      word = 0;
}

void SceneLighting::TerrainProxy::applyLight(const LightRecord& light)
{
   TerrainBlock* terrain = getTerrain();
   if (!terrain || !mSunBuffer)
      return;
   if (light.isStatic())
   {
      // The first listed light sets off the lighting of all of them and the others do nothing when
      // their turn comes. acceptsLight must therefore have seen every static light before the
      // first is applied; one listed later would be left out.
      if (!mStaticLights.empty() && mStaticLights[0] == &light)
         lightStaticLights();
      return;
   }
   if (light.type != LightRecord::Vector)
      return;
   Point3F direction = light.direction;
   direction.normalize();
   ShadowVolumeBSP shadows;
   // The tree lives only for this call. gatherShapeShadows fills it and measureLitShares reads it;
   // the pointer is cleared before the tree goes out of scope.
   mShadows = &shadows;
   const bool shaded = LightManager::allowProfileShadows() && gatherShapeShadows(direction);
   if (shaded)
      measureLitShares();
   // Each light is divided and clamped on its own before it joins the others.
   ColorF* scratch = new ColorF[TexelCount];
   // Passing this lets the sweep ask texelLitShare for shares. Without shadows it gets null, since
   // mLitShares would be empty.
   const bool swept = terrain->sweepLight(light.colour, light.ambient, direction, scratch, shaded ? this : nullptr);
   mShadows = nullptr;
   mLitShares.clear();
   if (swept)
      for (U32 i = 0; i < TexelCount; i++)
      {
         // A light giving 1.8 counts as 1.0 here. The sum of several lights may still pass 1 and
         // is cut only when the texels are packed.
         ColorF& sum = mSunBuffer[i];
         sum.set(sum.red + clampUnit(scratch[i].red), sum.green + clampUnit(scratch[i].green),
                 sum.blue + clampUnit(scratch[i].blue), sum.alpha + clampUnit(scratch[i].alpha));
      }
   delete[] scratch;
}

// Fills the shadow tree for one vector light and flags the squares its shadows may touch. False
// means nothing was flagged, and the caller then skips the measuring. The direction and the
// preference are kept for measureLitShare.
bool SceneLighting::TerrainProxy::gatherShapeShadows(const Point3F& direction)
{
   mLightDirection = direction;
   mLexelSplits = Con::getBoolVariable("$pref::sceneLighting::terrainAllowLexelSplits", false);
   // Flags left from the previous vector light would send texels to be measured for shadows that
   // this light does not cast there.
   for (U32& word : mSquareFlags)
      word = 0;
   // Shadows fall downwards only.
   Container* container = getTerrain()->getContainer();
   // This also protects markSquares, which divides by direction.z.
   if (!container || direction.z >= 0.0f)
      return false;
   Vector<SceneObject*> found;
   const F32 reach = 1.0e8f;
   container->findObjectsInBox(
      Box3F(-reach, -reach, -reach, reach, reach, reach), TerrainBlock::StaticOccluderType,
      [](SceneObject* object, void* key) { static_cast<Vector<SceneObject*>*>(key)->push_back(object); }, &found);
   // By place, so the tree is built alike whatever order the shapes arrived in.
   std::sort(found.begin(), found.end(), [](const SceneObject* a, const SceneObject* b) {
      const Point3F& p = a->getWorldBox().min;
      const Point3F& q = b->getWorldBox().min;
      return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
   });
   LightRecord sun;
   sun.type = LightRecord::Vector;
   sun.direction = direction;
   bool marked = false;
   for (SceneObject* object : found)
   {
      if (InteriorInstance* interior = dynamic_cast<InteriorInstance*>(object))
      {
         // Interiors are read from their own surfaces, so they must not fall through to the
         // polygon list used for the other shapes.
         if (addInteriorShadows(*interior, sun))
         {
            markSquares(object->getWorldBox(), direction);
            marked = true;
         }
         continue;
      }
      if (!dynamic_cast<TSStatic*>(object) && !dynamic_cast<StaticShape*>(object))
         continue;
      // A flag means only that the square's texels need measuring, so it does no harm if none of
      // the shape's faces is used.
      markSquares(object->getWorldBox(), direction);
      marked = true;
      ConcretePolyList polygons;
      object->buildPolyList(&polygons, object->getWorldBox(), SphereF());
      for (const ConcretePolyList::Poly& face : polygons.mPolyList)
      {
         // Drops faces turned away from the light, and those a poly has no room for. The small
         // limit lets faces almost parallel to the light through.
         if (mDot(face.plane, direction) >= 0.01f || face.vertexCount < 3 ||
             face.vertexCount > ShadowVolumeBSP::MaxPolyPoints)
            continue;
         // Faces towards the light, their plane turned to face the way the light travels.
         ShadowVolumeBSP::SVPoly* poly = mShadows->createPoly();
         poly->numPoints = face.vertexCount;
         for (U32 i = 0; i < face.vertexCount; i++)
            poly->points[i] = polygons.mVertexList[polygons.mIndexList[face.vertexStart + i]];
         // Negating all four numbers keeps the same plane and swaps its sides: (0, 0, 1, -5) and
         // (0, 0, -1, 5) both describe z = 5.
         poly->plane = PlaneF(-face.plane.x, -face.plane.y, -face.plane.z, -face.plane.d);
         mShadows->buildPolyVolume(poly, &sun);
         mShadows->insertPoly(&mShadows->root(), poly);
      }
   }
   return marked;
}

// Adds the outside surfaces of an interior that face the light. Only an interior that touches zone
// 0 counts, and its last detail level supplies the surfaces. Returns whether any polygon was
// added, so that the caller flags squares only then.
bool SceneLighting::TerrainProxy::addInteriorShadows(const InteriorInstance& instance, const LightRecord& sun)
{
   bool outside = false;
   for (const SceneZoneRef* ref = instance.getZoneRefs(); ref && !outside; ref = ref->nextOfObject)
      outside = ref->zone == 0;
   const U32 levels = instance.getNumDetailLevels();
   const Interior* interior = outside && levels > 0 ? instance.getDetailInterior(levels - 1) : nullptr;
   if (!interior)
      return false;
   const MatrixF& toWorld = instance.getTransform();
   const Point3F& scale = instance.getScale();
   // Several zones can list the same surface; this keeps it from entering the tree twice.
   Vector<bool> listed;
   listed.setSize(interior->mSurfaces.size());
   for (U32 i = 0; i < listed.size(); i++)
      listed[i] = false;
   bool added = false;
   for (const Interior::Zone& zone : interior->mZones)
      for (U32 k = zone.surfaceStart; k < zone.surfaceStart + zone.surfaceCount && k < interior->mZoneSurfaces.size(); k++)
      {
         const U32 index = interior->mZoneSurfaces[k];
         if (index >= listed.size() || listed[index])
            continue;
         listed[index] = true;
         const Interior::Surface& surface = interior->mSurfaces[index];
         if (!(surface.surfaceFlags & Interior::SurfaceOutsideVisible))
            continue;
         // The plane's normal into the world: through the scale's inverse, then turned.
         const PlaneF plane = interior->getFlippedPlane(surface.planeIndex);
         // Dividing keeps the normal upright on a stretched surface. With scale (2, 1, 1), a
         // normal of (0.707, 0.707, 0) becomes (0.354, 0.707, 0), or (0.447, 0.894, 0) at unit
         // length. Multiplying would tilt it the wrong way.
         Point3F normal(plane.x / scale.x, plane.y / scale.y, plane.z / scale.z);
         toWorld.mulV(normal);
         normal.normalize();
         if (mDot(normal, sun.direction) > -0.01f)
            continue;
         U32 points[Interior::MaxSurfaceWindings];
         const U32 count = interior->collectFanPoints(index, points);
         if (count < 3 || count > ShadowVolumeBSP::MaxPolyPoints)
            continue;
         ShadowVolumeBSP::SVPoly* poly = mShadows->createPoly();
         poly->numPoints = count;
         for (U32 i = 0; i < count; i++)
         {
            Point3F point = interior->mPoints[points[i]].point;
            // Scale acts along the interior's own axes, so it has to come before the transform
            // into the world.
            point.convolve(scale);
            toWorld.mulP(point);
            poly->points[i] = point;
         }
         // The surface's plane reversed: it faces the way the light travels.
         poly->plane = PlaneF(-normal.x, -normal.y, -normal.z, mDot(normal, poly->points[0]));
         mShadows->buildPolyVolume(poly, &sun);
         mShadows->insertPoly(&mShadows->root(), poly);
         added = true;
      }
   return added;
}

// Flags the squares a box's shadow can reach. With direction (0.6, 0, -0.8), a corner at height 10
// travels 12.5 units and lands 7.5 further along x. A box from x 0 to 8 thus reaches 15.5, which
// with squares of 8 units flags columns 128 and 129.
void SceneLighting::TerrainProxy::markSquares(const Box3F& box, const Point3F& direction)
{
   // The box's corners and where each meets height 0 along the light bound the shadow: every
   // height of the terrain is at least 0, so the ground it reaches lies within.
   const F32 square = F32(getTerrain()->getSquareSize());
   const F32 corner = -128.0f * square;
   Box3F reach(box.min, box.max);
   for (U32 i = 0; i < 8; i++)
   {
      const Point3F p((i & 1) ? box.max.x : box.min.x, (i & 2) ? box.max.y : box.min.y, (i & 4) ? box.max.z : box.min.z);
      if (p.z > 0.0f)
         reach.extend(p + direction * (-p.z / direction.z));
   }
   auto squareOf = [&](F32 coordinate) {
      const F32 index = mFloor((coordinate - corner) / square);
      // Anything beyond the map is clamped onto its edge squares. A square flagged needlessly
      // costs only some measuring.
      return U32(mClampF(index, 0.0f, 255.0f));
   };
   for (U32 y = squareOf(reach.min.y); y <= squareOf(reach.max.y); y++)
      for (U32 x = squareOf(reach.min.x); x <= squareOf(reach.max.x); x++)
         mSquareFlags[(y * 256 + x) >> 5] |= 1u << ((y * 256 + x) & 31);
}

// Needs the finished tree and flags from gatherShapeShadows, and must end before the sweep starts.
void SceneLighting::TerrainProxy::measureLitShares()
{
   // The sweep asks every texel once; the shares are measured beforehand, a row of texels a job,
   // each into its own place, so the sweep reads the same values for any worker count.
   constexpr U32 size = TerrainBlock::LightMapSize;
   mLitShares.setSize(TexelCount);
   qfWorkerPool::run(size, qfWorkerPool::configuredCount(), [this](U32 y, U32) {
      for (U32 x = 0; x < size; x++)
         mLitShares[y * size + x] = measureLitShare(x, y);
   });
}

// Answers the sweep from the measured table, so it is valid only until applyLight clears
// mLitShares.
F32 SceneLighting::TerrainProxy::texelLitShare(U32 x, U32 y)
{
   return mLitShares[y * TerrainBlock::LightMapSize + x];
}

// Returns how much of a texel the light reaches, from 0 for none to 1 for all. Cheap answers come
// first, so only texels in flagged squares that face the light are clipped against the tree.
F32 SceneLighting::TerrainProxy::measureLitShare(U32 x, U32 y) const
{
   // Two texels make a square each way, so halving gives the square: texel x 261, y 3 lies in
   // square x 130, y 1, index 386.
   const U32 squareIndex = (y >> 1) * 256 + (x >> 1);
   if (!(mSquareFlags[squareIndex >> 5] & (1u << (squareIndex & 31))))
      return 1.0f;
   TerrainBlock* terrain = getTerrain();
   const F32 texel = F32(terrain->getSquareSize()) / 2.0f;
   Point3F normal(0.0f, 0.0f, 1.0f);
   F32 height = 0.0f;
   // Ground whose normal at the texel's centre points away from the light is dark whatever the
   // shapes do.
   if (terrain->getNormalAndHeight(Point2F((x + 0.5f) * texel, (y + 0.5f) * texel), &normal, &height) &&
       mDot(normal, mLightDirection) >= 0.0f)
      return 0.0f;
   // With the preference on, the texel counts as fully lit from here on and the tree is not
   // consulted.
   if (mLexelSplits)
      return 1.0f;
   // The texel's quad on the plane of the ground at its corner.
   if (!terrain->getNormalAndHeight(Point2F(x * texel, y * texel), &normal, &height) || normal.z <= 0.0f)
      return 1.0f;
   // The height gained over one texel along each axis of the ground plane. A normal of (-0.6, 0,
   // 0.8) and a texel of 4 units give a rise of 3 in x. The test above keeps normal.z from being
   // 0.
   const F32 riseX = -normal.x / normal.z * texel, riseY = -normal.y / normal.z * texel;
   const F32 left = -128.0f * F32(terrain->getSquareSize()) + x * texel;
   const F32 bottom = -128.0f * F32(terrain->getSquareSize()) + y * texel;
   ShadowVolumeBSP::SVPoly quad;
   quad.numPoints = 4;
   quad.points[0].set(left, bottom, height);
   quad.points[1].set(left + texel, bottom, height + riseX);
   // Taking both rises keeps the four corners in one plane, so the plane made from the first three
   // holds for the last as well.
   quad.points[2].set(left + texel, bottom + texel, height + riseX + riseY);
   quad.points[3].set(left, bottom + texel, height + riseY);
   quad.plane = PlaneF(quad.points[0], quad.points[1], quad.points[2]);
   quad.target = nullptr;
   quad.shadowVolume = 0;
   quad.next = nullptr;
   quad.surfaceInfo = nullptr;
   const F32 whole = mShadows->getPolySurfaceArea(&quad);
   // A quad without area would divide by zero below; it counts as lit.
   if (whole <= 0.0f)
      return 1.0f;
   // If 12 of 16 units of area remain lit, the share is 0.75. The clamp takes off what rounding
   // may add beyond 1.
   return clampUnit(mShadows->getClippedSurfaceArea(mShadows->root(), &quad) / whole);
}

// Lights all listed static lights in a temporary map first, then filters the finished map into
// mStaticBuffer.
void SceneLighting::TerrainProxy::lightStaticLights()
{
   qfTerrainLightMap map(getTerrain());
   const U32 workers = qfWorkerPool::configuredCount();
   map.processLights(mStaticLights, workers);
   // Smoothed into the static buffer a row a job: each reads the map as lit and writes only its
   // own row of the buffer.
   const U32 width = map.getWidth();
   qfWorkerPool::run(map.getHeight(), workers, [&](U32 row, U32) {
      for (U32 column = 0; column < width; column++)
      {
         const qfLightMap::Lexel lexel = map.filteredLexel(map.lexels(), column, row);
         ColorF& sum = mStaticBuffer[row * width + column];
         sum.set(sum.red + lexel.red, sum.green + lexel.green, sum.blue + lexel.blue, sum.alpha + lexel.alpha);
      }
   });
}

// Nothing reaches the bitmap until the last light has ended; until then the sums stay in floats,
// where they lose no precision to the 5-bit channels.
void SceneLighting::TerrainProxy::endLight(bool last)
{
   U16* texels = lightMapTexels();
   if (!last || !texels || !mSunBuffer || !mStaticBuffer)
      return;
   // Packed a row a job; the light map's textures change on the main thread after.
   constexpr U32 size = TerrainBlock::LightMapSize;
   qfWorkerPool::run(size, qfWorkerPool::configuredCount(), [this, texels](U32 row, U32) {
      for (U32 i = row * size; i < (row + 1) * size; i++)
      {
         const ColorF& sun = mSunBuffer[i];
         const ColorF& lamps = mStaticBuffer[i];
         // The sun and the lamps are added before the clamp, so 0.6 from each saturates at 31.
         const U32 red = channelBits(sun.red + lamps.red);
         const U32 green = channelBits(sun.green + lamps.green);
         const U32 blue = channelBits(sun.blue + lamps.blue);
         // Blue takes the top 5 bits, then green, then red, and the lowest bit is always set. Full
         // red alone gives 63 and full blue alone 0xF801.
         texels[i] = U16((((blue << 5 | green) << 5 | red) << 1) | 1);
      }
   });
   lightMapChanged();
}

// Has to follow every write to the texels, or the terrain would go on drawing textures blended
// with the old light.
void SceneLighting::TerrainProxy::lightMapChanged()
{
   // The blender's material textures do not depend on the light map: only the textures blended
   // with the old one go. Building the blender again would load and mip every material texture,
   // most of a cache load's time.
   getTerrain()->releaseBlendedLighting();
   getTerrain()->flushTextureCache();
}

// The constructor takes only a TerrainBlock, which makes the static cast valid. The result can be
// null, and callers such as acceptsLight test for that.
TerrainBlock* SceneLighting::TerrainProxy::getTerrain() const
{
   return static_cast<TerrainBlock*>(getObject());
}

// Gives the bitmap as 16-bit texels, or null unless its format and both dimensions are what the
// packing and the copies rely on.
U16* SceneLighting::TerrainProxy::lightMapTexels() const
{
   TerrainBlock* terrain = getTerrain();
   GBitmap* lightMap = terrain ? terrain->getLightMap() : nullptr;
   if (!lightMap || lightMap->getFormat() != GBitmap::RGB5551 || lightMap->getWidth() != TerrainBlock::LightMapSize ||
       lightMap->getHeight() != TerrainBlock::LightMapSize)
      return nullptr;
   return reinterpret_cast<U16*>(lightMap->getAddress(0, 0));
}

// Besides answering, this collects static lights for lightStaticLights. It keeps pointers, so the
// records must stay in place until they are lit, and applyLight must be given the same record, as
// it compares addresses. A light offered twice is listed once.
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
   // The chunk may already hold a map from an earlier store; freeing it first avoids a leak, and
   // null is fine here.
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
   // Checked before anything is written, so a failed restore leaves the light map as it was.
   if (!texels || !terrainChunk.mLightMap)
      return false;
   Platform::memcpy(texels, terrainChunk.mLightMap, TexelCount * sizeof(U16));
   lightMapChanged();
   return true;
}
