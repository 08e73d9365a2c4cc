// AI players on the floor: the script state, arrival, the walk to a far point, the stuck test
// against a wall, line of sight to a target with a shape moved between, and callbacks that
// delete the player or its target.
#include "playerAnimWorld.h"

namespace
{
// Fixture for AI players that walk and aim on the floor. The tests give orders through script, let
// ticks pass and count the callback names echoed in the output.
class AIPlayerTest : public PlayerAnimWorld
{
protected:
   /// Ticks until the text appears in the output, at most limit; the ticks taken (limit + 1
   /// when it never did) and everything echoed.
   static U32 tickUntil(const std::string& text, U32 limit, std::string* output)
   {
      // The search covers all the text gathered so far, not just the newest tick, so the caller
      // should pass a string that doesn't hold the text yet. The output ends with the tick that
      // brought the text.
      for (U32 i = 1; i <= limit; i++)
      {
         *output += tick();
         if (output->find(text) != std::string::npos)
            return i;
      }
      // One more than the limit, so a caller's ASSERT_LE against the same limit fails when the
      // text never came.
      return limit + 1;
   }
};
} // namespace

TEST_F(AIPlayerTest, ScriptSetsAndReadsTheWalkAndTheAim)
{
   run(spawn("AIPlayer", "Bot", "0 0 0"));
   AIPlayer* bot = player<AIPlayer>("Bot");
   ASSERT_NE(bot, nullptr);
   EXPECT_EQ(bot->getType() & 0x2000000u, 0x2000000u);
   EXPECT_EQ(eval("Bot.getAimObject()"), "-1");

   // Only x and y are given; the missing z reads back as 0.
   run("Bot.setMoveDestination(\"1 2\");");
   EXPECT_EQ(eval("Bot.getMoveDestination()"), "1 2 0");
   EXPECT_EQ(bot->getMoveState(), AIPlayer::ModeMove);
   run("Bot.stop();");
   EXPECT_EQ(bot->getMoveState(), AIPlayer::ModeStop);

   // The speed is a fraction held between 0 and 1, so 3 becomes 1 and -1 becomes 0.
   run("Bot.setMoveSpeed(3);");
   EXPECT_EQ(bot->getMoveSpeed(), 1.0f);
   run("Bot.setMoveSpeed(-1);");
   EXPECT_EQ(bot->getMoveSpeed(), 0.0f);

   run(spawn("Player", "Target", "5 5 0"));
   run("Bot.setAimObject(Target, \"0 0 1\");");
   EXPECT_EQ(eval("Bot.getAimObject()"), id("Target"));
   // The aim is on Target at this point, so reading -1 shows that an unknown id clears an earlier
   // aim instead of leaving it in place.
   run("Bot.setAimObject(99999);");
   EXPECT_EQ(eval("Bot.getAimObject()"), "-1") << "no such object clears the aim";
   run("Bot.setAimObject(Floor);");
   EXPECT_EQ(eval("Bot.getAimObject()"), id("Floor"));
   // Aiming at a place replaces aiming at an object: the object reads as -1 from here on.
   run("Bot.setAimLocation(\"3 4 5\");");
   EXPECT_EQ(eval("Bot.getAimObject()"), "-1");
   EXPECT_EQ(eval("Bot.getAimLocation()"), "3 4 5");
   run("Bot.setAimObject(Target); Target.delete();");
   EXPECT_EQ(eval("Bot.getAimObject()"), "-1") << "a deleted aim object is dropped";
}

TEST_F(AIPlayerTest, ADestinationRightAboveTheEyeIsReachedInTheFirstTick)
{
   run(spawn("AIPlayer", "Bot", "3 4 0"));
   // The destination is built from the eye point, not from the spawn position, since the eye's x
   // and y may differ from the feet's. Ten units of extra height must not matter: arrival depends
   // on the horizontal distance alone.
   const std::string eye = eval("Bot.getEyePoint()");
   F32 x = 0, y = 0, z = 0;
   ASSERT_EQ(std::sscanf(eye.c_str(), "%g %g %g", &x, &y, &z), 3);
   char above[64];
   std::snprintf(above, sizeof(above), "%g %g %g", double(x), double(y), double(z + 10));
   run(std::string("Bot.setMoveDestination(\"") + above + "\");");
   EXPECT_EQ(count(tick(), "onReachDestination"), 1u);
   EXPECT_EQ(player<AIPlayer>("Bot")->getMoveState(), AIPlayer::ModeStop);
   EXPECT_EQ(count(tick(20), "onReachDestination"), 0u) << "a stopped player reports nothing more";
}

TEST_F(AIPlayerTest, AWalkToAFarPointEndsWithinTheTolerance)
{
   run(spawn("AIPlayer", "Bot", "0 0 0") + "Bot.setMoveDestination(\"20 0 0\");");
   std::string output;
   const U32 ticks = tickUntil("onReachDestination", 400, &output);
   ASSERT_LE(ticks, 400u) << output;
   EXPECT_EQ(count(output, "onReachDestination"), 1u);
   EXPECT_EQ(count(output, "onMoveStuck"), 0u) << "a player that keeps moving is never stuck";
   F32 x = 0, y = 0, z = 0;
   // Arrival is measured at the eye, as in the test above, so the eye and not the body's position
   // has to lie within 0.25 of the destination.
   ASSERT_EQ(std::sscanf(eval("Bot.getEyePoint()").c_str(), "%g %g %g", &x, &y, &z), 3);
   EXPECT_LT(std::fabs(x - 20.0f), 0.25f);
   EXPECT_LT(std::fabs(y), 0.25f);
   // Slowing down over the last five units, the player arrives nearly at rest.
   EXPECT_LT(player("Bot")->getVelocity().len(), 2.0f);
}

TEST_F(AIPlayerTest, AWallInTheWayReportsThePlayerStuck)
{
   // The wall stands at x = 3 across the straight line from 0 to 10, and is wide enough in y that
   // the player can't slide past its end.
   run(crate("Wall", 3.0f, 0.0f, "1 10 6"));
   run(spawn("AIPlayer", "Bot", "0 0 0") + "Bot.setMoveDestination(\"10 0 0\");");
   std::string output;
   const U32 ticks = tickUntil("onMoveStuck", 300, &output);
   ASSERT_LE(ticks, 300u) << output;
   EXPECT_EQ(count(output, "onMoveStuck"), 1u);
   EXPECT_EQ(count(output, "onReachDestination"), 0u);
   EXPECT_EQ(player<AIPlayer>("Bot")->getMoveState(), AIPlayer::ModeStop);
   EXPECT_LT(player("Bot")->getPosition().x, 3.0f);
}

TEST_F(AIPlayerTest, TheTargetEntersTheLineOfSightOnceAndLeavesWhenAShapeMovesBetween)
{
   // Blocker starts at x = 20, away from the line between the two players along y. Moving it to y
   // = 5 puts it halfway between them.
   run(spawn("AIPlayer", "Bot", "0 0 0") + spawn("Player", "Target", "0 10 0") + crate("Blocker", 20, 0, "4 1 4"));
   run("Bot.setAimObject(Target);");
   // The callbacks mark a change of sight, not its state: in 100 ticks with the target in view,
   // enter is reported once. The same holds for the exit below.
   const std::string first = tick(100);
   EXPECT_EQ(count(first, "onTargetEnterLOS"), 1u) << first;
   EXPECT_EQ(count(first, "onTargetExitLOS"), 0u);
   EXPECT_TRUE(player<AIPlayer>("Bot")->isTargetInSight());

   run("Blocker.setTransform(\"0 5 2 1 0 0 0\");");
   const std::string blocked = tick(100);
   EXPECT_EQ(count(blocked, "onTargetExitLOS"), 1u) << blocked;
   EXPECT_EQ(count(blocked, "onTargetEnterLOS"), 0u);

   run("Blocker.setTransform(\"20 0 2 1 0 0 0\");");
   EXPECT_EQ(count(tick(10), "onTargetEnterLOS"), 1u);
}

TEST_F(AIPlayerTest, AnAIPlayerTurnsToFaceItsAim)
{
   run(spawn("AIPlayer", "Bot", "0 0 0") + "Bot.setAimLocation(\"10 0 2\");");
   tick(3);
   // Facing +x: the body's forward axis.
   const MatrixF& transform = player("Bot")->getTransform();
   Point3F forward;
   // Column 1 of the transform is the body's y axis, which has to point along +x once the player
   // has turned to the aim at "10 0 2".
   transform.getColumn(1, &forward);
   EXPECT_NEAR(forward.x, 1.0f, 1e-3f);
   EXPECT_NEAR(forward.y, 0.0f, 1e-3f);
   EXPECT_LT(player("Bot")->getPosition().len(), 0.01f) << "aiming alone does not walk";
}

TEST_F(AIPlayerTest, CallbacksMayDeleteThePlayerOrItsTarget)
{
   struct Case
   {
      const char* name;
      const char* setup;
      const char* callback;
   };
   // The destination "0 0.1 50" counts as reached in the first tick, because 0.1 is within the
   // horizontal tolerance and the height is ignored. In the third case the arrival callback
   // deletes both objects.
   const Case cases[] = {
       {"arrival deletes the player", "Bot.setMoveDestination(\"0 0.1 50\");",
        "function PlayerData::onReachDestination(%db, %obj) { echo(\"gone\"); %obj.delete(); }"},
       {"sight deletes the target", "Bot.setAimObject(Target);",
        "function PlayerData::onTargetEnterLOS(%db, %obj) { echo(\"gone\"); Target.delete(); }"},
       {"sight deletes both", "Bot.setAimObject(Target); Bot.setMoveDestination(\"0 0.1 50\");",
        "function PlayerData::onReachDestination(%db, %obj) { echo(\"gone\"); Target.delete(); %obj.delete(); }"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      // Functions stay defined from one case to the next, so the sight callback of the second case
      // is still in place in the third. The single "gone" there shows that only one of the two
      // callbacks ran.
      run(c.callback);
      run(spawn("AIPlayer", "Bot", "0 0 0") + spawn("Player", "Target", "0 10 0"));
      run(c.setup);
      EXPECT_EQ(count(tick(), "gone"), 1u);
      // More ticks after the deletion, so that a pointer kept to a deleted object would be used
      // here.
      tick(5);
      // The callbacks have already deleted some of the objects, hence the checks. Whatever remains
      // has to go so that the next case can use the names Bot and Target again.
      run("if (isObject(Bot)) Bot.delete(); if (isObject(Target)) Target.delete();");
   }
}
