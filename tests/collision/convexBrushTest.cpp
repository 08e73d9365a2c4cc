/*
 * Builds brushes from outward-facing planes, runs processBrush() on them and checks the points,
 * faces, edges, status, ray hits and poly lists that come out. A test first adds its planes, then
 * processes them once, then queries the brush. The order of the addPlane() calls matters, because
 * face i belongs to the i-th call and many expectations address faces by index. Console output is
 * collected in gPrinted, so a test can demand exact messages or, with an empty list, silence.
 */
#include "collision/convexBrush.h"
#include "collision/concretePolyList.h"
#include "console/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace
{
// Shared by capture() and the tests. It is a global because the console consumer is a plain
// function that receives no fixture pointer.
std::vector<std::string> gPrinted;
void capture(S32, const char* text) { gPrinted.push_back(text); }

struct ConvexBrushTest : ::testing::Test
{
   void SetUp() override
   {
      StringTableImpl::create();
      // Cleared before the consumer is registered, so messages left by an earlier test cannot
      // satisfy or spoil the counts in this one.
      gPrinted.clear();
      Con::addConsumer(capture);
   }
   void TearDown() override { Con::removeConsumer(capture); }
};

// Scales d together with the normal, so the plane stays where it was: 1, 1, 1, -2.5 has length
// 1.732 and becomes a unit normal with d = -1.443, still x + y + z = 2.5. The normal must not be
// zero, since its length is the divisor.
PlaneF unitPlane(F32 x, F32 y, F32 z, F32 d)
{
   const F32 len = std::sqrt(x * x + y * y + z * z);
   return PlaneF(x / len, y / len, z / len, d / len);
}

/// The six planes of [0, 1]^3, normals out: -x, +x, -y, +y, -z, +z.
void addCube(ConvexBrush& brush)
{
   brush.addPlane(PlaneF(-1, 0, 0, 0));
   // A point p lies on a plane when normal * p + d = 0, so the face at x = 1 has d = -1. Tests
   // rely on this order: index 1 is +x and index 5 is +z.
   brush.addPlane(PlaneF(1, 0, 0, -1));
   brush.addPlane(PlaneF(0, -1, 0, 0));
   brush.addPlane(PlaneF(0, 1, 0, -1));
   brush.addPlane(PlaneF(0, 0, -1, 0));
   brush.addPlane(PlaneF(0, 0, 1, -1));
}

/// A square pyramid over [0, 1]^2 with its apex at (0.5, 0.5, 1).
void addPyramid(ConvexBrush& brush)
{
   brush.addPlane(PlaneF(0, 0, -1, 0));
   // The slope -2x + z = 0 holds the base edge x = 0, z = 0 and the apex, where -1 + 1 = 0. The
   // opposite one, 2x + z = 2, holds the edge x = 1 and the apex, where 1 + 1 = 2.
   brush.addPlane(unitPlane(-2, 0, 1, 0));
   brush.addPlane(unitPlane(2, 0, 1, -2));
   brush.addPlane(unitPlane(0, -2, 1, 0));
   brush.addPlane(unitPlane(0, 2, 1, -2));
}

// Counts one face per addPlane() call, including a face whose plane was welded to an earlier one
// or that received no points.
U32 faceCount(const ConvexBrush& b) { return b.mFaces.mPolyList.size(); }
U32 pointCount(const ConvexBrush& b) { return b.mFaces.mPointList.size(); }
U32 edgeCount(const ConvexBrush& b) { return b.mFaces.mEdgeList.size(); }

/// Every edge joins two faces and is convex; every face's first three points give its own
/// outward plane; every point lies on the planes of the faces that use it.
void expectClosedConvex(const ConvexBrush& brush)
{
   // Meant for brushes whose status is Good: the face loop reads three indices without checking
   // vertexCount, so a face without points would make it read indices that are not its own.
   const OptimizedPolyList& f = brush.mFaces;
   for (const OptimizedPolyList::Edge& e : f.mEdgeList)
   {
      EXPECT_GE(e.face[0], 0);
      EXPECT_GE(e.face[1], 0);
      // An edge stores its lower point index first, so the two faces that run along it in opposite
      // directions describe the same pair.
      EXPECT_LT(e.vertex[0], e.vertex[1]);
      EXPECT_EQ(OptimizedPolyList::Edge::Convex, e.kind);
   }
   for (const OptimizedPolyList::Poly& face : f.mPolyList)
   {
      const PlaneF& plane = f.mPlaneList[face.plane];
      const U32* idx = &f.mIndexList[face.vertexStart];
      // The plane is rebuilt from the winding alone. The dot product of the two unit normals is 1
      // when they agree and would be -1 if the face were wound the other way round.
      const PlaneF wound(f.mPointList[idx[0]], f.mPointList[idx[1]], f.mPointList[idx[2]]);
      EXPECT_NEAR(1.0f, mDot(wound, plane), 1e-5);
      for (U32 k = 0; k < face.vertexCount; k++)
         EXPECT_NEAR(0.0f, plane.distToPlane(f.mPointList[idx[k]]), 1e-5);
   }
}
} // namespace

TEST_F(ConvexBrushTest, CubeGivesEightPointsSixFacesTwelveEdges)
{
   ConvexBrush brush;
   addCube(brush);
   brush.processBrush();
   EXPECT_EQ(U32(ConvexBrush::Good), brush.mStatus);
   // The six faces use 6 * 4 = 24 corners, but each corner is shared by three faces and stored
   // once. With 12 edges the solid satisfies 8 - 12 + 6 = 2.
   EXPECT_EQ(8u, pointCount(brush));
   ASSERT_EQ(6u, faceCount(brush));
   EXPECT_EQ(12u, edgeCount(brush));
   for (const OptimizedPolyList::Poly& face : brush.mFaces.mPolyList)
      EXPECT_EQ(4u, face.vertexCount);
   expectClosedConvex(brush);
   EXPECT_TRUE(brush.mBounds.min.equal(Point3F(0, 0, 0)));
   EXPECT_TRUE(brush.mBounds.max.equal(Point3F(1, 1, 1)));
   EXPECT_EQ(6u, brush.mFaceInfoList.size());
   EXPECT_TRUE(gPrinted.empty());
}

TEST_F(ConvexBrushTest, CubeWithACornerCutOff)
{
   ConvexBrush brush;
   addCube(brush);
   brush.addPlane(unitPlane(1, 1, 1, -2.5f)); // x + y + z = 2.5 cuts off (1, 1, 1)
   brush.processBrush();
   EXPECT_EQ(U32(ConvexBrush::Good), brush.mStatus);
   // The cut replaces the corner (1, 1, 1) with three points such as (0.5, 1, 1), giving 8 - 1 + 3
   // = 10. Its triangle adds three edges to the twelve, and as the seventh plane it is face 6.
   EXPECT_EQ(10u, pointCount(brush));
   ASSERT_EQ(7u, faceCount(brush));
   EXPECT_EQ(15u, edgeCount(brush));
   EXPECT_EQ(3u, brush.mFaces.mPolyList[6].vertexCount);
   EXPECT_EQ(5u, brush.mFaces.mPolyList[1].vertexCount); // +x lost a corner, gained two
   expectClosedConvex(brush);
}

TEST_F(ConvexBrushTest, PyramidGivesFivePointsFiveFacesEightEdges)
{
   ConvexBrush brush;
   addPyramid(brush);
   brush.processBrush();
   EXPECT_EQ(U32(ConvexBrush::Good), brush.mStatus);
   EXPECT_EQ(5u, pointCount(brush)); // the apex of four planes is welded into one point
   EXPECT_EQ(5u, faceCount(brush));
   // Four edges around the base and four rising to the apex.
   EXPECT_EQ(8u, edgeCount(brush));
   EXPECT_EQ(4u, brush.mFaces.mPolyList[0].vertexCount);
   expectClosedConvex(brush);
   EXPECT_NEAR(1.0f, brush.mBounds.max.z, 1e-6);
}

TEST_F(ConvexBrushTest, ThreePlanesAreNotEnough)
{
   ConvexBrush brush;
   brush.addPlane(PlaneF(-1, 0, 0, 0));
   brush.addPlane(PlaneF(0, -1, 0, 0));
   brush.addPlane(PlaneF(0, 0, -1, 0));
   brush.processBrush();
   // Four planes are the fewest that can enclose a volume.
   EXPECT_EQ(U32(ConvexBrush::ShortPlanes), brush.mStatus);
   EXPECT_STREQ("This brush only has 3 planes which is insufficent to create a convex volume. "
                "Possibly a badly formatted .map?",
                brush.mStatusText);

   // Processing happens once.
   addCube(brush);
   // The added planes would now be enough for a cube, but the second call keeps the first result,
   // so a brush needs all its planes before it is processed.
   brush.processBrush();
   EXPECT_EQ(U32(ConvexBrush::ShortPlanes), brush.mStatus);
}

TEST_F(ConvexBrushTest, RepeatedPlaneWeldsAndLeavesAFaceWithoutPoints)
{
   ConvexBrush brush;
   addCube(brush);
   brush.addPlane(PlaneF(0, 0, 1, -1.005f)); // within 0.01 of the +z plane
   // Only the plane is shared: the distances differ by 0.005, so no seventh plane is stored, yet a
   // seventh face is added that refers to plane 5.
   EXPECT_EQ(6u, brush.mFaces.mPlaneList.size());
   ASSERT_EQ(7u, faceCount(brush));
   EXPECT_EQ(5, brush.mFaces.mPolyList[6].plane);
   brush.processBrush();
   EXPECT_EQ(U32(ConvexBrush::BadFaces), brush.mStatus);
   EXPECT_EQ(0u, brush.mFaces.mPolyList[6].vertexCount);
   EXPECT_STREQ("There are bad faces on this brush. This is most likely caused by a flat or "
                "non-volumetric brush.",
                brush.mStatusText);
}

TEST_F(ConvexBrushTest, FlatBrushHasBadFaces)
{
   // Two opposite planes on z = 0: the box has no height.
   ConvexBrush brush;
   brush.addPlane(PlaneF(-1, 0, 0, 0));
   brush.addPlane(PlaneF(1, 0, 0, -1));
   brush.addPlane(PlaneF(0, -1, 0, 0));
   brush.addPlane(PlaneF(0, 1, 0, -1));
   brush.addPlane(PlaneF(0, 0, -1, 0));
   brush.addPlane(PlaneF(0, 0, 1, 0));
   brush.processBrush();
   EXPECT_EQ(U32(ConvexBrush::BadFaces), brush.mStatus);
}

TEST_F(ConvexBrushTest, NearlyFlatRidgeIsConcave)
{
   // The top of a box far from the origin made of two planes tilted 0.001 against each other:
   // their distances differ enough not to weld, but a point of one top face lies within
   // 0.005 of the other's plane.
   const F32 s = 0.001f, c = std::sqrt(1.0f - s * s);
   ConvexBrush brush;
   brush.addPlane(PlaneF(-1, 0, 0, 100));
   brush.addPlane(PlaneF(1, 0, 0, -101));
   brush.addPlane(PlaneF(0, -1, 0, 0));
   brush.addPlane(PlaneF(0, 1, 0, -1));
   brush.addPlane(PlaneF(0, 0, -1, 0));
   // Both top planes pass through z = 1 at x = 100.5 and fall away from there. Being far from the
   // origin is what keeps them apart: their d values are about -0.90 and -1.10, while around x = 0
   // they would nearly coincide. At x = 101 the second top face lies only about 0.001 below the
   // first one's plane.
   brush.addPlane(PlaneF(-s, 0, c, 100.5f * s - c));
   brush.addPlane(PlaneF(s, 0, c, -100.5f * s - c));
   EXPECT_EQ(7u, brush.mFaces.mPlaneList.size());
   brush.processBrush();
   EXPECT_EQ(U32(ConvexBrush::Concave), brush.mStatus);
   EXPECT_STREQ("Found some concave edges on this brush.", brush.mStatusText);
   U32 concave = 0;
   for (const OptimizedPolyList::Edge& e : brush.mFaces.mEdgeList)
      concave += e.kind == OptimizedPolyList::Edge::Concave;
   EXPECT_GT(concave, 0u);
}

TEST_F(ConvexBrushTest, WindingFailureIsReported)
{
   // Three collinear points and one off the line: no point lies strictly on the clockwise
   // side of the first one taken, and two remain.
   ConvexBrush brush;
   // createWinding() takes indices into the brush's point list, so the points are put there
   // directly; no planes or processing are needed.
   brush.mFaces.weldPoint(Point3F(0, 0, 0));
   brush.mFaces.weldPoint(Point3F(1, 0, 0));
   brush.mFaces.weldPoint(Point3F(2, 0, 0));
   Vector<U32> points, winding;
   points.push_back(0);
   points.push_back(1);
   points.push_back(2);
   EXPECT_FALSE(brush.createWinding(points, Point3F(0, 0, 1), &winding));
   // One line for the failure and one for each of the three points. The order is part of the
   // expectation, and point 2 comes first although it was passed last.
   ASSERT_EQ(4u, gPrinted.size());
   EXPECT_EQ("ConvexBrush::createWinding(): was unable to find the next winding point",
             gPrinted[0]);
   EXPECT_EQ("   point 2 (2, 0, 0)", gPrinted[1]);
   EXPECT_EQ("   point 0 (0, 0, 0)", gPrinted[2]);
   EXPECT_EQ("   point 1 (1, 0, 0)", gPrinted[3]);

   points.pop_back();
   EXPECT_FALSE(brush.createWinding(points, Point3F(0, 0, 1), &winding)); // fewer than 3
}

TEST_F(ConvexBrushTest, RayCastsHitTheEntryFace)
{
   ConvexBrush brush;
   const char* names[6] = {"minX", "maxX", "minY", "maxY", "minZ", "maxZ"};
   const PlaneF planes[6] = {PlaneF(-1, 0, 0, 0), PlaneF(1, 0, 0, -1), PlaneF(0, -1, 0, 0),
                             PlaneF(0, 1, 0, -1), PlaneF(0, 0, -1, 0), PlaneF(0, 0, 1, -1)};
   // Each face gets its own material, 10 plus its index, so the material in a hit tells which face
   // was entered: 13 is face 3, +y.
   for (U32 i = 0; i < 6; i++)
      brush.addPlane(planes[i], Point4F(1, 0, 0, 0), Point4F(0, 1, 0, 0), 1, 1, names[i], 10 + i);
   brush.processBrush();
   ASSERT_EQ(U32(ConvexBrush::Good), brush.mStatus);
   EXPECT_STREQ("maxZ", brush.mFaceInfoList[5].texture);

   struct Case
   {
      Point3F start, end;
      bool hit;
      F32 t;
      U32 material;
      Point3F normal;
   };
   // t is the fraction of the segment covered at the hit. The first ray runs from x = -1 to 2 and
   // meets x = 0 after 1 of 3 units, so t = 1/3; the second drops from z = 3 to -1 and meets z = 1
   // after 2 of 4. The ray past the corner reaches x = 0 at t = 2/3, but y is then -0.5, outside
   // the face. A ray that starts inside only leaves the brush, which is no hit.
   const Case cases[] = {
      {Point3F(-1, 0.5f, 0.5f), Point3F(2, 0.5f, 0.5f), true, 1.0f / 3.0f, 10, Point3F(-1, 0, 0)},
      {Point3F(0.5f, 0.5f, 3), Point3F(0.5f, 0.5f, -1), true, 0.5f, 15, Point3F(0, 0, 1)},
      {Point3F(0.25f, 2, 0.5f), Point3F(0.75f, 0, 0.5f), true, 0.5f, 13, Point3F(0, 1, 0)},
      // Starting on a face and going in enters there at 0.
      {Point3F(0, 0.5f, 0.5f), Point3F(1, 0.5f, 0.5f), true, 0.0f, 10, Point3F(-1, 0, 0)},
      {Point3F(0.5f, 0.5f, 0.5f), Point3F(3, 0.5f, 0.5f), false, 0, 0, Point3F()}, // inside
      {Point3F(-1, 2, 0.5f), Point3F(2, 2, 0.5f), false, 0, 0, Point3F()},         // misses
      {Point3F(-1, 0.5f, 0.5f), Point3F(-0.5f, 0.5f, 0.5f), false, 0, 0, Point3F()}, // short
      {Point3F(-1, 0.5f, 0.5f), Point3F(0.5f, -1, 0.5f), false, 0, 0, Point3F()}, // past corner
      {Point3F(1.005f, 0.5f, 0.5f), Point3F(2, 0.5f, 0.5f), false, 0, 0, Point3F()}, // away
   };
   for (const Case& c : cases)
   {
      RayInfo info;
      EXPECT_EQ(c.hit, brush.castRay(c.start, c.end, &info))
         << c.start.x << " " << c.start.y << " " << c.start.z;
      // For a miss the t, material and normal in the table are mere fillers and are not compared.
      if (!c.hit)
         continue;
      EXPECT_NEAR(c.t, info.t, 1e-6);
      EXPECT_EQ(c.material, info.material);
      EXPECT_TRUE(info.normal.equal(c.normal));
   }
   // The hit record is optional; a caller that needs only yes or no passes null.
   EXPECT_TRUE(brush.castRay(Point3F(-1, 0.5f, 0.5f), Point3F(2, 0.5f, 0.5f), nullptr));

   // The geometry is untouched, so the status alone makes the same ray miss.
   brush.mStatus = ConvexBrush::Deleted;
   EXPECT_FALSE(brush.castRay(Point3F(-1, 0.5f, 0.5f), Point3F(2, 0.5f, 0.5f), nullptr));
}

TEST_F(ConvexBrushTest, RayCastsGoThroughTheTransformAndScale)
{
   ConvexBrush brush;
   addCube(brush);
   brush.processBrush();
   brush.mTransform.setPosition(Point3F(10, 0, 0));
   brush.mScale.set(2, 2, 2);
   // World x 8 is brush x -1 after the translation and the scale; world 14 is 2.
   RayInfo info;
   // In brush space this ray runs from x = -2 to -1 and stops short of the face at 0, which stands
   // at world x = 10.
   EXPECT_FALSE(brush.castRay(Point3F(6, 1, 1), Point3F(8, 1, 1), &info));
   ASSERT_TRUE(brush.castRay(Point3F(8, 1, 1), Point3F(14, 1, 1), &info));
   // The fraction is the same in both spaces: world (10 - 8) / 6 equals brush 1 / 3. The normal
   // below is still of unit length despite the scale of 2.
   EXPECT_NEAR(1.0f / 3.0f, info.t, 1e-6);
   EXPECT_TRUE(info.normal.equal(Point3F(-1, 0, 0)));
}

TEST_F(ConvexBrushTest, PolyListOfTheFacesPlacedByTheTransform)
{
   ConvexBrush brush;
   addCube(brush);
   brush.processBrush();
   brush.mTransform.setPosition(Point3F(0, 0, 5));

   ConcretePolyList list;
   EXPECT_TRUE(brush.getPolyList(&list));
   ASSERT_EQ(6u, list.mPolyList.size());
   // This list keeps four vertices for each of the six faces and merges none.
   EXPECT_EQ(24u, list.mVertexList.size());
   for (U32 i = 0; i < 6; i++)
   {
      const ConcretePolyList::Poly& poly = list.mPolyList[i];
      EXPECT_EQ(i, poly.surfaceId);
      EXPECT_EQ(4u, poly.vertexCount);
      const PlaneF& face = brush.mFaces.mPlaneList[brush.mFaces.mPolyList[i].plane];
      // The transform only moves the brush, so normals can be compared with the untransformed
      // planes; just d changes, from -1 to -6 for the top face.
      EXPECT_NEAR(1.0f, mDot(poly.plane, face), 1e-6);
      for (U32 k = 0; k < 4; k++)
      {
         const Point3F& p = list.mVertexList[list.mIndexList[poly.vertexStart + k]];
         EXPECT_NEAR(0.0f, poly.plane.distToPlane(p), 1e-5);
         EXPECT_GE(p.z, 5.0f);
      }
   }

   // Into a welding list the corners come back as eight points.
   OptimizedPolyList welded;
   EXPECT_TRUE(brush.getPolyList(&welded));
   EXPECT_EQ(8u, welded.mPointList.size());
   EXPECT_EQ(6u, welded.mPlaneList.size());
   EXPECT_TRUE(gPrinted.empty());
}

TEST_F(ConvexBrushTest, PolyListReportsMissingGeometryAndShortFaces)
{
   ConvexBrush empty;
   ConcretePolyList list;
   EXPECT_FALSE(empty.getPolyList(&list));
   ASSERT_EQ(1u, gPrinted.size());
   EXPECT_EQ("ConvexBrush::getPolyList(): no verts or faces", gPrinted[0]);

   gPrinted.clear();
   ConvexBrush brush;
   addCube(brush);
   brush.addPlane(PlaneF(0, 0, 1, -1.005f));
   brush.processBrush(); // stops at the face without points
   // A face with fewer than three points is reported and skipped, not treated as failure: the
   // other six still reach the list and the call returns true.
   EXPECT_TRUE(brush.getPolyList(&list));
   EXPECT_EQ(6u, list.mPolyList.size());
   ASSERT_EQ(1u, gPrinted.size());
   EXPECT_EQ("ConvexBrush::getPolyList(): ran into a face with less than 3 verts", gPrinted[0]);
}

TEST_F(ConvexBrushTest, SetScaleShrinksPointsAndPlanes)
{
   ConvexBrush brush;
   addCube(brush);
   brush.processBrush();
   // setScale() divides the geometry, so 2 halves the cube, whereas mScale = 2 enlarges it in ray
   // casts.
   brush.setScale(2.0f);
   EXPECT_EQ(2.0f, brush.mBrushScale);
   EXPECT_TRUE(brush.mBounds.max.equal(Point3F(0.5f, 0.5f, 0.5f)));
   // Normals keep unit length under uniform scaling, so d has to shrink with the points: the +x
   // face moves from x = 1 to 0.5 and its d from -1 to -0.5.
   EXPECT_EQ(-0.5f, brush.mFaces.mPlaneList[1].d);
}
