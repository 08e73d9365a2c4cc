// DepthSortList: a ClippedPolyList that collects the polygons inside a box seen along one
// direction, orders them front to back, splitting polygons where no order exists, and cuts a
// source polygon into the fragments that fall on each collected polygon. Projected shadows use it:
// they position the box with set(), let the objects in it emit their polygons (marking interior
// polygons as occluders) and partition a square to find the shadow's fragment on each surface.
//
// List space (from set()): the viewer sits in the plane y = 0 and looks along +y; x and z span
// the box's width and depth. Only polygons facing the viewer (normal y below -0.05) are kept,
// so the front side of a polygon is the side towards the viewer.
//
// Sorting places one polygon at a time (sortStep): polygons are pre-ordered by their smallest
// y, and the scan for the polygon being placed (the base) stops at the first later polygon that
// starts behind it, outside the region that moves and insertions have disturbed. Polygons grow
// while being sorted (splits append to every list), so everything is addressed by index.
#pragma once

#include "collision/clippedPolyList.h"

class DepthSortList : public ClippedPolyList
{
public:
   struct Extents
   {
      F32 xMin, xMax;
      F32 yMin, yMax;
      F32 zMin, zMax;
   };

   DepthSortList();

   /// Drops polygons that do not face the viewer, then clips; a survivor enters the sort.
   void end() override;
   /// The inverse of the combined matrix and the sort box in list space.
   bool getMapping(MatrixF* mat, Box3F* box) override;

   /// Positions the box: m is world to list space, extent the box's full size. Replaces the
   /// clip planes and the facing normal; the lists and the sort are left as they are.
   void set(const MatrixF& m, const Point3F& extent);
   void clear();
   /// Orders every polygon front to back.
   void sortByDepth();
   /// Cuts the source polygon (list space, numVerts points) over the sorted polygons: each fragment
   /// lying on a polygon goes to partition, its points (laid on that polygon's plane) to
   /// partitionVerts, where the fragment's vertexStart and vertexCount point. Sorts as far as it
   /// needs.
   void depthPartition(const Point3F* sourceVerts, U32 numVerts, Vector<Poly>& partition,
                       Vector<Point3F>& partitionVerts);

   /// Debug drawing (needs a GL context): the polygons in sort order, in world space, and the
   /// sort box. Only the sort position "$only" names when that is 0 or more. The GL matrix
   /// and depth state are restored; blending and face culling are left off.
   void render() const;
   /// The box of the given half size around centre as six line loops, a colour per corner.
   static void renderBox(const Point3F& halfExtent, const Point3F& centre);

   /// Whether render writes depth; off unless the collision debug test turns it on.
   static bool debugDepthWrite;

   Vector<Extents> mExtentsList; // one per polygon, indexed like mPolyList
   Vector<U32> mSortOrder;       // polygon indices, front first
   Point3F mHalfExtent;              // half the box size

private:
   enum SplitMode
   {
      Strict,  // sorting: both sides must be real polygons, else nothing changes
      Lenient, // clipping fragments: an empty side is fine
   };

   void resetSort();
   void orderByMinY();
   /// Places the polygon after the current base; false when every polygon is placed.
   bool sortStep();
   void selectBase(S32 position);
   Extents computeExtents(const Poly& poly) const;
   Point3F pointOf(const Poly& poly, U32 k) const;
   /// Do the two polygons overlap when projected on the x-z plane?
   bool overlapXZ(U32 poly1, U32 poly2) const;
   /// Splits src by the plane n . v = k into front and back (new index ranges at the end of
   /// the index list).
   bool splitPolygon(SplitMode mode, Poly src, const Point3F& n, F32 k, Poly& front, Poly& back);
   /// The polygon at testOffset after the base overlaps it and neither lies clearly behind the
   /// other: moves it before the base or splits one of the two.
   void resolveOverlap(const Point3F& tn, F32 testDot, U32& testOffset, bool& switched);
   /// Moves the polygon at base + testOffset in front of the base.
   void moveToBase(U32& testOffset, bool& switched);
   /// Keeps in frag the part inside R's x-z outline; the fragments outside go to out.
   void clipFragment(const Poly& R, Poly& frag, Vector<Poly>& out, Vector<Poly>& partition,
                     Vector<Point3F>& partitionVerts);
   void appendPoly(const Poly& poly);

   S32 mBase = -1;        // sortOrder position of the polygon being placed; -1 before sorting
   U32 mBasePoly = 0;     // its polygon index
   Point3F mBaseNormal;
   F32 mBaseDot = 0;      // -d of the base's plane
   F32 mBaseYMax = 0;
   U32 mMaxTouched = 0;   // highest sortOrder position a move or an insertion has reached
   U32 mMoveCount = 0;    // moves for the current base

   // Scratch lists, reused between calls.
   Vector<U32> mFrontIndices;
   Vector<U32> mBackIndices;
   Vector<Poly> mCurrentList;
   Vector<Poly> mNextList;
   Vector<Poly> mDiscardList;
};
