/*
 * Checks two polygon collectors by driving them as a mesh would: add points or planes, begin a
 * polygon, give its vertices and plane, end it. OptimizedPolyList welds nearly equal points and
 * planes into shared entries, and its polygons refer to those entries by index.
 * PlaneExtractorPolyList writes the distinct planes of what it is fed into a vector supplied by
 * the caller. Both take input in object space, so a transform set beforehand shifts the stored
 * results.
 */
#include "collision/optimizedPolyList.h"
#include "collision/planeExtractorPolyList.h"

#include <gtest/gtest.h>

#include <cmath>

TEST(OptimizedPolyList, PointsWeldWithinOneHundredth)
{
   OptimizedPolyList list;
   EXPECT_EQ(0u, list.addPoint(Point3F(1, 2, 3)));
   EXPECT_EQ(0u, list.addPoint(Point3F(1, 2, 3)));
   // Off by 0.005 on all three axes at once, about 0.0087 in a straight line, and still the same
   // point.
   EXPECT_EQ(0u, list.addPoint(Point3F(1.005f, 2.005f, 3.005f)));
   EXPECT_EQ(1u, list.addPoint(Point3F(1.02f, 2, 3)));
   EXPECT_EQ(2u, list.addPoint(Point3F(1, 2, 2.98f)));
   EXPECT_EQ(3u, list.mPointList.size());

   // The F32 nearest 0.01 lies just below it, so it still matches 0.
   OptimizedPolyList edge;
   EXPECT_EQ(0u, edge.addPoint(Point3F(0, 0, 0)));
   EXPECT_EQ(0u, edge.addPoint(Point3F(0.01f, 0, 0)));
}

TEST(OptimizedPolyList, WeldingKeepsTheFirstOfAChain)
{
   OptimizedPolyList list;
   EXPECT_EQ(0u, list.addPoint(Point3F(0, 0, 0)));
   EXPECT_EQ(0u, list.addPoint(Point3F(0.008f, 0, 0))); // not stored
   EXPECT_EQ(1u, list.addPoint(Point3F(0.016f, 0, 0))); // near the dropped point only
   // 0.009 from point 0 but only 0.007 from point 1, so the search returns the first match in list
   // order, not the nearest.
   EXPECT_EQ(0u, list.addPoint(Point3F(0.009f, 0, 0))); // near both: the first wins
   EXPECT_EQ(2u, list.mPointList.size());
}

TEST(OptimizedPolyList, PlanesWeldOnNormalAndDistance)
{
   OptimizedPolyList list;
   EXPECT_EQ(0u, list.addPlane(PlaneF(0, 0, 1, -5)));
   EXPECT_EQ(0u, list.addPlane(PlaneF(0, 0, 1, -5.009f)));
   EXPECT_EQ(1u, list.addPlane(PlaneF(0, 0, 1, -5.02f)));
   // The same surface z = 5 seen from the other side. Facing is part of a plane's identity, so it
   // gets its own entry.
   EXPECT_EQ(2u, list.addPlane(PlaneF(0, 0, -1, 5)));
   EXPECT_EQ(3u, list.mPlaneList.size());
   // Welding returns the index of the stored plane and leaves its values alone: d is still -5, not
   // -5.009.
   EXPECT_EQ(-5.0f, list.getIndexedPlane(0).d);
}

TEST(OptimizedPolyList, PolygonsReferToWeldedPointsAndPlanes)
{
   OptimizedPolyList list;
   EXPECT_TRUE(list.isEmpty());

   // Two triangles of one square, emitted the way a mesh emits them.
   const Point3F corners[4] = {Point3F(0, 0, 0), Point3F(0, 1, 0), Point3F(1, 1, 0),
                               Point3F(1, 0, 0)};
   const U32 tri[2][3] = {{0, 1, 2}, {0, 2, 3}};
   for (U32 t = 0; t < 2; t++)
   {
      // Welding means indices need not be consecutive: the second triangle gets 0, 2, 3, so each
      // returned index has to be kept and not counted up from the first.
      U32 idx[3];
      for (U32 k = 0; k < 3; k++)
         idx[k] = list.addPoint(corners[tri[t][k]]);
      list.begin(7, t);
      for (U32 k = 0; k < 3; k++)
         list.vertex(idx[k]);
      // The corners run clockwise seen from +z, and this winding gives the normal +z checked
      // below.
      list.planeFromPoints(idx[0], idx[1], idx[2]);
      list.end();
   }

   EXPECT_FALSE(list.isEmpty());
   EXPECT_EQ(4u, list.mPointList.size());
   ASSERT_EQ(2u, list.mPolyList.size());
   ASSERT_EQ(1u, list.mPlaneList.size());
   EXPECT_EQ(0, list.mPolyList[0].plane);
   EXPECT_EQ(0, list.mPolyList[1].plane);
   EXPECT_TRUE(list.mPlaneList[0].getNormal().equal(Point3F(0, 0, 1)));
   const OptimizedPolyList::Poly& second = list.mPolyList[1];
   EXPECT_EQ(7, second.material);
   EXPECT_EQ(1u, second.surfaceId);
   EXPECT_EQ(3u, second.vertexStart);
   EXPECT_EQ(3u, second.vertexCount);
   // Entries 3 to 5 belong to the second triangle. Corners 0 and 2 on the shared diagonal reuse
   // the first triangle's points; only corner 3 is new.
   EXPECT_EQ(0u, list.mIndexList[3]);
   EXPECT_EQ(2u, list.mIndexList[4]);
   EXPECT_EQ(3u, list.mIndexList[5]);
}

TEST(OptimizedPolyList, PlaneFromPointsIsTransformedOnce)
{
   // The points are stored in list space; their plane must not go through the transform a
   // second time, or it would sit at z = 20 instead of z = 10.
   OptimizedPolyList list;
   MatrixF m(true);
   m.setPosition(Point3F(0, 0, 10));
   list.setTransform(&m, Point3F(1, 1, 1));
   const U32 a = list.addPoint(Point3F(0, 0, 0));
   const U32 b = list.addPoint(Point3F(0, 1, 0));
   const U32 c = list.addPoint(Point3F(1, 1, 0));
   list.begin(0, 0);
   list.vertex(a);
   list.vertex(b);
   list.vertex(c);
   list.planeFromPoints(a, b, c);
   list.end();

   const PlaneF& plane = list.mPlaneList[list.mPolyList[0].plane];
   EXPECT_TRUE(plane.getNormal().equal(Point3F(0, 0, 1)));
   EXPECT_EQ(-10.0f, plane.d);
   for (U32 i : {a, b, c})
      EXPECT_EQ(0.0f, plane.distToPlane(list.mPointList[i]));

   // The same plane given in object space welds to it.
   list.begin(0, 1);
   // Unlike the stored points, this plane is in object space and does go through the transform: d
   // = 0 moved up by 10 becomes -10.
   list.planeFromPlane(PlaneF(0, 0, 1, 0));
   list.end();
   EXPECT_EQ(list.mPolyList[0].plane, list.mPolyList[1].plane);
}

TEST(PlaneExtractorPolyList, KeepsDistinctPlanesOnly)
{
   Vector<PlaneF> planes;
   PlaneExtractorPolyList list;
   list.setPlaneList(&planes);

   const F32 deg = F32(M_PI / 180.0);
   // Polygons without vertices are enough here, since only their planes are collected.
   auto emit = [&](const Point3F& normal, F32 d) {
      list.begin(0, 0);
      list.planeFromPlane(PlaneF(normal.x, normal.y, normal.z, d));
      list.end();
   };
   emit(Point3F(0, 0, 1), 0);                                    // kept
   emit(Point3F(0, 0, 1), -150);                                 // parallel, 150 away: kept
   // Dropped, being close to the first plane in both angle and distance. The parallel plane 150
   // away and the one turned 25 degrees each fail one of the two, so either difference alone keeps
   // a plane.
   emit(Point3F(std::sin(10 * deg), 0, std::cos(10 * deg)), -50); // 10 degrees, 50 away
   emit(Point3F(std::sin(25 * deg), 0, std::cos(25 * deg)), -50); // 25 degrees: kept
   ASSERT_EQ(3u, planes.size());
   EXPECT_EQ(-150.0f, planes[1].d);
   EXPECT_NEAR(std::sin(25 * deg), planes[2].x, 1e-6);
   // The planes went to the caller's vector; the list itself still reports empty.
   EXPECT_TRUE(list.isEmpty());
}

TEST(PlaneExtractorPolyList, PlanesFromIndexAndFromPoints)
{
   Vector<PlaneF> planes;
   PlaneExtractorPolyList list;
   list.setPlaneList(&planes);
   MatrixF m(true);
   m.setPosition(Point3F(0, 0, 200));
   list.setTransform(&m, Point3F(1, 1, 1));

   // The normal is at right angles to the move along z, so d stays -1 under the transform.
   const U32 index = list.addPlane(PlaneF(1, 0, 0, -1));
   EXPECT_EQ(0u, index);
   list.begin(0, 0);
   list.planeByIndex(index);
   list.end();

   const U32 a = list.addPoint(Point3F(0, 0, 0));
   const U32 b = list.addPoint(Point3F(0, 1, 0));
   const U32 c = list.addPoint(Point3F(1, 1, 0));
   EXPECT_EQ(2u, c);
   list.begin(0, 0);
   list.vertex(a);
   // The plane comes from the three point indices, not from the polygon's vertices, of which there
   // is just one. The points lie at z = 200 in list space, hence d = -200.
   list.planeFromPoints(a, b, c);
   list.end();

   ASSERT_EQ(2u, planes.size());
   EXPECT_TRUE(planes[0].getNormal().equal(Point3F(1, 0, 0)));
   EXPECT_EQ(-1.0f, planes[0].d);
   EXPECT_TRUE(planes[1].getNormal().equal(Point3F(0, 0, 1)));
   EXPECT_EQ(-200.0f, planes[1].d);
   EXPECT_TRUE(list.getIndexedPlane(0).getNormal().equal(Point3F(1, 0, 0)));
}
