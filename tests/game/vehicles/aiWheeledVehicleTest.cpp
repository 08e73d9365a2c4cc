// AI wheeled vehicles: the script methods, the law-of-cosines angle, the steering table (either
// side, the cap, straightening once and then holding), the disable-move flag, and a car that
// drives itself across ground.dts to a destination and reports its arrival there.
#include "wheeledVehicleWorld.h"
#include "game/vehicles/aiWheeledVehicle.h"
#include <cmath>

namespace
{
// Fixture for the AI car tests. The world is built from script through the inherited helpers; the
// tests then steer the car by its script name C and read it back through ai().
class AIWheeledVehicleTest : public WheeledVehicleWorld
{
protected:
   /// An AI car at rest on its springs over the ground, facing +y.
   void settledCar()
   {
      ground();
      wheels("longitudinalForce = 3000; longitudinalDamping = 100; lateralForce = 3000; lateralDamping = 100;",
             "force = 1000;");
      car("maxWheelSpeed = 10; engineTorque = 100; brakeTorque = 1000;", "0 0 1.5", "car.dts", "AIWheeledVehicle");
      // The car is set down 1.5 units up. Letting it settle first means that a later change of
      // position comes from driving and not from the springs.
      tick(300);
   }

   // Looks the name up at each call, so no pointer is kept across script that may delete the car.
   // The result is null when C is missing or of another class, and the tests use it unchecked:
   // car() has to run first.
   static AIWheeledVehicle* ai() { return dynamic_cast<AIWheeledVehicle*>(Sim::findObject("C")); }
};
} // namespace

TEST_F(AIWheeledVehicleTest, TheScriptMethodsKeepTheirValuesInRange)
{
   car("", "0 0 100", "car.dts", "AIWheeledVehicle");
   EXPECT_EQ(AIWheeledVehicle::ModeStop, ai()->getMoveState());
   run("C.setMoveDestination(\"1 2 3\");");
   EXPECT_EQ(eval("C.getMoveDestination()"), "1.000000 2.000000 3.000000");
   EXPECT_EQ(AIWheeledVehicle::ModeMove, ai()->getMoveState());
   // Components left out of the string read as zero and do not keep the 2 and 3 of the earlier
   // destination.
   run("C.setMoveDestination(\"4\", false);");
   EXPECT_EQ(eval("C.getMoveDestination()"), "4.000000 0.000000 0.000000");
   // Values out of range are moved to the nearest limit, not refused: a tolerance of 0.05 becomes
   // 0.1 and a speed of 3 becomes 1.
   run("C.setMoveTolerance(0.05); C.setMoveSpeed(3);");
   EXPECT_FLOAT_EQ(0.1f, ai()->getMoveTolerance());
   EXPECT_FLOAT_EQ(1.0f, ai()->getMoveSpeed());
   run("C.setMoveTolerance(2); C.setMoveSpeed(-1); C.stop();");
   EXPECT_FLOAT_EQ(2.0f, ai()->getMoveTolerance());
   EXPECT_FLOAT_EQ(0.0f, ai()->getMoveSpeed());
   EXPECT_EQ(AIWheeledVehicle::ModeStop, ai()->getMoveState());
}

TEST_F(AIWheeledVehicleTest, TheCornerAngleNeverLeavesItsRange)
{
   const struct
   {
      // The angle lies between d1 and d2, opposite d3: its cosine is (d1*d1 + d2*d2 - d3*d3) /
      // (2*d1*d2). The first row gives (1 + 1 - 2) / 2 = 0, a right angle. A side of zero makes
      // the divisor zero, and the expected angle is then 0. The fourth row gives about -1.0002,
      // where a plain acos would return NaN.
      F32 d1, d2, d3, angle;
   } rows[] = {
      {1.0f, 1.0f, std::sqrt(2.0f), M_PI_F / 2.0f},
      {1.0f, 0.0f, 1.0f, 0.0f},                 // the destination at the centre
      {0.0f, 5.0f, 5.0f, 0.0f},                 // a box without a front
      {1.0f, 1.0f, 2.0001f, M_PI_F},            // rounding past -1
      {3.0f, 4.0f, 0.99999f, 0.0f},             // rounding past 1
   };
   for (const auto& row : rows)
   {
      const F32 a = AIWheeledVehicle::cornerAngle(row.d1, row.d2, row.d3);
      EXPECT_FALSE(std::isnan(a)) << row.d1 << " " << row.d2 << " " << row.d3;
      EXPECT_NEAR(row.angle, a, 1e-3f) << row.d1 << " " << row.d2 << " " << row.d3;
   }
}

TEST_F(AIWheeledVehicleTest, TheSteeringTurnsTowardTheDestinationWithinItsCap)
{
   // The car faces +y from the origin; maxSteeringAngle is 0.785 by default.
   car("", "0 0 100", "car.dts", "AIWheeledVehicle");
   // Positive is a turn to the right. The last row has to be a real turn: the check after the loop
   // starts from the SteerRight state it leaves behind.
   const struct
   {
      const char* destination;
      S32 state;
      F32 change;
   } rows[] = {
      {"0 50 100", AIWheeledVehicle::SteerNone, 0.0f},
      {"50 0 100", AIWheeledVehicle::SteerRight, 0.785f},
      {"-50 0 100", AIWheeledVehicle::SteerLeft, -0.785f},
      {"-50 -50 100", AIWheeledVehicle::SteerLeft, -0.785f},
      {"5 50 100", AIWheeledVehicle::SteerRight, std::atan(5.0f / 50.0f)}, // 5.7 degrees
   };
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.destination);
      run(std::string("C.setMoveDestination(\"") + row.destination + "\");");
      // No tick runs, so the wheels stay at 0 and the returned change equals the full angle
      // wanted. The state is only up to date after this call.
      EXPECT_NEAR(row.change, ai()->computeSteering(), 2e-3f);
      EXPECT_EQ(row.state, ai()->getSteeringState());
   }
   // Within five degrees after a turn: straightened once, then held.
   run("C.setMoveDestination(\"" + std::to_string(50.0f * std::tan(mDegToRad(4.0f))) + " 50 100\");");
   EXPECT_EQ(0.0f, ai()->computeSteering()) << "the current steering is still 0";
   EXPECT_EQ(AIWheeledVehicle::SteerStraighten, ai()->getSteeringState());
   EXPECT_EQ(0.0f, ai()->getLastSteering());
   ai()->computeSteering();
   EXPECT_EQ(AIWheeledVehicle::SteerNone, ai()->getSteeringState());
}

TEST_F(AIWheeledVehicleTest, WithMovesDisabledTheCarStaysWhereItIs)
{
   settledCar();
   const Point3F start = ai()->getPosition();
   run("C.disableMove = true; C.setMoveDestination(\"0 40 0\");");
   tick(100);
   EXPECT_NEAR(start.x, ai()->getPosition().x, 1e-3f);
   EXPECT_NEAR(start.y, ai()->getPosition().y, 1e-3f);
   run("C.disableMove = false;");
   tick(100);
   EXPECT_GT(ai()->getPosition().y, start.y + 1.0f) << "and drives once they are allowed";
}

TEST_F(AIWheeledVehicleTest, ACarDrivesItselfToItsDestinationAndSaysSo)
{
   settledCar();
   // The callbacks are defined before the destination is set, so that no report can be missed.
   run("function Car::onReachDestination(%db, %obj) { echo(\"reached\" SPC %obj.getPosition()); }"
       "function Car::onMoveStuck(%db, %obj) { echo(\"stuck\"); }"
       "C.setMoveTolerance(1); C.setMoveDestination(\"6 30 0\");");
   std::string out;
   U32 ticks = 0;
   // Stops at the first output of any kind, or after 960 ticks. A "stuck" report or silence then
   // fails the check for a leading "reached ".
   for (; ticks < 32 * 30 && out.empty(); ticks++)
      out = tick(1);
   ASSERT_EQ(0u, out.find("reached ")) << out << " after " << ticks << " ticks at "
                                       << eval("C.getPosition()");
   const Point3F p = ai()->getPosition();
   EXPECT_LT(std::fabs(p.x - 6.0f), 1.5f);
   EXPECT_LT(std::fabs(p.y - 30.0f), 1.5f);
   EXPECT_EQ(AIWheeledVehicle::ModeStop, ai()->getMoveState());
   // After arrival the car stands still on purpose; two more seconds show that this is not taken
   // for being stuck.
   EXPECT_EQ(tick(64).find("stuck"), std::string::npos);
}
