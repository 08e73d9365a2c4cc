// The geometric queries of one interior in its object space: the ray cast down the BSP, the
// zones a box reaches, the hulls a box overlaps through the hull grid, the poly list of those
// hulls, the surfaces whose planes cut a box, and the outlines and vertex normals of surfaces.
// The record has been validated, so every index here is in range. Scratch stores are shared by
// all queries (main thread only) and grow as a query needs.
#include "interior/interior.h"

#include "collision/abstractPolyList.h"
#include "collision/rayInfo.h"
#include "console/simBase.h"
#include "core/frameAllocator.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "math/mMatrix.h"

#include <cmath>

namespace
{
/// The fan positions of a surface's outline: 0, the odd positions up, the even ones down to 2.
U32 fanOrder(U32 windingCount, U32 order[Interior::MaxSurfaceWindings])
{
   // The result is a walk around the polygon of a triangle strip. With windingCount 5 the
   // positions come out as 0, 1, 3, 4, 2, and with 6 as 0, 1, 3, 5, 4, 2.
   U32 n = 0;
   // Without this exit an empty surface would still yield position 0.
   if (windingCount == 0)
      return 0;
   order[n++] = 0;
   for (U32 i = 1; i < windingCount; i += 2)
      order[n++] = i;
   // Clearing the low bit gives the highest even position: 5 windings start at 4, and 6 windings
   // also start at 4. With one or two windings the start is 0 and the loop does not run.
   for (S32 i = S32((windingCount - 1) & ~1u); i >= 2; i -= 2)
      order[n++] = U32(i);
   return n;
}

/// The material's index in the material property map, 0 when it has no entry.
U32 propertyIndex(const char* materialName)
{
   MaterialPropertyMap* map = nullptr;
   // No name, no map object and an unknown name all end as 0, so a caller cannot tell them apart
   // from a material whose index is 0.
   if (!materialName || !Sim::findObject("MaterialPropertyMap", map))
      return 0;
   const S32 index = map->getIndexFromName(materialName);
   return index < 0 ? 0 : U32(index);
}

/// A cell range of the hull grid along one axis for the box's [low, high] against the bounds'
/// [start, start + 16 * cell]; a bounds of no width (or a box that is not a number) takes the
/// whole grid or nothing.
void gridRange(F32 low, F32 high, F32 start, F32 end, U32* first, U32* last)
{
   const F32 cell = (end - start) / F32(Interior::HullGridSize);
   // The test is written as a negated comparison so that a NaN width lands here as well as a zero
   // or negative one.
   if (!(cell > 0.0f))
   {
      *first = 0;
      *last = Interior::HullGridSize;
      return;
   }
   // The range is half open: first is included, last is not. For bounds 0 to 160 the cell is 10,
   // so a box from 25 to 47 gives floor 2 and ceil 5, which are cells 2, 3 and 4. A box wholly
   // past the end gets first 16, and one wholly before the start gets last 0; both ranges are
   // empty.
   const F32 a = std::floor((getMax(low, start) - start) / cell);
   const F32 b = std::ceil((getMin(end, high) - start) / cell);
   // Both ends are compared as floats before the conversion, because converting a negative, huge
   // or NaN float to U32 is undefined. A NaN fails the first comparison and becomes 0.
   const F32 size = F32(Interior::HullGridSize);
   *first = a >= 1.0f ? (a < size ? U32(a) : Interior::HullGridSize) : 0;
   *last = b > 0.0f ? (b < size ? U32(b) : Interior::HullGridSize) : 0;
}

// Boxes that merely touch count as overlapping, since every separating comparison is strict.
bool hullOverlaps(const Interior::ConvexHull& hull, const Box3F& box)
{
   return !(box.max.x < hull.minX || hull.maxX < box.min.x || box.max.y < hull.minY || hull.maxY < box.min.y ||
            box.max.z < hull.minZ || hull.maxZ < box.min.z);
}

Box3F hullBox(const Interior::ConvexHull& hull)
{
   return Box3F(hull.minX, hull.minY, hull.minZ, hull.maxX, hull.maxY, hull.maxZ);
}

/// The surfaces one findSurfacesInBox query collects: at most Capacity references, each once,
/// found again through an open-addressed table of Capacity slots.
class SurfaceIndexSet
{
public:
   // Must stay a power of two: Capacity - 1 serves as the mask that wraps slot numbers.
   static constexpr U32 Capacity = 4096;
   // Marks a free slot, so a reference with this same value cannot be stored.
   static constexpr U32 Empty = 0xFFFFFFFF;

   // The slots have no initial value, so this must run before the first insert. It also starts
   // each query with an empty set.
   void clear()
   {
      for (U32& slot : mSlots)
         slot = Empty;
      mCount = 0;
   }
   void insert(U32 reference)
   {
      // A full set ignores further references. The limit also ends the probing below: with fewer
      // than Capacity entries stored, at least one slot is still free.
      if (mCount >= Capacity)
         return;
      // Linear probing from the low bits of the reference. References 5 and 4101 both start at
      // slot 5, so whichever comes second moves on to slot 6. Nothing is removed between clears,
      // so a free slot proves that the reference is new.
      for (U32 slot = reference & (Capacity - 1);; slot = (slot + 1) & (Capacity - 1))
      {
         if (mSlots[slot] == reference)
            return;
         if (mSlots[slot] == Empty)
         {
            mSlots[slot] = reference;
            // The list keeps the order of insertion, so results can be read without scanning the
            // table.
            mList[mCount++] = reference;
            return;
         }
      }
   }
   U32 size() const { return mCount; }
   U32 operator[](U32 i) const { return mList[i]; }

private:
   U32 mList[Capacity];
   U32 mSlots[Capacity];
   U32 mCount = 0;
};

/// The convex volume that findSurfacesInBox clips down the tree: its points (with the tag of
/// the split that last classified them), faces (box faces or the caps of cuts, with the point
/// where the current split cut them) and edges, kept in lists linked through the edges.
struct BoxPolyhedron
{
   // A point may belong to edges of several pending volumes. Its tag tells whether the current
   // split has classified it yet, so no reset is needed between splits.
   struct Point
   {
      Point3F position;
      U32 tag;
   };
   struct Face
   {
      U32 boxFace;
      U32 cutPoint;
   };
   // An edge joins two points and borders two faces, all held as indices because the vectors may
   // move when they grow. Index -1 in next ends a list.
   struct Edge
   {
      S32 vertex[2];
      S32 face[2];
      S32 next;
   };

   // These vectors only grow during a query. Pending branches hold heads of edge lists in them, so
   // existing edges must keep their index and their links.
   Vector<Point> points;
   Vector<Face> faces;
   Vector<Edge> edges;
   U32 splitCount = 0;

   BoxPolyhedron()
   {
      points.reserve(256);
      faces.reserve(200);
      edges.reserve(100);
   }

   // Corners 0 to 3 are the bottom ring and 4 to 7 the top ring above them. Faces 0 to 3 are the
   // sides, face i standing on the edge from corner i to the next; face 4 is the bottom and 5 the
   // top.
   void build(const Box3F& box)
   {
      points.clear();
      faces.clear();
      edges.clear();
      splitCount = 0;
      const Point3F corners[4] = {Point3F(box.min.x, box.min.y, 0), Point3F(box.min.x, box.max.y, 0),
                                  Point3F(box.max.x, box.max.y, 0), Point3F(box.max.x, box.min.y, 0)};
      for (F32 z : {box.min.z, box.max.z})
         for (const Point3F& c : corners)
            points.push_back({Point3F(c.x, c.y, z), 0});
      for (U32 i = 0; i < 6; i++)
         faces.push_back({1, 0});
      // Each turn adds a bottom edge, a top edge and an upright. For i = 0 these are 0-1 between
      // faces 0 and 4, 4-5 between faces 0 and 5, and 0-4 between faces 0 and 3.
      for (S32 i = 0; i < 4; i++)
      {
         const S32 next = (i + 1) % 4;
         addEdge(i, next, i, 4);
         addEdge(i + 4, next + 4, i, 5);
         addEdge(i, i + 4, i, (i + 3) % 4);
      }
      // Links the twelve edges in index order, so edge 0 heads the list. The root step of the
      // search relies on that.
      for (U32 i = 0; i < edges.size(); i++)
         edges[i].next = i + 1 < edges.size() ? S32(i + 1) : -1;
   }

   // Passing the current head as next puts the new edge in front of that list, and the returned
   // index is the new head.
   S32 addEdge(S32 v0, S32 v1, S32 f0, S32 f1, S32 next = -1)
   {
      edges.push_back({{v0, v1}, {f0, f1}, next});
      return S32(edges.size() - 1);
   }
};

// A branch of the tree still to be visited, with the part of the box that reaches it.
struct ClipStep
{
   S32 edgeList; ///< first edge of the volume's list, -1 for none
   U32 popCount; ///< plane-stack entries to drop when this branch ends
   U32 child;
};

// Allocated on first use and kept from then on. Its two tables take 32 KB, which is a lot to put
// on the stack.
SurfaceIndexSet& surfaceSet()
{
   static SurfaceIndexSet* set = new SurfaceIndexSet;
   return *set;
}
} // namespace

// ---- Rays -----------------------------------------------------------------------------------------

bool Interior::castRay(const Point3F& start, const Point3F& end, RayInfo* info) const
{
   if (!castRay(start, end, info, smLightingRaySwitch))
      return false;
   // A hit with no surface under it has face -1, and then info->material is left as it was.
   if (info->face >= 0)
   {
      const Surface& surface = mSurfaces[U32(info->face)];
      info->material = propertyIndex(mMaterialList ? mMaterialList->getMaterialName(surface.textureIndex) : nullptr);
   }
   return true;
}

bool Interior::castRay(const Point3F& start, const Point3F& end, RayInfo* info, bool lightingRay) const
{
   // Child 0 is the root, and NoPlane says that no plane has been crossed yet. info may have been
   // written even when the answer is false, so read it only after true.
   if (mBSPNodes.empty() || !castRaySegment(0, NoPlane, start, end, info, lightingRay))
      return false;
   const Point3F along = end - start;
   const F32 length = along.len();
   // Projects the hit point on the ray and divides by the length twice to get a fraction. A ray 10
   // long that is hit 4 along gives (40 / 10) / 10 = 0.4. A ray of almost no length gets 0 instead
   // of a division by nearly zero.
   info->t = length < 1e-6f ? 0.0f : (mDot(info->point - start, along) / length) / length;
   return true;
}

// Walks down while the segment stays on one side and recurses where it is split. lastPlane is the
// plane through which this part of the ray was entered; the leaf needs it to find the normal and
// the surface.
bool Interior::castRaySegment(U32 child, U16 lastPlane, const Point3F& start, const Point3F& end, RayInfo* info,
                              bool lightingRay) const
{
   while (!isBSPLeafIndex(child))
   {
      const BSPNode& n = mBSPNodes[child];
      const PlaneF& plane = getPlane(n.planeIndex);
      // Zero means that the end lies on the plane. An end on the plane goes with the side of the
      // other end, so merely touching the plane does not split the segment.
      const S32 a = plane.whichSide(start), b = plane.whichSide(end);
      if (a == 0 && b == 0)
      {
         // A segment in the plane reaches no leaf directly below this node.
         if (!isBSPLeafIndex(n.backIndex) && castRaySegment(n.backIndex, lastPlane, start, end, info, lightingRay))
            return true;
         if (isBSPLeafIndex(n.frontIndex))
            return false;
         child = n.frontIndex;
      }
      else if (a <= 0 && b <= 0)
         child = n.backIndex;
      else if (a >= 0 && b >= 0)
         child = n.frontIndex;
      else
      {
         // The segment crosses the plane: the nearer part first.
         const Point3F mid = start + (end - start) * plane.intersect(start, end);
         // The ends are on strictly opposite sides here, so the sign of the start alone tells
         // which child is nearer.
         const U32 nearChild = a < 0 ? n.backIndex : n.frontIndex;
         const U32 farChild = a < 0 ? n.frontIndex : n.backIndex;
         // The far part is tried only if the near one hits nothing, which makes the first hit the
         // closest one. The far part starts on this node's plane and so takes it as lastPlane,
         // while the near part keeps the one it came with.
         return castRaySegment(nearChild, lastPlane, start, mid, info, lightingRay) ||
                castRaySegment(farChild, n.planeIndex, mid, end, info, lightingRay);
      }
   }
   if (!isBSPSolidLeaf(child))
      return false;
   return hitSolidLeaf(getBSPLeafIndex(child), lastPlane, start, end, info, lightingRay);
}

// Fills in the point, normal and face of a hit. The start of the segment is the hit point, because
// castRaySegment cut the ray at the plane it entered through.
bool Interior::hitSolidLeaf(U32 leaf, U16 lastPlane, const Point3F& start, const Point3F& end, RayInfo* info,
                            bool lightingRay) const
{
   info->point = start;
   if (lastPlane == NoPlane)
   {
      // The segment began in solid: the normal points back along it.
      info->normal = start == end ? Point3F(0, 0, 1) : start - end;
      info->normal.normalize();
   }
   else
   {
      const bool flipped = (lastPlane & PlaneFlip) != 0;
      info->normal = getFlippedPlane(lastPlane);
      // Turns the normal away from the segment's end, so that it faces back along the ray. With an
      // unflipped plane facing up, a ray going down ends on side -1 and keeps the up normal; a ray
      // going up ends on side 1 and gets the normal negated.
      const S32 side = getPlane(lastPlane).whichSide(end);
      if ((side == 1 && !flipped) || (side == -1 && flipped))
         info->normal.neg();
   }

   info->face = -1;
   const BSPSolidLeaf& solid = mBSPSolidLeaves[leaf];
   // Counts the null surfaces that let lighting rays through. Ordinary surfaces do not add to it,
   // so one of them is enough to make the leaf stop the ray.
   U32 passing = 0;
   for (U32 i = 0; i < solid.surfaceCount; i++)
   {
      const U32 reference = mSolidLeafSurfaces[solid.surfaceIndex + i];
      if (reference & NullSurfaceBit)
      {
         if (mNullSurfaces[reference & ~NullSurfaceBit].surfaceFlags & SurfaceLightingRayPasses)
            passing++;
         continue;
      }
      const Surface& surface = mSurfaces[reference];
      // Only a surface on the entry plane can hold the hit point. The flip bit is masked off,
      // since the surface may face the other way from the node. A ray that began in solid has no
      // entry plane and keeps face -1.
      if (lastPlane == NoPlane || (surface.planeIndex & PlaneIndexMask) != (lastPlane & PlaneIndexMask))
         continue;
      const Point3F normal = getFlippedPlane(surface.planeIndex);
      U32 outline[MaxSurfaceWindings];
      const U32 count = collectFanPoints(reference, outline);
      bool inside = true;
      // The point is inside when it is on the inner side of every outline edge, for an outline
      // that runs clockwise seen from the normal's side. With the normal along +z and an edge from
      // (0,0,0) to (0,4,0), the point (1,1,0) gives 4 and passes, while (-1,1,0) gives -4 and
      // fails. A point on an edge passes.
      for (U32 k = 0; k < count && inside; k++)
      {
         const Point3F& p = mPoints[outline[k]].point;
         const Point3F& q = mPoints[outline[(k + 1) % count]].point;
         inside = mDot(mCross(start - p, q - p), normal) >= 0.0f;
      }
      if (inside)
      {
         info->face = S32(reference);
         break;
      }
   }
   // The count is tested against 0 as well, because a leaf without surfaces would otherwise match
   // 0 == 0 and let lighting rays through.
   return !(lightingRay && solid.surfaceCount != 0 && passing == solid.surfaceCount);
}

// ---- Surfaces ---------------------------------------------------------------------------------------

U32 Interior::collectFanPoints(U32 surface, U32 points[MaxSurfaceWindings]) const
{
   // Bit k of fanMask stands for the k-th entry of the fan order, not for winding k. With 5
   // windings the order is 0, 1, 3, 4, 2, so mask 01111 in binary drops winding 2. The result
   // holds point indices.
   const Surface& s = mSurfaces[surface];
   U32 order[MaxSurfaceWindings];
   const U32 positions = fanOrder(s.windingCount, order);
   U32 count = 0;
   for (U32 k = 0; k < positions; k++)
      if (s.fanMask & (1u << k))
         points[count++] = mWindings[s.windingStart + order[k]];
   return count;
}

Point3F Interior::getVertexNormal(U32 surface, U32 position) const
{
   const Surface& s = mSurfaces[surface];
   // Versions below 11 get the flat plane normal; later ones look up a normal per winding. A
   // negative index there gives a zero vector, which callers must not normalize blindly.
   if (mFileVersion < 11)
      return getFlippedPlane(s.planeIndex);
   const S32 normal = mTexMatrices[mTexMatIndices[s.windingStart + position]].n;
   return normal < 0 ? Point3F(0, 0, 0) : mNormals[normal];
}

// ---- Zones --------------------------------------------------------------------------------------------

bool Interior::findBoxZones(const Box3F& box, const MatrixF& matrix, U16* zones, U32* numZones) const
{
   // The box is carried through matrix as a centre and three half axes, so it stays oriented and
   // is not widened to an axis-aligned box.
   Point3F centre;
   matrix.mulP(box.getCenter(), &centre);
   const Point3F half = (box.max - box.min) * 0.5f;
   Point3F axes[3] = {Point3F(half.x, 0, 0), Point3F(0, half.y, 0), Point3F(0, 0, half.z)};
   for (Point3F& axis : axes)
      matrix.mulV(axis);

   // Zones are appended after those already in the array. The duplicate check and the removal of
   // zone 0 below leave the earlier entries alone. The array needs room for zone 0 too, as it is
   // held there until the end.
   const U32 first = *numZones;
   if (!mBSPNodes.empty())
   {
      static Vector<U32> stack;
      stack.clear();
      stack.push_back(0);
      while (!stack.empty())
      {
         U32 child = stack.last();
         stack.pop_back();
         while (!isBSPLeafIndex(child))
         {
            const BSPNode& n = mBSPNodes[child];
            const S32 side = getFlippedPlane(n.planeIndex).whichSideBox(centre, axes[0], axes[1], axes[2]);
            // A box that straddles the plane has to visit both sides: the back child waits on the
            // stack while the walk goes on into the front one.
            if (side == 0)
               stack.push_back(n.backIndex);
            child = side < 0 ? n.backIndex : n.frontIndex;
         }
         if (isBSPSolidLeaf(child) || getBSPLeafIndex(child) == NoZone)
            continue;
         const U16 zone = U16(getBSPLeafIndex(child));
         bool known = false;
         for (U32 i = first; i < *numZones && !known; i++)
            known = zones[i] == zone;
         if (!known)
            zones[(*numZones)++] = zone;
      }
   }
   // Reaching no zone at all, as with an empty tree, counts as being outside.
   if (*numZones == first)
      return true;
   bool outside = false;
   for (U32 i = first; i < *numZones;)
   {
      // Zone 0 is reported through the return value and taken out of the list. The last entry
      // fills the gap and i stays put, so that entry is checked too: 3, 0, 5 becomes 3, 5 and the
      // result is true.
      if (zones[i] == 0)
      {
         zones[i] = zones[--*numZones];
         outside = true;
      }
      else
         i++;
   }
   return outside;
}

// ---- Hulls --------------------------------------------------------------------------------------------

bool Interior::findHullsInBox(const Box3F& box, U16* hulls, U32* numHulls)
{
   // Each hull is listed once per search: a hull already marked with this search's tag is
   // skipped. Tag 0 is never used, so the tags restart when the counter wraps.
   if (mSearchTag == 0 || ++mSearchTag == 0)
   {
      // A mark left from before the wrap could equal a new tag and make a search skip a hull it
      // had not seen.
      for (ConvexHull& hull : mConvexHulls)
         hull.searchTag = 0;
      mSearchTag = 1;
   }
   U32 x0, x1, y0, y1;
   gridRange(box.min.x, box.max.x, mBoundingBox.min.x, mBoundingBox.max.x, &x0, &x1);
   gridRange(box.min.y, box.max.y, mBoundingBox.min.y, mBoundingBox.max.y, &y0, &y1);
   const U32 before = *numHulls;
   for (U32 x = x0; x < x1; x++)
      for (U32 y = y0; y < y1; y++)
      {
         // Cells are stored by x first, so x = 2, y = 5 is cell 2 * 16 + 5 = 37. The grid has no z
         // axis; hullOverlaps settles the height.
         const CoordBin& bin = mHullGridCells[x * HullGridSize + y];
         for (U32 i = 0; i < bin.binCount; i++)
         {
            const U16 index = mHullGridEntries[bin.binStart + i];
            ConvexHull& hull = mConvexHulls[index];
            if (hull.searchTag == mSearchTag)
               continue;
            // Marked before the overlap test, so a hull that fails is not tested again from the
            // other cells it lies in. As a hull is added at most once, room for
            // mConvexHulls.size() new entries is enough.
            hull.searchTag = mSearchTag;
            if (hullOverlaps(hull, box))
               hulls[(*numHulls)++] = index;
         }
      }
   return *numHulls != before;
}

bool Interior::findVehicleHullsInBox(const Box3F& box, U16* hulls, U32* numHulls) const
{
   const U32 before = *numHulls;
   // Vehicle hulls have no grid, so all are tested in turn. That visits each one once and needs no
   // search tag.
   for (U32 i = 0; i < mVehicleCollision.convexHulls.size(); i++)
      if (hullBox(mVehicleCollision.convexHulls[i]).isOverlapped(box))
         hulls[(*numHulls)++] = U16(i);
   return *numHulls != before;
}

bool Interior::buildPolyList(AbstractPolyList* list, const Box3F& box, const MatrixF& matrix, const Point3F& scale)
{
   // A list that maps onto a region of its own gives the query box and its placement.
   MatrixF toObject;
   Box3F queryBox;
   if (!list->getMapping(&toObject, &queryBox))
   {
      toObject = matrix;
      queryBox = box;
   }

   // A conservative axis-aligned box first, then the exact oriented box.
   Point3F centre;
   // The box is placed by the matrix first and divided by the scale afterwards, so no component of
   // scale may be zero.
   toObject.mulP(queryBox.getCenter(), &centre);
   const Point3F size = queryBox.max - queryBox.min;
   Box3F search;
   for (U32 i = 0; i < 3; i++)
   {
      // Adds up what each box axis contributes along object axis i. It uses the full size, not
      // half of it: an unrotated box 2 wide at the origin, with scale 1, is searched from -2 to 2
      // although it covers -1 to 1.
      const F32 extent = (mFabs(toObject(i, 0)) * size.x + mFabs(toObject(i, 1)) * size.y +
                          mFabs(toObject(i, 2)) * size.z) / scale[i];
      search.min[i] = centre[i] / scale[i] - extent;
      search.max[i] = centre[i] / scale[i] + extent;
   }

   FrameAllocatorMarker scratch;
   U16* hulls = static_cast<U16*>(scratch.alloc(U32(sizeof(U16) * getMax(mConvexHulls.size(), 1u))));
   U32 count = 0;
   if (!hulls || !findHullsInBox(search, hulls, &count))
      return false;

   Point3F half;
   for (U32 i = 0; i < 3; i++)
      half[i] = size[i] * 0.5f / scale[i];
   MatrixF oriented = toObject;
   // The matrix still carries the unscaled position, so it is replaced by the centre already
   // divided by the scale.
   oriented.setPosition(search.getCenter());
   for (U32 i = 0; i < count; i++)
   {
      const ConvexHull& hull = mConvexHulls[hulls[i]];
      if (!hullBox(hull).collideOrientedBox(half, oriented))
         continue;
      if (hull.staticMesh && smHullSearchSwitch)
         continue;
      emitHullSurfaces(list, hull);
   }
   return !list->isEmpty();
}

void Interior::emitHullSurfaces(AbstractPolyList* list, const ConvexHull& hull) const
{
   for (U32 i = 0; i < hull.surfaceCount; i++)
      emitSurfaceReference(list, mHullSurfaceIndices[hull.surfaceStart + i]);
}

void Interior::emitSurfaceReference(AbstractPolyList* list, U32 reference) const
{
   U32 outline[MaxSurfaceWindings];
   // Points either into mWindings or at the local outline, so it is valid only within this call.
   const U32* points;
   U32 count;
   U16 plane;
   if (reference & NullSurfaceBit)
   {
      // A null surface's windings are its outline as they stand.
      const NullSurface& s = mNullSurfaces[reference & ~NullSurfaceBit];
      points = mWindings.address() + s.windingStart;
      count = s.windingCount;
      plane = s.planeIndex;
   }
   else
   {
      count = collectFanPoints(reference, outline);
      points = outline;
      plane = mSurfaces[reference].planeIndex;
   }
   // The polygon is opened, given its vertices and plane, and then closed. The plane index, flip
   // bit included, goes along as the key of the surface.
   list->begin(0, plane);
   for (U32 k = 0; k < count; k++)
      list->vertex(list->addPoint(mPoints[points[k]].point));
   list->planeFromPlane(getFlippedPlane(plane));
   list->end();
}

// ---- Surfaces in a box ------------------------------------------------------------------------------

bool Interior::findSurfacesInBox(U32* out, U32* numSurfaces, const Box3F& box) const
{
   // Walks the tree with the box cut to fit each branch. planeStack holds the planes that really
   // cut the volume on the way to the current branch, and a solid leaf yields the surfaces lying
   // on one of them. The caller's array must have room for as many entries as the set can hold.
   static BoxPolyhedron* volume = new BoxPolyhedron;
   static Vector<ClipStep> steps;
   static Vector<U16> planeStack;
   SurfaceIndexSet& set = surfaceSet();
   BoxPolyhedron& poly = *volume;

   poly.build(box);
   set.clear();
   steps.clear();
   planeStack.clear();
   if (!mBSPNodes.empty())
      steps.push_back({0, 0, 0});
   auto dropPlanes = [&](U32 count) {
      planeStack.setSize(count < planeStack.size() ? planeStack.size() - count : 0);
   };

   while (!steps.empty())
   {
      // Copied, because the pushes further down reuse or move the storage of the popped entry.
      const ClipStep step = steps.last();
      steps.pop_back();
      if (isBSPLeafIndex(step.child))
      {
         if (isBSPSolidLeaf(step.child))
         {
            const BSPSolidLeaf& leaf = mBSPSolidLeaves[getBSPLeafIndex(step.child)];
            for (U32 i = 0; i < leaf.surfaceCount; i++)
            {
               const U32 reference = mSolidLeafSurfaces[leaf.surfaceIndex + i];
               const U16 plane = reference & NullSurfaceBit ? mNullSurfaces[reference & ~NullSurfaceBit].planeIndex
                                                            : mSurfaces[reference].planeIndex;
               // The flip bit is ignored, so a surface matches a cutting plane whichever way the
               // two face.
               for (U16 cut : planeStack)
                  if ((cut & PlaneIndexMask) == (plane & PlaneIndexMask))
                  {
                     set.insert(reference);
                     break;
                  }
            }
         }
         dropPlanes(step.popCount);
         continue;
      }

      // Split the volume by the node's plane into a front and a back part.
      const BSPNode& n = mBSPNodes[step.child];
      const PlaneF plane = getFlippedPlane(n.planeIndex);
      const U32 frontCap = poly.faces.size(), backCap = frontCap + 1;
      // One cap for each side of the cut, added up front so that the new edges can name them. If
      // the plane misses the volume they stay without edges.
      poly.faces.push_back({0, 0});
      poly.faces.push_back({0, 0});
      const U32 split = poly.splitCount++;
      // Each split has its own pair of tags, 2 and 3 for the first, 4 and 5 for the second. Any
      // tag below frontTag is therefore from an older split or the initial 0, and the point still
      // has to be classified.
      const U32 frontTag = 2 * split + 2, backTag = 2 * split + 3;
      // Points from this index on were made by this split, which is how a face's cutPoint is told
      // from a leftover of an earlier one.
      const U32 firstNew = poly.points.size();
      S32 frontList = -1, backList = -1;
      auto classify = [&](S32 point) {
         BoxPolyhedron::Point& p = poly.points[point];
         if (p.tag < frontTag)
            p.tag = plane.distToPlane(p.position) >= 0.0f ? frontTag : backTag;
         return p.tag;
      };
      for (S32 e = step.edgeList; e != -1; e = poly.edges[e].next)
      {
         // Copied, because addEdge may move the vector while the edge is still in use.
         const BoxPolyhedron::Edge edge = poly.edges[e];
         const U32 tag0 = classify(edge.vertex[0]), tag1 = classify(edge.vertex[1]);
         if (tag0 == tag1)
         {
            S32& list = tag0 == frontTag ? frontList : backList;
            // A new record is made even for an uncut edge. Relinking the old one would break the
            // list that this loop is following.
            list = poly.addEdge(edge.vertex[0], edge.vertex[1], edge.face[0], edge.face[1], list);
            continue;
         }
         const Point3F& a = poly.points[edge.vertex[0]].position;
         const Point3F& b = poly.points[edge.vertex[1]].position;
         // The fraction from a to b at which the distance is zero. With a at distance 3 and b at
         // -1 it is -3 / -4 = 0.75.
         const F32 t = -plane.distToPlane(a) / mDot(plane, b - a);
         const S32 cut = S32(poly.points.size());
         // This may move the points, so a and b must not be used after it.
         poly.points.push_back({a + (b - a) * t, 0});
         const S32 frontEnd = tag0 == frontTag ? edge.vertex[0] : edge.vertex[1];
         const S32 backEnd = tag0 == frontTag ? edge.vertex[1] : edge.vertex[0];
         frontList = poly.addEdge(frontEnd, cut, edge.face[0], edge.face[1], frontList);
         backList = poly.addEdge(backEnd, cut, edge.face[0], edge.face[1], backList);
         // A convex face is cut on two of its edges. The first cut is remembered in the face; the
         // second joins the two points by an edge across the face, which closes the front and the
         // back part against their caps.
         for (S32 face : edge.face)
         {
            BoxPolyhedron::Face& f = poly.faces[face];
            if (f.cutPoint < firstNew)
               f.cutPoint = U32(cut);
            else
            {
               frontList = poly.addEdge(S32(f.cutPoint), cut, face, S32(frontCap), frontList);
               backList = poly.addEdge(S32(f.cutPoint), cut, face, S32(backCap), backList);
            }
         }
      }

      // No edges are left, so the branch ends here and must drop its planes as a leaf would.
      if (frontList == -1 && backList == -1)
         dropPlanes(step.popCount);
      else if (backList == -1)
         steps.push_back({frontList, step.popCount, n.frontIndex});
      else if (frontList == -1)
         steps.push_back({backList, step.popCount, n.backIndex});
      else
      {
         // The back branch is pushed last and so runs first. It drops nothing of its own, because
         // the front branch still needs this plane; the front one then drops it together with what
         // this step already owed. After a single split by A, the back leaf leaves A in place and
         // the front leaf empties the stack.
         planeStack.push_back(n.planeIndex);
         steps.push_back({frontList, step.popCount + 1, n.frontIndex});
         steps.push_back({backList, 0, n.backIndex});
      }
   }

   const U32 before = *numSurfaces;
   // Null surfaces are left out only here, so they do take up room in the set.
   for (U32 i = 0; i < set.size(); i++)
      if (!(set[i] & NullSurfaceBit))
         out[(*numSurfaces)++] = set[i];
   return *numSurfaces != before;
}
