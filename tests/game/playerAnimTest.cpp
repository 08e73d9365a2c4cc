// The player's actions on the server: the action picked from the movement (forward, back, the
// side action both ways, root and the combat root), held and unheld script actions and their
// "animationDone", the playback rate that follows the speed, script animations (layered and
// not) with their ids, and the shapeless player that has no action thread.
#include "playerAnimWorld.h"
#include "ts/tsThread.h"

namespace
{
class PlayerAnimTest : public PlayerAnimWorld
{
protected:
   /// P on the floor at the origin, driven by the AI connection $ai.
   void drivenPlayer()
   {
      run(spawn("Player", "P", "0 0 0") + "$ai = aiConnect(\"Driver\"); $ai.setControlObject(P);");
   }
};

struct PickCase
{
   const char* name;
   const char* move;
   const char* action;
   bool forward;
};

void PrintTo(const PickCase& c, std::ostream* out)
{
   *out << c.name;
}

class PlayerActionPickTest : public PlayerAnimTest, public ::testing::WithParamInterface<PickCase>
{
};
} // namespace

TEST_P(PlayerActionPickTest, TheActionFollowsTheVelocityInObjectSpace)
{
   const PickCase& c = GetParam();
   drivenPlayer();
   run(c.move);
   tick(20);
   EXPECT_EQ(eval("P.getActionAnimation()"), c.action);
   EXPECT_EQ(player("P")->isActionForward(), c.forward);
}

INSTANTIATE_TEST_SUITE_P(Moves, PlayerActionPickTest,
                         ::testing::Values(PickCase{"forward", "$ai.setMove(y, 1);", "run", true},
                                           PickCase{"backward", "$ai.setMove(y, -1);", "back", true},
                                           // The writer's side sequence walks right.
                                           PickCase{"right", "$ai.setMove(x, 1);", "side", true},
                                           PickCase{"left", "$ai.setMove(x, -1);", "side", false},
                                           PickCase{"standing", "", "root", true},
                                           PickCase{"standingInCombat", "P.setInCombat(1);", "comRoot", true}),
                         [](const ::testing::TestParamInfo<PickCase>& info) { return std::string(info.param.name); });

TEST_F(PlayerAnimTest, ARunPlaysFasterWithTheSpeedUpToTheLimit)
{
   drivenPlayer();
   run("$ai.setMove(y, 1);");
   tick(30);
   Player* p = player("P");
   ASSERT_EQ(eval("P.getActionAnimation()"), "run");
   // Running at 10 on a sequence that covers 4 a second: 2.5, held at maxTimeScale 1.5.
   EXPECT_FLOAT_EQ(p->getActionThread()->getScale(), 1.5f);
   run("Guy.maxTimeScale = 3;");
   tick(1);
   EXPECT_NEAR(p->getActionThread()->getScale(), 2.5f, 1e-3f);
}

TEST_F(PlayerAnimTest, AHeldActionStaysAndAnUnheldOneEndsWithAnimationDoneOnce)
{
   drivenPlayer();
   tick(2);
   EXPECT_EQ(eval("P.setActionThread(wave, true)"), "1");
   std::string output = tick(60);
   EXPECT_EQ(eval("P.getActionAnimation()"), "wave");
   EXPECT_EQ(count(output, "animationDone"), 0u);

   EXPECT_EQ(eval("P.setActionThread(root)"), "1");
   tick(2);
   EXPECT_EQ(eval("P.setActionThread(wave)"), "1");
   output = tick(60);
   EXPECT_EQ(count(output, "animationDone"), 1u) << output;
   EXPECT_EQ(eval("P.getActionAnimation()"), "root");

   // A jump is a table action: it ends without a callback.
   run("$ai.setTrigger(2, 1);");
   tick(3);
   run("$ai.setTrigger(2, 0);");
   output = tick(100);
   EXPECT_EQ(count(output, "animationDone"), 0u);
   EXPECT_EQ(eval("P.setActionThread(nosuch)"), "0");
}

TEST_F(PlayerAnimTest, ScriptAnimationsReturnIdsAndLockTheAction)
{
   drivenPlayer();
   tick(2);
   Player* p = player("P");
   EXPECT_EQ(p->getAnimationID("nosuch"), Player::BadAnimationID);
   EXPECT_TRUE(logContains(
      "Player::getAnimationID() -- Player does not contain a sequence that matches the name, nosuch."));
   run("P.playAnimation(nosuch);");
   EXPECT_FALSE(p->isAnimationLocked());

   // "look" blends over the action: its id has bit 31 set and the action stays.
   const S32 layered = p->playAnimation(p->getAnimationID("look"), 0.0f, 1.0f, 0.0f, false, true, false);
   EXPECT_LT(layered, 0);
   EXPECT_EQ(eval("P.getActionAnimation()"), "root");
   const S32 first = p->playAnimation(p->getAnimationID("wave"), 0.0f, 1.0f, 0.0f, false, true, false);
   const S32 second = p->playAnimation(p->getAnimationID("wave"), 0.0f, 1.0f, 0.0f, false, true, false);
   EXPECT_GT(first, 0);
   EXPECT_EQ(second, first + 1) << "one counter for every player";
   EXPECT_EQ(U32(layered) & 0x7FFFFFFFu, U32(first - 1));

   // While it plays, actions by name are refused.
   EXPECT_EQ(eval("P.setActionThread(wave)"), "0");
   p->stopAnimation(first, false);
   EXPECT_EQ(eval("P.setActionThread(wave)"), "0") << "only the playing animation's id unlocks";
   p->stopAnimation(second, false);
   EXPECT_EQ(eval("P.setActionThread(wave)"), "1");
   p->stopAnimation(layered, false);

   EXPECT_EQ(eval("P.getAnimationDuration(run)"), "0.8");
   EXPECT_EQ(eval("P.getAnimationDuration(nosuch)"), "0");
}

TEST_F(PlayerAnimTest, TheScriptMethodsKeepTheirValues)
{
   run(spawn("Player", "P", "0 0 0") + spawn("Player", "Q", "5 0 0"));
   const char* const cases[][2] = {
       {"P.setDirtyFeet(3.7); echo(P.getDirtyFeet());", "3"},
       {"P.setTranquilized(0.5); echo(P.isTranquilized());", "0.5"},
       {"P.setInCombat(1); echo(P.isInCombat());", "1"},
       {"echo(P.isAnimationLocked());", "0"},
       {"echo(P.getState());", "Move"},
       {"echo(P.getControlObject());", "0"},
       {"echo(P.setControlObject(99999));", "0"},
       {"echo(P.setArmThread(look));", "0"},
       {"echo(P.setArmThread(wave));", "1"},
   };
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c[0]);
      EXPECT_EQ(run(c[0]), std::string(c[1]) + "\n");
   }
   Player* q = player("Q");
   q->setHeadRotation(Point3F(0.3f, 0.0f, 0.2f));
   run("P.copyHeadRotation(Q); P.copyHeadRotation(Floor);");
   EXPECT_EQ(player("P")->getHeadRotation(), Point3F(0.3f, 0.0f, 0.2f));
}

TEST_F(PlayerAnimTest, AShapelessPlayerHasNoActionThreadAndLooksFromItsBoxCentre)
{
   run("datablock PlayerData(Bare) { category = \"tests\"; };"
       "new Player(P) { dataBlock = Bare; position = \"0 0 0\"; };");
   Player* p = player("P");
   ASSERT_NE(p, nullptr);
   EXPECT_EQ(p->getActionThread(), nullptr);
   tick(5);
   EXPECT_EQ(eval("P.getActionAnimation()"), "");
   EXPECT_EQ(eval("P.setActionThread(run)"), "1") << "the table action exists without a sequence";
   EXPECT_EQ(eval("P.getEyePoint()"), "0 0 1.15");
}
