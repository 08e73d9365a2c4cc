// The demo's first mission in one headless program on virtual time ($timeAdvance: every frame
// one 32 ms tick): a player standing on the jump pad is thrown up and comes down again, an
// armed shot pushes the crate on along its flight, and one that strikes the bot hurts it; and a
// program that hosted the mission tells the effects kit the mission ends as it exits.
#include "demoModFiles.h"
#include "programRun.h"

#include <gtest/gtest.h>
#include <sstream>

namespace
{
const char* const MissionScript = R"script(
$timeAdvance = 32;
function onStart()
{
   loadDemoMission();
   new Player(Jumper) { dataBlock = DemoPlayer; position = "-12 -20 0"; };
   // The bot walks away from its first marker; it is shot where it stands.
   Bot.stop();
   schedule(32 * 30, 0, "fire");
   schedule(32 * 90, 0, "report");
}

function fire()
{
   echo("MISSION jumper top " @ getWord(Jumper.getPosition(), 2) SPC $topZ);
   echo("MISSION crate before " @ Crate.getPosition());
   // Level from 1.5 and two units up, each shot meets its target's side some 15.5 units on,
   // armed and 0.8 lower: the crate's (1 high) 0.7 above the floor, the bot's 1.2.
   new Projectile() { dataBlock = DemoShot; initialPosition = "-6 -22 1.5"; initialVelocity = "0 40 0"; };
   %at = VectorAdd(Bot.getPosition(), "0 -16 2");
   new Projectile() { dataBlock = DemoShot; initialPosition = %at; initialVelocity = "0 40 0"; };
}

function report()
{
   echo("MISSION jumper after " @ Jumper.getPosition());
   echo("MISSION highest " @ $topZ);
   echo("MISSION crate after " @ Crate.getPosition());
   echo("MISSION bot damage " @ Bot.getDamageLevel());
   quit();
}

// The jumper's highest point, read every tick.
$topZ = 0;
function watchJumper()
{
   %z = getWord(Jumper.getPosition(), 2);
   if (%z > $topZ)
      $topZ = %z;
   schedule(32, 0, "watchJumper");
}
schedule(32, 0, "watchJumper");
)script";

/// The numbers after "MISSION <key> " in the log.
std::vector<double> reading(const std::string& log, const std::string& key)
{
   return demoMod::reading(log, "MISSION", key);
}
} // namespace

TEST(DemoMissionTest, TheJumpPadThrowsUpAndArmedShotsPushTheCrateAndHurtTheBot)
{
   std::map<std::string, std::string> mod = demoMod::files(MissionScript);
   const ProgramRun run = runProgram(mod);
   ASSERT_EQ(run.status, 0) << run.log;
   ASSERT_NE(run.log.find("Demo mission loaded: floor, gate, jump pad, coin, crate, bot."), std::string::npos)
      << run.log;

   // The pad throws the player well above its 1.5-unit zone, and it lands again.
   const std::vector<double> highest = reading(run.log, "highest");
   ASSERT_EQ(highest.size(), 1u) << run.log;
   EXPECT_GT(highest[0], 3.0) << run.log;
   const std::vector<double> after = reading(run.log, "jumper after");
   ASSERT_EQ(after.size(), 3u) << run.log;
   EXPECT_LT(after[2], 0.1) << run.log;

   // The crate rested where the mission put it, then moved on along the shot.
   const std::vector<double> before = reading(run.log, "crate before");
   const std::vector<double> moved = reading(run.log, "crate after");
   ASSERT_EQ(before.size(), 3u) << run.log;
   ASSERT_EQ(moved.size(), 3u) << run.log;
   EXPECT_NEAR(before[0], -6.0, 0.05) << run.log;
   EXPECT_NEAR(before[1], -6.0, 0.05) << run.log;
   // On the floor: held within the contact tolerance (0.1) above its resting height.
   EXPECT_GT(before[2], 0.45) << run.log;
   EXPECT_LT(before[2], 0.6) << run.log;
   EXPECT_GT(moved[1], before[1] + 0.2) << run.log;

   const std::vector<double> damage = reading(run.log, "bot damage");
   ASSERT_EQ(damage.size(), 1u) << run.log;
   EXPECT_NEAR(damage[0], 0.1, 1e-4) << run.log;
}

// The mod ends its mission as the program exits: the effects kit hears of it (watched through a
// package that passes the call on) before the goodbye, and only when a mission was loaded.
TEST(DemoMissionTest, ExitingEndsTheMissionForTheEffectsKit)
{
   const struct
   {
      const char* name;
      bool loadMission;
   } rows[] = {{"mission loaded", true}, {"no mission", false}};
   for (const auto& row : rows)
   {
      SCOPED_TRACE(row.name);
      const std::string script = std::string("$timeAdvance = 32;\n$loadMission = ") + (row.loadMission ? "1" : "0") +
                                 R"script(;
package WatchEffectsKit
{
   function zphEndMissionNotify()
   {
      echo("KIT mission ends");
      Parent::zphEndMissionNotify();
   }
};
activatePackage(WatchEffectsKit);
function onStart()
{
   if ($loadMission)
      loadDemoMission();
   schedule(32 * 4, 0, "quit");
}
)script";
      const ProgramRun run = runProgram(demoMod::files(script));
      ASSERT_EQ(run.status, 0) << run.log;
      EXPECT_NE(run.log.find("Goodbye."), std::string::npos) << run.log;
      EXPECT_EQ(containsInOrder(run.log, {"KIT mission ends", "Goodbye."}), row.loadMission) << run.log;
      EXPECT_EQ(run.log.find("KIT mission ends") != std::string::npos, row.loadMission) << run.log;
      EXPECT_EQ(run.log.find("zphEndMissionNotify"), std::string::npos) << run.log;
   }
}
