// The player's movement on the server, driven by an AI connection's move: free fall, running
// on the writer's floor.dts (top at z 0) against the float32 reference in
// data/playerReference.py, stopping, the diagonal, jumping with its delay, a hard landing with
// "onImpact" and the recover state, the pitch limit, and a C++ move beyond the axis range.
#include "shapeWorldTest.h"
#include "game/aiConnection.h"
#include "game/player.h"
#include "ts/tsShape.h"
#include <cmath>
#include <cstring>
#include <vector>

namespace
{
// The fixture gives each test the two datablocks but no objects: a test that needs ground calls
// addFloor first, then addPlayer, and steps the simulation with tick.
class PlayerMoveTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      // The .dts loader has to be registered before the datablocks below are created, because
      // their preload reads the shape files.
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      Player::bindVariables();
      copyShape("player.dts");
      copyShape("floor.dts");
      run("datablock PlayerData(Walker) { shapeFile = \"" + at("player.dts") + "\"; };"
          "datablock StaticShapeData(FloorData) { shapeFile = \"" + at("floor.dts") + "\"; };");
   }

   static void addFloor() { run("new StaticShape(Floor) { dataBlock = FloorData; };"); }

   /// A player P at the position, controlled by the AI connection $ai.
   static Player* addPlayer(const char* position)
   {
      // The script names are part of the contract: tests steer through the global $ai and script
      // callbacks compare against P, so a test holds one such player at a time. The cast gives
      // null if P was not created.
      run(std::string("new Player(P) { dataBlock = Walker; position = \"") + position + "\"; };"
                      "$ai = aiConnect(\"Bot\"); $ai.setControlObject(P);");
      return dynamic_cast<Player*>(Sim::findObject("P"));
   }

   static F32 speed(const Player* player) { return player->getVelocity().len(); }
};
} // namespace

TEST_F(PlayerMoveTest, AFreeFallFollowsTheReference)
{
   Player* player = addPlayer("0 0 100");
   ASSERT_NE(player, nullptr);
   // Gravity adds 0.64 to the speed each tick before the position moves by speed x 0.032. After 10
   // ticks the speed is 6.4 and the drop 0.01024 x 10 x 11 = 1.1264.
   tick(10);
   // Printed by data/playerReference.py ("fall"); z = 100 - 0.01024 N (N + 1).
   EXPECT_EQ(player->getPosition().z, 98.8736038f);
   EXPECT_EQ(player->getVelocity(), Point3F(0.0f, 0.0f, -6.4000001f));
   tick(22);
   EXPECT_EQ(player->getPosition().z, 89.1865616f);
   EXPECT_EQ(player->getVelocity().z, -20.4799995f);
   EXPECT_TRUE(player->isFalling());
}

TEST_F(PlayerMoveTest, RunningForwardFollowsTheReference)
{
   addFloor();
   Player* player = addPlayer("0 0 0");
   ASSERT_NE(player, nullptr);
   run("$ai.setMove(\"y\", 1);");
   // The run force adds 1.28 a tick, so the first step is 1.28 x 0.032 = 0.04096. Seven ticks
   // reach 8.96, and the eighth would make 10.24 but is held at 10.
   tick(1);
   EXPECT_EQ(player->getPosition().y, 0.0409600064f);
   tick(6);
   EXPECT_EQ(player->getPosition().y, 1.14687943f);
   EXPECT_LT(speed(player), 10.0f);
   tick(1);
   EXPECT_EQ(player->getVelocity().y, 10.0f);
   tick(24);
   // y = 0.32 N - 1.09312 from tick 7 on.
   EXPECT_EQ(player->getPosition().y, 9.14688015f);
   EXPECT_EQ(player->getPosition().z, 0.000862883171f);
   tick(68);
   EXPECT_EQ(player->getPosition().y, 30.9068604f);
   EXPECT_EQ(player->getPosition().x, 0.0f);
   EXPECT_FALSE(player->isFalling());
}

TEST_F(PlayerMoveTest, ReleasedThePlayerStopsWithinEightTicks)
{
   addFloor();
   Player* player = addPlayer("0 0 0");
   run("$ai.setMove(\"y\", 1);");
   tick(20);
   run("$ai.setMove(\"y\", 0);");
   // Braking also takes 1.28 a tick, so a speed of 10 needs 10 / 1.28 = 7.8, hence eight ticks.
   // The 1.09312 covered while braking equals what the start-up lost, which makes the total a
   // whole 20 x 0.32.
   tick(8);
   EXPECT_LT(speed(player), 1e-3f);
   const F32 stopped = player->getPosition().y;
   // Printed by data/playerReference.py ("stop"): 20 x 0.32.
   EXPECT_EQ(stopped, 6.40000057f);
   tick(5);
   EXPECT_NEAR(player->getPosition().y, stopped, 1e-4f);
}

TEST_F(PlayerMoveTest, TheDiagonalIsNoFasterThanStraight)
{
   addFloor();
   Player* player = addPlayer("0 0 0");
   run("$ai.setMove(\"x\", 1); $ai.setMove(\"y\", 1);");
   tick(20);
   // Full speed on both axes at once would give about 14.14 if each counted separately.
   EXPECT_NEAR(speed(player), 10.0f, 1e-3f);
   EXPECT_NEAR(player->getVelocity().x, player->getVelocity().y, 1e-4f);
}

TEST_F(PlayerMoveTest, AHeldJumpJumpsAgainAfterTheDelay)
{
   addFloor();
   Player* player = addPlayer("0 0 0");
   run("$ai.setTrigger(2, true);");
   std::vector<U32> jumps;
   F32 apex = 0.0f;
   U32 apexTick = 0;
   U32 touchdown = 0;
   F32 impact = 0.0f;
   F32 previousVz = 0.0f;
   for (U32 n = 1; n <= 60; n++)
   {
      tick(1);
      const F32 vz = player->getVelocity().z;
      // A jump is a sudden rise to a high upward speed. The landing also rises by more than 5,
      // from about -8.31 to 0.01, but fails the first test; later ticks of the climb fail the
      // second.
      if (vz > 5.0f && vz > previousVz + 5.0f)
         jumps.push_back(n);
      if (player->getPosition().z > apex)
      {
         apex = player->getPosition().z;
         apexTick = n;
      }
      if (!touchdown && n > 1 && previousVz < -1.0f && vz > -1.0f)
      {
         touchdown = n;
         // The landing tick has already lost its fall speed, so the impact is read from the tick
         // before.
         impact = -previousVz;
         // The landing leaves the normal's elasticity, then the player stands.
         EXPECT_NEAR(vz, 0.01f, 1e-4f);
      }
      if (touchdown && n == touchdown + 1)
      {
         EXPECT_EQ(vz, 0.0f);
      }
      if (n == 1)
      {
         EXPECT_NEAR(vz, 8.33333f, 1e-3f);
      }
      previousVz = vz;
   }
   // The trigger stays held throughout, yet the second jump comes 30 ticks after the touchdown at
   // 28.
   EXPECT_EQ(jumps, (std::vector<U32>{1, 58}));
   EXPECT_NEAR(apex, 1.86965f, 1e-3f);
   // 8.3333 - 13 x 0.64 is still 0.013 upward at tick 14; the next tick falls.
   EXPECT_EQ(apexTick, 14u);
   EXPECT_EQ(touchdown, 28u);
   EXPECT_LT(impact, 8.31f);
}

TEST_F(PlayerMoveTest, AHardLandingCallsOnImpactAndRecovers)
{
   addFloor();
   run("function Walker::onImpact(%db, %obj, %col, %vec, %speed) {"
       "   echo(\"impact\" SPC (%obj == P.getId()) SPC (%col == Floor.getId()) SPC %vec SPC %speed); }");
   Player* player = addPlayer("0 0 20");
   std::string lines;
   U32 landed = 0;
   U32 firstRecover = 0;
   U32 lastRecover = 0;
   for (U32 n = 1; n <= 80; n++)
   {
      lines += tick(1);
      // After one tick the player falls at only 0.64, which would already pass as landed without
      // the check on n.
      if (!landed && player->getVelocity().z > -1.0f && n > 1)
         landed = n;
      if (!std::strcmp(player->getStateName(), "Recover"))
      {
         if (!firstRecover)
            firstRecover = n;
         lastRecover = n;
      }
   }
   EXPECT_EQ(landed, 44u);
   // Tick 44 is the first whose fall, 0.01024 x 44 x 45 = 20.28, exceeds the 20 of height, and 44
   // x 0.64 = 28.16. Comparing the whole output also proves a single call.
   EXPECT_EQ(lines, "impact 1 1 0 0 28.16 28.16\n");
   EXPECT_EQ(firstRecover, 44u);
   EXPECT_EQ(lastRecover, 70u);
   EXPECT_STREQ(player->getStateName(), "Move");
}

TEST_F(PlayerMoveTest, ASoftLandingCallsNothing)
{
   addFloor();
   run("function Walker::onImpact(%db, %obj, %col, %vec, %speed) { echo(\"impact\"); }");
   Player* player = addPlayer("0 0 10");
   // The fall of 10 ends in tick 31 at about 19.84, too slow for the callback; the remaining ticks
   // let the player settle.
   EXPECT_EQ(tick(60), "");
   // Standing within the contact slab.
   EXPECT_GE(player->getPosition().z, 0.0f);
   EXPECT_LT(player->getPosition().z, 0.03f);
   EXPECT_STREQ(player->getStateName(), "Move");
}

TEST_F(PlayerMoveTest, PitchStopsAtTheLookLimit)
{
   addFloor();
   Player* player = addPlayer("0 0 0");
   run("$ai.setMove(\"pitch\", 0.3);");
   tick(4);
   EXPECT_NEAR(player->getHeadRotation().x, 1.2f, 1e-5f);
   // The pitch move repeats every tick: the fifth would reach 1.5, so the limit of 1.4 takes over
   // and the value is exact.
   tick(6);
   EXPECT_EQ(player->getHeadRotation().x, 1.4f);
}

TEST_F(PlayerMoveTest, ACppMoveBeyondTheAxisRangeRunsAtFullSpeed)
{
   addFloor();
   run("new Player(P) { dataBlock = Walker; position = \"0 0 0\"; };");
   Player* player = dynamic_cast<Player*>(Sim::findObject("P"));
   ASSERT_NE(player, nullptr);
   Move move = NullMove;
   move.px = 63;
   move.unclamp();
   ASSERT_GT(move.x, 1.0f);
   // No AI connection is involved: the moves go straight to processTick, and 20 of them exceed the
   // eight needed for full speed.
   for (U32 i = 0; i < 20; i++)
      player->processTick(&move);
   EXPECT_NEAR(speed(player), 10.0f, 1e-4f);
}
