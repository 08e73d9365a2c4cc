/*
 * Creates and frees an interior, finds the zone at a point by walking the BSP tree, and derives
 * the lookup tables for zones, planes and surfaces. The table builders index the lists without
 * checks, so the indices must be in range before they run. Each builder resets its own results
 * first and can run again after the lists change.
 */
#include "interior/interior.h"

#include "Lumenforge/lfInterior.h"
#include "constructor/constructorSimpleMesh.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "interior/interiorLMManager.h"
#include "interior/interiorSubObject.h"

#include <algorithm>

bool Interior::smLightingRaySwitch = false;
bool Interior::smHullSearchSwitch = false;
Interior::RenderState Interior::smRenderState;

Interior::Interior() : mShaderData(LFInterior::initData())
{
   mBoundingBox = Box3F(0, 0, 0, 0, 0, 0);
   mBoundingSphere = SphereF(Point3F(0, 0, 0), 0);
   mBaseAmbient.set(0, 0, 0, 0);
   mAlarmAmbient.set(0, 0, 0, 0);
   for (CoordBin& bin : mHullGridCells)
      bin.binStart = bin.binCount = 0;
}

// The interior owns the objects behind these pointer lists and the material list, so nothing else
// may delete them.
Interior::~Interior()
{
   delete mMaterialList;
   if (mLightMapHandle != -1)
      gInteriorLMManager.unregisterInterior(mLightMapHandle);
   for (GBitmap* bitmap : mLightMaps)
      delete bitmap;
   for (InteriorSubObject* object : mSubObjects)
      delete object;
   for (ConstructorSimpleMesh* mesh : mStaticMeshes)
      delete mesh;
   LFInterior::destroyData(mShaderData);
}

PlaneF Interior::getFlippedPlane(U16 reference) const
{
   // Works on a copy, because other references may share the stored plane: 0x8005 answers plane 5
   // negated and leaves mPlanes alone.
   PlaneF plane = getPlane(reference);
   if (reference & PlaneFlip)
      plane.neg();
   return plane;
}

S32 Interior::getZoneForPoint(const Point3F& point) const
{
   if (mBSPNodes.empty())
      return -1;
   U32 child = 0;
   while (!isBSPLeafIndex(child))
   {
      const BSPNode& n = mBSPNodes[child];
      const F32 distance = getFlippedPlane(n.planeIndex).distToPlane(point);
      // A point exactly on the plane goes to the front. The plane must already be flipped here, or
      // the two sides would swap.
      child = distance >= 0.0f ? n.frontIndex : n.backIndex;
   }
   if (isBSPSolidLeaf(child))
      return -1;
   const U32 zone = getBSPLeafIndex(child);
   return zone == NoZone ? -1 : S32(zone);
}

// ---- Derived tables -----------------------------------------------------------------------------

void Interior::sortZoneSurfaces()
{
   for (Zone& zone : mZones)
   {
      U16* run = mZoneSurfaces.address() + zone.surfaceStart;
      // std::unique drops only neighbouring repeats, so the run is sorted first. A run of 7, 3, 7
      // becomes 3, 7 with a count of 2; the start stays, so the other zones' runs do not move.
      std::sort(run, run + zone.surfaceCount);
      zone.surfaceCount = U16(std::unique(run, run + zone.surfaceCount) - run);
   }
}

void Interior::buildZonePlaneLists()
{
   mZonePlanes.clear();
   Vector<U8> used;
   used.setSize(mPlanes.size());
   for (Zone& zone : mZones)
   {
      for (U8& bit : used)
         bit = 0;
      // One flag per plane replaces sorting: surfaces on references 9, 2 and 0x8002 set flags 9
      // and 2, and the scan below appends 2, then 9. Masking the flip bit lets both sides of a
      // plane share one entry.
      for (U32 i = 0; i < zone.surfaceCount; i++)
         used[mSurfaces[mZoneSurfaces[zone.surfaceStart + i]].planeIndex & PlaneIndexMask] = 1;
      zone.planeStart = mZonePlanes.size();
      for (U32 plane = 0; plane < used.size(); plane++)
         if (used[plane])
            mZonePlanes.push_back(U16(plane));
      zone.planeCount = U16(mZonePlanes.size() - zone.planeStart);
   }
}

void Interior::truncateZoneTree()
{
   for (BSPNode& n : mBSPNodes)
      n.terminalZone = 0;
   if (mBSPNodes.empty())
      return;

   // What lies below each node, bottom-up: one zone, only solid (-1), or a mix (Mixed). The
   // nodes are taken in an order where every child node comes before its parent, found with an
   // explicit stack so that deep trees cannot exhaust the call stack.
   const S32 Mixed = -2;
   Vector<S32> below;
   below.setSize(mBSPNodes.size());
   auto leafZone = [&](U32 child) { return isBSPSolidLeaf(child) ? -1 : S32(getBSPLeafIndex(child)); };
   auto childZone = [&](U32 child) { return isBSPLeafIndex(child) ? leafZone(child) : below[child]; };

   Vector<U32> order;
   Vector<U32> stack;
   stack.push_back(0);
   while (!stack.empty())
   {
      const U32 n = stack.last();
      stack.pop_back();
      order.push_back(n);
      for (U32 child : {mBSPNodes[n].frontIndex, mBSPNodes[n].backIndex})
         if (!isBSPLeafIndex(child))
            stack.push_back(child);
   }
   // A node enters the order before its children are pushed, so going backwards fills both
   // children's entries before childZone reads them.
   for (U32 i = order.size(); i-- > 0;)
   {
      const BSPNode& n = mBSPNodes[order[i]];
      const S32 front = childZone(n.frontIndex), back = childZone(n.backIndex);
      // Zones 3 and 3 give 3, zone 3 beside solid gives Mixed, and a mixed child makes its parent
      // mixed.
      below[order[i]] = front != Mixed && front == back ? front : Mixed;
   }

   // Marking from the root stops at the first node of one zone on each path.
   stack.push_back(0);
   while (!stack.empty())
   {
      const U32 n = stack.last();
      stack.pop_back();
      if (below[n] != Mixed)
      {
         // Zone 3 is stored as 0x8003. Bit 15 keeps zone 0, stored as 0x8000, apart from the 0 of
         // an unmarked node. Nodes below a marked one are not visited and keep 0.
         mBSPNodes[n].terminalZone = below[n] == -1 ? U16(0xFFFF) : U16(below[n] | 0x8000);
         continue;
      }
      for (U32 child : {mBSPNodes[n].frontIndex, mBSPNodes[n].backIndex})
         if (!isBSPLeafIndex(child))
            stack.push_back(child);
   }
}

void Interior::buildSurfaceZones()
{
   mSurfaceZones.setSize(mSurfaces.size());
   for (S32& zone : mSurfaceZones)
      zone = -1;
   for (U32 z = 0; z < mZones.size(); z++)
      for (U32 i = 0; i < mZones[z].surfaceCount; i++)
         mSurfaceZones[mZoneSurfaces[mZones[z].surfaceStart + i]] = S32(z) - 1;
}
