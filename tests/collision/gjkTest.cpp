#include "collision/gjk.h"
#include "testConvex.h"

#include <gtest/gtest.h>

namespace
{
void expectPoint(const Point3F& expected, const Point3F& actual, F32 tol)
{
   EXPECT_NEAR(expected.x, actual.x, tol);
   EXPECT_NEAR(expected.y, actual.y, tol);
   EXPECT_NEAR(expected.z, actual.z, tol);
}

/// A state set up between a and b at their own transforms, asked for the distance.
struct Pair
{
   GjkCollisionState state;
   F32 result;
   Pair(Convex& a, Convex& b, F32 dontCare = 1e30f)
   {
      state.set(&a, &b, a.getTransform(), b.getTransform());
      result = state.distance(a.getTransform(), b.getTransform(), dontCare);
   }
};

const Point3F Half(1, 1, 1);
} // namespace

TEST(GjkCollisionState, BoxDistancesAndSeparatingVectors)
{
   TestBox a(Half, Point3F(0, 0, 0));
   struct Case
   {
      Point3F bCentre;
      F32 dist;
      Point3F v;
   };
   const F32 r2 = mSqrt(2.0f);
   const Case cases[] = {
      {Point3F(4, 0, 0), 2.0f, Point3F(-2, 0, 0)},
      {Point3F(3, 3, 0), r2, Point3F(-1, -1, 0)},
      {Point3F(0, 0, -5), 3.0f, Point3F(0, 0, 3)},
      {Point3F(3, 3, 3), mSqrt(3.0f), Point3F(-1, -1, -1)},
   };
   for (const Case& c : cases)
   {
      TestBox b(Half, c.bCentre);
      Pair pair(a, b);
      EXPECT_NEAR(pair.result, c.dist, 1e-5f);
      EXPECT_NEAR(pair.state.dist, c.dist, 1e-5f);
      expectPoint(c.v, pair.state.v, 1e-5f);
   }
}

TEST(GjkCollisionState, RotatedBoxMeetsWithItsCorner)
{
   // b turned 45 degrees about z at (4, 0, 0): its corner reaches x = 4 - sqrt 2.
   TestBox a(Half, Point3F(0, 0, 0));
   TestBox b(Half, Point3F(0, 0, 0));
   b.transform.set(Point3F(0, 0, M_PI_F / 4.0f), Point3F(4, 0, 0));
   Pair pair(a, b);
   EXPECT_NEAR(pair.result, 3.0f - mSqrt(2.0f), 1e-4f);
   expectPoint(Point3F(-(3.0f - mSqrt(2.0f)), 0, 0), pair.state.v, 1e-4f);
}

TEST(GjkCollisionState, OverlappingBoxesGiveZero)
{
   TestBox a(Half, Point3F(0, 0, 0));
   const Point3F centres[] = {Point3F(0.5f, 0.2f, 0.1f), Point3F(0, 0, 0), Point3F(1.9f, 1.9f, 1.9f)};
   for (const Point3F& c : centres)
   {
      TestBox b(Half, c);
      Pair pair(a, b);
      EXPECT_LE(pair.result, 0.001f) << c.x;
   }
}

TEST(GjkCollisionState, DontCareDistanceReturnsTheLowerBound)
{
   TestBox a(Half, Point3F(0, 0, 0));
   TestBox b(Half, Point3F(10, 0, 0));
   Pair pair(a, b, 2.0f);
   EXPECT_FLOAT_EQ(pair.result, 8.0f);
   EXPECT_FLOAT_EQ(pair.state.dist, 10.0f); // the initial vector's length
   EXPECT_EQ(GjkCollisionState::iterations, 0);
}

TEST(GjkCollisionState, SwapGivesTheSameDistanceAndTheNegatedVector)
{
   TestBox a(Half, Point3F(0, 0, 0));
   TestBox b(Half, Point3F(3, 3, 0));
   Pair pair(a, b);
   CollisionStateList* nodeA = pair.state.mStateNodeA;
   pair.state.swap();
   EXPECT_EQ(pair.state.a, &b);
   EXPECT_EQ(pair.state.mStateNodeB, nodeA);
   expectPoint(Point3F(1, 1, 0), pair.state.v, 1e-5f);
   const F32 d = pair.state.distance(b.transform, a.transform, 1e30f);
   EXPECT_NEAR(d, mSqrt(2.0f), 1e-5f);
   expectPoint(Point3F(1, 1, 0), pair.state.v, 1e-5f);
}

TEST(GjkCollisionState, SpheresAndBoxes)
{
   TestSphere s1(1.0f, Point3F(0, 0, 0));
   TestSphere s2(0.5f, Point3F(3, 4, 0));
   Pair spheres(s1, s2);
   // Against a curved surface the iteration stops once the distance is within the relative
   // error; the direction then still wobbles on the order of its square root.
   EXPECT_NEAR(spheres.result, 3.5f, 1e-3f);
   expectPoint(Point3F(-3.5f * 0.6f, -3.5f * 0.8f, 0), spheres.state.v, 2e-2f);

   TestBox box(Half, Point3F(0, 0, 0));
   TestSphere side(1.0f, Point3F(3, 0, 0));
   Pair faceCase(box, side);
   EXPECT_NEAR(faceCase.result, 1.0f, 1e-3f);
   expectPoint(Point3F(-1, 0, 0), faceCase.state.v, 2e-2f);

   // Nearest to the box's edge at (1, 1, z): sqrt(8) - 1.
   TestSphere diagonal(1.0f, Point3F(3, 3, 0));
   Pair edgeCase(box, diagonal);
   EXPECT_NEAR(edgeCase.result, mSqrt(8.0f) - 1.0f, 1e-3f);
}

TEST(GjkCollisionState, PolygonAgainstBox)
{
   TestBox box(Half, Point3F(0, 0, 0));
   TestPolygon tri({Point3F(-1, -1, 3), Point3F(1, -1, 3), Point3F(0, 1, 3)});
   Pair above(box, tri);
   EXPECT_NEAR(above.result, 2.0f, 1e-5f);
   expectPoint(Point3F(0, 0, -2), above.state.v, 1e-5f);

   // A triangle standing off the box's +x face, placed by a translation: 0.5 away.
   TestPolygon wall({Point3F(0, -5, -5), Point3F(0, 5, -5), Point3F(0, 0, 5)});
   wall.transform.setPosition(Point3F(1.5f, 0, 0));
   Pair beside(box, wall);
   EXPECT_NEAR(beside.result, 0.5f, 1e-5f);
   expectPoint(Point3F(-0.5f, 0, 0), beside.state.v, 1e-5f);
}

TEST(GjkCollisionState, ScaledPlacementIsHonoured)
{
   // a stretched three times along x by its matrix: its +x face at x = 3.
   TestBox a(Half, Point3F(0, 0, 0));
   TestBox b(Half, Point3F(5, 0, 0));
   MatrixF a2w(true);
   a2w.scale(Point3F(3, 1, 1));
   GjkCollisionState state;
   state.set(&a, &b, a2w, b.transform);
   EXPECT_NEAR(state.distance(a2w, b.transform, 1e30f), 1.0f, 1e-5f);
}

TEST(GjkCollisionState, RepeatedSupportPointEndsTheIteration)
{
   StuckConvex a;
   a.supportPoint.set(0, 0, 0);
   TestBox b(Half, Point3F(5, 0, 0));
   Pair pair(a, b);
   // The only point of a is the origin; b's nearest corner region is its -x face at 4.
   EXPECT_NEAR(pair.result, 4.0f, 1e-5f);
   EXPECT_LE(GjkCollisionState::iterations, 3);
}

TEST(GjkCollisionState, DestructorReturnsItsNodes)
{
   TestBox a(Half, Point3F(0, 0, 0));
   TestBox b(Half, Point3F(3, 0, 0));
   CollisionStateList* first;
   {
      GjkCollisionState s;
      s.set(&a, &b, a.transform, b.transform);
      s.mStateNodeA->linkAfter(&a.getStateList());
      s.mStateNodeB->linkAfter(&b.getStateList());
      first = s.mStateNodeA;
   }
   EXPECT_TRUE(a.getStateList().isEmpty());
   EXPECT_TRUE(b.getStateList().isEmpty());
   GjkCollisionState again;
   again.set(&a, &b, a.transform, b.transform);
   EXPECT_TRUE(again.mStateNodeA == first || again.mStateNodeB == first);
}
