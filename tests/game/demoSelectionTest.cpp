// The demo's selection mark in a headless local game on virtual time: the mark follows the
// kit's rollover ray, which the targeting view casts at the cursor each frame. Without a cursor
// the test casts that ray itself through the client's ghost of the bot: a ray onto the bot marks
// it once (the mark's select phrase prints its line), a ray that finds no player takes the mark
// away (its deselect phrase prints the other line).
#include "../netPrograms.h"
#include "demoModFiles.h"
#include "programRun.h"

#include <gtest/gtest.h>

namespace
{
using netPrograms::count;
using netPrograms::linesStartingWith;

const char* const SelectionScript = R"script(
$timeAdvance = 32;
function onStart()
{
   $Demo::Local = true;
   loadDemoMission();
   createClientMissionCleanup();
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
   {
      echo("SELECT no connection: " @ %error);
      quit();
      return;
   }
   schedule(32, 0, "findBot", 0);
}

/// The client's ghost of the bot, 0 before it has one.
function botGhost()
{
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
   {
      %client = ClientGroup.getObject(%i);
      if (!%client.isAIControlled() && isObject(Bot) && %client.getGhostID(Bot) != -1)
         return ServerConnection.resolveGhostID(%client.getGhostID(Bot));
   }
   return 0;
}

function findBot(%tries)
{
   %ghost = botGhost();
   if (!isObject(%ghost))
   {
      if (%tries < 600)
         schedule(32, 0, "findBot", %tries + 1);
      else
      {
         echo("SELECT no ghost of the bot");
         quit();
      }
      return;
   }
   // Straight down onto the bot from ten units above it, players only.
   %at = %ghost.getPosition();
   %hit = rolloverRayCast(VectorAdd(%at, "0 0 10"), VectorSub(%at, "0 0 1"), $TypeMasks::PlayerObjectType);
   echo("SELECT onto the bot " @ (%hit == %ghost.getId()));
   schedule(500, 0, "lookAway", %ghost);
}

function lookAway(%ghost)
{
   // Into the sky above it: no player there.
   %mark = $Demo::Mark;
   %at = %ghost.getPosition();
   %hit = rolloverRayCast(VectorAdd(%at, "0 0 50"), VectorAdd(%at, "0 0 60"), $TypeMasks::PlayerObjectType);
   echo("SELECT away " @ %hit);
   waitForMarkGone(%mark, 0);
}

/// The stopped mark plays its deselect phrase on the client's frames and is deleted after it:
/// the run ends once it is gone (a busy machine only makes that later).
function waitForMarkGone(%mark, %tries)
{
   if (isObject(%mark) && %tries < 600)
      schedule(32, 0, "waitForMarkGone", %mark, %tries + 1);
   else
      finish();
}

function finish()
{
   echo("SELECT done");
   quit();
}
)script";
} // namespace

TEST(DemoSelectionTest, TheRolloverRayMarksTheBotAndTakesTheMarkAwayWhenItLeavesIt)
{
   const ProgramRun run = runProgram(demoMod::files(SelectionScript));
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_EQ(linesStartingWith(run.log, "SELECT "),
             (std::vector<std::string>{"onto the bot 1", "away -1", "done"}))
      << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"SELECT onto the bot 1", "Demo selection: marked", "SELECT away -1",
                                         "Demo selection: unmarked", "SELECT done"}))
      << run.log;
   EXPECT_EQ(count(run.log, "Demo selection: marked"), 1u) << run.log;
   EXPECT_EQ(count(run.log, "Demo selection: unmarked"), 1u) << run.log;
   EXPECT_EQ(count(run.log, "startSelectron()"), 0u) << run.log;
}
