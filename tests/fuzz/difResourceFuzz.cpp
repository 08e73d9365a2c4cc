// Feeds arbitrary bytes to the ".dif" create function. When a resource comes of them, every
// detail level and moving part answers a fixed set of queries (rays, the zones of boxes and
// points, hull searches, poly lists, the surfaces in a box, outlines and vertex normals, and the
// support points, features and polygons of its hulls), so that an index the load-time checks
// missed shows as a fault here. The detail levels are also read as a placed instance reads
// them: each mirror's outline from the detail level it names, every surface's light slots
// merged at the surface's light-map size, and the network keys of the triggerable lights.
#include "fuzzScratch.h"
#include "collision/concretePolyList.h"
#include "collision/rayInfo.h"
#include "core/memStream.h"
#include "dgl/gTexManager.h"
#include "interior/interior.h"
#include "interior/interiorConvex.h"
#include "interior/interiorInstance.h"
#include "interior/interiorResource.h"
#include "interior/lightKeyGrouper.h"
#include "interior/mirrorSubObject.h"
#include "sim/sceneObject.h"
#include <vector>

namespace
{
/// At most this many of each element take part in the queries, to keep an input quick.
const U32 MaxQueried = 64;

void queryHull(Interior& itr, SceneObject* owner, S32 index, const Interior::ConvexHull& hull)
{
   InteriorConvex convex(owner, &itr, index, Box3F(hull.minX, hull.minY, hull.minZ, hull.maxX, hull.maxY, hull.maxZ));
   for (const Point3F& v : {Point3F(1, 1, 1), Point3F(-1, 0, 0), Point3F(0, 0, -1)})
   {
      convex.support(v);
      ConvexFeature feature;
      convex.getFeatures(MatrixF(true), v, &feature);
   }
   ConcretePolyList all;
   convex.getPolyList(&all);
   ConcretePolyList down;
   down.setInterestNormal(Point3F(0, 0, -1));
   convex.getPolyList(&down);
   convex.getBoundingBox();
}

void query(Interior& itr, SceneObject* owner)
{
   const Box3F& bounds = itr.getBoundingBox();
   const Point3F centre = bounds.getCenter();
   const Point3F reach = (bounds.max - bounds.min) + Point3F(1, 1, 1);
   for (const Point3F& along : {Point3F(0, 0, 1), Point3F(1, 0, 0), Point3F(0, 1, 0), Point3F(1, 1, 1)})
   {
      const Point3F offset(along.x * reach.x, along.y * reach.y, along.z * reach.z);
      RayInfo info;
      itr.castRay(centre + offset, centre - offset, &info);
      itr.castRay(centre - offset, centre + offset, &info);
   }
   RayInfo info;
   itr.castRay(centre, centre, &info);

   std::vector<U16> zones(itr.getNumZones() + 1);
   U32 zoneCount = 0;
   itr.findBoxZones(bounds, MatrixF(true), zones.data(), &zoneCount);
   for (const Point3F& p : {centre, bounds.min, bounds.max})
      itr.getZoneForPoint(p);

   const Box3F around(bounds.min - Point3F(1, 1, 1), bounds.max + Point3F(1, 1, 1));
   std::vector<U16> hulls(itr.mConvexHulls.size() + 1);
   U32 hullCount = 0;
   itr.findHullsInBox(around, hulls.data(), &hullCount);
   for (U32 i = 0; i < hullCount && i < MaxQueried; i++)
      queryHull(itr, owner, S32(hulls[i]), itr.mConvexHulls[hulls[i]]);
   std::vector<U16> vehicleHulls(itr.mVehicleCollision.convexHulls.size() + 1);
   U32 vehicleCount = 0;
   itr.findVehicleHullsInBox(around, vehicleHulls.data(), &vehicleCount);
   for (U32 i = 0; i < vehicleCount && i < MaxQueried; i++)
      queryHull(itr, owner, ~S32(vehicleHulls[i]), itr.mVehicleCollision.convexHulls[vehicleHulls[i]]);

   ConcretePolyList list;
   list.setTransform(&owner->getTransform(), Point3F(1, 1, 1));
   itr.buildPolyList(&list, around, MatrixF(true), Point3F(1, 1, 1));

   std::vector<U32> surfaces(itr.getNumSurfaces() + 1);
   U32 surfaceCount = 0;
   itr.findSurfacesInBox(surfaces.data(), &surfaceCount, around);
   for (U32 s = 0; s < itr.getNumSurfaces() && s < MaxQueried; s++)
   {
      U32 points[Interior::MaxSurfaceWindings];
      itr.collectFanPoints(s, points);
      for (U32 k = 0; k < itr.mSurfaces[s].windingCount; k++)
         itr.getVertexNormal(s, k);
   }
}

/// What an instance reads of the resource's detail level d beyond the record itself.
void readAsInstance(const InteriorResource& resource, U32 d)
{
   const Interior& itr = *resource.getDetailLevel(d);
   for (const InteriorSubObject* object : itr.mSubObjects)
      if (const MirrorSubObject* mirror = dynamic_cast<const MirrorSubObject*>(object))
      {
         const Interior& drawn = *resource.getDetailLevel(mirror->getDetailLevel());
         for (U32 i = 0; i < mirror->getSurfaceCount() && i < MaxQueried; i++)
         {
            U32 points[Interior::MaxSurfaceWindings];
            drawn.collectFanPoints(mirror->getSurfaceStart() + i, points);
         }
      }
   // A light state's map is merged into every surface whose slots hold the slot it feeds.
   std::vector<U8> scratch;
   for (U32 i = 0; i < itr.mStateData.size() && i < MaxQueried; i++)
   {
      const Interior::StateData& data = itr.mStateData[i];
      if (data.mapIndex == Interior::NoIntensityMap)
         continue;
      for (U32 s = 0; s < itr.getNumSurfaces() && s < MaxQueried; s++)
      {
         const Interior::Surface& surface = itr.mSurfaces[s];
         if (data.lightStateIndex < surface.lightStateInfoStart ||
             data.lightStateIndex - surface.lightStateInfoStart >= surface.lightCount)
            continue;
         scratch.assign(size_t(surface.mapSizeX) * surface.mapSizeY * 3, 0);
         InteriorInstance::mergeIntensityMap(scratch.data(), surface.mapSizeX, surface.mapSizeY,
                                             &itr.mStateBytes[data.mapIndex], ColorI(255, 255, 255, 255));
      }
   }
   for (U32 light = 0; light < itr.mNumTriggerableLights; light++)
   {
      const U32 key = LightKeyGrouper::makeKey(d, light);
      if (key >> 16 != d || (key & 0xFFFF) != light)
         __builtin_trap(); // two lights would share one network key
   }
}

void start()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   fuzzSimSetup();
   TextureManager::create();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   start();
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   InteriorResource* resource = static_cast<InteriorResource*>(InteriorResource::create(stream));
   if (!resource)
      return 0;
   static SceneObject* owner = new SceneObject;
   for (U32 i = 0; i < resource->getNumDetailLevels(); i++)
   {
      query(*resource->getDetailLevel(i), owner);
      readAsInstance(*resource, i);
   }
   for (U32 i = 0; i < resource->getNumSubObjects(); i++)
      query(*resource->getSubObject(i), owner);
   delete resource;
   return 0;
}
