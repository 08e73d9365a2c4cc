// Triggers and physical zones meet a player through its contact test: one enter, ticks at the
// trigger's period, one leave; a player deleted inside leaves at once; callbacks that delete
// the player, the trigger or another occupant; a zone's gravity modifier, its deactivation and
// a force that cancels gravity.
#include "shapeWorldTest.h"
#include "game/player.h"
#include "ts/tsShape.h"
#include <sstream>
#include <string>
#include <vector>

namespace
{
class PlayerTriggerTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      Player::bindVariables();
      copyShape("player.dts");
      copyShape("floor.dts");
      run("datablock PlayerData(Walker) { shapeFile = \"" + at("player.dts") + "\"; };"
          "datablock StaticShapeData(FloorData) { shapeFile = \"" + at("floor.dts") + "\"; };"
          "new StaticShape(Floor) { dataBlock = FloorData; };");
   }

   /// A player of the name at the position, running forward with its own AI connection when
   /// running is set.
   static Player* addPlayer(const char* name, const char* position, bool running)
   {
      run(std::string("new Player(") + name + ") { dataBlock = Walker; position = \"" + position + "\"; };");
      if (running)
         run(std::string("$ai") + name + " = aiConnect(\"Bot\"); $ai" + name + ".setControlObject(" + name +
             "); $ai" + name + ".setMove(\"y\", 1);");
      return dynamic_cast<Player*>(Sim::findObject(name));
   }

   /// A trigger T of the datablock over x, y and z in -2..2.
   static void addTrigger(const char* dataBlock)
   {
      run(std::string("new Trigger(T) { dataBlock = ") + dataBlock +
          "; polyhedron = \"-2 2 -2 4 0 0 0 -4 0 0 0 4\"; };");
   }
};
} // namespace

TEST_F(PlayerTriggerTest, APlayerRunningThroughEntersTicksAndLeavesOnce)
{
   for (const char* period : {"100", "0"})
   {
      SCOPED_TRACE(period);
      run(std::string("datablock TriggerData(DT) { tickPeriodMS = ") + period + "; };"
          "function DT::onEnterTrigger(%db, %t, %o) { echo(\"enter\" SPC (%o == P.getId())); }"
          "function DT::onLeaveTrigger(%db, %t, %o) { echo(\"leave\" SPC (%o == P.getId())); }"
          "function DT::onTickTrigger(%db, %t) { echo(\"tick\" SPC getSimTime()); }");
      addTrigger("DT");
      addPlayer("P", "0 -6 0", true);
      std::string lines = tick(60);
      std::istringstream in(lines);
      std::string word;
      std::vector<U32> ticks;
      U32 enters = 0;
      U32 leaves = 0;
      while (in >> word)
      {
         if (word == "enter" || word == "leave")
         {
            (word == "enter" ? enters : leaves)++;
            in >> word;
            EXPECT_EQ(word, "1");
         }
         else if (word == "tick")
         {
            U32 time = 0;
            in >> time;
            ticks.push_back(time);
         }
      }
      EXPECT_EQ(enters, 1u);
      EXPECT_EQ(leaves, 1u);
      ASSERT_GE(ticks.size(), 2u);
      for (size_t i = 1; i < ticks.size(); i++)
         EXPECT_EQ(ticks[i] - ticks[i - 1], std::string(period) == "0" ? 64u : 160u);
      run("T.delete(); P.delete(); $aiP.delete();");
   }
}

TEST_F(PlayerTriggerTest, APlayerDeletedInsideLeavesAtOnce)
{
   run("datablock TriggerData(DT) { tickPeriodMS = 100; };"
       "function DT::onEnterTrigger(%db, %t, %o) { echo(\"enter\"); }"
       "function DT::onLeaveTrigger(%db, %t, %o) { echo(\"leave\"); }");
   addTrigger("DT");
   addPlayer("P", "0 0 0", false);
   EXPECT_EQ(tick(2), "enter\n");
   EXPECT_EQ(run("P.delete();"), "leave\n");
   EXPECT_EQ(tick(5), "");
}

TEST_F(PlayerTriggerTest, CallbacksMayDeleteThePlayerTheTriggerOrTheOtherOccupant)
{
   struct Case
   {
      const char* name;
      const char* enter;
   };
   const Case cases[] = {
      {"kill", "%o.delete();"},
      {"self", "%t.delete();"},
      {"other", "if (%o.getName() $= \"Second\") First.delete();"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      run(std::string("datablock TriggerData(DT) { tickPeriodMS = 0; };"
                      "function DT::onEnterTrigger(%db, %t, %o) { ") +
          c.enter + " }");
      addTrigger("DT");
      addPlayer("First", "0 0 0", false);
      tick(2);
      addPlayer("Second", "0.5 0.5 0", false);
      tick(5);
      run("if (isObject(T)) T.delete(); if (isObject(First)) First.delete(); if (isObject(Second)) Second.delete();");
   }
   EXPECT_EQ(tick(2), "");
}

TEST_F(PlayerTriggerTest, ZonesChangeGravityAndForceAPlayer)
{
   // In the air: on the ground the run force (at most 1.28 a tick) cancels the 0.64 of a
   // reversed gravity, so a resting player stays.
   run("new PhysicalZone(Z) { gravityMod = -1; polyhedron = \"-5 5 0 10 0 0 0 -10 0 0 0 20\"; };");
   Player* player = addPlayer("P", "0 0 3", false);
   tick(10);
   EXPECT_GT(player->getVelocity().z, 0.0f);
   EXPECT_GT(player->getPosition().z, 3.0f);
   const F32 rising = player->getVelocity().z;
   run("Z.deactivate();");
   tick(3);
   // The container is read after the move: one more tick up, then gravity again.
   EXPECT_NEAR(player->getVelocity().z, rising + 0.64f - 2.0f * 0.64f, 1e-4f);
   run("Z.delete(); P.delete();");

   // mass 9 x 20 upward cancels gravity: the vertical speed stays what it is.
   run("new PhysicalZone(Up) { appliedForce = \"0 0 180\"; polyhedron = \"-5 5 0 10 0 0 0 -10 0 0 0 20\"; };");
   player = addPlayer("Q", "0 0 10", false);
   tick(2);
   const F32 vz = player->getVelocity().z;
   tick(10);
   EXPECT_NEAR(player->getVelocity().z, vz, 1e-4f);
}
