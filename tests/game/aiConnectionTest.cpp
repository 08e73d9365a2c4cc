// AI connections from script: aiConnect and its "onConnect", the client group and the net
// interface's list, the move fields and triggers, and an AI connection driving a free camera
// tick by tick.
#include "shapeWorldTest.h"
#include "game/aiConnection.h"
#include "game/camera.h"
#include <algorithm>

namespace
{
// Fixture for AI connections made by script. Every test starts with an onConnect callback that
// echoes its first and last argument and with the Observer datablock for cameras, so a test can
// read from run's output whether aiConnect called back.
class AIConnectionTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      Camera::bindVariables();
      // The callback takes 19 arguments after %this and echoes only %name and %s, the first and
      // the nineteenth. With fewer arguments %s is empty, which leaves the trailing space in
      // "onConnect Bot ".
      run("function AIConnection::onConnect(%this, %name, %b, %c, %d, %e, %f, %g, %h, %i, %j, %k, %l, %m, %n, "
          "%o, %p, %q, %r, %s) { echo(\"onConnect\" SPC %name SPC %s); }"
          "datablock CameraData(Observer) { category = \"tests\"; };");
   }

   /// The camera C1 at "0 0 100", driven by the AI connection $ai.
   void driveCamera()
   {
      run("new Camera(C1) { dataBlock = Observer; };"
          "$ai = aiConnect(\"Bot\"); $ai.setControlObject(C1);");
   }
};

TEST_F(AIConnectionTest, AnAIConnectionJoinsTheClientsWithoutAPeer)
{
   EXPECT_EQ(run("$ai = aiConnect(\"Bot\");"), "onConnect Bot \n");
   EXPECT_EQ(run("echo($ai.getAddress()); echo($ai.isAIControlled()); echo(ClientGroup.getCount());"
                 "echo(ClientGroup.getObject(0) == $ai);"),
             "ai:local\n1\n1\n1\n");
   AIConnection* connection = nullptr;
   ASSERT_TRUE(Sim::findObject(eval("$ai").c_str(), connection));
   for (NetConnection* walk = NetConnection::getConnectionList(); walk; walk = walk->getNext())
      EXPECT_NE(walk, connection) << "an AI connection sends nothing and never times out";
}

TEST_F(AIConnectionTest, EveryArgumentOfAiConnectReachesOnConnect)
{
   // 1 to 19 arguments: every one reaches the callback; none, or a twentieth, is refused.
   EXPECT_EQ(run("aiConnect(\"First\", 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, \"Last\");"),
             "onConnect First Last\n");
   EXPECT_EQ(eval("ClientGroup.getCount()"), "1");
   // Emptied here so that the count below sees only the warnings of the two refused calls. The
   // unchanged client count then shows that a refused call leaves no connection behind.
   sLines.clear();
   EXPECT_EQ(run("aiConnect();"), "");
   EXPECT_EQ(run("aiConnect(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20);"), "");
   EXPECT_EQ(eval("ClientGroup.getCount()"), "1");
   const std::vector<std::string> lines = texts();
   EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                           [](const std::string& line) {
                              return line.find("::aiConnect - wrong number of arguments.") != std::string::npos;
                           }),
             2);
}

// One setMove and the getMove that checks it. The name written and the name read are separate so
// that a value set as "YAW" can be read as "yaw".
struct MoveCase
{
   const char* name;
   const char* field;
   const char* value;
   const char* readField;
   const char* expected;
};

TEST_F(AIConnectionTest, MoveFieldsAreClampedAndAnglesKeptBetweenZeroAndTwoPi)
{
   // An angle is first clamped to plus or minus pi, then a negative one gets two pi added: -1
   // gives 5.28319, and -4 becomes -pi and then pi. Wrapping without the clamp would give 2.28319
   // for -4. The cases share one connection, so "YAW" has to replace the pi left by the earlier
   // yaw case.
   const MoveCase cases[] = {
       {"negative yaw turns positive", "yaw", "-1", "yaw", "5.28319"},
       {"yaw beyond pi is held at pi", "yaw", "10", "yaw", "3.14159"},
       {"pitch below minus pi is pi", "pitch", "-4", "pitch", "3.14159"},
       {"roll within range", "roll", "0.5", "roll", "0.5"},
       {"x above one is one", "x", "7", "x", "1"},
       {"y below minus one", "y", "-3", "y", "-1"},
       {"z within range", "z", "0.25", "z", "0.25"},
       {"names compare without case", "YAW", "1", "yaw", "1"},
       {"another name changes nothing", "bogus", "1", "bogus", "0"},
   };
   run("$ai = aiConnect(\"Bot\");");
   for (const MoveCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      run(std::string("$ai.setMove(\"") + c.field + "\", " + c.value + ");");
      EXPECT_EQ(eval(std::string("$ai.getMove(\"") + c.readField + "\")"), c.expected);
   }
}

TEST_F(AIConnectionTest, TriggersTakeTwoArgumentsToRead)
{
   run("$ai = aiConnect(\"Bot\"); $ai.setTrigger(2, true); $ai.setTrigger(6, true); $ai.setFreeLook(1);");
   EXPECT_EQ(eval("$ai.getTrigger(2, 0)"), "1");
   EXPECT_EQ(eval("$ai.getTrigger(6, 0)"), "0");
   EXPECT_EQ(eval("$ai.getTrigger(3, 0)"), "0");
   EXPECT_EQ(eval("$ai.getFreeLook()"), "1");
   // The second argument is required though the call names only one trigger; without it the result
   // is an empty string, not "0", and a warning is logged.
   EXPECT_EQ(eval("$ai.getTrigger(2)"), "");
   EXPECT_TRUE(logContains("AIConnection::getTrigger - wrong number of arguments."));
}

TEST_F(AIConnectionTest, TheMoveIsHandedOutEveryTickWithAnglesInPlusMinusPi)
{
   run("$ai = aiConnect(\"Bot\"); $ai.setMove(\"yaw\", -1); $ai.setMove(\"pitch\", 3.5); $ai.setMove(\"x\", 0.5);");
   AIConnection* connection = nullptr;
   ASSERT_TRUE(Sim::findObject(eval("$ai").c_str(), connection));
   for (int tick = 0; tick < 3; tick++)
   {
      Move* moves = nullptr;
      U32 count = 0;
      connection->getMoveList(&moves, &count);
      ASSERT_EQ(count, 1u);
      // Compared exactly, so the expected value repeats the float steps: two pi is added when the
      // yaw is stored and taken off when it is handed out. The rounding of those steps may leave
      // something other than a plain -1.
      EXPECT_EQ(moves[0].yaw, (M_2PI_F - 1.0f) - M_2PI_F);
      EXPECT_EQ(moves[0].pitch, M_PI_F) << "pi itself stays";
      EXPECT_EQ(moves[0].x, 0.5f);
      // Clearing the moves doesn't reset what script set: the next pass expects the same single
      // move again.
      connection->clearMoves(count);
   }
   // The conversion to plus or minus pi affects only the move handed out; the stored yaw keeps its
   // 0 to two pi form.
   EXPECT_EQ(eval("$ai.getMove(\"yaw\")"), "5.28319");
}

TEST_F(AIConnectionTest, AnAIConnectionDrivesACamera)
{
   driveCamera();
   run("$ai.setMove(\"x\", 1);");
   tick(10);
   EXPECT_EQ(eval("C1.getPosition()"), "12.8 0 100");

   // The x move of 1 is still set, so only the start point and the triggers change. Ten ticks
   // covered 12.8 units before, 1.28 each; now they cover 25.6, where doubling once per trigger
   // would give 51.2.
   run("C1.setTransform(\"0 0 100 1 0 0 0\"); $ai.setTrigger(0, 1); $ai.setTrigger(1, 1);");
   tick(10);
   EXPECT_EQ(eval("C1.getPosition()"), "25.6 0 100") << "two triggers double the speed once";

   run("$ai.delete();");
   tick(3);
   EXPECT_EQ(eval("C1.getPosition()"), "25.6 0 100") << "nobody drives the camera any more";
}

TEST_F(AIConnectionTest, ANegativePitchMoveTurnsTheCameraTheNegativeWay)
{
   driveCamera();
   run("$ai.setMove(\"pitch\", -0.5);");
   Camera* camera = nullptr;
   ASSERT_TRUE(Sim::findObject("C1", camera));
   tick(1);
   // The pitch is stored as two pi minus 0.5, about 5.78, and must reach the camera as -0.5, or it
   // would turn the other way.
   EXPECT_NEAR(camera->getRotation().x, -0.5f, 1e-6f);
   // Five ticks of -0.5 add up to -2.5, so the camera has to stop at its pitch limit.
   tick(4);
   EXPECT_EQ(camera->getRotation().x, -Camera::MaxPitch);
}
} // namespace
