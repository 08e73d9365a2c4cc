// The server's adapters that act on a player, with the test-shape writer's player as the
// effect's caster: two movement effects on one player (the later override holds until it
// ends, then the player moves as before), the puppet flag while a player puppet runs, and a
// clip that plays on a living or disabled player unless it ignores that state; a movement that
// ends on the player it started on after its constraint moved; and a foot switch on a client's
// player, also one that follows its constraint to another player.
#include "../game/playerAnimWorld.h"
#include "zph/zephrane.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectron.h"

namespace
{
class PlayerAdapterTest : public PlayerAnimWorld
{
protected:
   void SetUp() override
   {
      PlayerAnimWorld::SetUp();
      initEffectsKit();
      run(spawn("Player", "P", "0 0 0"));
   }
   void TearDown() override
   {
      Zephrane::clearLists();
      PlayerAnimWorld::TearDown();
   }
   /// Starts the effectron with P as "caster" and runs it a tick.
   zphEffectron* start(const char* name)
   {
      zphEffectron* started = dynamic_cast<zphEffectron*>(
         Sim::findObject(eval(std::string("startEffectron(") + name + ", P, \"caster\")").c_str()));
      EXPECT_NE(started, nullptr);
      mRunning.push_back(started);
      step(1);
      return started;
   }
   /// n ticks of every effectron started.
   void step(int n)
   {
      Sim::advanceTime(0);
      for (int i = 0; i < n; i++)
         for (SimObjectPtr<zphEffectron>& effectron : mRunning)
            if (effectron)
               effectron->processTick(nullptr);
   }
   Vector<SimObjectPtr<zphEffectron>> mRunning;
};

TEST_F(PlayerAdapterTest, TheLaterMovementHoldsUntilItEnds)
{
   run(R"(
datablock zphPlayerMovementData(Slow) { speedBias = 2; movement = "0 0 0"; movementOp = "replace"; };
datablock zphPlayerMovementData(Fast) { speedBias = 3; };
datablock zphEffectWrapperData(WSlow) { effect = Slow; posConstraint = "caster"; lifetime = 0.5; };
datablock zphEffectWrapperData(WFast) { effect = Fast; posConstraint = "caster"; lifetime = 1.5; };
datablock zphEffectronData(SlowFx) { duration = 0.5; addEffect = WSlow; };
datablock zphEffectronData(FastFx) { duration = 1.5; addEffect = WFast; };
)");
   Player* p = player("P");
   ASSERT_NE(p, nullptr);
   start("SlowFx");
   EXPECT_EQ(p->getMovementSpeedBias(), 2.0f);
   EXPECT_TRUE(p->hasMovementOverride());
   start("FastFx");
   EXPECT_EQ(p->getMovementSpeedBias(), 3.0f);
   EXPECT_FALSE(p->hasMovementOverride());
   step(30); // the first has ended
   EXPECT_EQ(p->getMovementSpeedBias(), 3.0f);
   step(40); // the second too
   EXPECT_EQ(p->getMovementSpeedBias(), 1.0f);
   EXPECT_FALSE(p->hasMovementOverride());
}

TEST_F(PlayerAdapterTest, APlayerPuppetHoldsThePuppetFlagWhileItRuns)
{
   run(R"(
datablock zphPlayerPuppetData(Pup) { objectSpec = "caster"; };
datablock zphEffectWrapperData(WPup) { effect = Pup; lifetime = 0.5; };
datablock zphEffectronData(PupFx) { duration = 0.5; addEffect = WPup; };
)");
   Player* p = player("P");
   ASSERT_NE(p, nullptr);
   start("PupFx");
   EXPECT_TRUE(p->isPuppet());
   step(40);
   EXPECT_FALSE(p->isPuppet());
}
// A movement override is undone on the player it was set on: the caster's constraint moved to
// another player leaves the first at rest when the effect ends and never touches the second.
TEST_F(PlayerAdapterTest, AMovementEndsOnThePlayerItStartedOnAfterItsConstraintMoved)
{
   run(spawn("Player", "Q", "4 0 0"));
   run(R"(
datablock zphPlayerMovementData(Slow) { speedBias = 2; };
datablock zphEffectWrapperData(WSlow) { effect = Slow; posConstraint = "caster"; lifetime = 0.5; };
datablock zphEffectronData(SlowFx) { duration = 0.5; addEffect = WSlow; };
)");
   Player* p = player("P");
   Player* q = player("Q");
   ASSERT_NE(p, nullptr);
   ASSERT_NE(q, nullptr);
   zphEffectron* started = start("SlowFx");
   ASSERT_NE(started, nullptr);
   EXPECT_EQ(p->getMovementSpeedBias(), 2.0f);
   started->getConstraintMgr()->setReferenceObject(StringTable->insert("caster"), q);
   step(4);
   EXPECT_EQ(q->getMovementSpeedBias(), 1.0f);
   step(40);
   EXPECT_EQ(p->getMovementSpeedBias(), 1.0f);
   EXPECT_EQ(q->getMovementSpeedBias(), 1.0f);
}

// A foot switch runs on clients only: in a local game the ghost of the player is switched while
// the effect's ghost runs, only in the chosen switch, and switched back at its end; the server's
// player is never touched.
TEST_F(PlayerAdapterTest, AFootSwitchHoldsTheClientsPlayerWhileItRuns)
{
   run(R"(
datablock zphFootSwitchData(HushSteps) { overrideSounds = true; };
datablock zphEffectWrapperData(WHushSteps) { effect = HushSteps; posConstraint = "caster"; lifetime = 0.5; };
datablock zphEffectronData(HushStepsFx) { duration = 0.5; addEffect = WHushSteps; };
P.setScopeAlways();
)");
   connectLocally();
   exchange(8);
   Zephrane::notifyNewClient(mServer);
   Player* server = player("P");
   Player* client = ghostOf<Player>(server);
   ASSERT_NE(client, nullptr);
   zphEffectron* started = start("HushStepsFx");
   exchange(4);
   zphEffectron* ghost = ghostOf<zphEffectron>(started);
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.1f);
   EXPECT_EQ(client->getFootSwitchCount(Player::FootSounds), 1);
   EXPECT_EQ(client->getFootSwitchCount(Player::FootDecals), 0);
   EXPECT_EQ(client->getFootSwitchCount(Player::FootDust), 0);
   EXPECT_EQ(server->getFootSwitchCount(Player::FootSounds), 0);
   for (int i = 0; i < 8; i++)
      ghost->advanceTime(0.1f);
   EXPECT_EQ(client->getFootSwitchCount(Player::FootSounds), 0);
}

// A foot switch whose constraint moves to another player switches the first off before it
// switches the second on, and at its end leaves both off.
TEST_F(PlayerAdapterTest, AFootSwitchFollowsItsConstraintToAnotherPlayer)
{
   run(spawn("Player", "Q", "4 0 0"));
   run(R"(
datablock zphFootSwitchData(HushSteps) { overrideSounds = true; };
datablock zphEffectWrapperData(WHushSteps) { effect = HushSteps; posConstraint = "caster"; lifetime = 0.5; };
datablock zphEffectronData(HushStepsFx) { duration = 0.5; addEffect = WHushSteps; };
P.setScopeAlways();
Q.setScopeAlways();
)");
   connectLocally();
   exchange(8);
   Zephrane::notifyNewClient(mServer);
   Player* first = ghostOf<Player>(player("P"));
   Player* second = ghostOf<Player>(player("Q"));
   ASSERT_NE(first, nullptr);
   ASSERT_NE(second, nullptr);
   zphEffectron* started = start("HushStepsFx");
   exchange(4);
   zphEffectron* ghost = ghostOf<zphEffectron>(started);
   ASSERT_NE(ghost, nullptr);
   ghost->advanceTime(0.1f);
   ASSERT_EQ(first->getFootSwitchCount(Player::FootSounds), 1);
   ghost->getConstraintMgr()->setReferenceObject(StringTable->insert("caster"), second);
   ghost->advanceTime(0.1f);
   EXPECT_EQ(first->getFootSwitchCount(Player::FootSounds), 0);
   EXPECT_EQ(second->getFootSwitchCount(Player::FootSounds), 1);
   for (int i = 0; i < 8; i++)
      ghost->advanceTime(0.1f);
   EXPECT_EQ(first->getFootSwitchCount(Player::FootSounds), 0);
   EXPECT_EQ(second->getFootSwitchCount(Player::FootSounds), 0);
}
} // namespace

namespace
{
struct ClipCase
{
   const char* name;
   const char* fields;
   bool disabled;
   bool plays;
};

class AnimClipPlayerTest : public PlayerAdapterTest, public testing::WithParamInterface<ClipCase>
{
};

TEST_P(AnimClipPlayerTest, PlaysUnlessTheDamageStateIsIgnored)
{
   run(std::string("datablock zphAnimClipData(Wave) { clipName = \"wave\"; ") + GetParam().fields +
       " };"
       "datablock zphEffectWrapperData(WWave) { effect = Wave; posConstraint = \"caster\"; lifetime = 2; };"
       "datablock zphEffectronData(WaveFx) { duration = 2; addEffect = WWave; };");
   // A player's state follows its damage: at the most it takes, it is disabled.
   if (GetParam().disabled)
      run("P.setDamageLevel(P.getDataBlock().maxDamage);");
   start("WaveFx");
   step(2);
   Player* p = player("P");
   ASSERT_NE(p, nullptr);
   EXPECT_EQ(eval("P.getDamageState()"), GetParam().disabled ? "Disabled" : "Enabled");
   EXPECT_EQ(p->isScriptAnimationPlaying(), GetParam().plays);
   // A disabled player refuses every action by name, so only the living answer this probe.
   if (!GetParam().disabled)
   {
      EXPECT_EQ(eval("P.setActionThread(root)") == "0", GetParam().plays);
   }
}

const ClipCase sClips[] = {
   {"PlaysOnALivingPlayer", "", false, true},
   {"IgnoreLivingSkipsALivingPlayer", "ignoreLiving = true;", false, false},
   {"IgnoreCorpsePlaysOnALivingPlayer", "ignoreCorpse = true;", false, true},
   {"PlaysOnADisabledPlayer", "", true, true},
   {"IgnoreDisabledSkipsADisabledPlayer", "ignoreDisabled = true;", true, false},
   {"IgnoreLivingPlaysOnADisabledPlayer", "ignoreLiving = true;", true, true},
};

INSTANTIATE_TEST_SUITE_P(Clips, AnimClipPlayerTest, testing::ValuesIn(sClips),
                         [](const testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });
} // namespace
