#include "collision/depthSortList.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
const MatrixF Identity(true);
const Point3F Unit(1.0f, 1.0f, 1.0f);

/// A list whose box spans x, z in [-10, 10] and y in [0, 20], list space = world space.
struct Sorter
{
   DepthSortList list;
   Sorter() { list.set(Identity, Point3F(20, 20, 20)); }

   /// A triangle with the given plane.
   void emitWithPlane(const PlaneF& plane)
   {
      list.setTransform(&Identity, Unit);
      const U32 first = list.addPoint(Point3F(0, 1, 0));
      list.addPoint(Point3F(0, 1, 1));
      list.addPoint(Point3F(1, 1, 1));
      list.begin(0, 0);
      list.planeFromPlane(plane);
      for (U32 i = 0; i < 3; i++)
         list.vertex(first + i);
      list.end();
   }

   /// A polygon through the given corners, its plane from the first three.
   void emit(const std::vector<Point3F>& corners)
   {
      list.setTransform(&Identity, Unit);
      const U32 first = list.addPoint(corners[0]);
      for (U32 i = 1; i < corners.size(); i++)
         list.addPoint(corners[i]);
      list.begin(0, 0);
      for (U32 i = 0; i < corners.size(); i++)
         list.vertex(first + i);
      list.planeFromPoints(first, first + 1, first + 2);
      list.end();
   }

   /// A square facing the viewer at depth y over x in [x0, x1], z in [z0, z1] (wound so that
   /// its normal is -y).
   void emitFacing(F32 y, F32 x0, F32 x1, F32 z0, F32 z1)
   {
      emit({Point3F(x0, y, z0), Point3F(x0, y, z1), Point3F(x1, y, z1), Point3F(x1, y, z0)});
   }
};

const Point3F Square[4] = {Point3F(-1, 0, -1), Point3F(-1, 0, 1), Point3F(1, 0, 1), Point3F(1, 0, -1)};

/// x, z bounds of the fragment and the y its points were laid on.
struct Fragment
{
   F32 xMin, xMax, zMin, zMax, y;
   U32 count;
};

Fragment fragmentOf(const DepthSortList::Poly& p, const Vector<Point3F>& verts)
{
   Fragment r = {1e9f, -1e9f, 1e9f, -1e9f, verts[p.vertexStart].y, p.vertexCount};
   for (U32 k = 0; k < p.vertexCount; k++)
   {
      const Point3F& v = verts[p.vertexStart + k];
      r.xMin = getMin(r.xMin, v.x);
      r.xMax = getMax(r.xMax, v.x);
      r.zMin = getMin(r.zMin, v.z);
      r.zMax = getMax(r.zMax, v.z);
      EXPECT_NEAR(v.y, r.y, 1e-6f);
   }
   return r;
}

void expectFragment(const Fragment& p, F32 xMin, F32 xMax, F32 zMin, F32 zMax, F32 y)
{
   EXPECT_NEAR(p.xMin, xMin, 1e-6f);
   EXPECT_NEAR(p.xMax, xMax, 1e-6f);
   EXPECT_NEAR(p.zMin, zMin, 1e-6f);
   EXPECT_NEAR(p.zMax, zMax, 1e-6f);
   EXPECT_NEAR(p.y, y, 1e-6f);
}

/// For every pair in sort order whose x-z bounds overlap, the later one is not in front of the
/// earlier: it lies behind the earlier's plane, or the earlier lies in front of its plane.
void expectValidOrder(const DepthSortList& list)
{
   auto points = [&](U32 poly) {
      std::vector<Point3F> r;
      const DepthSortList::Poly& p = list.mPolyList[poly];
      for (U32 k = 0; k < p.vertexCount; k++)
         r.push_back(list.mVertexList[list.mIndexList[p.vertexStart + k]].point);
      return r;
   };
   for (U32 i = 0; i < list.mSortOrder.size(); i++)
   {
      for (U32 j = i + 1; j < list.mSortOrder.size(); j++)
      {
         const U32 a = list.mSortOrder[i];
         const U32 b = list.mSortOrder[j];
         const DepthSortList::Extents& ea = list.mExtentsList[a];
         const DepthSortList::Extents& eb = list.mExtentsList[b];
         if (eb.xMax <= ea.xMin || eb.xMin >= ea.xMax || eb.zMax <= ea.zMin || eb.zMin >= ea.zMax)
            continue;
         const PlaneF& pa = list.mPolyList[a].plane;
         const PlaneF& pb = list.mPolyList[b].plane;
         bool bBehindA = true;
         for (const Point3F& v : points(b))
            bBehindA &= pa.distToPlane(v) <= 0.01f;
         bool aInFrontOfB = true;
         for (const Point3F& v : points(a))
            aInFrontOfB &= pb.distToPlane(v) >= -0.01f;
         EXPECT_TRUE(bBehindA || aInFrontOfB) << "positions " << i << " and " << j;
      }
   }
}
} // namespace

TEST(DepthSortList, SetPlacesTheBoxAndMapping)
{
   Sorter s;
   ASSERT_EQ(s.list.mPlaneList.size(), 6u);
   EXPECT_EQ(s.list.mPlaneList[0].x, -1.0f);
   EXPECT_EQ(s.list.mPlaneList[0].d, -10.0f);
   EXPECT_EQ(s.list.mPlaneList[2].y, -1.0f);
   EXPECT_EQ(s.list.mPlaneList[2].d, 0.0f);
   EXPECT_EQ(s.list.mPlaneList[3].d, -20.0f);
   EXPECT_EQ(s.list.mNormal.y, 1.0f);

   MatrixF object(true);
   object.setPosition(Point3F(1, 2, 3));
   s.list.setTransform(&object, Unit);
   MatrixF mat;
   Box3F box;
   EXPECT_TRUE(s.list.getMapping(&mat, &box));
   EXPECT_EQ(mat.getPosition(), Point3F(-1, -2, -3));
   EXPECT_EQ(box.min, Point3F(-10, 0, -10));
   EXPECT_EQ(box.max, Point3F(10, 20, 10));
}

TEST(DepthSortList, OnlyPolygonsFacingTheViewerEnter)
{
   Sorter s;
   // Nearly sideways (normal y -0.04, not below -0.05): dropped.
   s.emitWithPlane(PlaneF(0, -0.04f, mSqrt(1.0f - 0.0016f), 0));
   // Facing away (normal +y, from the winding).
   s.emit({Point3F(0, 1, 0), Point3F(1, 1, 1), Point3F(0, 1, 1)});
   EXPECT_TRUE(s.list.isEmpty());
   EXPECT_EQ(s.list.mIndexList.size(), 0u);
   // Slightly facing (normal y -0.06): kept.
   s.emitWithPlane(PlaneF(0, -0.06f, mSqrt(1.0f - 0.0036f), 0));
   s.emitFacing(1, -1, 1, -1, 1);
   ASSERT_EQ(s.list.mPolyList.size(), 2u);
   ASSERT_EQ(s.list.mSortOrder.size(), 2u);
   EXPECT_EQ(s.list.mExtentsList[1].yMin, 1.0f);
   EXPECT_EQ(s.list.mExtentsList[1].xMax, 1.0f);
}

TEST(DepthSortList, PolygonWithoutVerticesStaysOutOfTheSort)
{
   Sorter s;
   s.list.begin(0, 0);
   s.list.planeFromPlane(PlaneF(0, -1, 0, 2));
   s.list.end();
   EXPECT_EQ(s.list.mPolyList.size(), 0u);
   EXPECT_EQ(s.list.mSortOrder.size(), 0u);
   s.list.sortByDepth();
   Vector<DepthSortList::Poly> partition;
   Vector<Point3F> verts;
   s.list.depthPartition(Square, 4, partition, verts);
   EXPECT_EQ(partition.size(), 0u);
}

TEST(DepthSortList, ParallelPolygonsSortByDepth)
{
   Sorter s;
   s.emitFacing(5, -1, 1, -1, 1);
   s.emitFacing(2, -2, 2, -2, 2);
   s.list.sortByDepth();
   EXPECT_EQ(s.list.mSortOrder[0], 1u);
   EXPECT_EQ(s.list.mSortOrder[1], 0u);
}

TEST(DepthSortList, PolygonInFrontOfASlopeMovesBeforeIt)
{
   // The slope y = 3 + 2x starts nearer (yMin 1) but lies behind the flat square at y = 3 over
   // x in [0.5, 0.9], where the slope is at y 4 to 4.8.
   Sorter s;
   s.emit({Point3F(-1, 1, -1), Point3F(-1, 1, 1), Point3F(1, 5, 1), Point3F(1, 5, -1)});
   s.emitFacing(3, 0.5f, 0.9f, -0.5f, 0.5f);
   s.list.sortByDepth();
   ASSERT_EQ(s.list.mSortOrder.size(), 2u);
   EXPECT_EQ(s.list.mSortOrder[0], 1u);
   EXPECT_EQ(s.list.mSortOrder[1], 0u);
   expectValidOrder(s.list);
}

TEST(DepthSortList, IntersectingPolygonsAreSplitUntilAnOrderExists)
{
   // y = 1 + 0.5x and y = 1.001 - 0.5x cross near x = 0: each is in front of the other on one
   // side.
   Sorter s;
   s.emit({Point3F(-1, 0.5f, -1), Point3F(-1, 0.5f, 1), Point3F(1, 1.5f, 1), Point3F(1, 1.5f, -1)});
   s.emit({Point3F(-1, 1.501f, -1), Point3F(-1, 1.501f, 1), Point3F(1, 0.501f, 1), Point3F(1, 0.501f, -1)});
   s.list.sortByDepth();
   EXPECT_GT(s.list.mPolyList.size(), 2u);
   EXPECT_EQ(s.list.mSortOrder.size(), s.list.mPolyList.size());
   expectValidOrder(s.list);
}

TEST(DepthSortList, TouchingPolygonIsNotSplit)
{
   // The flat square's edge lies on the slope within the split tolerance: no split, only order.
   Sorter s;
   s.emit({Point3F(-1, 1, -1), Point3F(-1, 1, 1), Point3F(1, 5, 1), Point3F(1, 5, -1)});
   s.emitFacing(3.0002f, 0.0f, 0.5f, -0.5f, 0.5f);
   s.list.sortByDepth();
   EXPECT_EQ(s.list.mPolyList.size(), 2u);
   expectValidOrder(s.list);
}

TEST(DepthSortList, PartitionOverOneOccluderCoveringTheSource)
{
   Sorter s;
   s.emitFacing(2, -5, 5, -5, 5);
   s.emitFacing(3, -5, 5, -5, 5); // behind: gets nothing
   Vector<DepthSortList::Poly> partition;
   Vector<Point3F> verts;
   s.list.depthPartition(Square, 4, partition, verts);
   ASSERT_EQ(partition.size(), 1u);
   ASSERT_EQ(verts.size(), 4u);
   EXPECT_EQ(partition[0].vertexStart, 0u);
   EXPECT_EQ(partition[0].vertexCount, 4u);
   for (U32 k = 0; k < 4; k++)
      EXPECT_EQ(verts[k], Point3F(Square[k].x, 2, Square[k].z));
}

TEST(DepthSortList, PartitionSplitsTheSourceOverTwoSurfaces)
{
   // The front occluder covers x >= 0 only; the rest of the square falls on the wall behind.
   Sorter s;
   s.emitFacing(2, 0, 5, -5, 5);
   s.emitFacing(3, -5, 5, -5, 5);
   Vector<DepthSortList::Poly> partition;
   Vector<Point3F> verts;
   s.list.depthPartition(Square, 4, partition, verts);
   ASSERT_EQ(partition.size(), 2u);
   expectFragment(fragmentOf(partition[0], verts), 0, 1, -1, 1, 2);
   expectFragment(fragmentOf(partition[1], verts), -1, 0, -1, 1, 3);
   EXPECT_EQ(partition[0].vertexCount, 4u);
   EXPECT_EQ(partition[1].vertexCount, 4u);
}

TEST(DepthSortList, PolygonThatIsNoOccluderLeavesTheSourceWhole)
{
   Sorter s;
   ClippedPolyList::markOccluders = false;
   s.emitFacing(2, -5, 5, -5, 5);
   ClippedPolyList::markOccluders = true;
   s.emitFacing(3, -5, 5, -5, 5);
   Vector<DepthSortList::Poly> partition;
   Vector<Point3F> verts;
   s.list.depthPartition(Square, 4, partition, verts);
   ASSERT_EQ(partition.size(), 2u);
   expectFragment(fragmentOf(partition[0], verts), -1, 1, -1, 1, 2);
   expectFragment(fragmentOf(partition[1], verts), -1, 1, -1, 1, 3);
}

TEST(DepthSortList, PartitionOfAnEmptyListYieldsNothing)
{
   Sorter s;
   Vector<DepthSortList::Poly> partition;
   Vector<Point3F> verts;
   s.list.depthPartition(Square, 4, partition, verts);
   EXPECT_EQ(partition.size(), 0u);
   EXPECT_EQ(verts.size(), 0u);
}

// After a full sort, partitioning again and again must keep reading inside the sort order: the
// loop stops at its end and the base never runs past it.
TEST(DepthSortList, RepeatedPartitionsAfterASortGiveTheSameFragments)
{
   Sorter s;
   ClippedPolyList::markOccluders = false;
   s.emitFacing(2, -5, 5, -5, 5);
   ClippedPolyList::markOccluders = true;
   s.list.sortByDepth();
   Vector<DepthSortList::Poly> partition;
   Vector<Point3F> verts;
   for (U32 call = 0; call < 3; call++)
   {
      s.list.depthPartition(Square, 4, partition, verts);
      ASSERT_EQ(partition.size(), call + 1);
      expectFragment(fragmentOf(partition[call], verts), -1, 1, -1, 1, 2);
   }
}

TEST(DepthSortList, ClearResetsTheSort)
{
   Sorter s;
   s.emitFacing(2, -5, 5, -5, 5);
   s.list.sortByDepth();
   s.list.clear();
   EXPECT_TRUE(s.list.isEmpty());
   EXPECT_EQ(s.list.mSortOrder.size(), 0u);
   EXPECT_EQ(s.list.mExtentsList.size(), 0u);
   s.emitFacing(4, -5, 5, -5, 5);
   Vector<DepthSortList::Poly> partition;
   Vector<Point3F> verts;
   s.list.depthPartition(Square, 4, partition, verts);
   ASSERT_EQ(partition.size(), 1u);
   EXPECT_EQ(verts[0].y, 4.0f);
}
