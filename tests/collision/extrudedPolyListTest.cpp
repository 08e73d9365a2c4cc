#include "collision/earlyOutPolyList.h"
#include "collision/extrudedPolyList.h"
#include "testConvex.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
const MatrixF Identity(true);
const Point3F Unit(1.0f, 1.0f, 1.0f);

SceneObject* fakeObject(uintptr_t n)
{
   return reinterpret_cast<SceneObject*>(n);
}

/// A polygon of list-space corners with the given plane, emitted through the protocol.
void emitPolygon(AbstractPolyList& list, const std::vector<Point3F>& corners, const PlaneF& plane, U32 material = 0)
{
   list.setTransform(&Identity, Unit);
   U32 first = 0;
   for (U32 i = 0; i < corners.size(); i++)
   {
      const U32 index = list.addPoint(corners[i]);
      if (i == 0)
         first = index;
   }
   list.begin(material, 0);
   list.planeFromPlane(plane);
   for (U32 i = 0; i < corners.size(); i++)
      list.vertex(first + i);
   list.end();
}

/// A horizontal square of half size h at height z, facing up.
void emitFloor(AbstractPolyList& list, F32 z, F32 h = 10.0f, F32 xMin = -1e9f, F32 xMax = 1e9f)
{
   const F32 x0 = getMax(-h, xMin);
   const F32 x1 = getMin(h, xMax);
   emitPolygon(list, {Point3F(x0, -h, z), Point3F(x1, -h, z), Point3F(x1, h, z), Point3F(x0, h, z)},
               PlaneF(0, 0, 1, -z));
}

/// A unit-footprint box from z = bottom to bottom + 1, set up to sweep along move.
struct Sweep
{
   Polyhedron box;
   ExtrudedPolyList list;
   CollisionList contacts;

   Sweep(F32 bottom, const Point3F& move)
   {
      box.buildBox(Identity, Box3F(-0.5f, -0.5f, bottom, 0.5f, 0.5f, bottom + 1.0f));
      list.extrude(box, move);
      list.setVelocity(move);
      list.setCollisionList(&contacts);
   }
};

bool isFootprintCorner(const Point3F& p, F32 z)
{
   return mFabs(p.x) == 0.5f && mFabs(p.y) == 0.5f && p.z == z;
}
} // namespace

TEST(ExtrudedPolyList, ExtrudeBuildsTheBoundsOfTheForwardFace)
{
   Sweep s(1.0f, Point3F(0, 0, -2));
   ASSERT_EQ(s.list.mSweptFaces.size(), 6u);
   for (U32 i = 0; i < 6; i++)
      EXPECT_EQ(s.list.mSweptFaces[i].active, i == 4) << i;
   const ExtrudedPolyList::SweptFace& bottom = s.list.mSweptFaces[4];
   EXPECT_EQ(bottom.advance, 2.0f);
   // The face's pair (start plane turned round, then itself), then two planes per edge of the
   // bottom face; the bottom face owns the second, outward one of each edge pair.
   ASSERT_EQ(s.list.mPlaneList.size(), 10u);
   EXPECT_EQ(bottom.boundMask, 0x1u | 0x8u | 0x20u | 0x80u | 0x200u);
   EXPECT_EQ(s.list.mPlaneList[0].z, 1.0f);
   EXPECT_EQ(s.list.mPlaneList[0].d, -1.0f);
   // Edge 0 (points 0 and 1, on x = -0.5): E keeps x > -0.5, -E the outside.
   EXPECT_EQ(s.list.mPlaneList[3].x, -1.0f);
   EXPECT_EQ(s.list.mPlaneList[3].d, -0.5f);
}

TEST(ExtrudedPolyList, BoxSweptOntoFloorHitsAtTheShiftedTime)
{
   // Bottom at z = 1, moving 2 down onto z = 0: plain time 0.5, searched again with the floor
   // pushed up by min(0.2 * 2, 0.01): (1 - 0.01) / 2.
   Sweep s(1.0f, Point3F(0, 0, -2));
   s.list.setCurrentObject(fakeObject(0x40));
   emitFloor(s.list, 0.0f);
   s.list.adjustCollisionTime();
   ASSERT_EQ(s.contacts.count, 1);
   EXPECT_FLOAT_EQ(s.contacts.t, 0.495f);
   EXPECT_EQ(s.contacts.maxHeight, 0.0f);
   const Collision& c = s.contacts.collision[0];
   EXPECT_EQ(c.object, fakeObject(0x40));
   EXPECT_EQ(c.face, 4);
   EXPECT_EQ(c.faceDot, 1.0f);
   EXPECT_EQ(c.normal.z, 1.0f);
   EXPECT_TRUE(isFootprintCorner(c.point, 0.0f)) << c.point.x << " " << c.point.y;
   EXPECT_FALSE(s.list.isEmpty());
   // The face test gave back the vertices it made: only the floor's four remain.
   EXPECT_EQ(s.list.mVertexList.size(), 4u);
}

TEST(ExtrudedPolyList, ShortMoveBacksOffByAtMostATenth)
{
   // Advance 1/32, bottom 1/64 above the floor: plain time 0.5; the shift is 0.2 * advance, so
   // the shifted time 0.3 lies more than 0.1 below and the time becomes 0.5 - 0.1.
   Sweep s(1.0f / 64.0f, Point3F(0, 0, -1.0f / 32.0f));
   emitFloor(s.list, 0.0f);
   ASSERT_EQ(s.contacts.count, 1);
   EXPECT_NEAR(s.contacts.t, 0.4f, 1e-6f);
}

TEST(ExtrudedPolyList, PolygonCrossingTheStartPlaneHitsAtTimeZero)
{
   // The slope z = x + 1 passes through the bottom face's plane inside the footprint; the part
   // behind the start is clipped off and the clipped edge lies on the start plane.
   Sweep s(1.0f, Point3F(0, 0, -2));
   const F32 r2 = 1.0f / mSqrt(2.0f);
   emitPolygon(s.list, {Point3F(-2, -2, -1), Point3F(-2, 2, -1), Point3F(2, 2, 3), Point3F(2, -2, 3)},
               PlaneF(-r2, 0, r2, -r2));
   s.list.adjustCollisionTime();
   ASSERT_EQ(s.contacts.count, 1);
   EXPECT_EQ(s.contacts.t, 0.0f);
   EXPECT_FLOAT_EQ(s.contacts.maxHeight, 1.0f);
   EXPECT_FLOAT_EQ(s.contacts.collision[0].faceDot, r2);
}

// A floor exactly in the start plane of the moving face has every vertex on the turned-round
// start plane, which counts as outside the sweep: the face test rejects it and no contact is
// reported, although a touching polygon is said to meet at time 0.
TEST(ExtrudedPolyList, FloorInTheStartPlaneGivesNoContact)
{
   Sweep s(0.0f, Point3F(0, 0, -2));
   emitFloor(s.list, 0.0f);
   s.list.adjustCollisionTime();
   EXPECT_EQ(s.contacts.count, 0);
   EXPECT_EQ(s.contacts.t, 2.0f);
}

TEST(ExtrudedPolyList, ContactAtTheEndOfTheMoveIsNoContact)
{
   Sweep s(2.0f, Point3F(0, 0, -2));
   emitFloor(s.list, 0.0f);
   EXPECT_EQ(s.contacts.count, 0);
   EXPECT_TRUE(s.list.isEmpty());
}

TEST(ExtrudedPolyList, SimultaneousContactsAreKeptAndEarlierOnesRestart)
{
   Sweep s(1.0f, Point3F(0, 0, -2));
   emitFloor(s.list, 0.0f, 10.0f, -10.0f, 0.0f);
   emitFloor(s.list, 0.0f, 10.0f, 0.0f, 10.0f);
   ASSERT_EQ(s.contacts.count, 2);
   EXPECT_FLOAT_EQ(s.contacts.t, 0.495f);

   // A ledge at 0.5: (0.5 - 0.01) / 2, earlier by far more than 0.0001: the list restarts.
   emitFloor(s.list, 0.5f, 0.25f);
   ASSERT_EQ(s.contacts.count, 1);
   EXPECT_FLOAT_EQ(s.contacts.t, 0.245f);
   EXPECT_FLOAT_EQ(s.contacts.maxHeight, 0.5f);

   // 0.00005 earlier still counts as the same time: kept beside it, height raised, time kept.
   emitFloor(s.list, 0.5001f, 0.25f);
   ASSERT_EQ(s.contacts.count, 2);
   EXPECT_FLOAT_EQ(s.contacts.t, 0.245f);
   EXPECT_FLOAT_EQ(s.contacts.maxHeight, 0.5001f);

   // Later than the earliest time: ignored.
   emitFloor(s.list, 0.0f);
   EXPECT_EQ(s.contacts.count, 2);
}

TEST(ExtrudedPolyList, PolygonFacingAlongTheMoveIsNeverAContact)
{
   Sweep s(1.0f, Point3F(0, 0, -2));
   emitPolygon(s.list, {Point3F(-5, -5, 0), Point3F(-5, 5, 0), Point3F(5, 5, 0), Point3F(5, -5, 0)},
               PlaneF(0, 0, -1, 0));
   EXPECT_EQ(s.contacts.count, 0);
   EXPECT_TRUE(s.list.isInterestedInPlane(PlaneF(0, 0, 1, 0)));
   EXPECT_FALSE(s.list.isInterestedInPlane(PlaneF(0, 0, -1, 0)));
}

TEST(ExtrudedPolyList, ZeroMoveHasNoActiveFace)
{
   Sweep s(0.5f, Point3F(0, 0, 0));
   for (const ExtrudedPolyList::SweptFace& f : s.list.mSweptFaces)
      EXPECT_FALSE(f.active);
   emitFloor(s.list, 0.0f);
   emitFloor(s.list, 1.0f);
   s.list.adjustCollisionTime();
   EXPECT_EQ(s.contacts.count, 0);
   EXPECT_EQ(s.contacts.t, 2.0f);
   // No interest normal: every plane is of interest.
   EXPECT_TRUE(s.list.isInterestedInPlane(PlaneF(0, 0, -1, 0)));
}

TEST(ExtrudedPolyList, DiagonalMovePicksTheMostOpposedFace)
{
   // Moving along (1, 0, -1): the +x and -z faces both advance 1; the floor opposes -z only.
   Sweep s(0.5f, Point3F(1, 0, -1));
   EXPECT_TRUE(s.list.mSweptFaces[2].active);
   EXPECT_TRUE(s.list.mSweptFaces[4].active);
   emitFloor(s.list, 0.0f);
   ASSERT_EQ(s.contacts.count, 1);
   EXPECT_EQ(s.contacts.collision[0].face, 4);
   EXPECT_FLOAT_EQ(s.contacts.t, 0.49f);
}

TEST(ExtrudedPolyList, EdgeOnWallIsFoundInTheSecondPass)
{
   // A wall (normal +x) under the box: no active face opposes it, so the second pass tests the
   // bottom face; its top edge at z = 0.5 is met halfway down to it.
   Sweep s(1.0f, Point3F(0, 0, -2));
   emitPolygon(s.list, {Point3F(0, -1, -1), Point3F(0, 1, -1), Point3F(0, 1, 0.5f), Point3F(0, -1, 0.5f)},
               PlaneF(1, 0, 0, 0));
   ASSERT_EQ(s.contacts.count, 1);
   EXPECT_FLOAT_EQ(s.contacts.t, 0.25f);
   EXPECT_EQ(s.contacts.collision[0].faceDot, 0.0f);
   EXPECT_FLOAT_EQ(s.contacts.maxHeight, 0.5f);
}

TEST(ExtrudedPolyList, PolygonOutsideTheSweepIsMissed)
{
   Sweep s(1.0f, Point3F(0, 0, -2));
   emitPolygon(s.list, {Point3F(2, -1, 0), Point3F(3, -1, 0), Point3F(3, 1, 0), Point3F(2, 1, 0)},
               PlaneF(0, 0, 1, 0));
   EXPECT_EQ(s.contacts.count, 0);
   EXPECT_EQ(s.list.mVertexList.size(), 4u);
}

TEST(ExtrudedPolyList, PlaneFromPointsIsUnitLength)
{
   Sweep s(1.0f, Point3F(0, 0, -2));
   s.list.setTransform(&Identity, Point3F(3, 3, 3));
   const U32 i = s.list.addPoint(Point3F(0, 0, 0));
   s.list.addPoint(Point3F(0, 1, 0));
   s.list.addPoint(Point3F(1, 0, 0));
   s.list.begin(0, 0);
   s.list.planeFromPoints(i, i + 1, i + 2);
   EXPECT_FLOAT_EQ(s.list.mPoly.plane.len(), 1.0f);
   EXPECT_EQ(s.list.mPoly.plane.z, 1.0f);
}

TEST(ExtrudedPolyList, BoxConvexFloorEmitsIntoTheSweep)
{
   // The floor is a box convex whose top face lies at z = 0; its bottom face faces along the
   // move and its sides lie outside the sweep, so only the top face is a contact.
   TestBox floor(Point3F(5, 5, 0.5f), Point3F(0, 0, -0.5f));
   floor.setObject(fakeObject(0x60));
   Sweep s(1.0f, Point3F(0, 0, -2));
   floor.getPolyList(&s.list);
   s.list.adjustCollisionTime();
   ASSERT_EQ(s.contacts.count, 1);
   EXPECT_FLOAT_EQ(s.contacts.t, 0.495f);
   EXPECT_EQ(s.contacts.collision[0].object, fakeObject(0x60));
   EXPECT_EQ(s.contacts.collision[0].normal.z, 1.0f);
}

TEST(ExtrudedPolyList, PolyhedronNeedingTooManyBoundingPlanesIsRefused)
{
   // Seventeen planes all facing the move need 34 bounding planes: refused, nothing reported.
   Polyhedron ph;
   for (U32 i = 0; i < 17; i++)
   {
      const F32 a = F32(i) * 0.3f;
      ph.planeList.push_back(PlaneF(0.1f * mCos(a), 0.1f * mSin(a), -1.0f, 0.0f));
   }
   ExtrudedPolyList list;
   CollisionList contacts;
   list.extrude(ph, Point3F(0, 0, -1));
   list.setVelocity(Point3F(0, 0, -1));
   list.setCollisionList(&contacts);
   for (const ExtrudedPolyList::SweptFace& f : list.mSweptFaces)
      EXPECT_FALSE(f.active);
   EXPECT_EQ(list.mPlaneList.size(), 0u);
   emitFloor(list, -0.5f);
   EXPECT_EQ(contacts.count, 0);
}

// ---- Early-out list --------------------------------------------------------------------------

namespace
{
/// Keeps -1 <= x, y, z <= 1.
void setUnitBoxPlanes(EarlyOutPolyList& list)
{
   for (U32 axis = 0; axis < 3; axis++)
   {
      Point3F n(0, 0, 0);
      n[axis] = 1.0f;
      list.mPlaneList.push_back(PlaneF(n.x, n.y, n.z, -1.0f));
      list.mPlaneList.push_back(PlaneF(-n.x, -n.y, -n.z, -1.0f));
   }
}
} // namespace

TEST(EarlyOutPolyList, NoClipPlanesMeansContentAtTheFirstPoint)
{
   EarlyOutPolyList list;
   EXPECT_TRUE(list.isEmpty());
   list.setTransform(&Identity, Unit);
   EXPECT_EQ(list.addPoint(Point3F(100, 0, 0)), 0u);
   EXPECT_FALSE(list.isEmpty());
   EXPECT_EQ(list.addPoint(Point3F(5, 5, 5)), 0u);
   EXPECT_EQ(list.mVertexList.size(), 1u);
}

TEST(EarlyOutPolyList, InsideVertexCountsEvenOnAPolygonFacingAway)
{
   EarlyOutPolyList list;
   setUnitBoxPlanes(list);
   list.mNormal.set(0, 0, 1);
   emitPolygon(list, {Point3F(0, 0, 0), Point3F(5, 0, 0), Point3F(5, 5, 0)}, PlaneF(0, 0, 1, 0));
   EXPECT_FALSE(list.isEmpty());
}

TEST(EarlyOutPolyList, StopsAtTheFirstSurvivingPolygon)
{
   EarlyOutPolyList list;
   setUnitBoxPlanes(list);
   // Entirely outside one plane: dropped, nothing found.
   emitPolygon(list, {Point3F(2, -5, 0), Point3F(3, -5, 0), Point3F(3, 5, 0)}, PlaneF(0, 0, 1, 0));
   EXPECT_TRUE(list.isEmpty());
   EXPECT_EQ(list.mPolyList.size(), 0u);

   // Every vertex outside, but the polygon crosses the box: it survives clipping.
   emitPolygon(list, {Point3F(-5, -5, 0), Point3F(5, -5, 0), Point3F(5, 5, 0), Point3F(-5, 5, 0)},
               PlaneF(0, 0, 1, 0), 3);
   EXPECT_FALSE(list.isEmpty());
   ASSERT_EQ(list.mPolyList.size(), 1u);
   EXPECT_EQ(list.mPolyList[0].material, 3u);
   EXPECT_EQ(list.mPolyList[0].vertexCount, 4u);
   const U32 verts = list.mVertexList.size();
   const U32 indices = list.mIndexList.size();

   // Everything after is ignored, except planes.
   emitPolygon(list, {Point3F(-5, -5, 0.5f), Point3F(5, -5, 0.5f), Point3F(5, 5, 0.5f)}, PlaneF(0, 0, 1, -0.5f));
   EXPECT_EQ(list.mPolyList.size(), 1u);
   EXPECT_EQ(list.mVertexList.size(), verts);
   EXPECT_EQ(list.mIndexList.size(), indices);
   EXPECT_EQ(list.addPlane(PlaneF(0, 0, 1, 0)), 0u);
   EXPECT_EQ(list.addPlane(PlaneF(0, 1, 0, 0)), 1u);

   list.clear();
   EXPECT_TRUE(list.isEmpty());
   EXPECT_EQ(list.mPlaneList.size(), 6u);
}
