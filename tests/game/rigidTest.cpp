// The rigid body on its own: inertia, energy, impulses, single contacts with restitution and
// friction, rest, and the semi-explicit step.
#include "game/rigid.h"
#include "math/mMathFn.h"

#include <cmath>
#include <cstring>

#include <gtest/gtest.h>

namespace
{
void expectPoint(const Point3F& expected, const Point3F& actual, F32 tol = 1e-5f)
{
   EXPECT_NEAR(expected.x, actual.x, tol);
   EXPECT_NEAR(expected.y, actual.y, tol);
   EXPECT_NEAR(expected.z, actual.z, tol);
}

/// A body of the given mass with box inertia, moving at v.
RigidBody movingBody(F32 mass, const Point3F& v)
{
   RigidBody body;
   body.mass = mass;
   body.invMass = 1.0f / mass;
   body.setBoxInertia(Point3F(1, 1, 1));
   body.linearMomentum = v * mass;
   body.updateVelocity();
   return body;
}
} // namespace

TEST(RigidBody, BoxInertiaIsComputedInDoubleAndInverted)
{
   RigidBody body;
   body.mass = 12.0f;
   body.invMass = 1.0f / 12.0f;
   body.setBoxInertia(Point3F(2, 4, 6));
   EXPECT_EQ(body.objectInertia(0, 0), 52.0f);
   EXPECT_EQ(body.objectInertia(1, 1), 40.0f);
   EXPECT_EQ(body.objectInertia(2, 2), 20.0f);
   EXPECT_EQ(body.objectInertia(3, 3), 1.0f);
   EXPECT_FLOAT_EQ(body.invObjectInertia(0, 0), 1.0f / 52.0f);
   EXPECT_FLOAT_EQ(body.invObjectInertia(2, 2), 1.0f / 20.0f);
   // Unrotated, the world inverse inertia is the object one.
   EXPECT_FLOAT_EQ(body.invWorldInertia(1, 1), 1.0f / 40.0f);

   body.setSphereInertia();
   EXPECT_FLOAT_EQ(body.objectInertia(0, 0), 4.8f);
   EXPECT_FLOAT_EQ(body.invObjectInertia(1, 1), 1.0f / 4.8f);
}

TEST(RigidBody, KineticEnergyCountsLinearAndAngularMotion)
{
   RigidBody body = movingBody(3.0f, Point3F(2, 0, 0));
   EXPECT_FLOAT_EQ(body.kineticEnergy(), 6.0f);

   // Turning at 2 rad/s about z with inertia 2 (mass 12, box 1 x 1: 12/12 x 2) adds 0.5 x 2 x 4.
   RigidBody turning = movingBody(12.0f, Point3F(0, 0, 0));
   turning.angularMomentum.set(0, 0, 4);
   turning.updateVelocity();
   expectPoint(Point3F(0, 0, 2), turning.angularVelocity);
   EXPECT_FLOAT_EQ(turning.kineticEnergy(), 4.0f);
}

TEST(RigidBody, ImpulsesChangeBothMomentaAndWakeTheBody)
{
   RigidBody body = movingBody(2.0f, Point3F(0, 0, 0));
   body.atRest = true;
   // An impulse on the far side of the centre along +y turns the body about -z.
   body.applyImpulse(Point3F(0, 1, 0), Point3F(10, 0, 0));
   EXPECT_FALSE(body.atRest);
   expectPoint(Point3F(5, 0, 0), body.linearVelocity);
   expectPoint(Point3F(0, 0, -10), body.angularMomentum);
   // Box inertia of mass 2 about z: 2/12 x 2 = 1/3, so omega = -30.
   expectPoint(Point3F(0, 0, -30), body.angularVelocity, 1e-4f);

   const Point3F r(0, 1, 0);
   expectPoint(Point3F(5 + 30, 0, 0), body.pointVelocity(r), 1e-4f);
   // At a lever arm along the direction the rotation plays no part.
   EXPECT_FLOAT_EQ(body.effectiveMass(Point3F(1, 0, 0), Point3F(1, 0, 0)), 2.0f);
}

struct ContactCase
{
   const char* name;
   F32 restitution;
   F32 friction;
   Point3F velocity;      // of the body, at the contact below its centre
   Point3F expected;      // its velocity after the contact
   bool changesMomentum;
};

void PrintTo(const ContactCase& c, std::ostream* os)
{
   *os << c.name;
}

class RigidContact : public ::testing::TestWithParam<ContactCase>
{
};

// The contact lies straight below the centre, with the normal up: head-on contacts and sliding
// ones, where friction can stop the slide but never reverse it.
TEST_P(RigidContact, ResolvesOneContact)
{
   const ContactCase& c = GetParam();
   RigidBody body = movingBody(1.0f, c.velocity);
   body.restitution = c.restitution;
   body.friction = c.friction;
   body.atRest = true;
   const Point3F before = body.linearMomentum;
   EXPECT_TRUE(body.resolveCollision(Point3F(0, 0, 0), Point3F(0, 0, 1)));
   EXPECT_FALSE(body.atRest);
   if (!c.changesMomentum)
   {
      EXPECT_EQ(before, body.linearMomentum);
      expectPoint(Point3F(0, 0, 0), body.angularMomentum);
      return;
   }
   EXPECT_NEAR(c.expected.z, body.linearVelocity.z, 1e-5f);
   if (c.friction == 0.0f)
      expectPoint(c.expected, body.linearVelocity);
   else
   {
      // The contact point's sliding is slowed towards 0, never past it.
      const Point3F r(0, 0, 0);
      const Point3F atPoint = body.pointVelocity(r);
      EXPECT_GE(atPoint.x * c.velocity.x, -1e-6f);
      EXPECT_LT(mFabs(atPoint.x), mFabs(c.velocity.x));
   }
}

INSTANTIATE_TEST_SUITE_P(
   Cases, RigidContact,
   ::testing::Values(ContactCase{"ElasticReversesTheApproach", 1.0f, 0.0f, Point3F(0, 0, -2), Point3F(0, 0, 2), true},
                     ContactCase{"InelasticCancelsIt", 0.0f, 0.0f, Point3F(0, 0, -2), Point3F(0, 0, 0), true},
                     ContactCase{"SeparatingPointGetsNothing", 1.0f, 0.5f, Point3F(1, 0, 3), Point3F(), false},
                     ContactCase{"MovingAlongTheSurfaceWithoutFriction", 0.5f, 0.0f, Point3F(3, 0, 0),
                                 Point3F(3, 0, 0), true},
                     ContactCase{"WeakFrictionSlows", 0.0f, 0.1f, Point3F(3, 0, -1), Point3F(0, 0, 0), true},
                     ContactCase{"StrongFrictionStopsButNeverReverses", 0.0f, 100.0f, Point3F(0.5f, 0, -1),
                                 Point3F(0, 0, 0), true}),
   [](const ::testing::TestParamInfo<ContactCase>& info) { return std::string(info.param.name); });

TEST(RigidBody, AContactWithNoSlidingGetsNoFriction)
{
   // Straight down on a point below the centre: the impulse is all along the normal.
   RigidBody body = movingBody(1.0f, Point3F(0, 0, -1));
   body.restitution = 0.0f;
   body.friction = 1.0f;
   body.resolveCollision(Point3F(0, 0, -0.5f), Point3F(0, 0, 1));
   expectPoint(Point3F(0, 0, 0), body.linearVelocity);
   expectPoint(Point3F(0, 0, 0), body.angularMomentum);
}

TEST(RigidBody, AtRestIntegratesToTheSamePlace)
{
   RigidBody body = movingBody(1.0f, Point3F(1, 2, 3));
   body.angularMomentum.set(0.1f, 0.2f, 0.3f);
   body.updateVelocity();
   body.setTransform(MatrixF(Point3F(0.3f, 0.2f, 0.1f), Point3F(4, 5, 6)));
   body.setAtRest();
   expectPoint(Point3F(0, 0, 0), body.linearVelocity, 0.0f);
   expectPoint(Point3F(0, 0, 0), body.angularVelocity, 0.0f);
   const Point3F position = body.position;
   const QuatF orientation = body.orientation;
   body.integrate(0.032f);
   EXPECT_EQ(position, body.position);
   EXPECT_EQ(orientation, body.orientation);
}

TEST(RigidBody, TheStepMovesByTheVelocityOfBeforeIt)
{
   RigidBody body = movingBody(2.0f, Point3F(1, 0, 0));
   body.force.set(0, 0, -40);
   body.integrate(0.5f);
   // Position from the old velocity; the force only changes the momentum.
   EXPECT_EQ(Point3F(0.5f, 0, 0), body.position);
   expectPoint(Point3F(1, 0, -10), body.linearVelocity, 0.0f);
   EXPECT_TRUE(body.orientation.isIdentity());
}

TEST(RigidBody, AngularVelocityTurnsTheBodyInWorldSpace)
{
   // Identity inertia, pi rad/s about z for half a second: +x turns into +y.
   RigidBody body;
   body.angularMomentum.set(0, 0, M_PI_F);
   body.updateVelocity();
   body.integrate(0.5f);
   MatrixF m;
   body.getTransform(&m);
   expectPoint(Point3F(0, 1, 0), m.getColumn(0));
   expectPoint(Point3F(0, 0, 0), body.position);

   // About an off-centre centre of mass the origin swings round it.
   RigidBody offset;
   offset.setCenterOfMass(Point3F(1, 0, 0));
   offset.angularMomentum.set(0, 0, M_PI_F);
   offset.updateVelocity();
   offset.integrate(1.0f);
   expectPoint(Point3F(2, 0, 0), offset.position);
   expectPoint(Point3F(1, 0, 0), offset.worldCenterOfMass);
}

namespace
{
/// Same bits, or both NaN (a NaN's sign and payload follow the compiler's operand order).
bool sameFloat(F32 a, F32 b)
{
   return (std::isnan(a) && std::isnan(b)) || std::memcmp(&a, &b, sizeof(F32)) == 0;
}

struct CentreCase
{
   const char* name;
   QuatF orientation;
   Point3F position;
   Point3F centre;
};

void PrintTo(const CentreCase& c, std::ostream* os)
{
   *os << c.name;
}

class RigidCentre : public ::testing::TestWithParam<CentreCase>
{
};
} // namespace

// The world centre of mass is the body-space centre turned by the orientation plus the position;
// a centre at the origin skips the turn where that gives the same bits. The zeros the turn
// yields carry signs, which show beside a zero coordinate of the position, and an orientation
// too short to invert makes them NaN.
TEST_P(RigidCentre, TheWorldCentreIsTheTurnedCentrePlusThePosition)
{
   const CentreCase& c = GetParam();
   RigidBody body;
   body.orientation = c.orientation;
   body.position = c.position;
   body.setCenterOfMass(c.centre);
   Point3F turned;
   c.orientation.mulP(c.centre, &turned);
   const Point3F expected = turned + c.position;
   EXPECT_TRUE(sameFloat(expected.x, body.worldCenterOfMass.x)) << expected.x << " " << body.worldCenterOfMass.x;
   EXPECT_TRUE(sameFloat(expected.y, body.worldCenterOfMass.y)) << expected.y << " " << body.worldCenterOfMass.y;
   EXPECT_TRUE(sameFloat(expected.z, body.worldCenterOfMass.z)) << expected.z << " " << body.worldCenterOfMass.z;
}

INSTANTIATE_TEST_SUITE_P(
   Cases, RigidCentre,
   ::testing::Values(
      CentreCase{"Upright", QuatF(0, 0, 0, 1), Point3F(1, 2, 3), Point3F(0, 0, 0)},
      CentreCase{"TurnedToANegativeZeroBesideOne", QuatF(0.5f, 0.5f, -0.5f, -0.5f), Point3F(1, 2, -0.0f),
                 Point3F(0, 0, 0)},
      CentreCase{"NegativeZerosTurnedBesideOne", QuatF(0.5f, 0.5f, -0.5f, -0.5f), Point3F(-0.0f, 0.0f, 3),
                 Point3F(-0.0f, -0.0f, 0)},
      CentreCase{"TooShortToInvert", QuatF(1e-22f, 0, 0, 1e-22f), Point3F(1, 2, 3), Point3F(0, 0, 0)},
      CentreCase{"LongEnoughToInvert", QuatF(2e-19f, 0, 0, 0), Point3F(1, 2, 3), Point3F(0, 0, 0)},
      CentreCase{"UnderflowingToALengthOfZero", QuatF(1e-30f, 0, 0, 0), Point3F(1, 2, 3), Point3F(0, 0, 0)},
      CentreCase{"OverflowingTheLength", QuatF(3e20f, 1, 0, 1), Point3F(1, 2, 3), Point3F(0, 0, 0)},
      CentreCase{"InfiniteOrientation", QuatF(INFINITY, 0, 0, 1), Point3F(1, 2, 3), Point3F(0, 0, 0)},
      CentreCase{"NaNPosition", QuatF(0, 0, 0.6f, 0.8f), Point3F(NAN, 2, 3), Point3F(0, 0, 0)},
      CentreCase{"OffTheOrigin", QuatF(0, 0, 0.6f, 0.8f), Point3F(1, 2, 3), Point3F(0.5f, 0, -0.25f)}),
   [](const ::testing::TestParamInfo<CentreCase>& info) { return std::string(info.param.name); });

TEST(RigidBody, SpinningAboutACentreAtTheOriginNeverMovesTheBody)
{
   RigidBody body;
   body.setBoxInertia(Point3F(1, 2, 0.5f));
   body.setTransform(MatrixF(Point3F(0.1f, 0.2f, 0.3f), Point3F(1e-3f, 5, -7)));
   body.angularMomentum.set(0.3f, -0.2f, 1.0f);
   body.updateVelocity();
   const Point3F position = body.position;
   for (S32 i = 0; i < 100; i++)
      body.integrate(0.008f);
   EXPECT_FALSE(body.orientation == QuatF(MatrixF(Point3F(0.1f, 0.2f, 0.3f))));
   EXPECT_EQ(0, std::memcmp(&position, &body.position, sizeof(Point3F)));
   EXPECT_EQ(0, std::memcmp(&position, &body.worldCenterOfMass, sizeof(Point3F)));
}
