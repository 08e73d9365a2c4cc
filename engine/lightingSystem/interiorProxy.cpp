/*
 * Relights an interior by computing lexels for its surfaces and static meshes, merging them into
 * the instance's own light-map copies, and storing or restoring those copies as differences from
 * the base maps. Lights are offered first; the first one that reaches the interior gathers
 * occluders, zones and the records to light. Each applyLight then lights a share of the records
 * with every kept light at once, on worker threads where configured, and the last kept light takes
 * what remains. Offers must therefore come before the first applyLight, because a finished record
 * is not lit again.
 */
#include "lightingSystem/interiorProxy.h"
#include "console/console.h"
#include "constructor/constructorSimpleMesh.h"
#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorInstance.h"
#include "interior/interiorLMManager.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfInteriorOcclusion.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/qfRelightFilter.h"
#include "lightingSystem/qfWorkerPool.h"
#include "math/mathKernels.h"
#include "sim/container.h"
#include "terrain/terrData.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
/// The widest border a detail may ask for around each surface's rectangle, in lexels: more
/// only comes from a damaged file and would make every grid huge.
constexpr U32 MaxLightMapBorder = 16;

// Surfaces grow by this on all four sides, so a stored value of 2 turns a 20 by 20 rectangle into
// 24 by 24. A value of 500 is cut to 16.
U32 borderOf(const Interior& detail)
{
   return getMin<U32>(detail.mTrailingValue, MaxLightMapBorder);
}

/// A base light map's bitmap, or null.
GBitmap* baseBitmap(const Interior& detail, U32 index)
{
   // Set 0 holds the base maps, while an instance's own maps sit under its own handle.
   return gInteriorLMManager.lightMapBitmap(detail.mLightMapHandle, 0, index);
}

/// The number of light maps of a detail the instance has slots for.
U32 lightMapCount(const Interior& detail, const InteriorInstance& instance)
{
   // Without slots the count is 0, which makes every light-map index fail the range tests of the
   // callers.
   const InteriorLMManager::LightMapHandles* slots =
      gInteriorLMManager.instanceLightMaps(detail.mLightMapHandle, instance.getLightMapHandle());
   return slots ? slots->size() : 0;
}

// Object space to world space. The scale comes first because it applies along the interior's own
// axes, before the transform turns them.
Point3F placePoint(const InteriorInstance& instance, Point3F p)
{
   p.convolve(instance.getScale());
   instance.getTransform().mulP(p);
   return p;
}
} // namespace

SceneLighting::InteriorProxy::InteriorProxy(InteriorInstance* instance) : ObjectProxy(instance) {}

SceneLighting::InteriorProxy::~InteriorProxy()
{
   // The records are raw pointers owned by this proxy; buildRecords frees them in the same way
   // before it builds a new list.
   for (SurfaceRecord* record : mRecords)
      delete record;
}

InteriorInstance* SceneLighting::InteriorProxy::getInstance() const
{
   // Null when the object is gone or is not an interior, so entry points test the result before
   // they use it.
   return dynamic_cast<InteriorInstance*>(static_cast<SceneObject*>(mObject));
}

// The bitmap the instance alone uses for this map, or null when the slot is missing, empty, has no
// bitmap or still shares the base map's texture. storeToChunk relies on the null to leave unlit
// maps out.
GBitmap* SceneLighting::InteriorProxy::ownCopy(const Interior& detail, const InteriorInstance& instance, U32 index)
{
   InteriorLMManager::LightMapHandles* slots =
      gInteriorLMManager.instanceLightMaps(detail.mLightMapHandle, instance.getLightMapHandle());
   if (!slots || index >= slots->size() || !(*slots)[index])
      return nullptr;
   const TextureHandle& base = gInteriorLMManager.lightMapTexture(detail.mLightMapHandle, 0, index);
   const TextureHandle& own = *(*slots)[index];
   // Sharing is told by the texture object and not by the pixels: a copy that happens to equal the
   // base still counts as the instance's own.
   if (!own.getBitmap() || own.getObject() == base.getObject())
      return nullptr;
   return own.getBitmap();
}

bool SceneLighting::InteriorProxy::acquireResources()
{
   InteriorInstance* instance = getInstance();
   if (!instance || !instance->getNumDetailLevels())
      return false;
   const Interior& detail = *instance->getDetailInterior(0);
   if (detail.mLightMapHandle < 0 || instance->getLightMapHandle() < 0)
      return false;
   // The base pixels must be in memory for the rest of the pass: record building reads their
   // width, and storing and restoring read their bits.
   return gInteriorLMManager.reloadBaseBitmaps(detail.mLightMapHandle, instance->getLightMapHandle());
}

U32 SceneLighting::InteriorProxy::computeValidationCrc()
{
   InteriorInstance* instance = getInstance();
   return instance ? instance->getCRC() : 0;
}

// True means that the interior takes part in the pass, not that the light was kept; offerLight may
// still drop a light that does not reach the box.
bool SceneLighting::InteriorProxy::acceptsLight(const LightRecord& light)
{
   InteriorInstance* instance = getInstance();
   if (!instance || !qfRelightFilter::isIncluded(instance->getWorldBox(), false))
      return false;
   offerLight(light);
   return true;
}

void SceneLighting::InteriorProxy::offerLight(const LightRecord& light)
{
   InteriorInstance* instance = getInstance();
   // Both lists are empty only until the first light is kept, so the clearing cannot wipe out
   // lexels merged later in the pass.
   if (mLights.empty() && mRecords.empty())
   {
      // Lit in this pass: it starts from the base maps, whether a light reaches it or not.
      for (U32 d = 0; d < instance->getNumDetailLevels(); ++d)
         gInteriorLMManager.clearInstanceLightMaps(instance->getDetailInterior(d)->mLightMapHandle,
                                                   instance->getLightMapHandle());
   }
   // The model takes a pointer to a light that may be changed, so it gets a local copy. The reset
   // below comes before that copy goes out of scope.
   LightRecord bound = light;
   qfLightingModel* model = qfLightingModelManager::getModel(light.lightingModelName);
   model->setLight(&bound);
   const bool reaches = model->getBoxIntensity(instance->getWorldBox());
   model->reset();
   if (!reaches)
      return;
   // The address is kept, not a copy. The light must outlive the pass, and applyLight must be
   // given the same object, because it finds the last light by comparing addresses.
   mLights.push_back(&light);
   // Occluders, zones and records depend on the scene and the interior, not on the light, so they
   // are gathered once and serve the later lights too.
   if (mLights.size() == 1)
   {
      gLightingStats.add(LightingStats::InteriorObjectIncludedCount);
      mOccluders.clear();
      if (Container* container = instance->getContainer())
      {
         // A box this large stands for the whole container: an object far outside the interior can
         // still cast a shadow on it.
         const F32 reach = 1.0e8f;
         container->findObjectsInBox(
            Box3F(-reach, -reach, -reach, reach, reach, reach), TerrainBlock::StaticOccluderType,
            [](SceneObject* object, void* key) { static_cast<Vector<SceneObject*>*>(key)->push_back(object); },
            &mOccluders);
      }
      // By place, so that the order the ghosts arrived in never matters.
      std::stable_sort(mOccluders.begin(), mOccluders.end(), [](const SceneObject* a, const SceneObject* b) {
         const Point3F& p = a->getWorldBox().min;
         const Point3F& q = b->getWorldBox().min;
         // Compares x, then y, then z of the boxes' lower corners. Objects with the same corner
         // compare as equal and keep the order in which they were found.
         return p.x != q.x ? p.x < q.x : p.y != q.y ? p.y < q.y : p.z < q.z;
      });
      // Done here on the calling thread, before lightRecords builds any worker's occlusion from
      // the same list.
      qfInteriorOcclusion::prepareMeshes(mOccluders, *instance);
      mZones.clear();
      for (U32 n = 0;; ++n)
      {
         // The zone references have no count to ask for; a negative zone ends the list.
         const S32 zone = instance->getZoneOfRef(n);
         if (zone < 0)
            break;
         mZones.push_back(zone);
      }
      buildRecords();
   }
   // Recomputed for each kept light, so the final value fits the final number of lights. With 100
   // records and 3 lights the step is 33, and the last light takes 34. With 2 records and 3 lights
   // the step is 0, and the last light does all the work.
   mSurfacesPerStep = mRecords.size() / mLights.size();
}

// Records are listed detail by detail, surfaces before mesh primitives. That order is also the
// order of merging, so changing it can change the resulting pixels.
void SceneLighting::InteriorProxy::buildRecords()
{
   for (SurfaceRecord* record : mRecords)
      delete record;
   mRecords.clear();
   // The old progress counted places in the list just deleted, so it has to start again with the
   // new one.
   mSurfacesDone = 0;
   InteriorInstance* instance = getInstance();
   for (U32 d = 0; d < instance->getNumDetailLevels(); ++d)
   {
      Interior& detail = *instance->getDetailInterior(d);
      for (U32 s = 0; s < detail.mSurfaces.size(); ++s)
         addSurfaceRecord(detail, s);
      for (const ConstructorSimpleMesh* mesh : detail.mStaticMeshes)
         for (U32 p = 0; p < mesh->mPrimitives.size(); ++p)
            addMeshRecord(detail, *mesh, p);
   }
}

// Finds the world position of the rectangle's first lexel and the world steps to the next column
// and row. X and Y map a point to light-map coordinates, and P is the surface's plane, all three
// in the detail's space. Returns false when the planes allow no such grid, and the caller then
// adds no record.
bool SceneLighting::InteriorProxy::placeLexels(SurfaceRecord& record, const PlaneF& X, const PlaneF& Y,
                                               U32 textureWidth, const PlaneF& P) const
{
   // The axis that neither X nor Y uses is the third, whose value comes from the surface's plane.
   // For a floor with X along x and Y along y, third is 2, column is 0 and row is 3 - 2 - 0 = 1.
   U32 column, row, third;
   if (X.x == 0.0f && Y.x == 0.0f)
   {
      third = 0;
      column = X.y == 0.0f ? 2 : 1;
   }
   else if (X.y == 0.0f && Y.y == 0.0f)
   {
      third = 1;
      column = X.x == 0.0f ? 2 : 0;
   }
   else if (X.z == 0.0f && Y.z == 0.0f)
   {
      third = 2;
      column = X.x == 0.0f ? 1 : 0;
   }
   else
      return false;
   row = 3 - third - column;
   // Each of these three is a divisor below. A zero P[third] means that the surface stands
   // parallel to the third axis, so the plane cannot give a height.
   if (X[column] == 0.0f || Y[row] == 0.0f || P[third] == 0.0f)
      return false;

   // Length of one lexel along the column axis, in the detail's units. A map 256 wide with
   // X[column] = 1/64 gives 1 / (256 / 64) = 0.25.
   const F64 lexel = 1.0 / (F64(textureWidth) * X[column]);
   F64 start[3];
   // Solves the mapping backwards, from lexel to point. With a lexel of 0.25, an offset of 32 and
   // X.d = 0, the start is at 32 * 0.25 = 8 units.
   start[column] = (F64(record.offsetX) * lexel * X[column] - X.d) / X[column];
   start[row] = (F64(record.offsetY) * lexel * Y[row] - Y.d) / Y[row];
   // The plane equation solved for the remaining axis: P = (0, 0, 1, -5) gives a height of 5
   // wherever the lexel lies.
   start[third] = -(P[column] * start[column] + P[row] * start[row] + P.d) / P[third];
   InteriorInstance* instance = getInstance();
   const Point3F origin =
      placePoint(*instance, Point3F(F32(start[0]), F32(start[1]), F32(start[2])));
   record.origin = {origin.x, origin.y, origin.z};

   // A step along one axis, climbing on the third so that it stays in the plane.
   auto step = [&](U32 along, U32 across) {
      Point3F normal(P.x, P.y, P.z);
      normal[across] = 0.0f;
      normal.normalize();
      // Rounding can leave a unit normal's component slightly above 1, for which acos would return
      // NaN and spoil the whole grid.
      const F32 k = mClampF(normal[third], -1.0f, 1.0f);
      // The rise per unit along the axis, taken from the angle between normal and third axis. For
      // the normal (0.6, 0, 0.8) and a step along x, tan(acos(0.8)) is 0.75, and the sign change
      // makes it -0.75. The step (1, 0, -0.75) is at right angles to the normal: 0.6 - 0.6 = 0.
      F32 slope = F32(std::tan(std::acos(k)));
      if (normal[along] >= 0.0f)
         slope = -slope;
      Point3F direction(0.0f, 0.0f, 0.0f);
      direction[along] = 1.0f;
      direction[third] = slope;
      // Scales the whole step, climb included, so that its part along the axis is one lexel and it
      // still lies in the plane.
      direction *= F32(lexel);
      instance->getTransform().mulV(direction);
      direction.convolve(instance->getScale());
      return qfLightMap::Point3D{direction.x, direction.y, direction.z};
   };
   record.columnStep = step(column, row);
   record.rowStep = step(row, column);
   return true;
}

// Adds the record for one surface, or returns false and adds nothing, in which case no light is
// computed for the surface. The record stays in a unique_ptr until the last line, so the early
// returns free it.
bool SceneLighting::InteriorProxy::addSurfaceRecord(Interior& detail, U32 surfaceIndex)
{
   InteriorInstance* instance = getInstance();
   const Interior::Surface& surface = detail.mSurfaces[surfaceIndex];
   if (surfaceIndex >= detail.mNormalLMapIndices.size() || surfaceIndex >= detail.mLightMapTexGens.size())
      return false;
   std::unique_ptr<SurfaceRecord> record(new SurfaceRecord);
   record->detail = &detail;
   record->surface = S32(surfaceIndex);
   // Two planes are needed: the local one goes with the light-map planes, which are in the
   // detail's space, while the record keeps the world one for tests against lights.
   const PlaneF local = detail.getFlippedPlane(surface.planeIndex);
   mTransformPlane(instance->getTransform(), instance->getScale(), local, record->plane);
   record->lightMapIndex = detail.mNormalLMapIndices[surfaceIndex];
   if (record->lightMapIndex >= lightMapCount(detail, *instance))
      return false;
   const GBitmap* base = baseBitmap(detail, record->lightMapIndex);
   // With no bitmap, or one of width 0, a width of 1 keeps placeLexels from dividing by zero.
   const U32 textureWidth = base ? getMax(base->getWidth(), 1u) : 1;
   // Directional lights are applied to a surface only if it carries this flag; lightApplies reads
   // it.
   record->sun = (surface.surfaceFlags & Interior::SurfaceOutsideVisible) != 0;
   const U32 border = borderOf(detail);
   // Signed, because the border can reach past the map's edge: a rectangle at 0 with a border of 2
   // starts at -2.
   record->offsetX = S32(surface.mapOffsetX) - S32(border);
   record->offsetY = S32(surface.mapOffsetY) - S32(border);
   record->width = surface.mapSizeX + 2 * border;
   record->height = surface.mapSizeY + 2 * border;
   const Interior::TexGenPlanes& planes = detail.mLightMapTexGens[surfaceIndex];
   if (!placeLexels(*record, planes.planeX, planes.planeY, textureWidth, local))
   {
      Con::warnf("SceneLighting::InteriorProxy::addSurfaceRecord: surface %u of %s has light-map planes that place "
                 "no lexels; it keeps its base light map.",
                 surfaceIndex, instance->getInteriorFile());
      return false;
   }
   for (U32 w = 0; w < surface.windingCount; ++w)
   {
      qfPlanarLightMap::Vertex vertex;
      vertex.position = placePoint(*instance, detail.mPoints[detail.mWindings[surface.windingStart + w]].point);
      // Vertex normals, unlike the plane, can differ from point to point; lightApplies also uses
      // them to find lights that a curved-looking surface should catch.
      vertex.normal = detail.getVertexNormal(surfaceIndex, w);
      instance->getTransform().mulV(vertex.normal);
      // A point without a normal of its own (none in the file) takes the surface's.
      if (vertex.normal.isZero())
         vertex.normal = Point3F(record->plane.x, record->plane.y, record->plane.z);
      record->vertices.push_back(vertex);
   }
   mRecords.push_back(record.release());
   return true;
}

// The counterpart of addSurfaceRecord for one primitive of a static mesh. The rectangle comes from
// the primitive as it stands, with no border added.
bool SceneLighting::InteriorProxy::addMeshRecord(Interior& detail, const ConstructorSimpleMesh& mesh, U32 primitive)
{
   InteriorInstance* instance = getInstance();
   const ConstructorSimpleMesh::Primitive& prim = mesh.mPrimitives[primitive];
   // A plane needs three points. The sum is made in 64 bits so that a huge start from a bad file
   // cannot wrap around and pass the test.
   if (prim.count < 3 || U64(prim.start) + prim.count > mesh.mIndices.size())
      return false;
   std::unique_ptr<SurfaceRecord> record(new SurfaceRecord);
   record->detail = &detail;
   // Not a surface index. lightRecord recognises a mesh record by its mesh pointer and never asks
   // for the zone of this number.
   record->surface = -2;
   record->mesh = &mesh;
   // Primitives have no outside-visible flag to consult here, so directional lights are always
   // tried on them.
   record->sun = true;
   record->lightMapIndex = prim.lightMapIndex;
   if (record->lightMapIndex >= lightMapCount(detail, *instance))
      return false;
   // The primitive's light-map words: its rectangle's offset x and y, then its size.
   record->offsetX = S32(prim.lightMapData[0]);
   record->offsetY = S32(prim.lightMapData[1]);
   // Limits what a damaged file can ask for, since width times height lexels are reserved and
   // copied for the record.
   record->width = getMin<U32>(prim.lightMapData[2], Interior::MaxLightMapRect);
   record->height = getMin<U32>(prim.lightMapData[3], Interior::MaxLightMapRect);
   const GBitmap* base = baseBitmap(detail, record->lightMapIndex);
   const U32 textureWidth = base ? getMax(base->getWidth(), 1u) : 1;

   // Mesh space, then the mesh's placement in the detail, then the instance's.
   auto inDetail = [&](U32 index) {
      Point3F p = mesh.mVertices[mesh.mIndices[index]];
      p.convolve(mesh.mScale);
      mesh.mTransform.mulP(p);
      return p;
   };
   // The first three indices are checked here because the plane is built from them before the loop
   // below checks the rest.
   for (U32 k = 0; k < 3; ++k)
      if (mesh.mIndices[prim.start + k] >= mesh.mVertices.size())
         return false;
   const Point3F a = inDetail(prim.start), b = inDetail(prim.start + 1), c = inDetail(prim.start + 2);
   // Three points in a line give no plane (a face of no extent).
   const bool flat = mCross(b - a, c - a).isZero();
   const PlaneF local = flat ? PlaneF(0.0f, 0.0f, 1.0f, 0.0f) : PlaneF(a, b, c);
   if (!flat)
      mTransformPlane(instance->getTransform(), instance->getScale(), local, record->plane);
   if (flat || !placeLexels(*record, prim.lightMapTexGenS, prim.lightMapTexGenT, textureWidth, local))
   {
      Con::warnf("SceneLighting::InteriorProxy::addMeshRecord: a static-mesh face of %s has light-map planes that "
                 "place no lexels; it keeps its base light map.",
                 instance->getInteriorFile());
      return false;
   }
   for (U32 i = prim.start; i < prim.start + prim.count; ++i)
   {
      const U32 index = mesh.mIndices[i];
      // One bad index drops the whole primitive, since the record has not yet been added to
      // mRecords.
      if (index >= mesh.mVertices.size())
         return false;
      qfPlanarLightMap::Vertex vertex;
      vertex.position = placePoint(*instance, inDetail(i));
      vertex.normal = index < mesh.mNormals.size() ? mesh.mNormals[index] : Point3F(local.x, local.y, local.z);
      mesh.mTransform.mulV(vertex.normal);
      instance->getTransform().mulV(vertex.normal);
      record->vertices.push_back(vertex);
   }
   mRecords.push_back(record.release());
   return true;
}

// A cheap test that spares the map a light which cannot add anything to the record. It looks at
// direction only; distance and shadows are left to the map.
bool SceneLighting::InteriorProxy::lightApplies(const SurfaceRecord& record, const LightRecord& light) const
{
   if (light.type == LightRecord::Vector)
      return record.sun;
   // Such a light also brightens faces turned away from it, so the facing tests below must not
   // reject it.
   if (light.localAmbientAmount > 0.0039215f && light.doubleSidedAmbient)
      return true;
   if (record.plane.distToPlane(light.position) > 0.0f)
      return true;
   // A light behind the flat plane can still be in front of a vertex whose smoothed normal leans
   // towards it, so one such vertex is enough.
   for (const qfPlanarLightMap::Vertex& vertex : record.vertices)
      if (mDot(light.position - vertex.position, vertex.normal) > 0.0f)
         return true;
   return false;
}

/// The records one worker lights reuse its occlusion and its maps' lists and grid, and the lit
/// grids go one after another into its output, so a worker allocates only when a list or its
/// output needs more room than it has had.
struct SceneLighting::InteriorProxy::Worker
{
   // The occlusion starts without a surface or mesh; lightRecord sets the target, with the
   // record's own detail, before each use.
   Worker(const Vector<SceneObject*>& occluders, InteriorInstance& instance, const Interior& detail, S32 quality,
          const qfLightingModelSet* set)
      : models(set), occlusion(occluders, instance, detail, -1, nullptr, quality)
   {
   }

   const qfLightingModelSet* models; ///< null: the registry's (the main thread alone)
   qfInteriorOcclusion occlusion;
   qfPlanarLightMap::Scratch scratch;
   Vector<qfLightMap::Lexel> lit; ///< the finished grids of the lit records, in the order lit
};

/// Where a record's finished grid is: the worker's output and the first lexel's place there.
struct SceneLighting::InteriorProxy::LitGrid
{
   S32 worker = -1; ///< -1: no light reached the record
   U32 offset = 0;
};

// Lights one record with every kept light and leaves the grid in the worker's output. It changes
// nothing but the worker, so calls with different workers can run side by side; the shared bitmaps
// are touched later, in lightRecords.
SceneLighting::InteriorProxy::LitGrid SceneLighting::InteriorProxy::lightRecord(const SurfaceRecord& record,
                                                                                Worker& worker, U32 slot) const
{
   InteriorInstance* instance = getInstance();
   qfPlanarLightMap::Settings settings;
   settings.quality = S32(smPassOptions.quality);
   settings.allowShadows = LightManager::allowProfileShadows();
   settings.models = worker.models;
   worker.occlusion.setTarget(*record.detail, record.surface, record.mesh);
   // A mesh record has no surface index to look a zone up with, hence -1.
   const S32 surfaceZone =
      record.mesh ? -1 : instance->getSurfaceZone(U32(record.surface), record.detail);
   qfPlanarLightMap map(record.width, record.height, record.plane, record.vertices, settings, &worker.occlusion,
                        mZones, surfaceZone, record.mesh != nullptr, &worker.scratch);
   // The grid's placement has to be filled in before setup() and before the first light is
   // processed.
   map.mOrigin = record.origin;
   map.mColumnStep = record.columnStep;
   map.mRowStep = record.rowStep;
   map.setup();
   for (const LightRecord* light : mLights)
      if (lightApplies(record, *light))
         map.processLight(*light);
   LitGrid grid;
   // The returned grid keeps worker -1, so the merge skips the record and makes no copy of the
   // light map on its account.
   if (!map.isLit())
      return grid;
   map.finishLexels();
   grid.worker = S32(slot);
   // An offset and not a pointer, because a later record may make the list grow and move its
   // elements.
   grid.offset = worker.lit.size();
   const U32 count = record.width * record.height;
   // Doubling: the engine's lists grow sixteen elements at a time.
   if (worker.lit.capacity() < grid.offset + count)
      worker.lit.reserve(getMax(grid.offset + count, worker.lit.capacity() * 2));
   worker.lit.setSize(grid.offset + count);
   // The copy is needed because the map works in the scratch lists, which the worker's next record
   // uses again.
   Platform::memcpy(worker.lit.address() + grid.offset, map.lexels(), U64(count) * sizeof(qfLightMap::Lexel));
   return grid;
}

// Lights the records from first up to but not including end, in two stages: the grids are
// computed, possibly in parallel, then merged into the instance's light maps by the calling
// thread.
void SceneLighting::InteriorProxy::lightRecords(U32 first, U32 end)
{
   if (first >= end)
      return;
   InteriorInstance* instance = getInstance();
   Vector<LitGrid> grids;
   grids.setSize(end - first);
   // More workers than records would leave some with nothing to do.
   const U32 workers = getMin(qfWorkerPool::configuredCount(), end - first);
   const S32 quality = S32(smPassOptions.quality);
   // Just a starting value for the workers' occlusion; the range may cross into records of other
   // details.
   const Interior& detail = *mRecords[first]->detail;
   // Each worker's lists get room for the group's largest record and its output for its share
   // of the grids at once, so the workers seldom wait on the engine heap's lock to grow them.
   U32 largest = 0, vertices = 0, total = 0;
   for (U32 i = first; i < end; ++i)
   {
      const U32 lexels = mRecords[i]->width * mRecords[i]->height;
      largest = getMax(largest, lexels);
      vertices = getMax(vertices, mRecords[i]->vertices.size());
      total += lexels;
   }
   // Keeps the division in addWorker valid if the configured count is 0.
   const U32 workerCount = getMax(workers, 1u);
   std::vector<std::unique_ptr<qfLightingModelSet>> models;
   std::vector<std::unique_ptr<Worker>> slots;
   auto addWorker = [&](const qfLightingModelSet* set) {
      slots.emplace_back(new Worker(mOccluders, *instance, detail, quality, set));
      slots.back()->scratch.reserve(largest, vertices);
      // An even share plus one largest grid: 10000 lexels over 4 workers with a largest grid of
      // 900 reserves 3400. A worker that gets more than that still grows its list in lightRecord.
      slots.back()->lit.reserve(total / workerCount + largest);
   };
   if (workers <= 1)
   {
      // A null set means the registry's models, which are shared and so fit just this
      // single-threaded path.
      addWorker(nullptr);
      for (U32 i = first; i < end; ++i)
         grids[i - first] = lightRecord(*mRecords[i], *slots[0], 0);
   }
   else
   {
      for (U32 w = 0; w < workers; ++w)
      {
         // A model holds the light it was last given, so two threads cannot use the same one; each
         // worker gets its own set.
         models.emplace_back(new qfLightingModelSet);
         addWorker(models.back().get());
      }
      qfWorkerPool::run(end - first, workers, [&](U32 index, U32 worker) {
         // The pool counts from 0, hence first + index for the record. Each index writes its own
         // element of grids, which was sized beforehand, so no lock is needed.
         grids[index] = lightRecord(*mRecords[first + index], *slots[worker], worker);
      });
   }
   // In record order: saturating merges of negative colours do not commute.
   for (U32 i = first; i < end; ++i)
   {
      const LitGrid& grid = grids[i - first];
      const SurfaceRecord& record = *mRecords[i];
      if (grid.worker < 0)
         continue;
      // Made on demand, so light maps that no light reached go on sharing the base texture.
      const TextureHandle& own = gInteriorLMManager.makeInstanceCopy(record.detail->mLightMapHandle,
                                                                     instance->getLightMapHandle(), record.lightMapIndex);
      if (GBitmap* bitmap = own.getBitmap())
         qfPlanarLightMap::mergeLexels(slots[U32(grid.worker)]->lit.address() + grid.offset, record.width,
                                       record.height, *bitmap, record.offsetX, record.offsetY);
   }
}

// Uses the light as a signal to do the next share of records, not as the light to compute:
// lightRecord goes through all of mLights. The work is thus spread over the calls while each
// record is finished in one go.
void SceneLighting::InteriorProxy::applyLight(const LightRecord& light)
{
   gLightingStats.add(LightingStats::InteriorObjectIlluminationCount);
   if (mLights.empty() || !getInstance())
      return;
   const bool last = &light == mLights.last();
   // With 100 records and 3 lights the calls cover 0 to 32, 33 to 65 and 66 to 99. The last call
   // runs to the end whatever the division left over.
   const U32 end = last ? mRecords.size() : getMin<U32>(mRecords.size(), mSurfacesDone + mSurfacesPerStep);
   const U32 first = mSurfacesDone;
   // Progress never moves back, and a further call after the last finds first equal to end and
   // does nothing.
   mSurfacesDone = getMax(mSurfacesDone, end);
   lightRecords(first, end);
}

void SceneLighting::InteriorProxy::endLight(bool last)
{
   InteriorInstance* instance = getInstance();
   // Waits for the last light because the merges into the light maps are complete only then.
   if (last && instance)
      instance->buildVertexColorSets();
}

// Writes the instance's lighting into the chunk in the layout that restoreFromChunk checks:
// per-detail counts beside flat lists that run through all details.
bool SceneLighting::InteriorProxy::storeToChunk(PersistInfo::PersistChunk& chunk)
{
   ObjectProxy::storeToChunk(chunk);
   InteriorInstance* instance = getInstance();
   if (!instance)
      return false;
   auto& out = static_cast<PersistInfo::InteriorChunk&>(chunk);
   out.mDetailLightMapCount.clear();
   out.mDetailLightMapIndices.clear();
   // The chunk owns its bitmaps, so those of an earlier store are deleted before the list is
   // cleared.
   for (GBitmap* bitmap : out.mLightMaps)
      delete bitmap;
   out.mLightMaps.clear();
   out.mDetailVertexCount.clear();
   out.mVertexColorsNormal.clear();
   out.mVertexColorsAlarm.clear();

   const U32 details = instance->getNumDetailLevels();
   if (instance->getVertexColorSetCount() != details)
      instance->buildVertexColorSets();
   for (U32 d = 0; d < details; ++d)
   {
      const Interior& detail = *instance->getDetailInterior(d);
      const U32 count = lightMapCount(detail, *instance);
      // Counts what is really stored, not the slots. Details with 2, 0 and 1 changed maps give the
      // counts 2, 0, 1 and three entries in each flat list.
      U32 stored = 0;
      for (U32 j = 0; j < count; ++j)
      {
         const GBitmap* own = ownCopy(detail, *instance, j);
         const GBitmap* base = baseBitmap(detail, j);
         // The loop below walks both bitmaps together at three bytes a pixel, so format and size
         // must match. A map that fails is left out and returns to the base on restore.
         if (!own || !base || own->getFormat() != GBitmap::RGB || base->getFormat() != GBitmap::RGB ||
             own->getWidth() != base->getWidth() || own->getHeight() != base->getHeight())
            continue;
         GBitmap* difference = new GBitmap(base->getWidth(), base->getHeight(), false, GBitmap::RGB);
         const U8* a = own->getBits();
         const U8* b = base->getBits();
         U8* to = difference->getWritableBits();
         for (U32 k = 0; k < base->getWidth() * base->getHeight() * 3; ++k)
            to[k] = U8(a[k] - b[k]);
         out.mDetailLightMapIndices.push_back(j);
         out.mLightMaps.push_back(difference);
         stored++;
      }
      out.mDetailLightMapCount.push_back(stored);
   }
   // Detail 0 decides for the whole chunk; testing the count first avoids asking for a detail that
   // does not exist.
   out.mHasAlarmState = details && instance->getDetailInterior(0)->mHasAlarmState;
   for (U32 d = 0; d < details; ++d)
   {
      out.mDetailVertexCount.push_back(instance->getDetailInterior(d)->mWindings.size());
      const Vector<ColorI>& normal = instance->getVertexColors(d);
      const Vector<ColorI>& alarm = instance->getAlarmVertexColors(d);
      const U32 windings = instance->getDetailInterior(d)->mWindings.size();
      for (U32 k = 0; k < windings; ++k)
      {
         // White fills in for missing colours, so the list's length always equals the sum of the
         // vertex counts, which restoreFromChunk requires.
         out.mVertexColorsNormal.push_back(k < normal.size() ? normal[k] : ColorI(255, 255, 255, 255));
         if (out.mHasAlarmState)
            out.mVertexColorsAlarm.push_back(k < alarm.size() ? alarm[k] : ColorI(255, 255, 255, 255));
      }
   }
   return true;
}

// Puts stored lighting back, or returns false and leaves the instance's colours and light maps as
// they were. The whole chunk is validated first, so the second half can index without further
// checks.
bool SceneLighting::InteriorProxy::restoreFromChunk(PersistInfo::PersistChunk& chunk)
{
   ObjectProxy::restoreFromChunk(chunk);
   InteriorInstance* instance = getInstance();
   // Data restored under a vertex-lighting setting that has changed since the start would not fit
   // the way the interior is now drawn.
   if (!instance || InteriorInstance::smVertexLighting != smVertexLightingAtStart)
      return false;
   const auto& in = static_cast<const PersistInfo::InteriorChunk&>(chunk);
   const U32 details = instance->getNumDetailLevels();

   // Everything is checked before anything changes.
   if (in.mDetailVertexCount.size() != details)
      return false;
   // Added up in 64 bits, so large counts cannot wrap round to a matching total.
   U64 colours = 0;
   for (U32 d = 0; d < details; ++d)
   {
      if (in.mDetailVertexCount[d] != instance->getDetailInterior(d)->mWindings.size())
         return false;
      colours += in.mDetailVertexCount[d];
   }
   if (colours != in.mVertexColorsNormal.size() || (in.mHasAlarmState && colours != in.mVertexColorsAlarm.size()))
      return false;
   const bool lightMaps = !smVertexLightingAtStart;
   if (lightMaps)
   {
      if (in.mDetailLightMapCount.size() != details)
         return false;
      // Position in the flat lists, carried on from detail to detail. It is 64 bits wide so that
      // adding a bad count cannot overflow and slip past the bounds test.
      U64 at = 0;
      for (U32 d = 0; d < details; ++d)
      {
         const Interior& detail = *instance->getDetailInterior(d);
         const U32 baseCount = lightMapCount(detail, *instance);
         if (in.mDetailLightMapCount[d] > baseCount || at + in.mDetailLightMapCount[d] > in.mLightMaps.size() ||
             at + in.mDetailLightMapCount[d] > in.mDetailLightMapIndices.size())
            return false;
         for (U32 k = 0; k < in.mDetailLightMapCount[d]; ++k, ++at)
         {
            const U32 index = in.mDetailLightMapIndices[U32(at)];
            const GBitmap* stored = in.mLightMaps[U32(at)];
            // The index is tested before the lookup, because it comes from the chunk and may lie
            // outside the detail's maps.
            const GBitmap* base = index < baseCount ? baseBitmap(detail, index) : nullptr;
            if (!base || !stored || stored->getFormat() != GBitmap::RGB || base->getFormat() != GBitmap::RGB ||
                getMax(stored->getWidth(), 1u) != getMax(base->getWidth(), 1u) ||
                getMax(stored->getHeight(), 1u) != getMax(base->getHeight(), 1u))
               return false;
         }
      }
   }

   // There must be one colour set for each detail before the loop below takes references to them.
   if (instance->getVertexColorSetCount() != details)
      instance->buildVertexColorSets();
   U32 from = 0;
   for (U32 d = 0; d < details; ++d)
   {
      const U32 count = in.mDetailVertexCount[d];
      Vector<ColorI>& normal = instance->getVertexColors(d);
      Vector<ColorI>& alarm = instance->getAlarmVertexColors(d);
      normal.setSize(count);
      // Without an alarm state the list is emptied, so no alarm colours from earlier lighting stay
      // behind.
      alarm.setSize(in.mHasAlarmState ? count : 0);
      for (U32 k = 0; k < count; ++k)
      {
         normal[k] = in.mVertexColorsNormal[from + k];
         if (in.mHasAlarmState)
            alarm[k] = in.mVertexColorsAlarm[from + k];
      }
      from += count;
   }
   if (lightMaps)
   {
      U32 at = 0;
      for (U32 d = 0; d < details; ++d)
      {
         const Interior& detail = *instance->getDetailInterior(d);
         // Maps that the chunk does not mention were equal to the base when stored, or could not
         // be stored, so the instance's old copies must go first.
         gInteriorLMManager.clearInstanceLightMaps(detail.mLightMapHandle, instance->getLightMapHandle());
         for (U32 k = 0; k < in.mDetailLightMapCount[d]; ++k, ++at)
         {
            const U32 index = in.mDetailLightMapIndices[at];
            const U8* base = baseBitmap(detail, index)->getBits();
            const U8* stored = in.mLightMaps[at]->getBits();
            GBitmap* own = gInteriorLMManager
                              .makeInstanceCopy(detail.mLightMapHandle, instance->getLightMapHandle(), index)
                              .getBitmap();
            // Skipping one map does not upset the rest, as the loop header still moves "at" to the
            // next stored entry.
            if (!own)
               continue;
            U8* to = own->getWritableBits();
            for (U32 b = 0; b < own->getWidth() * own->getHeight() * 3; ++b)
               to[b] = U8(base[b] + stored[b]);
         }
      }
   }
   return true;
}
