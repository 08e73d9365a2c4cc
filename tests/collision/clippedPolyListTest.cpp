/*
 * Feeds boxes and hand-made triangles through the polygon lists and checks the stored points,
 * planes, masks, indices and polygons against values worked by hand. Input goes in one order: clip
 * planes and facing normal, transform, points, then begin, vertex indices, a plane and end. A
 * point is in front of a clip plane when its dot with the normal plus d is above 0, and the front
 * part is cut away. The last two tests cover the interest checks and the list that does no
 * clipping.
 */
#include "collision/clippedPolyList.h"
#include "collision/concretePolyList.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
const MatrixF Identity(true);
const Point3F Unit(1.0f, 1.0f, 1.0f);

// The default tolerance of 0 demands exact floats, which works for inputs such as 0.5 and small
// whole numbers. Rotated or normalised values need a tolerance.
void expectPoint(const Point3F& expected, const Point3F& actual, F32 tol = 0.0f)
{
   EXPECT_NEAR(expected.x, actual.x, tol);
   EXPECT_NEAR(expected.y, actual.y, tol);
   EXPECT_NEAR(expected.z, actual.z, tol);
}

void expectPlane(const PlaneF& expected, const PlaneF& actual, F32 tol)
{
   EXPECT_NEAR(expected.x, actual.x, tol);
   EXPECT_NEAR(expected.y, actual.y, tol);
   EXPECT_NEAR(expected.z, actual.z, tol);
   EXPECT_NEAR(expected.d, actual.d, tol);
}

std::vector<U32> indicesOf(const ClippedPolyList& list)
{
   return std::vector<U32>(list.mIndexList.begin(), list.mIndexList.end());
}

/// A triangle of list-space points (identity transform) with its plane from the points.
void addTriangle(AbstractPolyList& list, const Point3F& a, const Point3F& b, const Point3F& c)
{
   list.setTransform(&Identity, Unit);
   // Only the first index is kept, so the three points must get consecutive indices. Indices count
   // on from earlier triangles: a second call on the same list starts at 3.
   const U32 i = list.addPoint(a);
   list.addPoint(b);
   list.addPoint(c);
   // 7 is stored as the material and 9 as the surface id; the facing test reads both back.
   list.begin(7, 9);
   list.vertex(i);
   list.vertex(i + 1);
   list.vertex(i + 2);
   // The plane's normal points to the side from which the corners run clockwise: (0,0,0), (0,1,0),
   // (1,0,0) gives (0, 0, 1). Swapping two corners flips it, and with it the outcome of a facing
   // test.
   list.planeFromPoints(i, i + 1, i + 2);
   list.end();
}
} // namespace

// The unit cube [0, 1]^3 against the clip plane x = 0.5 (front side x > 0.5 is cut away). Every
// surviving face and every vertex made by clipping, worked by hand from the face corner order
// and the clipping pass (new vertex before the current one, rings walked from the last vertex).
TEST(ClippedPolyList, UnitCubeCutByOnePlaneGivesExactPolygons)
{
   ClippedPolyList list;
   list.mPlaneList.push_back(PlaneF(1.0f, 0.0f, 0.0f, -0.5f));
   list.setTransform(&Identity, Unit);
   list.addBox(Box3F(0, 0, 0, 1, 1, 1));

   // The first eight are the box corners, the rest are made by clipping. Faces do not share cut
   // vertices: (0.5, 0, 0) appears as 8 for face -z and again as 12 for face -y.
   const Point3F expectedVerts[16] = {
      {0, 0, 0}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}, {0, 0, 1}, {0, 1, 1}, {1, 1, 1},
      {0.5f, 0, 0}, {0.5f, 1, 0}, {0.5f, 1, 1}, {0.5f, 0, 1}, // faces -z and +z
      {0.5f, 0, 0}, {0.5f, 0, 1},                             // face -y
      {0.5f, 1, 1}, {0.5f, 1, 0},                             // face +y
   };
   // Bit 0 stands for the only clip plane and is set for the corners with x = 1. The new vertices
   // lie on the plane, at distance 0, which does not count as in front.
   const U32 expectedMasks[16] = {0, 0, 1, 1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0};
   ASSERT_EQ(list.mVertexList.size(), 16u);
   for (U32 i = 0; i < 16; i++)
   {
      expectPoint(expectedVerts[i], list.mVertexList[i].point);
      EXPECT_EQ(list.mVertexList[i].mask, expectedMasks[i]) << "vertex " << i;
   }

   // Face -z has the ring 3, 2, 1, 0. From 0 to 3 it crosses and adds 8, from 2 to 1 it adds 9
   // before keeping 1, then 0 is kept: 8, 9, 1, 0. Face -x lies wholly behind the plane and keeps
   // its own corners 6, 5, 0, 1.
   EXPECT_EQ(indicesOf(list), (std::vector<U32>{8, 9, 1, 0, 10, 11, 5, 6, 12, 0, 5, 13, 6, 5, 0, 1, 14, 6, 1, 15}));

   struct Expected
   {
      U32 surfaceId, start, count;
      PlaneF plane;
   };
   // Surface 5, the face at x = 1, has all its corners in front and leaves no polygon. Clipping
   // keeps each plane as it was, since cutting a face does not tilt it.
   const Expected polys[5] = {
      {0, 0, 4, PlaneF(0, 0, -1, 0)},  {1, 4, 4, PlaneF(0, 0, 1, -1)}, {2, 8, 4, PlaneF(0, -1, 0, 0)},
      {3, 12, 4, PlaneF(-1, 0, 0, 0)}, {4, 16, 4, PlaneF(0, 1, 0, -1)},
   };
   ASSERT_EQ(list.mPolyList.size(), 5u);
   for (U32 i = 0; i < 5; i++)
   {
      const ClippedPolyList::Poly& p = list.mPolyList[i];
      EXPECT_EQ(p.surfaceId, polys[i].surfaceId);
      EXPECT_EQ(p.vertexStart, polys[i].start);
      EXPECT_EQ(p.vertexCount, polys[i].count);
      EXPECT_EQ(p.material, 0u);
      EXPECT_EQ(p.occluder, 1u);
      expectPlane(polys[i].plane, p.plane, 0.0f);
   }
}

TEST(ClippedPolyList, NonUniformScaleGivesNormalisedPlanes)
{
   ClippedPolyList list;
   MatrixF m(true);
   m.setPosition(Point3F(3.0f, 0.0f, 0.0f));
   // Scale applies before the matrix, so object x = 1 lands at 2 * 1 + 3 = 5. A normal scales by
   // the inverse: (1, 1) becomes (1/2, 1), which is (1, 2) once normalised.
   list.setTransform(&m, Point3F(2.0f, 1.0f, 1.0f));

   // Object plane x + y = 1 becomes the line through (5, 0) and (3, 1): normal (1, 2) / sqrt 5.
   const F32 r2 = 1.0f / mSqrt(2.0f);
   const U32 index = list.addPlane(PlaneF(r2, r2, 0.0f, -r2));
   const F32 r5 = 1.0f / mSqrt(5.0f);
   expectPlane(PlaneF(r5, 2.0f * r5, 0.0f, -5.0f * r5), list.getIndexedPlane(index), 1e-6f);

   // The box faces through three scaled points come out unit length and outward.
   list.addBox(Box3F(-1, -1, -1, 1, 1, 1));
   ASSERT_EQ(list.mPolyList.size(), 6u);
   // Object x from -1 to 1 becomes 1 to 5, hence d = 1 on the -x face and d = -5 on the +x face.
   // Without clip planes all six faces survive.
   const PlaneF faces[6] = {PlaneF(0, 0, -1, -1), PlaneF(0, 0, 1, -1), PlaneF(0, -1, 0, -1),
                            PlaneF(-1, 0, 0, 1),  PlaneF(0, 1, 0, -1), PlaneF(1, 0, 0, -5)};
   for (U32 i = 0; i < 6; i++)
      expectPlane(faces[i], list.mPolyList[i].plane, 1e-6f);

   // planeFromPlane goes through the same transformer as addPlane.
   list.begin(0, 0);
   list.planeFromPlane(PlaneF(r2, r2, 0.0f, -r2));
   list.end();
   expectPlane(PlaneF(r5, 2.0f * r5, 0.0f, -5.0f * r5), list.mPolyList.last().plane, 1e-6f);
}

TEST(ClippedPolyList, BaseMatrixCarriesPointsIntoListSpace)
{
   ClippedPolyList list;
   MatrixF base(true);
   base.setPosition(Point3F(0.0f, 0.0f, -10.0f));
   list.setBaseMatrix(base);
   MatrixF object(true);
   object.setPosition(Point3F(1.0f, 2.0f, 3.0f));
   list.setTransform(&object, Point3F(2.0f, 2.0f, 2.0f));
   list.addPoint(Point3F(1.0f, 1.0f, 1.0f));
   // The steps run scale, object matrix, base matrix: z goes 1 * 2 = 2, + 3 = 5, - 10 = -5.
   expectPoint(Point3F(3.0f, 4.0f, -5.0f), list.mVertexList[0].point);
}

TEST(ClippedPolyList, FacingFilterDropsPositiveDotOnly)
{
   ClippedPolyList list;
   list.mNormal.set(0.0f, 0.0f, 1.0f);
   // Normal (0, 0, 1): dropped before any clipping.
   addTriangle(list, Point3F(0, 0, 0), Point3F(0, 1, 0), Point3F(1, 0, 0));
   EXPECT_TRUE(list.isEmpty());
   // A dropped polygon must take its indices back too, or the next one would start at the wrong
   // place; the vertexStart of 3 below depends on this.
   EXPECT_EQ(list.mIndexList.size(), 0u);
   // Normal (0, 0, -1): kept.
   addTriangle(list, Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0));
   EXPECT_EQ(list.mPolyList.size(), 1u);
   // Normal (1, 0, 0), perpendicular: a dot of exactly 0 keeps it.
   addTriangle(list, Point3F(0, 0, 0), Point3F(0, 0, 1), Point3F(0, 1, 0));
   ASSERT_EQ(list.mPolyList.size(), 2u);
   EXPECT_EQ(list.mPolyList[1].vertexStart, 3u);
   EXPECT_EQ(list.mPolyList[1].material, 7u);
   EXPECT_EQ(list.mPolyList[1].surfaceId, 9u);
}

TEST(ClippedPolyList, PolygonBehindEveryPlaneStaysWhole)
{
   ClippedPolyList list;
   list.mPlaneList.push_back(PlaneF(1, 0, 0, -5));
   list.mPlaneList.push_back(PlaneF(0, 1, 0, -5));
   addTriangle(list, Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0));
   ASSERT_EQ(list.mPolyList.size(), 1u);
   EXPECT_EQ(list.mPolyList[0].vertexCount, 3u);
   // With no crossing the ring keeps its original indices and no vertices are added.
   EXPECT_EQ(indicesOf(list), (std::vector<U32>{0, 1, 2}));
}

TEST(ClippedPolyList, AllInFrontOfOnePlaneIsDroppedEvenWhenCrossingAnother)
{
   ClippedPolyList list;
   list.mPlaneList.push_back(PlaneF(1, 0, 0, -0.5f)); // crossed
   list.mPlaneList.push_back(PlaneF(0, 0, 1, 1));     // every vertex in front (z > -1)
   addTriangle(list, Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0));
   EXPECT_TRUE(list.isEmpty());
   EXPECT_EQ(list.mIndexList.size(), 0u);
   // Cutting by x = 0.5 would have added two vertices, so a count of 3 shows that the rejection
   // looks at all planes before any cut is made.
   EXPECT_EQ(list.mVertexList.size(), 3u); // no clipping pass ran
}

TEST(ClippedPolyList, TriangleCutTwiceKeepsOnlyTheLastRing)
{
   // Triangle (0,0) (4,0) (0,4) cut by x <= 1 and then y <= 1: the unit square's corner region.
   ClippedPolyList list;
   list.mPlaneList.push_back(PlaneF(1, 0, 0, -1));
   list.mPlaneList.push_back(PlaneF(0, 1, 0, -1));
   addTriangle(list, Point3F(0, 0, 0), Point3F(4, 0, 0), Point3F(0, 4, 0));
   ASSERT_EQ(list.mPolyList.size(), 1u);
   // Pass x: prev 2 (0,4) cur 0 keep 0; 0->1 new 3 (1,0), mask 0 (y = 0 not in front of y <= 1);
   // 1->2 new 4 (1,3), mask bit 1; keep 2. Ring [0, 3, 4, 2].
   // Pass y: prev 2 (in front) cur 0: new 5 (0,1); keep 0; keep 3; 3->4 new 6 (1,1); 4->2 none.
   EXPECT_EQ(indicesOf(list), (std::vector<U32>{5, 0, 3, 6}));
   // Three corners plus two new vertices from each pass. Vertices 2 and 4 stay in the list though
   // the final ring no longer uses them; only the indices of the earlier ring are removed.
   ASSERT_EQ(list.mVertexList.size(), 7u);
   expectPoint(Point3F(1, 0, 0), list.mVertexList[3].point);
   expectPoint(Point3F(1, 3, 0), list.mVertexList[4].point);
   EXPECT_EQ(list.mVertexList[3].mask, 0u);
   // Plane i owns bit i. At (1, 3) the distance to the second plane is 3 - 1 = 2, so bit 1 is set,
   // while bit 0 stays clear because the point lies on the first plane.
   EXPECT_EQ(list.mVertexList[4].mask, 2u);
   expectPoint(Point3F(0, 1, 0), list.mVertexList[5].point);
   expectPoint(Point3F(1, 1, 0), list.mVertexList[6].point);
}

TEST(ClippedPolyList, ThirtyTwoPlanesEachHaveTheirBit)
{
   // Masks are worked out as points are added, so the planes have to be in the list first. 32
   // planes use up every bit of a 32-bit mask.
   ClippedPolyList list;
   for (U32 i = 0; i < 32; i++)
      list.mPlaneList.push_back(PlaneF(1, 0, 0, -F32(i)));
   list.setTransform(&Identity, Unit);
   // x = 31.5 is in front of every plane x = i; x = 15.5 of planes 0..15 only.
   list.addPoint(Point3F(31.5f, 0, 0));
   list.addPoint(Point3F(15.5f, 0, 0));
   EXPECT_EQ(list.mVertexList[0].mask, 0xFFFFFFFFu);
   EXPECT_EQ(list.mVertexList[1].mask, 0x0000FFFFu);
}

TEST(ClippedPolyList, PolygonWithoutVerticesStaysEmpty)
{
   ClippedPolyList list;
   list.mPlaneList.push_back(PlaneF(1, 0, 0, 0));
   list.begin(0, 0);
   list.planeFromPlane(PlaneF(0, 0, 1, 0));
   list.end();
   ASSERT_EQ(list.mPolyList.size(), 1u);
   // "Every vertex is in front" holds trivially for a polygon with none, yet it must not be
   // dropped for that. isEmpty goes by polygons, not vertices.
   EXPECT_EQ(list.mPolyList[0].vertexCount, 0u);
   EXPECT_FALSE(list.isEmpty());
}

TEST(ClippedPolyList, ClearKeepsClipPlanesAndNormal)
{
   ClippedPolyList list;
   list.mPlaneList.push_back(PlaneF(1, 0, 0, 0));
   list.mNormal.set(0, 0, 1);
   // This triangle passes both filters: x = -1 is behind the clip plane, and its normal (1, 0, 0)
   // has a dot of 0 with mNormal.
   addTriangle(list, Point3F(-1, 0, 0), Point3F(-1, 0, 1), Point3F(-1, 1, 0));
   EXPECT_FALSE(list.isEmpty());
   list.clear();
   EXPECT_TRUE(list.isEmpty());
   EXPECT_EQ(list.mVertexList.size(), 0u);
   EXPECT_EQ(list.mIndexList.size(), 0u);
   EXPECT_EQ(list.mPlaneList.size(), 1u);
   EXPECT_EQ(list.mNormal.z, 1.0f);
}

TEST(ClippedPolyList, OccluderWordFollowsTheSwitchAtBegin)
{
   ClippedPolyList list;
   // The switch is static and shared by every list, so it has to be back on before the test ends:
   // the unit cube test expects an occluder word of 1.
   ClippedPolyList::markOccluders = false;
   addTriangle(list, Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0));
   ClippedPolyList::markOccluders = true;
   addTriangle(list, Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0));
   EXPECT_EQ(list.mPolyList[0].occluder, 0u);
   EXPECT_EQ(list.mPolyList[1].occluder, 1u);
}

TEST(AbstractPolyList, InterestTestsRejectPerpendicularAndAwayFacingPlanes)
{
   ClippedPolyList list;
   list.setTransform(&Identity, Unit);
   const U32 up = list.addPlane(PlaneF(0, 0, 1, 0));
   const U32 side = list.addPlane(PlaneF(1, 0, 0, 0));
   const U32 down = list.addPlane(PlaneF(0, 0, -1, 0));
   EXPECT_TRUE(list.isInterestedInPlaneIndex(side)); // no interest normal yet
   // Planes must face against this normal: up gives a dot of -1 and passes, side 0 and down 1 are
   // refused. Unlike the mNormal filter, a dot of 0 is refused here.
   list.setInterestNormal(Point3F(0, 0, -1));
   EXPECT_TRUE(list.isInterestedInPlaneIndex(up));
   EXPECT_FALSE(list.isInterestedInPlaneIndex(side));
   EXPECT_FALSE(list.isInterestedInPlaneIndex(down));
   EXPECT_TRUE(list.isInterestedInPlane(PlaneF(0, 0, 1, 5)));
   EXPECT_FALSE(list.isInterestedInPlane(PlaneF(0, 1, 0, 5)));

   // The object-space plane is carried into list space first: a half turn about x flips it.
   MatrixF flip(Point3F(M_PI_F, 0, 0));
   // The interest normal stays in force across the new transform. The plane's normal turns to
   // about (0, 0, -1), so the dot becomes about 1 and the plane is refused.
   list.setTransform(&flip, Unit);
   EXPECT_FALSE(list.isInterestedInPlane(PlaneF(0, 0, 1, 0)));
}

TEST(ConcretePolyList, KeepsBoxFacesWholeAndIsNeverEmpty)
{
   ConcretePolyList list;
   // This list reports that it is not empty even before anything is added, so isEmpty cannot tell
   // whether it holds polygons.
   EXPECT_FALSE(list.isEmpty());
   list.setTransform(&Identity, Unit);
   list.addBox(Box3F(0, 0, 0, 2, 3, 4));
   ASSERT_EQ(list.mVertexList.size(), 8u);
   expectPoint(Point3F(0, 3, 0), list.mVertexList[1]);
   expectPoint(Point3F(2, 3, 4), list.mVertexList[7]);
   ASSERT_EQ(list.mPolyList.size(), 6u);
   // Corner numbers follow the same order as in the unit cube test, and each face runs clockwise
   // seen from outside. The eight corners are shared by all faces.
   const U32 corners[6][4] = {{3, 2, 1, 0}, {7, 4, 5, 6}, {0, 5, 4, 3}, {6, 5, 0, 1}, {7, 6, 1, 2}, {4, 7, 2, 3}};
   const PlaneF planes[6] = {PlaneF(0, 0, -1, 0), PlaneF(0, 0, 1, -4), PlaneF(0, -1, 0, 0),
                             PlaneF(-1, 0, 0, 0), PlaneF(0, 1, 0, -3), PlaneF(1, 0, 0, -2)};
   for (U32 f = 0; f < 6; f++)
   {
      const ConcretePolyList::Poly& p = list.mPolyList[f];
      EXPECT_EQ(p.surfaceId, f);
      // No face is cut or dropped, so each takes exactly four indices: face 5 starts at 20 and the
      // list ends at 24.
      EXPECT_EQ(p.vertexStart, 4 * f);
      EXPECT_EQ(p.vertexCount, 4u);
      for (U32 k = 0; k < 4; k++)
         EXPECT_EQ(list.mIndexList[4 * f + k], corners[f][k]);
      expectPlane(planes[f], p.plane, 0.0f);
   }
}
