/*
 * Checks geometry helpers: angles and frames from directions, transformed boxes, random
 * directions, box collisions, and quaternions. Expected values are worked by hand for simple
 * inputs or reached by a second route, such as a matrix beside a quaternion. The tests share no
 * fixture. Random directions come from a generator that is not seeded here, so they are checked by
 * their bounds and not by exact values.
 */
#include "math/mathUtils.h"
#include "math/mQuat.h"
#include <gtest/gtest.h>

TEST(MathUtils, AnglesFromVector)
{
   F32 yaw, pitch;
   MathUtils::getAnglesFromVector(Point3F(0, -1, 0), yaw, pitch);
   EXPECT_NEAR(yaw, M_PI_F, 1e-6f);
   EXPECT_EQ(pitch, 0.0f);
   // A horizontal part this small counts as none, so yaw is 0 and not the quarter turn that +x
   // would suggest.
   MathUtils::getAnglesFromVector(Point3F(0.005f, 0, 0), yaw, pitch);
   EXPECT_EQ(yaw, 0.0f);
   EXPECT_EQ(pitch, 0.0f);
   MathUtils::getAnglesFromVector(Point3F(-1, 0, 0), yaw, pitch);
   // The -x direction reads as three quarters of a turn, not as minus one quarter.
   EXPECT_NEAR(yaw, 1.5f * M_PI_F, 1e-6f);
   // Straight up has no heading, so yaw falls back to 0.
   MathUtils::getAnglesFromVector(Point3F(0, 0, 2), yaw, pitch);
   EXPECT_EQ(yaw, 0.0f);
   EXPECT_NEAR(pitch, M_HALFPI_F, 1e-6f);

   Point3F v;
   MathUtils::getVectorFromAngles(v, 0.7f, 0.3f);
   MathUtils::getAnglesFromVector(v, yaw, pitch);
   EXPECT_NEAR(yaw, 0.7f, 1e-6f);
   EXPECT_NEAR(pitch, 0.3f, 1e-6f);
}

TEST(MathUtils, OrientFromDirection)
{
   // Column 1 is the given direction. A vertical one fixes no sideways axis, so a set choice is
   // expected for the other two columns.
   const MatrixF up = MathUtils::createOrientFromDir(Point3F(0, 0, 1));
   EXPECT_TRUE(up.getColumn(0).equal(Point3F(0, -1, 0)));
   EXPECT_TRUE(up.getColumn(1).equal(Point3F(0, 0, 1)));
   EXPECT_TRUE(up.getColumn(2).equal(Point3F(-1, 0, 0)));

   // The direction is not normalised: its length 2 carries into column 1 and, through the cross
   // product with the unit column 0, into column 2. Callers who want a pure rotation must pass a
   // unit vector.
   const MatrixF fwd = MathUtils::createOrientFromDir(Point3F(0, 2, 0));
   EXPECT_TRUE(fwd.getColumn(0).equal(Point3F(1, 0, 0)));
   EXPECT_TRUE(fwd.getColumn(1).equal(Point3F(0, 2, 0)));
   EXPECT_TRUE(fwd.getColumn(2).equal(Point3F(0, 0, 2)));
}

TEST(MathUtils, TransformBoundingBox)
{
   const Box3F box(0, 0, 0, 1, 2, 3);
   Box3F out;
   // The scale applies first, then the rotation, then the translation: x spans 0 to 2 after the
   // turn and 10 to 12 after the move.
   MathUtils::transformBoundingBox(box, MatrixF(Point3F(0, 0, M_HALFPI_F), Point3F(10, 0, 0)),
                                   Point3F(2, 1, 1), out);
   // Scaled to (0,0,0)-(2,2,3); the z rotation takes (x, y) to (y, -x).
   EXPECT_NEAR(out.min.x, 10.0f, 1e-5f);
   EXPECT_NEAR(out.max.x, 12.0f, 1e-5f);
   EXPECT_NEAR(out.min.y, -2.0f, 1e-5f);
   EXPECT_NEAR(out.max.y, 0.0f, 1e-5f);
   EXPECT_NEAR(out.max.z, 3.0f, 1e-5f);
}

TEST(MathUtils, RandomDirStaysInTiltCone)
{
   const Point3F axis(0, 0, 3);
   for (U32 i = 0; i < 50; i++)
   {
      // The tilt away from the axis is limited to 10 to 20 degrees, and the turn around it is
      // free. The result keeps the axis length of 3.
      const Point3F d = MathUtils::randomDir(axis, 10.0f, 20.0f, 0.0f, 360.0f);
      EXPECT_NEAR(d.len(), 3.0f, 1e-4f);
      // Both vectors have length 3, so their dot product is divided by 9 to get the cosine. The
      // clamp keeps a rounding error just beyond 1 from making the arc cosine a NaN.
      const F32 tilt = mRadToDeg(mAcos(mClampF(mDot(d, axis) / 9.0f, -1.0f, 1.0f)));
      EXPECT_GE(tilt, 10.0f - 1e-2f);
      EXPECT_LE(tilt, 20.0f + 1e-2f);
   }
}

TEST(Box3F, CollideLine)
{
   const Box3F box(0, 0, 0, 1, 1, 1);
   F32 t;
   Point3F n;
   ASSERT_TRUE(box.collideLine(Point3F(-1, 0.5f, 0.5f), Point3F(2, 0.5f, 0.5f), &t, &n));
   // t is the fraction of the segment at the entry point: x runs from -1 to 2 and meets the face x
   // = 0 after 1 of 3 units. The normal points out of the face that was hit.
   EXPECT_NEAR(t, 1.0f / 3.0f, 1e-6f);
   EXPECT_TRUE(n.equal(Point3F(-1, 0, 0)));

   ASSERT_TRUE(box.collideLine(Point3F(0.5f, 3, 0.5f), Point3F(0.5f, -1, 0.5f), &t, &n));
   EXPECT_NEAR(t, 0.5f, 1e-6f);
   EXPECT_TRUE(n.equal(Point3F(0, 1, 0)));

   // The outputs may be left out when only the answer matters.
   EXPECT_FALSE(box.collideLine(Point3F(-1, 2, 0.5f), Point3F(2, 2, 0.5f)));  // outside on y
   EXPECT_FALSE(box.collideLine(Point3F(-1, 0.5f, 0.5f), Point3F(-0.5f, 0.5f, 0.5f))); // short
   // Leaves the y slab (t = 0.25) before it enters the x slab (t = 2/3).
   EXPECT_FALSE(box.collideLine(Point3F(-1, 0.5f, 0.5f), Point3F(0.5f, 2.5f, 0.5f)));

   // Starting inside: t = 0 and the zero normal.
   ASSERT_TRUE(box.collideLine(Point3F(0.5f, 0.5f, 0.5f), Point3F(3, 0.5f, 0.5f), &t, &n));
   EXPECT_EQ(t, 0.0f);
   EXPECT_TRUE(n.isZero());
}

TEST(Box3F, CollideOrientedBox)
{
   const Box3F box(-1, -1, -1, 1, 1, 1);
   const Point3F half(1, 1, 1);
   EXPECT_TRUE(box.collideOrientedBox(half, MatrixF(Point3F(0, 0, 0), Point3F(2, 0, 0))));  // touching
   EXPECT_FALSE(box.collideOrientedBox(half, MatrixF(Point3F(0, 0, 0), Point3F(2.01f, 0, 0))));
   // Turned 45 degrees about z, its corner reaches sqrt2 from its centre along x.
   const MatrixF turned(Point3F(0, 0, M_PI_F / 4.0f), Point3F(2.3f, 0, 0));
   // The reach along x is 1 + 1.414 = 2.414, so a centre at 2.3 overlaps and one at 2.5 does not.
   EXPECT_TRUE(box.collideOrientedBox(half, turned));
   const MatrixF turnedFar(Point3F(0, 0, M_PI_F / 4.0f), Point3F(2.5f, 0, 0));
   EXPECT_FALSE(box.collideOrientedBox(half, turnedFar));
   // Separated only along the cross product of this box's y axis and the other's x axis (no
   // face axis separates them, checked by projecting the corners); 10% closer they overlap.
   const Point3F angles(1.01f, -0.07f, 0.42f);
   EXPECT_FALSE(box.collideOrientedBox(half, MatrixF(angles, Point3F(-2.1f, 0.8f, 2.2f))));
   EXPECT_TRUE(box.collideOrientedBox(half, MatrixF(angles, Point3F(-2.1f, 0.8f, 2.2f) * 0.9f)));
}

TEST(QuatF, SlerpTakesShortArc)
{
   const QuatF identity(0, 0, 0, 1);
   const QuatF quarter(AngAxisF(Point3F(0, 0, 1), M_HALFPI_F));
   QuatF half;
   half.slerp(identity, quarter, 0.5f);
   AngAxisF aa(half);
   EXPECT_NEAR(aa.angle, M_PI_F / 4.0f, 1e-5f);
   EXPECT_NEAR(aa.axis.z, 1.0f, 1e-5f);

   // A quaternion and its negation are the same rotation, so slerp must flip one of them to take
   // the short way and give the same half as before.
   const QuatF negated(-quarter.x, -quarter.y, -quarter.z, -quarter.w);
   QuatF halfNeg;
   halfNeg.slerp(identity, negated, 0.5f);
   EXPECT_NEAR(halfNeg.z, half.z, 1e-6f);
   EXPECT_NEAR(halfNeg.w, half.w, 1e-6f);

   QuatF ext;
   // The quarter turn is taken as the state at 0.5 and carried on to 1, which makes a half turn.
   // At half a turn an axis and its opposite describe the same rotation, so the sign of z is
   // ignored.
   ext.extrapolate(identity, quarter, 0.5f);
   aa.set(ext);
   EXPECT_NEAR(aa.angle, M_PI_F, 1e-3f);
   EXPECT_NEAR(std::fabs(aa.axis.z), 1.0f, 1e-3f);
}

TEST(QuatF, AlgebraAgreesWithMatrices)
{
   const QuatF a(AngAxisF(Point3F(0, 0, 1), 0.4f));
   const QuatF b(AngAxisF(Point3F(1, 0, 0), 0.9f));
   // mulP rotates as the quaternion's matrix does.
   const Point3F p(1, 2, 3);
   Point3F viaQuat, viaMatrix;
   a.mulP(p, &viaQuat);
   MatrixF m;
   a.setMatrix(&m);
   m.mulV(p, &viaMatrix);
   EXPECT_NEAR(viaQuat.x, viaMatrix.x, 1e-5f);
   EXPECT_NEAR(viaQuat.y, viaMatrix.y, 1e-5f);
   EXPECT_NEAR(viaQuat.z, viaMatrix.z, 1e-5f);

   QuatF ab;
   ab.mul(a, b);
   QuatF inv = ab;
   inv.inverse();
   QuatF unit;
   // A product with its inverse must be the identity, 0 0 0 1, whatever a and b are.
   unit.mul(ab, inv);
   EXPECT_NEAR(unit.w, 1.0f, 1e-6f);
   EXPECT_NEAR(unit.x, 0.0f, 1e-6f);

   QuatF scaled(0, 0, 0, 2);
   scaled.inverse();
   // The inverse divides by the squared length, 2 / 4 = 0.5; only negating x, y and z would leave
   // 2.
   EXPECT_EQ(scaled.w, 0.5f);
   QuatF zero(0, 0, 0, 0);
   // A zero quaternion cannot be scaled to unit length, so normalize makes it the identity.
   EXPECT_TRUE(zero.normalize().isIdentity());
}
