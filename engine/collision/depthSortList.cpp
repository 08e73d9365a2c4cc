/*
 * Gathers clipped polygons that face a viewer looking along +y, orders them from near to far, and
 * cuts a given polygon into the pieces that land on them. end() files a polygon in mPolyList with
 * its extents at the same index in mExtentsList; mSortOrder holds those indices and is what the
 * sort rearranges. sortStep settles one position at a time, moving or splitting polygons whose
 * order is wrong, and is driven either to the end by sortByDepth or as needed by depthPartition.
 * Overlap is judged in the x-z plane, with y as depth.
 */
#include "collision/depthSortList.h"

#include <algorithm>

namespace
{
/// Distance within which a vertex counts as on a splitting plane, scaled by the normal's length.
const F32 SplitTolerance = 0.0005f;
/// Depth tolerance of the in-front and behind tests.
const F32 DepthTolerance = 0.01f;
/// A polygon faces the viewer when its normal's y is below this.
const F32 FacingThreshold = -0.05f;
/// Fragment lists start with room for this many fragments.
const U32 FragmentReserve = 256;

/// A 2D edge in the x-z plane: normal (a.z - b.z, b.x - a.x) and constant normal . a.
struct EdgeXZ
{
   F32 nx, nz, c;
   EdgeXZ(const Point3F& a, const Point3F& b) : nx(a.z - b.z), nz(b.x - a.x), c(nx * a.x + nz * a.z) {}
   // Positive means outside, given the winding used here: the edge from (0, 0) to (1, 0) in x and
   // z evaluates to z, so the inside is at z < 0.
   F32 eval(const Point3F& p) const { return nx * p.x + nz * p.z - c; }
};
} // namespace

DepthSortList::DepthSortList() : mHalfExtent(0.0f, 0.0f, 0.0f), mBaseNormal(0.0f, 0.0f, 0.0f)
{
   mCurrentList.reserve(FragmentReserve);
   mNextList.reserve(FragmentReserve);
   mDiscardList.reserve(FragmentReserve);
}

// Sets up a box that is centred in x and z but starts at y = 0, with its plane normals pointing
// outwards. An extent of (4, 10, 6) gives x from -2 to 2, y from 0 to 10 and z from -3 to 3.
// getMapping reports the same box, so the two must be changed together.
void DepthSortList::set(const MatrixF& m, const Point3F& extent)
{
   setBaseMatrix(m);
   mNormal.set(0.0f, 1.0f, 0.0f);
   mHalfExtent = extent * 0.5f;

   mPlaneList.setSize(6);
   mPlaneList[0].set(-1.0f, 0.0f, 0.0f, -mHalfExtent.x);
   mPlaneList[1].set(1.0f, 0.0f, 0.0f, -mHalfExtent.x);
   mPlaneList[2].set(0.0f, -1.0f, 0.0f, 0.0f);
   mPlaneList[3].set(0.0f, 1.0f, 0.0f, -2.0f * mHalfExtent.y);
   mPlaneList[4].set(0.0f, 0.0f, -1.0f, -mHalfExtent.z);
   mPlaneList[5].set(0.0f, 0.0f, 1.0f, -mHalfExtent.z);
}

void DepthSortList::clear()
{
   // The extents and the sort order refer to polygons by index, so they have to be emptied along
   // with the base class's lists.
   ClippedPolyList::clear();
   mExtentsList.clear();
   mSortOrder.clear();
   resetSort();
}

void DepthSortList::resetSort()
{
   // A base of -1 marks the list as unsorted; depthPartition looks for it to decide whether the
   // first ordering is still due.
   mBase = -1;
   mMaxTouched = 0;
}

bool DepthSortList::getMapping(MatrixF* mat, Box3F* box)
{
   *mat = mMatrix;
   mat->inverse();
   box->min.set(-mHalfExtent.x, 0.0f, -mHalfExtent.z);
   box->max.set(mHalfExtent.x, 2.0f * mHalfExtent.y, mHalfExtent.z);
   return true;
}

void DepthSortList::end()
{
   const Poly& poly = mPolyList.last();
   // Polygons seen nearly edge-on are dropped along with those facing away. depthPartition divides
   // by the normal's y, and this limit keeps that factor below 20. The negated test also drops a
   // polygon whose y is not a number.
   if (!(poly.plane.y < FacingThreshold))
   {
      mIndexList.setSize(poly.vertexStart);
      mPolyList.decrement();
      return;
   }

   const U32 count = mPolyList.size();
   ClippedPolyList::end();
   // A changed count means the base class did not keep the polygon, so no extents may be recorded,
   // or the two lists would fall out of step.
   if (mPolyList.size() != count)
      return;

   // A polygon without vertices has no extents and no outline: it cannot take part in the sort.
   if (mPolyList.last().vertexCount == 0)
   {
      mPolyList.decrement();
      return;
   }
   mExtentsList.push_back(computeExtents(mPolyList.last()));
   mSortOrder.push_back(mPolyList.size() - 1);
}

// Returns a copy, which stays good when a split appends to mVertexList.
Point3F DepthSortList::pointOf(const Poly& poly, U32 k) const
{
   return mVertexList[mIndexList[poly.vertexStart + k]].point;
}

DepthSortList::Extents DepthSortList::computeExtents(const Poly& poly) const
{
   // Needs at least one vertex. end() drops empty polygons, and a strict split gives at least
   // three.
   const Point3F first = pointOf(poly, 0);
   Extents e = {first.x, first.x, first.y, first.y, first.z, first.z};
   for (U32 k = 1; k < poly.vertexCount; k++)
   {
      const Point3F p = pointOf(poly, k);
      e.xMin = getMin(e.xMin, p.x);
      e.xMax = getMax(e.xMax, p.x);
      e.yMin = getMin(e.yMin, p.y);
      e.yMax = getMax(e.yMax, p.y);
      e.zMin = getMin(e.zMin, p.z);
      e.zMax = getMax(e.zMax, p.z);
   }
   return e;
}

void DepthSortList::orderByMinY()
{
   const Vector<Extents>& extents = mExtentsList;
   // Polygons with equal yMin may come out in either order; the later steps do not rely on a
   // stable sort.
   std::sort(mSortOrder.begin(), mSortOrder.end(),
             [&extents](U32 a, U32 b) { return extents[a].yMin < extents[b].yMin; });
}

void DepthSortList::sortByDepth()
{
   orderByMinY();
   mBase = -1;
   while (sortStep())
      ;
}

// Caches the plane and depth of the polygon at this position. It has to be called again whenever
// that entry or its polygon changes, or the tests in sortStep would run against the old base.
// mBaseDot is -d, so points on the plane satisfy n . p = mBaseDot.
void DepthSortList::selectBase(S32 position)
{
   mBase = position;
   mBasePoly = mSortOrder[U32(position)];
   const Poly& base = mPolyList[mBasePoly];
   mBaseNormal.set(base.plane.x, base.plane.y, base.plane.z);
   mBaseDot = -base.plane.d;
   mBaseYMax = mExtentsList[mBasePoly].yMax;
}

// Settles the next position: the polygon there is compared with the later ones, cheapest test
// first, and a pair that passes a test may stay as it is. Pairs that pass none go to
// resolveOverlap, which can replace the base and change testOffset. True means a position was
// settled.
bool DepthSortList::sortStep()
{
   // The base never passes the end, so a finished sort stays finished however often it is
   // asked again.
   if (mBase + 1 >= S32(mSortOrder.size()))
   {
      mBase = S32(mSortOrder.size());
      return false;
   }
   selectBase(mBase + 1);
   mMoveCount = 0;
   bool switched = false;

   for (U32 testOffset = 1; U32(mBase) + testOffset < mSortOrder.size(); testOffset++)
   {
      const U32 position = U32(mBase) + testOffset;
      const U32 testIndex = mSortOrder[position];
      // The extents and the polygons below are copied because resolveOverlap can grow the lists.
      // They are read afresh in each round because the base may have been replaced.
      const Extents e = mExtentsList[testIndex];
      const Extents be = mExtentsList[mBasePoly];

      // Beyond mMaxTouched the entries still follow yMin, so the first one that starts behind the
      // base ends the search: with a base reaching y = 5, one starting at 4.995 is enough. Up to
      // mMaxTouched moves have disturbed the order, and a nearer polygon may still follow.
      if (position > mMaxTouched && e.yMin + DepthTolerance >= mBaseYMax)
         break;
      if (e.xMax <= be.xMin || e.xMin >= be.xMax || e.zMax <= be.zMin || e.zMin >= be.zMax)
         continue;

      const Poly test = mPolyList[testIndex];
      const Poly base = mPolyList[mBasePoly];
      const Point3F tn(test.plane.x, test.plane.y, test.plane.z);
      const F32 testDot = -test.plane.d;

      bool behindBase = true;
      // The normals point towards the viewer, so a smaller dot means farther away. If the whole
      // test polygon lies behind the base's plane it cannot hide the base.
      for (U32 k = 0; k < test.vertexCount && behindBase; k++)
         behindBase = mDot(pointOf(test, k), mBaseNormal) <= mBaseDot + DepthTolerance;
      if (behindBase)
         continue;

      bool baseInFront = true;
      for (U32 k = 0; k < base.vertexCount && baseInFront; k++)
         baseInFront = mDot(pointOf(base, k), tn) >= testDot - DepthTolerance;
      if (baseInFront)
         continue;

      if (!overlapXZ(mBasePoly, testIndex))
         continue;

      resolveOverlap(tn, testDot, testOffset, switched);
   }
   return true;
}

// Tells whether two convex polygons share area when seen along y. Merely touching along an edge
// does not count, since crossings need strictly opposite signs and a midpoint on an edge is taken
// as outside.
bool DepthSortList::overlapXZ(U32 poly1, U32 poly2) const
{
   const Poly p1 = mPolyList[poly1];
   const Poly p2 = mPolyList[poly2];

   for (U32 i = 0; i < p1.vertexCount; i++)
   {
      const Point3F a1 = pointOf(p1, i == 0 ? p1.vertexCount - 1 : i - 1);
      const Point3F b1 = pointOf(p1, i);
      const EdgeXZ edgeA(a1, b1);
      const Point3F mid((a1.x + b1.x) * 0.5f, 0.0f, (a1.z + b1.z) * 0.5f);
      bool midOutside = false;
      for (U32 j = 0; j < p2.vertexCount; j++)
      {
         const Point3F a2 = pointOf(p2, j == 0 ? p2.vertexCount - 1 : j - 1);
         const Point3F b2 = pointOf(p2, j);
         const EdgeXZ edgeB(a2, b2);
         if (edgeB.eval(mid) >= 0.0f)
            midOutside = true;
         if (edgeB.eval(a1) * edgeB.eval(b1) < 0.0f && edgeA.eval(a2) * edgeA.eval(b2) < 0.0f)
            return true; // the edges cross
      }
      if (!midOutside)
         return true; // the midpoint lies inside p2
   }

   // One polygon wholly inside the other: test each one's centre against the other's edges.
   const Poly* pairs[2][2] = {{&p2, &p1}, {&p1, &p2}};
   // This also catches two identical outlines, for which the loop above finds neither a crossing
   // nor a midpoint inside.
   for (const auto& pair : pairs)
   {
      const Poly& centred = *pair[0];
      const Poly& edges = *pair[1];
      Point3F g(0.0f, 0.0f, 0.0f);
      for (U32 k = 0; k < centred.vertexCount; k++)
         g += pointOf(centred, k);
      g *= 1.0f / F32(centred.vertexCount);
      bool outside = false;
      for (U32 k = 0; k < edges.vertexCount && !outside; k++)
         outside = EdgeXZ(pointOf(edges, k == 0 ? edges.vertexCount - 1 : k - 1), pointOf(edges, k)).eval(g) > 0.0f;
      if (!outside)
         return true;
   }
   return false;
}

// Cuts src by the plane n . p = k into a front and a back polygon whose indices are appended to
// mIndexList. src is taken by value because clipFragment passes the same polygon as src and back.
// Strict refuses a cut that does not give two real polygons; Lenient answers true and may leave a
// half empty.
bool DepthSortList::splitPolygon(SplitMode mode, Poly src, const Point3F& n, F32 k, Poly& front, Poly& back)
{
   mFrontIndices.clear();
   mBackIndices.clear();
   const U32 vertexCount = mVertexList.size();
   bool hasFront = false;
   bool hasBack = false;

   // n need not have unit length: comparing squares with the tolerance times |n| squared avoids a
   // square root. For |n| = 4, a vertex counts as on the plane up to |s| = 0.002.
   const F32 tolerance = SplitTolerance * SplitTolerance * mDot(n, n);
   auto sideOf = [&](const Point3F& v) {
      const F32 s = mDot(n, v) - k;
      if (s * s <= tolerance)
         return 0;
      return s > 0.0f ? 1 : -1;
   };

   if (src.vertexCount)
   {
      U32 prev = mIndexList[src.vertexStart + src.vertexCount - 1];
      S32 prevSide = sideOf(mVertexList[prev].point);
      for (U32 i = 0; i < src.vertexCount; i++)
      {
         const U32 cur = mIndexList[src.vertexStart + i];
         const S32 curSide = sideOf(mVertexList[cur].point);

         if (prevSide * curSide < 0)
         {
            // The edge crosses the plane: a new vertex on it.
            const Point3F a = mVertexList[prev].point;
            const Point3F b = mVertexList[cur].point;
            const F32 nb = mDot(n, b);
            const F32 t = (k - nb) / (mDot(n, a) - nb);
            Vertex x;
            x.point = b + (a - b) * t;
            x.mask = 0;
            mVertexList.push_back(x);
            const U32 xi = mVertexList.size() - 1;
            mFrontIndices.push_back(xi);
            mBackIndices.push_back(xi);
         }
         // A vertex on the plane belongs to both halves. It does not set hasFront or hasBack, so a
         // polygon that merely touches the plane is not taken for a divided one.
         if (curSide == 0)
         {
            mFrontIndices.push_back(cur);
            mBackIndices.push_back(cur);
         }
         else if (curSide > 0)
            mFrontIndices.push_back(cur);
         else
            mBackIndices.push_back(cur);

         hasFront |= curSide > 0;
         hasBack |= curSide < 0;
         prev = cur;
         prevSide = curSide;
      }
   }

   if (mode == Strict)
   {
      if (mFrontIndices.size() < 3 || mBackIndices.size() < 3 || !hasFront || !hasBack)
      {
         // Takes back the crossing points just added, so that a refused cut leaves the vertex list
         // as it was.
         mVertexList.setSize(vertexCount);
         front.vertexCount = 0;
         back.vertexCount = 0;
         return false;
      }
   }
   else
   {
      if (!hasFront)
         mFrontIndices.clear();
      if (!hasBack)
         mBackIndices.clear();
   }

   // Both halves inherit the plane and the other fields of src. The old indices stay in the list,
   // so polygons that still refer to them remain valid.
   front = src;
   front.vertexStart = mIndexList.size();
   front.vertexCount = mFrontIndices.size();
   back = src;
   back.vertexStart = front.vertexStart + front.vertexCount;
   back.vertexCount = mBackIndices.size();
   for (U32 i = 0; i < mFrontIndices.size(); i++)
      mIndexList.push_back(mFrontIndices[i]);
   for (U32 i = 0; i < mBackIndices.size(); i++)
      mIndexList.push_back(mBackIndices[i]);
   return true;
}

void DepthSortList::appendPoly(const Poly& poly)
{
   // Keeps the extents parallel to the polygons. The caller still has to enter the new index in
   // mSortOrder.
   mPolyList.push_back(poly);
   mExtentsList.push_back(computeExtents(poly));
}

// Brings the tested polygon to the base position and shifts those between back by one: with the
// base at 0 and an offset of 2, A B C D becomes C A B D. The loop's increment then takes
// testOffset from 1 to 2, past A, which was just compared with C, and on to B.
void DepthSortList::moveToBase(U32& testOffset, bool& switched)
{
   const U32 base = U32(mBase);
   const U32 t = mSortOrder[base + testOffset];
   for (U32 i = base + testOffset; i > base; i--)
      mSortOrder[i] = mSortOrder[i - 1];
   mSortOrder[base] = t;
   selectBase(mBase);
   mMaxTouched = getMax(mMaxTouched, base + testOffset);
   testOffset = 1;
   switched = true;
}

// Handles a pair that overlaps and cannot stay in its present order. Swapping is tried first, then
// cutting the base by the test polygon's plane, then the test polygon by the base's plane.
void DepthSortList::resolveOverlap(const Point3F& tn, F32 testDot, U32& testOffset, bool& switched)
{
   const U32 base = U32(mBase);
   const U32 t = mSortOrder[base + testOffset];
   const Poly test = mPolyList[t];
   const Poly basePoly = mPolyList[mBasePoly];

   bool wrongOrder = false;
   // After a move this check is skipped until a split happens; otherwise polygons that overlap in
   // a ring could be swapped round without end.
   if (!switched)
   {
      bool baseBehind = true;
      for (U32 k = 0; k < basePoly.vertexCount && baseBehind; k++)
         baseBehind = mDot(pointOf(basePoly, k), tn) <= testDot + DepthTolerance;
      bool testInFront = true;
      for (U32 k = 0; k < test.vertexCount && testInFront; k++)
         testInFront = mDot(pointOf(test, k), mBaseNormal) >= mBaseDot - DepthTolerance;
      wrongOrder = baseBehind || testInFront;
   }

   Poly front;
   Poly back;
   bool splitBase = false;
   bool splitTest = false;
   if (!wrongOrder)
   {
      splitBase = splitPolygon(Strict, basePoly, tn, testDot, front, back);
      if (!splitBase)
         splitTest = splitPolygon(Strict, test, mBaseNormal, mBaseDot, front, back);
   }

   if (wrongOrder)
      moveToBase(testOffset, switched);
   else if (splitBase)
   {
      // The front half takes over the base's index and position, and the back half follows it to
      // be settled later. The insertion pushes the test polygon back by one; adding 1 here plus
      // the loop's increment steps past it, as the front half is now clear of it.
      mPolyList[mBasePoly] = front;
      mExtentsList[mBasePoly] = computeExtents(front);
      appendPoly(back);
      mSortOrder.insert(base + 1, mPolyList.size() - 1);
      selectBase(mBase);
      testOffset += 1;
      mMaxTouched += 1;
      switched = false;
   }
   else if (splitTest)
   {
      // The part of the test polygon in front of the base's plane becomes the new base, while the
      // rest keeps its index. Offset 0 becomes 1 in the loop, so the new base is compared with
      // everything after it.
      appendPoly(front);
      mSortOrder.insert(base, mPolyList.size() - 1);
      mPolyList[t] = back;
      mExtentsList[t] = computeExtents(back);
      selectBase(mBase);
      mMaxTouched += 1;
      testOffset = 0;
      switched = false;
   }
   else if (mMoveCount++ <= 2 * (mSortOrder.size() - base))
      moveToBase(testOffset, switched);
}

// Walks the polygons from near to far and cuts the source polygon by their outlines in x and z.
// partition receives the pieces and partitionVerts their points; both are appended to, not
// cleared.
void DepthSortList::depthPartition(const Point3F* sourceVerts, U32 numVerts, Vector<Poly>& partition,
                                   Vector<Point3F>& partitionVerts)
{
   if (mBase < 0)
      orderByMinY();

   Poly source;
   source.vertexStart = mIndexList.size();
   source.vertexCount = numVerts;
   for (U32 i = 0; i < numVerts; i++)
   {
      Vertex v;
      v.point = sourceVerts[i];
      v.mask = 0;
      mVertexList.push_back(v);
      mIndexList.push_back(mVertexList.size() - 1);
   }
   mCurrentList.clear();
   mCurrentList.push_back(source);
   mNextList.clear();
   mDiscardList.clear();

   for (U32 i = 0; !mCurrentList.empty() && i < mSortOrder.size(); i++)
   {
      // Positions are settled as the walk reaches them, so the rest stays unsorted if the
      // fragments run out early. r must be read after this, since sortStep can put another polygon
      // at position i.
      if (S32(i) >= mBase && !sortStep())
         break;

      const Poly r = mPolyList[mSortOrder[i]];
      const bool occluder = (r.occluder & 1) != 0;
      const U32 firstVert = partitionVerts.size();
      // A polygon that is no occluder still receives pieces, but the parts around it go to a list
      // that is not read, and the fragments pass on whole.
      Vector<Poly>& out = occluder ? mNextList : mDiscardList;
      for (U32 j = 0; j < mCurrentList.size(); j++)
      {
         // Clipping works on a copy, so mCurrentList keeps the full fragment for the polygons
         // behind.
         Poly frag = mCurrentList[j];
         clipFragment(r, frag, out, partition, partitionVerts);
      }

      // Lay the new points on r's plane.
      const F32 invY = -1.0f / r.plane.y;
      for (U32 k = firstVert; k < partitionVerts.size(); k++)
      {
         Point3F& p = partitionVerts[k];
         // Solves the plane equation for y: a normal of (0, -1, 0) with d = 5 gives y = 5. x and z
         // stay, so the piece moves purely in depth.
         p.y = invY * (r.plane.x * p.x + r.plane.z * p.z + r.plane.d);
      }

      if (occluder)
      {
         // What r covers is used up; the fragments around it go on to the polygons behind.
         mCurrentList.clear();
         // Swapping with the cleared list also empties mNextList for the next occluder.
         mCurrentList.swap(mNextList);
      }
   }
}

// Cuts the fragment by r's edges in turn. What lies outside an edge goes to out and the rest meets
// the next edge, so the pieces do not overlap: a square r in the middle of a larger square
// fragment leaves four pieces around it and one on it.
void DepthSortList::clipFragment(const Poly& r, Poly& frag, Vector<Poly>& out, Vector<Poly>& partition,
                                 Vector<Point3F>& partitionVerts)
{
   const Poly saved = frag;
   const U32 indexCount = mIndexList.size();
   const U32 vertexCount = mVertexList.size();
   const U32 outCount = out.size();

   for (U32 i = 0; i < r.vertexCount; i++)
   {
      const Point3F a = pointOf(r, i == 0 ? r.vertexCount - 1 : i - 1);
      const Point3F b = pointOf(r, i);
      // The normal has no y part, so the cut runs straight along the depth axis and ignores how
      // deep the fragment lies.
      const Point3F n(a.z - b.z, 0.0f, b.x - a.x);
      const F32 k = n.x * a.x + n.z * a.z;
      Poly outside;
      splitPolygon(Lenient, frag, n, k, outside, frag);
      if (outside.vertexCount)
         out.push_back(outside);
      if (frag.vertexCount == 0)
         break;
   }

   if (frag.vertexCount == 0)
   {
      // Nothing of it lies on r: everything made for it goes, and it passes on unchanged.
      frag = saved;
      mIndexList.setSize(indexCount);
      mVertexList.setSize(vertexCount);
      out.setSize(outCount);
      out.push_back(frag);
      return;
   }

   Poly onR = frag;
   // From here vertexStart counts directly into partitionVerts, not into mIndexList. The other
   // fields are still those of the fragment, not of r.
   onR.vertexStart = partitionVerts.size();
   partition.push_back(onR);
   for (U32 k = 0; k < frag.vertexCount; k++)
      partitionVerts.push_back(pointOf(frag, k));
}
