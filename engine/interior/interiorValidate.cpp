// The load-time check of an interior record: every index the record stores is checked against
// the list it indexes and every (start, count) run against its list, before any derived table
// is built from them. Collision, the renderers and the lights then index without checks. The
// BSP is walked once with an explicit stack: it must be a tree (no node reached twice, so no
// cycle) of at most MaxBspDepth levels. Hull emit and poly-list strings are parsed whole.
#include "interior/interior.h"

#include "constructor/constructorSimpleMesh.h"
#include "dgl/gBitmap.h"
#include "dgl/materialList.h"
#include "interior/csgPlane.h"
#include "interior/interiorSubObject.h"
#include "interior/lightKeyGrouper.h"
#include "platform/platform.h"

#include <cstdarg>
#include <cstring>

namespace
{
/// The text of the failed check (one check at a time, main thread only).
char sFailure[256];

// The separate declaration carries the format attribute, which lets the compiler check the
// arguments against the format string.
const char* failure(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Formats into the one static buffer and returns it, so a check can report and leave in a single
// statement. The pointer stays valid, but the next failure replaces its text; a caller that wants
// to keep the message has to copy it.
const char* failure(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   Platform::vsprintf(sFailure, sizeof(sFailure), format, args);
   va_end(args);
   return sFailure;
}

/// Whether start + count stays within size, in 64 bits.
bool runFits(U64 start, U64 count, U64 size)
{
   // Subtracting after the first comparison means nothing can wrap. With size 8, start 5 and count
   // 3 fit (3 <= 3), count 4 does not, and start 9 fails before 8 - 9 is computed. An empty run
   // may start at size itself.
   return start <= size && count <= size - start;
}

/// The hull data that emit and poly-list strings are read against: the interior's own lists or
/// the vehicle-collision block's.
struct HullLists
{
   // The members are references, so a HullLists must not outlive the lists it was built from. It
   // is filled by position, and several neighbours share a type, so a changed member order has to
   // be followed in both initializers.
   const Vector<Interior::ConvexHull>& hulls;
   const Vector<U8>& emitStrings;
   const Vector<U32>& hullIndices;
   // Runs parallel to hullIndices: a hull's hullStart and hullCount select its entries in both
   // lists.
   const Vector<U32>& emitStringIndices;
   // Only the hulls' runs into this list are checked through this struct, because what an entry
   // refers to differs between the two callers.
   const Vector<U32>& surfaceIndices;
   // An entry is a plane number that may carry flag bits, so it is masked before it is compared
   // with planeCount.
   const Vector<U16>& polyListPlanes;
   const Vector<U32>& polyListPoints;
   const Vector<U8>& polyListStrings;
   U32 pointCount;   ///< points the hull and poly-list points index
   U32 planeCount;   ///< planes the poly-list planes reference
};

/// A byte reader over one string of a list; running past the list's end is a failure.
class StringCursor
{
public:
   // The start is not checked here: one past the end simply makes the first read fail.
   StringCursor(const Vector<U8>& bytes, U64 at) : mBytes(bytes), mAt(at) {}
   // Once false it stays false, so a parser can read on and ask at the end, or ask after a read to
   // tell a stored value from the 0 returned past the end.
   bool ok() const { return mOk; }
   U8 u8()
   {
      if (mAt >= mBytes.size())
      {
         mOk = false;
         return 0;
      }
      return mBytes[U32(mAt++)];
   }
   /// A U16 stored high byte first.
   U16 u16be()
   {
      // The high byte is read in a statement of its own because the order of two calls within one
      // expression is not fixed. Bytes 1 and 2 give 1 << 8 | 2 = 258.
      const U8 high = u8();
      return U16(high << 8 | u8());
   }

private:
   const Vector<U8>& mBytes;
   U64 mAt;
   bool mOk = true;
};

/// One hull point's emit string: its points are hull-local numbers below the hull's count, its
/// edges and face vertices positions among those points; faces have at least two vertices.
const char* checkEmitString(const HullLists& lists, U32 hull, U32 point)
{
   // The caller must have checked the hull's run and the emit string indices first, since both are
   // used here unchecked to find the string.
   const Interior::ConvexHull& h = lists.hulls[hull];
   StringCursor s(lists.emitStrings, lists.emitStringIndices[h.hullStart + point]);
   const U32 points = s.u8();
   // In these tests the read comes before ok(), so the 0 returned past the end is not reported as
   // a bad value; the loop runs out harmlessly and the last line reports the overrun. A count is
   // one byte, so at most 255 turns are wasted.
   for (U32 i = 0; i < points; i++)
      if (s.u8() >= h.hullCount && s.ok())
         return failure("the emit string of hull %u point %u names a point beyond the hull's %u", hull, point,
                        U32(h.hullCount));
   const U32 edges = s.u8();
   // An edge is two bytes, both positions in the point list just read. The string 3, 0 1 2, 2, 0 1
   // 1 2, 1, 3, 0, 0 1 2 holds three points, two edges and one face of three vertices, 15 bytes in
   // all.
   for (U32 i = 0; i < 2 * edges; i++)
      if (s.u8() >= points && s.ok())
         return failure("the emit string of hull %u point %u has an edge beyond its %u points", hull, point, points);
   const U32 faces = s.u8();
   for (U32 f = 0; f < faces && s.ok(); f++)
   {
      const U32 vertices = s.u8();
      // The byte still has to be consumed, or the face's vertices would be read one position too
      // early.
      s.u8(); // the face's local plane, not used by collision
      // The ok() test matters here too: past the end the vertex count reads as 0, which would
      // otherwise be reported as a face of 0 vertices.
      if (vertices < 2 && s.ok())
         return failure("the emit string of hull %u point %u has a face of %u vertices", hull, point, vertices);
      for (U32 v = 0; v < vertices; v++)
         if (s.u8() >= points && s.ok())
            return failure("the emit string of hull %u point %u has a face vertex beyond its %u points", hull, point,
                           points);
   }
   return s.ok() ? nullptr : failure("the emit string of hull %u point %u runs past the emit strings", hull, point);
}

/// A hull's poly-list string: its planes and points inside the poly-list runs, every polygon's
/// plane and points among them.
const char* checkPolyListString(const HullLists& lists, U32 hull)
{
   // Works in two steps: the string's head gives the plane and point counts, with which the hull's
   // runs are checked, and then the polygons are checked against those same counts. The hull
   // itself stores only the starts of the two runs.
   const Interior::ConvexHull& h = lists.hulls[hull];
   StringCursor s(lists.polyListStrings, h.polyListStringStart);
   const U32 planes = s.u8();
   // One byte per plane, and below one byte per point, is skipped without a check on its value;
   // the reads only move the cursor on to the next count.
   for (U32 i = 0; i < planes; i++)
      s.u8();
   const U32 points = s.u16be();
   for (U32 i = 0; i < points; i++)
      s.u8();
   // The counts must be real before they are used as run lengths, so an overrun is reported here
   // and not left to the end.
   if (!s.ok())
      return failure("the poly-list string of hull %u runs past the poly-list strings", hull);
   // Both runs must be known to fit before the two loops below index the lists through them.
   if (!runFits(h.polyListPlaneStart, planes, lists.polyListPlanes.size()))
      return failure("hull %u's %u poly-list planes run past the list", hull, planes);
   if (!runFits(h.polyListPointStart, points, lists.polyListPoints.size()))
      return failure("hull %u's %u poly-list points run past the list", hull, points);
   for (U32 i = 0; i < planes; i++)
      if ((lists.polyListPlanes[h.polyListPlaneStart + i] & Interior::PlaneIndexMask) >= lists.planeCount)
         return failure("hull %u's poly-list plane %u is not a plane", hull, i);
   for (U32 i = 0; i < points; i++)
      if (lists.polyListPoints[h.polyListPointStart + i] >= lists.pointCount)
         return failure("hull %u's poly-list point %u is not a point", hull, i);
   // A polygon is a vertex count, a mask, a plane position and then two bytes per vertex, so one
   // of four vertices takes 3 + 8 = 11 bytes. Its plane and points are positions within the hull's
   // runs, not numbers in the interior's lists.
   const U32 polygons = s.u8();
   for (U32 p = 0; p < polygons && s.ok(); p++)
   {
      const U32 vertices = s.u8();
      s.u8(); // mask
      if (s.u8() >= planes && s.ok())
         return failure("polygon %u of hull %u's poly-list string names a plane beyond its %u", p, hull, planes);
      // Point positions take two bytes because the point count does; at most 255 vertices are read
      // before the outer loop notices an overrun.
      for (U32 v = 0; v < vertices; v++)
         if (s.u16be() >= points && s.ok())
            return failure("polygon %u of hull %u's poly-list string names a point beyond its %u", p, hull, points);
   }
   return s.ok() ? nullptr : failure("the poly-list string of hull %u runs past the poly-list strings", hull);
}

/// Runs, indices and strings of every hull; the surface references are checked by the caller.
const char* checkHulls(const HullLists& lists)
{
   // The two flat lists are checked whole before the hulls, so that a hull's run, once it fits,
   // leads only to valid points and to string starts inside the emit strings.
   for (U32 i = 0; i < lists.hullIndices.size(); i++)
      if (lists.hullIndices[i] >= lists.pointCount)
         return failure("hull index %u is not a point", i);
   for (U32 i = 0; i < lists.emitStringIndices.size(); i++)
      if (lists.emitStringIndices[i] >= lists.emitStrings.size())
         return failure("hull emit string index %u lies past the emit strings", i);
   for (U32 k = 0; k < lists.hulls.size(); k++)
   {
      // For each hull the runs come first, because checkEmitString indexes through hullStart
      // without a test of its own.
      const Interior::ConvexHull& h = lists.hulls[k];
      if (!runFits(h.hullStart, h.hullCount, lists.hullIndices.size()) ||
          !runFits(h.hullStart, h.hullCount, lists.emitStringIndices.size()))
         return failure("hull %u's points run past the hull indices", k);
      if (!runFits(h.surfaceStart, h.surfaceCount, lists.surfaceIndices.size()))
         return failure("hull %u's surfaces run past the hull surface indices", k);
      // Each point of the hull has its own emit string, found through the entry at hullStart + p.
      for (U32 p = 0; p < h.hullCount; p++)
         if (const char* bad = checkEmitString(lists, k, p))
            return bad;
      if (const char* bad = checkPolyListString(lists, k))
         return bad;
   }
   return nullptr;
}

// Shared by the interior's winding runs and the vehicle block's; what is the list's name in the
// failure text.
const char* checkWindingRuns(const Vector<Interior::WindingIndex>& runs, U32 windingCount, const char* what)
{
   for (U32 i = 0; i < runs.size(); i++)
      if (!runFits(runs[i].windingStart, runs[i].windingCount, windingCount))
         return failure("%s %u runs past the windings", what, i);
   return nullptr;
}
} // namespace

// Returns null when the record passes, otherwise the text of the first check that failed. The
// order matters: a run or index is checked before a later step reads through it, as with the
// surfaces that the light state data look up.
const char* Interior::validate() const
{
   const U32 planes = mPlanes.size(), points = mPoints.size(), surfaces = mSurfaces.size();
   const U32 nulls = mNullSurfaces.size(), windings = mWindings.size(), zones = mZones.size();
   // Without a material list the count is 0, so a record that has surfaces fails at its first
   // material index.
   const U32 materials = mMaterialList ? mMaterialList->size() : 0;
   // The mask removes flag bits such as PlaneFlip, so a flipped reference is judged by the plane
   // it names.
   auto isPlane = [&](U16 reference) { return (reference & PlaneIndexMask) < planes; };
   auto isSurfaceReference = [&](U32 reference) {
      // NullSurfaceBit selects the list: NullSurfaceBit | 3 needs at least four null surfaces, a
      // plain 3 at least four surfaces.
      return reference & NullSurfaceBit ? (reference & ~NullSurfaceBit) < nulls : reference < surfaces;
   };

   // The renderer's vertex buffer holds one vertex per winding entry, named by 16-bit indices.
   if (windings > MaxBufferWindings)
      return failure("%u winding entries (at most %u)", windings, U32(MaxBufferWindings));
   for (U32 i = 0; i < windings; i++)
      if (mWindings[i] >= points)
         return failure("winding %u is not a point", i);
   if (const char* bad = checkWindingRuns(mWindingRuns, windings, "winding run"))
      return bad;

   // The BSP: children in range, a tree no deeper than MaxBspDepth.
   if (!mBSPNodes.empty())
   {
      // One byte per node, set when the node is pushed. As no node is pushed twice, the walk ends
      // after at most as many turns as there are nodes.
      Vector<U8> reached;
      reached.setSize(mBSPNodes.size());
      for (U8& r : reached)
         r = 0;
      struct Visit
      {
         U32 node;
         U32 depth;
      };
      Vector<Visit> stack;
      // The root is node 0 at depth 1. Marking it at once means that a child index of 0 is refused
      // as a second visit.
      stack.push_back({0, 1});
      reached[0] = 1;
      while (!stack.empty())
      {
         // Copied, not referenced: the pop and the pushes below change the stack's storage.
         const Visit visit = stack.last();
         stack.pop_back();
         const BSPNode& n = mBSPNodes[visit.node];
         if (!isPlane(n.planeIndex))
            return failure("BSP node %u names plane %u of %u", visit.node, U32(n.planeIndex & PlaneIndexMask), planes);
         for (U32 child : {n.frontIndex, n.backIndex})
         {
            // A child index is either a node or an encoded leaf, so it has to be told apart and
            // decoded before any comparison with a list size.
            if (isBSPLeafIndex(child))
            {
               const U32 index = getBSPLeafIndex(child);
               // A solid leaf must exist. A zone leaf may also hold NoZone, which is let through
               // although it is no zone number.
               if (isBSPSolidLeaf(child) ? index >= mBSPSolidLeaves.size() : index >= zones && index != NoZone)
                  return failure("BSP node %u has a %s leaf %u beyond the %u there are", visit.node,
                                 isBSPSolidLeaf(child) ? "solid" : "zone",
                                 index, isBSPSolidLeaf(child) ? mBSPSolidLeaves.size() : zones);
               continue;
            }
            if (child >= mBSPNodes.size())
               return failure("BSP node %u has child node %u of %u", visit.node, child, mBSPNodes.size());
            if (reached[child])
               return failure("BSP node %u is reached twice (the nodes form no tree)", child);
            // A node at depth MaxBspDepth may still have leaves, but no child nodes.
            if (visit.depth >= MaxBspDepth)
               return failure("the BSP is deeper than %u nodes", U32(MaxBspDepth));
            // Marked at the push and not at the pop, so a node whose front and back name the same
            // child is caught on the second one.
            reached[child] = 1;
            stack.push_back({child, visit.depth + 1});
         }
      }
   }
   for (U32 i = 0; i < mBSPSolidLeaves.size(); i++)
      if (!runFits(mBSPSolidLeaves[i].surfaceIndex, mBSPSolidLeaves[i].surfaceCount, mSolidLeafSurfaces.size()))
         return failure("solid leaf %u's surfaces run past the list", i);
   // Entries may name surfaces or null surfaces, which is why they are tested as references and
   // not against the surface count alone.
   for (U32 i = 0; i < mSolidLeafSurfaces.size(); i++)
      if (!isSurfaceReference(mSolidLeafSurfaces[i]))
         return failure("solid leaf surface %u is not a surface", i);

   // Surfaces and their light maps.
   if (mNormalLMapIndices.size() != surfaces || mAlarmLMapIndices.size() != surfaces)
      return failure("%u surfaces but %u and %u light-map indices", surfaces, mNormalLMapIndices.size(),
                     mAlarmLMapIndices.size());
   // Both light-map index lists are read by surface number below, which the size comparison just
   // above makes possible.
   for (U32 i = 0; i < surfaces; i++)
   {
      const Surface& s = mSurfaces[i];
      if (!runFits(s.windingStart, s.windingCount, windings))
         return failure("surface %u's windings run past the list", i);
      if (s.windingCount > MaxSurfaceWindings)
         return failure("surface %u has %u windings (at most %u)", i, s.windingCount, U32(MaxSurfaceWindings));
      if (!isPlane(s.planeIndex))
         return failure("surface %u names plane %u of %u", i, U32(s.planeIndex & PlaneIndexMask), planes);
      if (s.textureIndex >= materials)
         return failure("surface %u names material %u of %u", i, U32(s.textureIndex), materials);
      if (s.texGenIndex >= mTexGens.size())
         return failure("surface %u names texture generator %u of %u", i, s.texGenIndex, mTexGens.size());
      // The slots have no list of their own in the record, only a total, so the run is checked
      // against that number.
      if (!runFits(s.lightStateInfoStart, s.lightCount, mNumLightStateEntries))
         return failure("surface %u's light slots run past the %u light state entries", i, mNumLightStateEntries);
      // From version 11 on, the surface's winding run also selects its texture matrix indices, so
      // the same start and count must fit a second list.
      if (mFileVersion >= 11 && !runFits(s.windingStart, s.windingCount, mTexMatIndices.size()))
         return failure("surface %u's windings run past the texture matrix indices", i);
      // The normal and the alarm light map share the surface's one rectangle, so it must lie
      // inside both.
      for (U32 index : {mNormalLMapIndices[i], mAlarmLMapIndices[i]})
      {
         if (index >= mLightMaps.size())
            return failure("surface %u names light map %u of %u", i, index, mLightMaps.size());
         const GBitmap* map = mLightMaps[index];
         // Each axis is a run along the bitmap: offset 100 with size 28 fits a width of 128, size
         // 29 does not. The size limit is separate, as a larger rectangle could still fit its map.
         if (!runFits(s.mapOffsetX, s.mapSizeX, map->getWidth()) || !runFits(s.mapOffsetY, s.mapSizeY, map->getHeight()) ||
             s.mapSizeX > MaxLightMapRect || s.mapSizeY > MaxLightMapRect)
            return failure("surface %u's light-map rectangle lies outside light map %u", i, index);
      }
   }
   for (U32 i = 0; i < nulls; i++)
   {
      if (!runFits(mNullSurfaces[i].windingStart, mNullSurfaces[i].windingCount, windings))
         return failure("null surface %u's windings run past the list", i);
      if (!isPlane(mNullSurfaces[i].planeIndex))
         return failure("null surface %u names plane %u", i, U32(mNullSurfaces[i].planeIndex & PlaneIndexMask));
   }
   for (U32 i = 0; i < mTexMatIndices.size(); i++)
      if (mTexMatIndices[i] >= mTexMatrices.size())
         return failure("texture matrix index %u is not a texture matrix", i);
   for (U32 i = 0; i < mTexMatrices.size(); i++)
      for (S32 n : {mTexMatrices[i].t, mTexMatrices[i].n, mTexMatrices[i].b})
         if (n >= S32(mNormals.size()))
            return failure("texture matrix %u names normal %d of %u", i, n, mNormals.size());

   // Zones and portals.
   for (U32 z = 0; z < zones; z++)
   {
      // A zone holds only runs. The loops after this one check the entries of the three lists, so
      // that both steps from a zone to a surface, portal or static mesh are covered.
      const Zone& zone = mZones[z];
      if (!runFits(zone.surfaceStart, zone.surfaceCount, mZoneSurfaces.size()))
         return failure("zone %u's surfaces run past the list", z);
      if (!runFits(zone.portalStart, zone.portalCount, mZonePortalList.size()))
         return failure("zone %u's portals run past the list", z);
      if (!runFits(zone.staticMeshStart, zone.staticMeshCount, mZoneStaticMeshes.size()))
         return failure("zone %u's static meshes run past the list", z);
   }
   for (U32 i = 0; i < mZoneSurfaces.size(); i++)
      if (mZoneSurfaces[i] >= surfaces)
         return failure("zone surface %u is not a surface", i);
   for (U32 i = 0; i < mZonePortalList.size(); i++)
      if (mZonePortalList[i] >= mPortals.size())
         return failure("zone portal %u is not a portal", i);
   for (U32 i = 0; i < mZoneStaticMeshes.size(); i++)
      if (mZoneStaticMeshes[i] >= mStaticMeshes.size())
         return failure("zone static mesh %u is not a static mesh", i);
   for (U32 i = 0; i < mPortals.size(); i++)
   {
      const Portal& p = mPortals[i];
      if (!isPlane(p.planeIndex))
         return failure("portal %u names plane %u", i, U32(p.planeIndex & PlaneIndexMask));
      // Has to come before the fan loop, which reads the winding runs through triFanStart.
      if (!runFits(p.triFanStart, p.triFanCount, mWindingRuns.size()))
         return failure("portal %u's fans run past the winding runs", i);
      // The traversals clip each fan in a buffer that clipping may grow by one point.
      for (U32 f = 0; f < p.triFanCount; f++)
         if (mWindingRuns[p.triFanStart + f].windingCount >= CSGPlane::MaxClipPoints)
            return failure("portal %u has a fan of %u points (at most %u)", i,
                           mWindingRuns[p.triFanStart + f].windingCount, CSGPlane::MaxClipPoints - 1);
      // The zone traversals index their per-zone arrays with the zone on the other side of a
      // portal, so both sides must be real zones; NoZone is not accepted here as it is in a BSP
      // leaf.
      if (p.zoneFront >= zones || p.zoneBack >= zones)
         return failure("portal %u joins zones %u and %u of %u", i, U32(p.zoneFront), U32(p.zoneBack), zones);
   }

   // Animated lights: names, state runs, durations, ascending state times, map bytes, slots.
   if (mNumTriggerableLights > LightKeyGrouper::MaxLightsPerDetail)
      return failure("%u triggerable lights (at most %u)", mNumTriggerableLights, U32(LightKeyGrouper::MaxLightsPerDetail));
   for (U32 i = 0; i < mAnimatedLights.size(); i++)
   {
      const AnimatedLight& light = mAnimatedLights[i];
      // The index test comes first so that the length given to memchr cannot wrap. The name must
      // find its zero byte before the list ends, since it is later usable as a C string only then.
      if (light.nameIndex >= mLightNames.size() ||
          !std::memchr(mLightNames.address() + light.nameIndex, 0, mLightNames.size() - light.nameIndex))
         return failure("animated light %u has no terminated name", i);
      // At least one state is required, and the run must fit before the time loop reads it.
      if (light.stateCount == 0 || !runFits(light.stateIndex, light.stateCount, mLightStates.size()))
         return failure("animated light %u's states run past the list or are none", i);
      if (light.duration == 0 || light.duration > MaxLightDuration)
         return failure("animated light %u lasts %u ms", i, light.duration);
      for (U32 s = 0; s < light.stateCount; s++)
      {
         const U32 time = mLightStates[light.stateIndex + s].activeTime;
         // Equal neighbouring times pass. For a duration of 1000, times 0, 400, 400, 900 are
         // accepted, while 0, 400, 300 or a time of 1000 is refused. The s > 0 test keeps the
         // first state from looking at one before it.
         if (time >= light.duration || (s > 0 && time < mLightStates[light.stateIndex + s - 1].activeTime))
            return failure("animated light %u's state times do not ascend below its duration", i);
      }
   }
   for (U32 i = 0; i < mLightStates.size(); i++)
      if (!runFits(mLightStates[i].dataIndex, mLightStates[i].dataCount, mStateData.size()))
         return failure("light state %u's data run past the list", i);
   for (U32 i = 0; i < mStateData.size(); i++)
   {
      const StateData& data = mStateData[i];
      if (data.surfaceIndex >= surfaces)
         return failure("light state data %u names surface %u of %u", i, data.surfaceIndex, surfaces);
      // Usable only after the surface index has passed; the next two checks depend on this
      // surface's map size and light slots.
      const Surface& s = mSurfaces[data.surfaceIndex];
      // The map needs one byte per light-map pixel of the surface, so 16 by 8 takes 128 bytes from
      // mapIndex on. The product is formed in 64 bits, and an entry marked NoIntensityMap has no
      // bytes to check.
      if (data.mapIndex != NoIntensityMap && !runFits(data.mapIndex, U64(s.mapSizeX) * s.mapSizeY, mStateBytes.size()))
         return failure("light state data %u's intensity map runs past the state bytes", i);
      // The light-map merge of a surface reads its own slots' intensity maps at its own size.
      if (data.lightStateIndex < s.lightStateInfoStart || data.lightStateIndex - s.lightStateInfoStart >= s.lightCount)
         return failure("light state data %u feeds slot %u, not one of surface %u's", i, U32(data.lightStateIndex),
                        data.surfaceIndex);
   }

   // Hulls, their surfaces and planes, and the hull grid.
   const HullLists lists = {mConvexHulls, mHullEmitStrings, mHullIndices, mHullEmitStringIndices,
                            mHullSurfaceIndices, mPolyListPlanes, mPolyListPoints, mPolyListStrings,
                            points, planes};
   if (const char* bad = checkHulls(lists))
      return bad;
   // Completes checkHulls, which looked only at the runs into this list: here an entry may name a
   // surface or a null surface.
   for (U32 i = 0; i < mHullSurfaceIndices.size(); i++)
      if (!isSurfaceReference(mHullSurfaceIndices[i]))
         return failure("hull surface %u is not a surface", i);
   for (U32 i = 0; i < mHullPlaneIndices.size(); i++)
      if (!isPlane(mHullPlaneIndices[i]))
         return failure("hull plane %u is not a plane", i);
   // The grid has a fixed number of cells, so unlike the lists it needs no size check, only each
   // cell's run and then the hull numbers in the entries.
   for (U32 c = 0; c < HullGridSize * HullGridSize; c++)
      if (!runFits(mHullGridCells[c].binStart, mHullGridCells[c].binCount, mHullGridEntries.size()))
         return failure("hull grid cell %u runs past the grid entries", c);
   for (U32 i = 0; i < mHullGridEntries.size(); i++)
      if (mHullGridEntries[i] >= mConvexHulls.size())
         return failure("hull grid entry %u names hull %u of %u", i, U32(mHullGridEntries[i]), mConvexHulls.size());

   // What the record's sub-objects and static meshes index.
   for (U32 i = 0; i < mSubObjects.size(); i++)
      if (const char* bad = mSubObjects[i]->validate(*this))
         return failure("sub-object %u: %s", i, bad);
   // A mesh is asked for its own light-map use, given only the number of maps the record has.
   for (U32 i = 0; i < mStaticMeshes.size(); i++)
      if (!mStaticMeshes[i]->lightMapsFit(mLightMaps.size()))
         return failure("static mesh %u names a light map beyond the %u there are", i, mLightMaps.size());
   return nullptr;
}

// Applies the same hull checks to the vehicle-collision block, which has its own points, windings
// and null surfaces; the result follows the same rule, null or the first failure's text.
const char* Interior::validateVehicleCollision() const
{
   const VehicleCollision& vc = mVehicleCollision;
   const HullLists lists = {vc.convexHulls, vc.hullEmitStrings, vc.hullIndices, vc.hullEmitStringIndices,
                            vc.hullSurfaceIndices, vc.polyListPlanes, vc.polyListPoints, vc.polyListStrings,
                            vc.points.size(), mPlanes.size()};
   if (const char* bad = checkHulls(lists))
      return bad;
   // The block keeps only null surfaces, so the bit is dropped and the rest must be a null surface
   // number whether or not the bit was set.
   for (U32 i = 0; i < vc.hullSurfaceIndices.size(); i++)
      if ((vc.hullSurfaceIndices[i] & ~NullSurfaceBit) >= vc.nullSurfaces.size())
         return failure("vehicle hull surface %u is not a null surface", i);
   for (U32 i = 0; i < vc.nullSurfaces.size(); i++)
   {
      if (!runFits(vc.nullSurfaces[i].windingStart, vc.nullSurfaces[i].windingCount, vc.windings.size()))
         return failure("vehicle null surface %u's windings run past the list", i);
      if ((vc.nullSurfaces[i].planeIndex & PlaneIndexMask) >= vc.planes.size())
         return failure("vehicle null surface %u names plane %u", i, U32(vc.nullSurfaces[i].planeIndex & PlaneIndexMask));
   }
   for (U32 i = 0; i < vc.windings.size(); i++)
      if (vc.windings[i] >= vc.points.size())
         return failure("vehicle winding %u is not a point", i);
   return checkWindingRuns(vc.windingRuns, vc.windings.size(), "vehicle winding run");
}
