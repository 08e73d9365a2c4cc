// Flying vehicles in a server world with nothing below them: free fall against the float32
// reference (data/flyingVehicleReference.py) in 0, 1, 2 and 4 sub-steps, the vertical jets with
// their energy, the flight ceiling, the lift and contrail tables, the datablock's wire form
// and bit count, the ghost's layout, warp and refusals, its jet threads and emitters, and the
// chase camera's lag.
#include "../shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/aiConnection.h"
#include "game/vehicles/flyingVehicle.h"
#include "game/fx/particleEmitter.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cmath>
#include <cstring>
#include <iterator>
#include <limits>
#include <vector>

namespace
{
// Fixture for the flying vehicle tests. jet() makes the datablock Jet and the vehicle J,
// ghostedJet() adds a local client and its ghost, and fly() advances both sides together. mServer
// and mClient are the two ends of the local connection.
class FlyingVehicleTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      // The shape loader is registered by extension, so this has to be done before any datablock
      // loads jet.dts.
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("jet.dts");
   }

   /// A jet datablock of mass 100 and drag 0 with extra fields, and a jet of it made in a
   /// scheduled call, so that it ticks from the next tick on.
   void jet(const std::string& fields = "", const char* position = "0 0 100")
   {
      // The extra fields come after mass and drag, and the last assignment of a field wins: a test
      // can pass "mass = 1;" to replace the 100.
      run("datablock FlyingVehicleData(Jet) { shapeFile = \"" + at("jet.dts") + "\"; mass = 100; drag = 0; " +
          fields + " };"
                   "new FlyingVehicle(J) { dataBlock = Jet; position = \"" +
          position + "\"; };");
   }

   /// A jet at "0 0 100" in scope of a local client; its ghost there.
   FlyingVehicle* ghostedJet(const std::string& fields = "")
   {
      // J is put in scope before the client connects, so the exchanges that follow can carry its
      // ghost over. The result is null if no ghost arrived; callers assert on it.
      jet(fields);
      run("J.setScopeAlways();");
      connectLocally();
      exchange(2);
      return ghostOf<FlyingVehicle>(vehicle());
   }

   /// Server ticks, each followed by the packets both ways and a frame of the ghost's effects
   /// with the state the update brought (a client tick in between would run the ghost's own
   /// prediction first).
   void fly(U32 ticks)
   {
      // The order matters: the tick changes the server's state, the exchange brings it to the
      // ghost, and the frame then lets threads, emitters and the camera react to it. The ghost is
      // looked up anew each time and skipped while there is none.
      for (U32 t = 0; t < ticks; t++)
      {
         tick();
         exchange(1);
         if (FlyingVehicle* ghost = ghostOf<FlyingVehicle>(vehicle()))
            ghost->advanceTime(ProcessList::TickMs / 1000.0f);
      }
   }

   // Null when the name is unknown or belongs to an object of another class.
   static FlyingVehicle* vehicle(const char* name = "J")
   {
      return dynamic_cast<FlyingVehicle*>(Sim::findObject(name));
   }
};

// One sample of a fall: the height and vertical speed after that many ticks from the start.
struct FallRow
{
   U32 tick;
   F32 z;
   F32 vz;
};

// From data/flyingVehicleReference.py.
const FallRow FallIntegration1[] = {
   {1, 100.0f, -0.06400000303983688f}, {32, 98.98419952392578f, -2.047999382019043f},
   {100, 89.86241149902344f, -6.400001049041748f}};
// Each sub-step moves the body by its old speed before gravity changes it. With one sub-step the
// first tick therefore stays at 100 although the speed is already -0.064. With two of 0.016 s, the
// second moves by 0.032 * 0.016 = 0.000512, which gives 99.999488.
const FallRow FallIntegration2[] = {
   {1, 99.9994888305664f, -0.06400000303983688f}, {32, 98.96780395507812f, -2.0479986667633057f},
   {100, 89.81118774414062f, -6.400012493133545f}};
// Four sub-steps of 0.008 s add 0.016 of speed each, so the first tick falls (0 + 1 + 2 + 3) *
// 0.016 * 0.008 = 0.000768. More sub-steps bring the fall closer to the exact curve, and lower at
// each sample.
const FallRow FallIntegration4[] = {
   {1, 99.99922943115234f, -0.06400000303983688f}, {32, 98.95960235595703f, -2.048002004623413f},
   {100, 89.78557586669922f, -6.399993896484375f}};
// Height after ten ticks of vertical jets from 100, compared for exact equality: 100 + 1.5 *
// 0.001024 * 10 * 9 = 100.13824, as rounded in float32.
const F32 JetsTick10 = 100.13824462890625f;
// Height of the chase camera above its place behind the eye after 32 frames of falling with
// cameraLag 0.5 and cameraDecay 0.25.
const F32 CameraLagAfter32Frames = 0.4985382556915283f;
} // namespace

// ---- Free fall ----------------------------------------------------------------------------------------------

TEST_F(FlyingVehicleTest, FallsAsTheReferenceWithLiftOfNineTenthsOfItsWeight)
{
   // A mass of 1 rounds its momenta otherwise: the same within a thousandth.
   const struct
   {
      // A tolerance of 0 makes EXPECT_NEAR demand the very same float, so even a reordering of the
      // arithmetic in the integrator shows up here.
      const char* fields;
      const FallRow* rows;
      F32 tolerance;
   } cases[] = {{"", FallIntegration1, 0.0f},
                {"integration = 2;", FallIntegration2, 0.0f},
                {"integration = 4;", FallIntegration4, 0.0f},
                {"mass = 1;", FallIntegration1, 1e-3f}};
   for (const auto& fall : cases)
   {
      SCOPED_TRACE(fall.fields);
      // Both names are used again for the next case. The vehicle goes before the datablock it
      // uses; in the first case neither exists yet.
      run("if (isObject(J)) J.delete(); if (isObject(Jet)) Jet.delete();");
      jet(fall.fields);
      FlyingVehicle* j = vehicle();
      ASSERT_NE(j, nullptr);
      U32 done = 0;
      // Each table has three rows. Their ticks count from the start of the fall, so only the
      // difference is run: 1, then 31, then 68.
      for (U32 r = 0; r < 3; r++)
      {
         tick(fall.rows[r].tick - done);
         done = fall.rows[r].tick;
         SCOPED_TRACE("tick " + std::to_string(done));
         EXPECT_NEAR(fall.rows[r].z, j->getRigid().position.z, fall.tolerance);
         EXPECT_NEAR(fall.rows[r].vz, j->getRigid().linearVelocity.z, fall.tolerance);
         // The body and the object's transform must agree after each tick, bit for bit.
         EXPECT_EQ(j->getRigid().position.z, j->getPosition().z);
      }
      // Nothing pushes sideways, so these stay exactly zero and not merely near it.
      EXPECT_EQ(0.0f, j->getPosition().x);
      EXPECT_EQ(0.0f, j->getPosition().y);
   }
}

TEST_F(FlyingVehicleTest, IntegrationZeroNeverMovesButStillTakesMoves)
{
   // With no sub-steps there is no motion, but the move is still processed: the jets run and ten
   // ticks cost 8 of the 100 energy, the default drain of 0.8 a tick.
   jet("integration = 0; maxEnergy = 100;");
   run("J.setEnergyLevel(100); $ai = aiConnect(\"Pilot\"); $ai.setControlObject(J); $ai.setTrigger(3, 1);");
   tick(10);
   EXPECT_EQ(eval("J.getPosition()"), "0 0 100");
   EXPECT_TRUE(vehicle()->isJetting());
   EXPECT_NEAR(92.0f, vehicle()->getEnergyLevel(), 1e-3f);
}

// ---- Jets and energy ----------------------------------------------------------------------------------------

TEST_F(FlyingVehicleTest, VerticalJetsLiftAndDrainEnergyFromTheirFirstTick)
{
   jet("maxEnergy = 100; jetEnergyDrain = 0.8;");
   // The AI connection supplies the moves of the object it controls; trigger 3 held down without a
   // throttle asks for the vertical jets.
   run("J.setEnergyLevel(100); $ai = aiConnect(\"Pilot\"); $ai.setControlObject(J); $ai.setTrigger(3, 1);");
   tick(10);
   FlyingVehicle* j = vehicle();
   EXPECT_EQ(JetsTick10, j->getPosition().z);
   for (const U32 n : {20u, 32u})
   {
      // Tops the total up to n: 10 more ticks to reach 20, then 12 more to reach 32.
      tick(n - (n == 20 ? 10 : 20));
      // The jets leave a net 3 units per second squared upwards. As the speed of a tick first
      // counts in the next one, n ticks climb 3 * 0.032 * 0.032 * n * (n - 1) / 2, which is about
      // 1.524 for 32 ticks.
      EXPECT_NEAR(100.0f + 1.5f * 0.001024f * F32(n * (n - 1)), j->getPosition().z, 1e-3f) << n;
   }
   // The drain is taken in the first tick too: 32 ticks leave 100 - 25.6 = 74.4. A jet that
   // started one tick late would leave 75.2.
   EXPECT_NEAR(100.0f - 0.8f * 32.0f, j->getEnergyLevel(), 1e-3f);
   EXPECT_EQ(j->getThrustDirection(), FlyingVehicle::ThrustDown);
}

TEST_F(FlyingVehicleTest, JetsDoNotStartBelowTheirMinimumEnergy)
{
   // An energy of 0.5 is enough to be above zero but not to reach minJetEnergy, so it is the start
   // threshold that is tested here. No drain is taken for a jet that does not start.
   jet("maxEnergy = 100; minJetEnergy = 1;");
   run("J.setEnergyLevel(0.5); $ai = aiConnect(\"Pilot\"); $ai.setControlObject(J); $ai.setTrigger(3, 1);");
   tick(10);
   EXPECT_FALSE(vehicle()->isJetting());
   EXPECT_EQ(0.5f, vehicle()->getEnergyLevel());
   // Ten ticks at -0.064 each, the same speed gain as in the free fall tables.
   EXPECT_NEAR(-0.64f, vehicle()->getRigid().linearVelocity.z, 1e-5f) << "it falls as without jets";
}

TEST_F(FlyingVehicleTest, JetsStopWhenTheEnergyWouldFallBelowZero)
{
   jet("maxEnergy = 100; jetEnergyDrain = 3;");
   run("J.setEnergyLevel(10); $ai = aiConnect(\"Pilot\"); $ai.setControlObject(J); $ai.setTrigger(3, 1);");
   // The energy goes 10, 7, 4, 1: three ticks can be paid in full.
   tick(3);
   EXPECT_TRUE(vehicle()->isJetting());
   EXPECT_NEAR(1.0f, vehicle()->getEnergyLevel(), 1e-5f);
   tick();
   EXPECT_FALSE(vehicle()->isJetting());
   // The fourth tick would need 3 with 1 left. The jets go off, and the remainder is dropped to
   // zero instead of being kept at 1.
   EXPECT_EQ(0.0f, vehicle()->getEnergyLevel());
}

TEST_F(FlyingVehicleTest, AboveTheFlightCeilingTheJetsStayOff)
{
   // The area is made before the jet and checked at once, since without it no ceiling would apply
   // and the later failure would be harder to read.
   run("new MissionArea(MissionArea) { flightCeiling = 100; flightCeilingRange = 50; };");
   ASSERT_EQ(eval("isObject(MissionArea)"), "1");
   jet("maxEnergy = 100;", "0 0 150");
   // The energy is full, so only the height can keep the jets off.
   run("J.setEnergyLevel(100); $ai = aiConnect(\"Pilot\"); $ai.setControlObject(J); $ai.setTrigger(3, 1);");
   tick(31);
   FlyingVehicle* j = vehicle();
   // The factor is taken from the height at the start of each tick.
   const F32 z = j->getPosition().z;
   tick();
   EXPECT_FALSE(j->isJetting());
   // The plain fall of 32 ticks, about 1.016, from 150: the held trigger has changed nothing.
   EXPECT_NEAR(148.984f, j->getPosition().z, 1e-3f);
   // After 31 ticks z is about 149.048, which gives 1 - 49.048 / 150, about 0.673. The height
   // after the last tick would give a slightly larger factor and miss the tolerance.
   EXPECT_NEAR(1.0f - (z - 100.0f) / 150.0f, j->getCeilingFactor(), 1e-6f);
}

// ---- Tables -------------------------------------------------------------------------------------------------

TEST_F(FlyingVehicleTest, TheHoverProbeLiftsByHeightAboveTheGround)
{
   // Probe values of a hover height of 2 at heights 0, 2, 7 and 12 above the ground.
   const F32 weight = 2000.0f;
   const struct
   {
      F32 height;
      F32 lift;
   } rows[] = {{0.0f, weight + 0.2f * 500.0f}, {2.0f, weight}, {7.0f, 0.95f * weight}, {12.0f, 0.9f * weight}};
   for (const auto& row : rows)
   {
      // The share of the probe's reach lies beyond the hover height, capped at 1. At 7 units it is
      // 0.5 and the lift 0.95 of the weight; from 12 units up it stays at 0.9, which is why a jet
      // in the open falls at a tenth of gravity. Below the hover height it is negative, and -0.2
      // adds 0.2 * 500 = 100 to the 2000.
      const F32 h = getMin(1.0f, (row.height - 2.0f) / FlyingVehicleData::ProbeReach);
      EXPECT_FLOAT_EQ(row.lift, FlyingVehicleData::liftAt(weight, h, 500.0f)) << row.height;
   }
}

TEST_F(FlyingVehicleTest, TheContrailsFollowTheDerivedMaximumSpeed)
{
   FlyingVehicleData data;
   // The threshold is also what the fourth row subtracts: (5.5 - 1) / 10 of dt, about 0.0144. The
   // divisor is the whole maximum speed, not the span above the threshold.
   data.minTrailSpeed = 1.0f;
   const struct
   {
      F32 force, drag, speed, strength;
   } rows[] = {
      {10.0f, 0.0f, 50.0f, 0.0f},   // an infinite maximum: never
      {0.0f, 0.0f, 50.0f, 0.032f},  // no maximum at all: always dt
      {0.0f, 0.0f, 0.5f, 0.0f},     // below minTrailSpeed
      {10.0f, 1.0f, 5.5f, 0.032f * 4.5f / 10.0f},
      {10.0f, 1.0f, 20.0f, 0.032f}, // at or above the maximum
   };
   for (const auto& row : rows)
   {
      // The maximum is force over drag and is derived first, because trailStrength() reads it from
      // the datablock.
      data.maxSpeed = FlyingVehicleData::deriveMaxSpeed(row.force, row.drag);
      EXPECT_FLOAT_EQ(row.strength, data.trailStrength(row.speed, 0.032f)) << row.force << " " << row.drag;
   }
   EXPECT_TRUE(std::isinf(FlyingVehicleData::deriveMaxSpeed(10.0f, 0.0f)));
   // Dividing zero by zero gives NaN, and ordered comparisons with NaN are false. Replacing it by
   // 0 or infinity could change the second row of the table, where the contrail runs at full
   // strength.
   EXPECT_TRUE(std::isnan(FlyingVehicleData::deriveMaxSpeed(0.0f, 0.0f)));
   EXPECT_EQ(-std::numeric_limits<F32>::infinity(), FlyingVehicleData::deriveMaxSpeed(-1.0f, 0.0f));
}

TEST_F(FlyingVehicleTest, SteeringTravelsAsNineBitsOfItsRange)
{
   // The range from -max to max is mapped to 0 to 1 and then to 0 to 511. Straight ahead is 0.5 *
   // 511 = 255.5, cut to 255, so the centre is not met exactly. A maximum of 0 also gives the
   // centre instead of a division by zero.
   const struct
   {
      F32 steering, max;
      U32 bits;
   } rows[] = {{0.785f, 0.785f, 511}, {-0.785f, 0.785f, 0}, {0.0f, 0.785f, 255}, {0.3f, 0.0f, 255}};
   for (const auto& row : rows)
   {
      U8 buffer[8] = {};
      BitStream stream(buffer, sizeof(buffer));
      stream.writeFloat(Vehicle::steeringToUnit(row.steering, row.max), Vehicle::SteeringBits);
      // Rewinding lets the same nine bits be read as a plain integer, which shows the wire value
      // itself and not what a reader makes of it.
      stream.setPosition(0);
      EXPECT_EQ(row.bits, stream.readInt(Vehicle::SteeringBits)) << row.steering << " of " << row.max;
   }
}

TEST_F(FlyingVehicleTest, AWarpTakesTheTicksTheOffsetNeeds)
{
   Vehicle::StateDelta stationary;
   // dt is the part of the tick still to be drawn, here all of it.
   stationary.dt = 1.0f;
   stationary.startWarp(Point3F(1.0f, 0.0f, 0.0f), QuatF(0.0f, 0.0f, 0.0f, 1.0f), 0.0f, 0.0f);
   EXPECT_EQ(4, stationary.warpTicks);
   // A quarter is taken at once by the drawn pose; the rest is spread over the four ticks.
   EXPECT_FLOAT_EQ(0.25f, stationary.pos.x);
   // What is left after the first quarter is shared out evenly: 0.75 / 4 = 0.1875.
   EXPECT_FLOAT_EQ(0.1875f, stationary.warpOffset.x);

   // 0.1 off at 10 units a second is less than the half tick still to draw: no warp.
   Vehicle::StateDelta moving;
   moving.dt = 0.5f;
   // Half a tick at 10 units a second covers 10 * 0.032 * 0.5 = 0.16, more than the 0.1 to be made
   // up, so the correction fits into the motion still to be drawn.
   moving.startWarp(Point3F(0.1f, 0.0f, 0.0f), QuatF(0.0f, 0.0f, 0.0f, 1.0f), 10.0f, 10.0f);
   EXPECT_EQ(0, moving.warpTicks);
   EXPECT_FLOAT_EQ(0.1f, moving.pos.x) << "the tick ends at the new position";
   // The drawn position is pos + posVec * dt. For it to remain at 0 with half a tick left, posVec
   // has to be -0.2.
   EXPECT_NEAR(0.0f, moving.pos.x + moving.posVec.x * 0.5f, 1e-6f) << "and is drawn where it was now";
}

TEST_F(FlyingVehicleTest, TheDatablockSendsItsValuesInThirteenNinetyBitsAndThirteenPerReference)
{
   run("datablock ParticleData(SmokeKind) { lifetimeMS = 64; };"
       "datablock ParticleEmitterData(Smoke) { particles = \"SmokeKind\"; };");
   // The vehicle base datablock is used, not the flying one, so the count covers this one layer of
   // the wire form.
   VehicleData data;
   // Packs the ShapeBase part alone, rewinds, then packs the whole into the same buffer: the
   // difference is what the vehicle layer adds. The qualified call is needed to reach the base
   // version.
   const auto bits = [&data]() {
      std::vector<U8> buffer(4096);
      BitStream stream(buffer.data(), U32(buffer.size()));
      data.ShapeBaseData::packData(&stream);
      const S32 base = stream.getBitPosition();
      stream.setPosition(0);
      data.packData(&stream);
      return U32(stream.getBitPosition() - base);
   };
   const U32 plain = bits();
   ParticleEmitterData* smoke = dynamic_cast<ParticleEmitterData*>(Sim::findObject("Smoke"));
   ASSERT_NE(smoke, nullptr);
   data.dustEmitter = smoke;
   const U32 withDust = bits();
   // The last of the three damage slots is used, so a loop that ends early would lose these 13
   // bits.
   data.damageEmitterList[2] = smoke;
   const U32 withTwo = bits();
   // Changing any field's width moves this number, and both ends of a connection must agree on it.
   // The expected sizes are 1390, 1403 and 1416 bits.
   EXPECT_EQ(1390u, plain);
   EXPECT_EQ(plain + 13, withDust);
   EXPECT_EQ(plain + 26, withTwo);
}

TEST_F(FlyingVehicleTest, EveryFieldSurvivesTheWireInItsOwnPlace)
{
   // Each field a value of its own, so that two swapped fields show.
   FlyingVehicleData out;
   F32* floats[] = {&out.bodyRestitution, &out.bodyFriction, &out.minImpactSpeed, &out.softImpactSpeed,
                    &out.hardImpactSpeed, &out.minRollSpeed, &out.maxSteeringAngle, &out.maxDrag, &out.minDrag,
                    &out.collisionTol, &out.contactTol, &out.jetForce, &out.jetEnergyDrain, &out.minJetEnergy,
                    &out.cameraLag, &out.cameraDecay, &out.cameraOffset, &out.triggerDustHeight, &out.dustHeight,
                    &out.numDmgEmitterAreas, &out.exitSplashSoundVel, &out.softSplashSoundVel,
                    &out.medSplashSoundVel, &out.hardSplashSoundVel, &out.damageLevelTolerance[0],
                    &out.damageLevelTolerance[1], &out.splashFreqMod, &out.splashVelEpsilon,
                    &out.collDamageThresholdVel, &out.collDamageMultiplier, &out.massCenter.x, &out.massCenter.y,
                    &out.massCenter.z, &out.massBox.x, &out.massBox.y, &out.massBox.z,
                    &out.damageEmitterOffset[0].x, &out.damageEmitterOffset[0].z, &out.damageEmitterOffset[1].y,
                    &out.maneuveringForce, &out.horizontalSurfaceForce, &out.verticalSurfaceForce,
                    &out.autoInputDamping, &out.steeringForce, &out.steeringRollForce, &out.rollForce,
                    &out.autoAngularForce, &out.rotationalDrag, &out.autoLinearForce, &out.maxAutoSpeed,
                    &out.hoverHeight, &out.createHoverHeight, &out.minTrailSpeed, &out.vertThrustMultiple};
   // The values are small whole numbers, exact in float32, so they can be compared without a
   // tolerance. Being 10 and above, they would also show a field that is squeezed into a unit
   // range on the way.
   for (U32 i = 0; i < std::size(floats); i++)
      *floats[i] = 10.0f + F32(i);
   out.integration = 7;
   out.cameraRoll = false;

   std::vector<U8> buffer(8192);
   BitStream stream(buffer.data(), U32(buffer.size()));
   // The derived pack and unpack cover the base layers as well, so a mismatch in an earlier layer
   // shifts all that follows.
   out.packData(&stream);
   stream.setPosition(0);
   FlyingVehicleData in;
   in.unpackData(&stream);
   EXPECT_TRUE(stream.isValid());
   // Turns a pointer into one datablock into a byte offset, which is then applied to the other.
   // One list of fields thus serves both, as long as the two objects have the same class.
   const auto offsetOf = [&out](const F32* p) {
      return reinterpret_cast<const U8*>(p) - reinterpret_cast<const U8*>(&out);
   };
   for (U32 i = 0; i < std::size(floats); i++)
   {
      const F32* read = reinterpret_cast<const F32*>(reinterpret_cast<const U8*>(&in) + offsetOf(floats[i]));
      EXPECT_EQ(10.0f + F32(i), *read) << "field " << i;
   }
   EXPECT_EQ(7, in.integration);
   EXPECT_FALSE(in.cameraRoll);
}

TEST_F(FlyingVehicleTest, TheLocalClientsCopyReadsEveryFieldBackInScript)
{
   // Every field of both classes a value of its own (references each a datablock of their own),
   // so that two fields swapped on the wire show in what script reads afterwards.
   const char* floats[] = {"jetForce", "jetEnergyDrain", "minJetEnergy", "bodyRestitution", "bodyFriction",
                           "minImpactSpeed", "softImpactSpeed", "hardImpactSpeed", "minRollSpeed",
                           "maxSteeringAngle", "maxDrag", "minDrag", "collisionTol", "contactTol", "cameraLag",
                           "cameraDecay", "cameraOffset", "triggerDustHeight", "dustHeight",
                           "damageLevelTolerance[0]", "damageLevelTolerance[1]", "splashFreqMod",
                           "splashVelEpsilon", "exitSplashSoundVelocity", "softSplashSoundVelocity",
                           "mediumSplashSoundVelocity", "hardSplashSoundVelocity", "collDamageThresholdVel",
                           "collDamageMultiplier", "maneuveringForce", "horizontalSurfaceForce",
                           "verticalSurfaceForce", "autoInputDamping", "steeringForce", "steeringRollForce",
                           "rollForce", "autoAngularForce", "rotationalDrag", "autoLinearForce", "maxAutoSpeed",
                           "hoverHeight", "createHoverHeight", "minTrailSpeed", "vertThrustMultiple"};
   const char* points[] = {"massCenter", "massBox", "damageEmitterOffset[0]", "damageEmitterOffset[1]"};
   const char* sounds[] = {"softImpactSound", "hardImpactSound", "exitingWater", "impactWaterEasy",
                           "impactWaterMedium", "impactWaterHard", "waterWakeSound", "jetSound", "engineSound"};
   const char* emitters[] = {"dustEmitter", "damageEmitter[0]", "damageEmitter[1]", "damageEmitter[2]",
                             "splashEmitter[0]", "splashEmitter[1]", "forwardJetEmitter", "backwardJetEmitter",
                             "downJetEmitter", "trailEmitter"};
   // These three are set by hand and stay below 10, where the counter for the other values starts,
   // so they cannot collide with it.
   std::vector<std::pair<std::string, std::string>> fields = {
      {"integration", "7"}, {"cameraRoll", "0"}, {"numDmgEmitterAreas", "1.5"}};
   U32 next = 10;
   for (const char* name : floats)
      fields.emplace_back(name, std::to_string(next++));
   for (const char* name : points)
   {
      // A point takes three numbers from the counter, so its components differ from one another
      // too.
      fields.emplace_back(name, std::to_string(next) + " " + std::to_string(next + 1) + " " + std::to_string(next + 2));
      next += 3;
   }
   std::string blocks = "datablock AudioDescription(EchoLoop) { isLooping = true; is3D = false; };";
   // Each reference gets a datablock with a name of its own, as two fields sharing one could be
   // swapped unnoticed.
   for (U32 i = 0; i < std::size(sounds); i++)
   {
      const std::string name = "EchoSound" + std::to_string(i);
      blocks += "datablock AudioProfile(" + name + ") { filename = \"echo.wav\"; description = EchoLoop; };";
      fields.emplace_back(sounds[i], name);
   }
   for (U32 i = 0; i < std::size(emitters); i++)
   {
      // An emitter needs a particle datablock, so that is declared just before it under the name
      // with "Kind" added.
      const std::string name = "EchoEmitter" + std::to_string(i);
      blocks += "datablock ParticleData(" + name + "Kind) { lifetimeMS = 1000; };";
      blocks += "datablock ParticleEmitterData(" + name + ") { particles = \"" + name + "Kind\"; };";
      fields.emplace_back(emitters[i], name);
   }
   std::string assignments;
   for (const auto& field : fields)
      assignments += field.first + " = \"" + field.second + "\"; ";
   // The referenced datablocks must exist before the jet's own datablock names them.
   run(blocks);
   jet(assignments);
   ASSERT_NE(vehicle(), nullptr);

   // What script reads on the server: each field its own value.
   std::vector<std::string> declared;
   for (const auto& field : fields)
   {
      // The values are kept as script prints them, not as they were assigned, since the two forms
      // may differ. An empty string would mean that the field is not known under this name.
      declared.push_back(eval("Jet." + field.first));
      EXPECT_NE("", declared.back()) << field.first;
      // Comparing with all earlier fields proves the values distinct. Without that, the comparison
      // after the transfer could miss a swap.
      for (size_t i = 0; i + 1 < declared.size(); i++)
         EXPECT_NE(declared[i], declared.back()) << fields[i].first << " and " << field.first;
   }

   // The local client shares the datablock, run through its network form and its client preload.
   connectLocally();
   // The values were recorded before this point, as the transfer writes into the same datablock
   // object.
   mServer->transmitDataBlocks(1);
   exchange(2);
   for (size_t i = 0; i < fields.size(); i++)
      EXPECT_EQ(declared[i], eval("Jet." + fields[i].first)) << fields[i].first;
}

// ---- Ghosts -------------------------------------------------------------------------------------------------

TEST_F(FlyingVehicleTest, AFallingGhostFollowsTheServer)
{
   FlyingVehicle* ghost = ghostedJet();
   ASSERT_NE(ghost, nullptr);
   for (U32 t = 0; t < 32; t++)
   {
      // Unlike fly(), this runs the client's own tick before the packets, so the ghost predicts
      // the fall and the update then corrects it.
      tick();
      gClientProcessList.advanceClientTime(ProcessList::TickMs);
      exchange(1);
   }
   const Point3F server = vehicle()->getPosition();
   const Point3F client = ghost->getPosition();
   EXPECT_NEAR(server.x, client.x, 0.01f);
   EXPECT_NEAR(server.y, client.y, 0.01f);
   EXPECT_NEAR(server.z, client.z, 0.01f);
   // Guards against both sides agreeing because neither moved: 32 ticks of falling reach about
   // 98.98.
   EXPECT_LT(client.z, 99.0f);
}

TEST_F(FlyingVehicleTest, AGhostsBackJetsActivateThenMaintainAndReturnWhenReleased)
{
   FlyingVehicle* ghost = ghostedJet("maxEnergy = 100;");
   ASSERT_NE(ghost, nullptr);
   TSShapeInstance* shape = ghost->getShapeInstance();
   ASSERT_NE(shape, nullptr);
   const S32 activate = shape->getShape()->findSequenceByName("activateBack");
   const S32 maintain = shape->getShape()->findSequenceByName("maintainBack");
   ASSERT_GE(activate, 0);
   ASSERT_GE(maintain, 0);
   // Before any jetting there is just the activation thread, held at its start.
   ASSERT_EQ(1u, shape->threadCount());
   TSThread* back = shape->getThread(0);
   EXPECT_EQ(activate, back->getSequenceIndex());
   EXPECT_EQ(0.0f, back->getPos());

   // Forward jets: the 0.25 s activation plays forwards, then the maintenance loop takes over
   // while the activation thread waits at its start.
   run("J.setEnergyLevel(100); $ai = aiConnect(\"Pilot\"); $ai.setControlObject(J);"
       "$ai.setMove(\"y\", 1); $ai.setTrigger(3, 1);");
   // Four ticks are 0.128 s, about half of the activation, so the thread is caught on its way.
   fly(4);
   ASSERT_TRUE(ghost->isJetting());
   EXPECT_EQ(FlyingVehicle::ThrustForward, ghost->getThrustDirection());
   EXPECT_EQ(1u, shape->threadCount());
   EXPECT_EQ(1.0f, back->getScale());
   EXPECT_GT(back->getPos(), 0.0f);
   EXPECT_LT(back->getPos(), 1.0f);
   // Sixteen ticks in all, 0.512 s, are well past the end of the activation.
   fly(12);
   ASSERT_EQ(2u, shape->threadCount());
   EXPECT_EQ(0.0f, back->getPos());
   EXPECT_EQ(0.0f, back->getScale());
   TSThread* loop = shape->getThread(1);
   EXPECT_EQ(maintain, loop->getSequenceIndex());
   EXPECT_EQ(1.0f, loop->getScale());

   // Released: the loop goes and the activation runs back from its end to its start.
   run("$ai.setMove(\"y\", 0); $ai.setTrigger(3, 0);");
   // Four ticks back again land in the middle of the reversed run.
   fly(4);
   EXPECT_FALSE(ghost->isJetting());
   ASSERT_EQ(1u, shape->threadCount());
   // The same thread is reused; a new one at this index would have lost its position.
   EXPECT_EQ(back, shape->getThread(0));
   EXPECT_EQ(-1.0f, back->getScale());
   EXPECT_GT(back->getPos(), 0.0f);
   EXPECT_LT(back->getPos(), 1.0f);
   // At its start the reversed thread stops, and it remains in place for the next activation.
   fly(12);
   EXPECT_EQ(0.0f, back->getPos());
   EXPECT_EQ(1u, shape->threadCount());
}

TEST_F(FlyingVehicleTest, AGhostRunsTheEmittersOfItsJetsAndContrailsOnlyWhileTheyRun)
{
   run("datablock ParticleData(SmokeKind) { lifetimeMS = 64; };"
       "datablock ParticleEmitterData(Smoke) { particles = \"SmokeKind\"; };");
   FlyingVehicle* ghost = ghostedJet("maxEnergy = 100; forwardJetEmitter = Smoke; backwardJetEmitter = Smoke;"
                                     "downJetEmitter = Smoke; trailEmitter = Smoke;");
   ASSERT_NE(ghost, nullptr);
   run("J.setEnergyLevel(100); $ai = aiConnect(\"Pilot\"); $ai.setControlObject(J);");
   // Which of the six nozzle slots (two forward, two backward, two bottom) run in each phase.
   const struct
   {
      // The sign of y picks the nozzle pair when the trigger is held, and 0 picks the bottom pair.
      // The idle phases at both ends show that the slots begin and end empty.
      const char* y;
      const char* trigger;
      bool live[6];
   } phases[] = {{"0", "0", {false, false, false, false, false, false}},
                 {"1", "1", {true, true, false, false, false, false}},
                 {"-1", "1", {false, false, true, true, false, false}},
                 {"0", "1", {false, false, false, false, true, true}},
                 {"0", "0", {false, false, false, false, false, false}}};
   // This kind of pointer becomes null when its object is deleted, which the end of the test
   // relies on; a raw pointer would dangle.
   SimObjectPtr<ParticleEmitter> forward;
   for (const auto& phase : phases)
   {
      SCOPED_TRACE(std::string("y ") + phase.y + " trigger " + phase.trigger);
      run(std::string("$ai.setMove(\"y\", ") + phase.y + "); $ai.setTrigger(3, " + phase.trigger + ");");
      fly(16);
      for (U32 slot = 0; slot < 6; slot++)
         EXPECT_EQ(phase.live[slot], ghost->getJetEmitter(slot).getObject() != nullptr) << "slot " << slot;
      if (phase.live[FlyingVehicleData::ForwardJetNode0])
      {
         // Kept while it runs, because the ghost lets go of it in the next phase and its slot no
         // longer leads to it.
         forward = ghost->getJetEmitter(FlyingVehicleData::ForwardJetNode0);
         // Past minTrailSpeed forwards the contrails run at the nodes the shape has.
         EXPECT_GT(mDot(ghost->getVelocity(), ghost->getTransform().getColumn(1)), 1.0f);
         EXPECT_NE(nullptr, ghost->getJetEmitter(FlyingVehicleData::TrailNode0).getObject());
         EXPECT_NE(nullptr, ghost->getJetEmitter(FlyingVehicleData::TrailNode1).getObject());
         EXPECT_EQ(nullptr, ghost->getJetEmitter(FlyingVehicleData::TrailNode2).getObject());
         EXPECT_EQ(nullptr, ghost->getJetEmitter(FlyingVehicleData::TrailNode3).getObject());
      }
   }
   // A stopped jet's emitter is let go and deletes itself a tick after its last particle.
   ASSERT_NE(nullptr, forward.getObject());
   EXPECT_TRUE(forward->getDeleteWhenEmpty());
   // The particles live 64 ms, two ticks, so six ticks leave room for the last one and for the
   // deletion after it.
   for (U32 frame = 0; frame < 6 && forward.getObject(); frame++)
      gClientProcessList.advanceClientTime(ProcessList::TickMs);
   EXPECT_EQ(nullptr, forward.getObject());
}

TEST_F(FlyingVehicleTest, AGhostUpdateWithAPoseThatIsNotFiniteIsRefused)
{
   FlyingVehicle* ghost = ghostedJet();
   ASSERT_NE(ghost, nullptr);
   for (const F32 bad : {std::nanf(""), std::numeric_limits<F32>::infinity()})
   {
      std::vector<U8> buffer(2048);
      BitStream stream(buffer.data(), U32(buffer.size()));
      // The update is written by hand field by field after the ShapeBase part, so it has to mirror
      // the order and widths of the vehicle's packUpdate. A change there must be repeated here, or
      // the reader takes the bad value from the wrong place.
      vehicle()->ShapeBase::packUpdate(mServer, 0, &stream);
      stream.writeFlag(false); // jetting
      stream.writeFlag(false); // not controlled
      // 255 is the centred steering in nine bits, for each of the two axes.
      stream.writeInt(255, Vehicle::SteeringBits);
      stream.writeInt(255, Vehicle::SteeringBits);
      NullMove.pack(&stream);
      // Announces that a pose follows: the position, four rotation components and two vectors of
      // three floats.
      stream.writeFlag(true);
      stream.writeCompressedPoint(Point3F(0.0f, 0.0f, 100.0f));
      // Only the third component of the rotation is bad; the position and the other values are
      // finite, so the refusal must come from checking the rotation.
      for (const F32 q : {0.0f, 0.0f, bad, 1.0f})
         stream.write(q);
      for (U32 i = 0; i < 6; i++)
         stream.write(0.0f);
      stream.writeFlag(false);
      stream.writeFlag(false); // no energy
      stream.writeFlag(false); // flying: not controlled
      stream.writeFlag(false);
      stream.writeInt(2, FlyingVehicle::ThrustDirectionBits);
      stream.setPosition(0);
      // Clears what an earlier step may have left, so that the error seen below comes from this
      // update.
      NetConnection::clearLastError();
      ghost->unpackUpdate(mClient, &stream);
      EXPECT_TRUE(NetConnection::hasLastError());
      EXPECT_STREQ("Invalid packet Vehicle::unpackUpdate()", NetConnection::getLastError());
      // A refused pose must not reach the ghost's transform.
      EXPECT_TRUE(std::isfinite(ghost->getPosition().z));
   }
   // The last error is shared state and would otherwise be seen by the next test.
   NetConnection::clearLastError();
}

TEST_F(FlyingVehicleTest, TheControllingClientGetsOnlyTheFlagsAfterTheFirstUpdate)
{
   jet();
   run("J.setScopeAlways();");
   connectLocally();
   // Control is handed over before the exchange, so that the first update is already behind when
   // the sizes are measured.
   mServer->setControlObject(vehicle());
   exchange(2);
   // Returns the size of an update for the mask, either the whole or just its ShapeBase part.
   // Subtracting the two leaves what the vehicle classes add, whatever the base part holds.
   const auto bits = [this](U32 mask, bool whole) {
      std::vector<U8> buffer(2048);
      BitStream stream(buffer.data(), U32(buffer.size()));
      if (whole)
         vehicle()->packUpdate(mServer, mask, &stream);
      else
         vehicle()->ShapeBase::packUpdate(mServer, mask, &stream);
      return stream.getBitPosition();
   };
   // Jetting, the controlled flag, and the flying vehicle's own controlled flag.
   EXPECT_EQ(bits(Vehicle::PoseMask, false) + 3, bits(Vehicle::PoseMask, true));
   // The first update carries the steering, the move and the pose as well.
   EXPECT_GT(bits(Vehicle::PoseMask | GameBase::InitialUpdateMask, true),
             bits(Vehicle::PoseMask | GameBase::InitialUpdateMask, false) + 3 + 2 * Vehicle::SteeringBits);
}

// ---- Camera -------------------------------------------------------------------------------------------------

TEST_F(FlyingVehicleTest, TheChaseCameraStopsShortOfWhatIsBehind)
{
   copyShape("block.dts");
   jet("cameraMinDist = 0; cameraMaxDist = 10;");
   FlyingVehicle* j = vehicle();
   F32 min, max;
   Point3F offset;
   MatrixF rotation;
   j->getCameraParameters(&min, &max, &offset, &rotation);
   // 1 is the full chase distance and 0 the eye.
   F32 position = 1.0f;
   MatrixF view;
   j->getCameraTransform(&position, &view);
   EXPECT_NEAR(100.0f, view.getPosition().z, 1e-4f);
   EXPECT_NEAR(-(max - min), view.getPosition().y, 1e-4f);

   // A block behind, its face 3 units back: a tenth of the chase distance in front of it.
   run("datablock StaticShapeData(Ground) { shapeFile = \"" + at("block.dts") + "\"; };"
       "new StaticShape(Wall) { dataBlock = Ground; position = \"0 -8 105\"; };");
   j->getCameraTransform(&position, &view);
   // The free way back is 3, and a tenth of the chase distance of 10 is kept clear: -(3 - 1) = -2.
   // No tick runs in between, so the obstacle is looked for in the call itself.
   EXPECT_NEAR(-2.0f, view.getPosition().y, 1e-3f);

   // First person is the eye.
   position = 0.0f;
   j->getCameraTransform(&position, &view);
   EXPECT_NEAR(0.0f, view.getPosition().y, 1e-4f);
}

TEST_F(FlyingVehicleTest, TheChaseCameraTrailsAFallingGhostByItsLag)
{
   FlyingVehicle* ghost = ghostedJet("cameraMinDist = 0; cameraMaxDist = 10; cameraLag = 0.5; cameraDecay = 0.25;");
   ASSERT_NE(ghost, nullptr);
   // The lag builds up frame by frame while the ghost falls, so the expected value holds for just
   // this number of frames.
   fly(32);
   // The chase point behind the eye, less the eye: the chase distance back and the lag offset.
   F32 position = 0.0f;
   MatrixF eye;
   ghost->getCameraTransform(&position, &eye);
   position = 1.0f;
   MatrixF view;
   ghost->getCameraTransform(&position, &view);
   // Both views are taken without a frame in between, so the ghost's own height cancels out and
   // only the chase distance and the lag remain.
   const Point3F behind = view.getPosition() - eye.getPosition();
   EXPECT_NEAR(0.0f, behind.x, 1e-5f);
   EXPECT_NEAR(-10.0f, behind.y, 2e-5f);
   EXPECT_NEAR(CameraLagAfter32Frames, behind.z, 2e-5f) << "a falling vehicle leaves its camera above it";
}

// ---- Moves and the control packet -----------------------------------------------------------------------------

TEST_F(FlyingVehicleTest, SteeringAccumulatesWithinItsLimitAndTheNullMoveCentresIt)
{
   // No sub-steps, so the vehicle stays put and only the handling of moves is tested.
   jet("maxSteeringAngle = 0.5; integration = 0;");
   run("$ai = aiConnect(\"Pilot\"); $ai.setControlObject(J); $ai.setMove(\"yaw\", 0.2); $ai.setMove(\"y\", 0.5);");
   tick(2);
   FlyingVehicle* j = vehicle();
   // Yaw adds up: 0.2 + 0.2 after two ticks. The third would reach 0.6 and is held at 0.5.
   EXPECT_NEAR(0.4f, j->getSteeringX(), 1e-5f);
   EXPECT_EQ(0.5f, j->getThrottle());
   tick();
   EXPECT_EQ(0.5f, j->getSteeringX()) << "held at the limit";
   EXPECT_EQ(FlyingVehicle::ThrustForward, j->getThrustDirection());

   // Disabling moves freezes the throttle at 0.5, but the thrust direction still follows the new y
   // of -1.
   run("J.disableMove = true; $ai.setMove(\"y\", -1);");
   tick();
   EXPECT_EQ(0.5f, j->getThrottle()) << "moves no longer change the throttle";
   EXPECT_EQ(FlyingVehicle::ThrustBackward, j->getThrustDirection());

   // Nobody controls it: the server ticks it with the null move, which centres the steering.
   run("$ai.delete();");
   tick();
   EXPECT_EQ(0.0f, j->getSteeringX());
}

TEST_F(FlyingVehicleTest, TheControlPacketCarriesTheBodyAndRefusesWhatIsNotFinite)
{
   jet();
   // A few ticks of falling give the body a momentum and a height other than the start, so the
   // comparison is not between untouched defaults.
   tick(5);
   FlyingVehicle* j = vehicle();
   std::vector<U8> buffer(1024);
   BitStream out(buffer.data(), S32(buffer.size()));
   // The qualified call writes the Vehicle layer alone. The flying vehicle's reader has to consume
   // exactly as many bits, which the position check below confirms.
   j->Vehicle::writePacketData(nullptr, &out);
   const S32 bits = out.getBitPosition();

   FlyingVehicle copy;
   BitStream in(buffer.data(), S32(buffer.size()));
   copy.readPacketData(nullptr, &in);
   EXPECT_EQ(bits, in.getBitPosition());
   EXPECT_EQ(j->getRigid().position, copy.getRigid().position);
   EXPECT_EQ(j->getRigid().linearMomentum, copy.getRigid().linearMomentum);
   EXPECT_EQ(j->getRigid().position, copy.getPosition()) << "a flying vehicle is drawn at the state at once";

   // A position that is not finite leaves the state as it was.
   std::vector<U8> bad(buffer);
   BitStream patch(bad.data(), S32(bad.size()));
   // Writing the ShapeBase part again moves the stream to the place where the body state begins;
   // the three floats then overwrite x, y and z.
   j->ShapeBase::writePacketData(nullptr, &patch);
   patch.write(0.0f);
   patch.write(0.0f);
   patch.write(std::nanf(""));
   BitStream read(bad.data(), S32(bad.size()));
   FlyingVehicle untouched;
   // Emptied first, so that the message found below was printed by this read.
   sLines.clear();
   untouched.readPacketData(nullptr, &read);
   EXPECT_TRUE(printed("Vehicle::readPacketData: the body state is not finite; ignored"));
   EXPECT_EQ(Point3F(0.0f, 0.0f, 0.0f), untouched.getRigid().position);
}

TEST_F(FlyingVehicleTest, ARiderWhoseClientControlsItselfSeesTheVehiclesEnergyInTheUpdate)
{
   jet("maxEnergy = 100;");
   // The rider is a second flying vehicle mounted on J, so the client can control an object other
   // than the one whose update is measured.
   run("J.setEnergyLevel(50); J.setScopeAlways();"
       "datablock FlyingVehicleData(Rider) { shapeFile = \"" + at("jet.dts") + "\"; };"
       "new FlyingVehicle(R) { dataBlock = Rider; position = \"0 0 100\"; }; R.setScopeAlways(); J.mountObject(R, 0);");
   connectLocally();
   const auto bits = [this](U32 mask) {
      std::vector<U8> buffer(2048);
      BitStream stream(buffer.data(), S32(buffer.size()));
      vehicle()->packUpdate(mServer, mask, &stream);
      return stream.getBitPosition();
   };
   // The energy bit in the mask alone adds nothing: this client does not yet control anything
   // riding on J.
   EXPECT_EQ(bits(Vehicle::PoseMask), bits(Vehicle::PoseMask | Vehicle::EnergyLevelMask)) << "no rider of this client";
   // From here on the client's own object sits on J, and the same mask costs EnergyBits more.
   mServer->setControlObject(vehicle("R"));
   exchange(2);
   EXPECT_EQ(bits(Vehicle::PoseMask) + Vehicle::EnergyBits, bits(Vehicle::PoseMask | Vehicle::EnergyLevelMask));
}
