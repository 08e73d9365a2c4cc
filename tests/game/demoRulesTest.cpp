// The demo's rules where a new user finds their edges, each in one headless program on virtual
// time ($timeAdvance: every frame one 32 ms tick): leaving a vehicle faces the vehicle's way;
// the free camera's key in a vehicle comes back to the vehicle with the rider still seated; a
// vehicle deleted under its rider leaves the rider on foot, and a deleted player is replaced; a
// player fallen out of the world is put back at the spawn point; a client that leaves says why,
// and the car's place only after a drive. The start screen and the game's chat box, on a canvas
// without a window: the two buttons stay side by side however the screen is sized, the chat
// view keeps its lines in a game, and Escape drops the unsent line.
#include "../netPrograms.h"
#include "demoModFiles.h"
#include "programRun.h"

#include <cmath>
#include <gtest/gtest.h>

namespace
{
using netPrograms::contains;
using netPrograms::count;

std::vector<double> reading(const std::string& log, const std::string& key)
{
   return demoMod::reading(log, "RULES", key);
}

const char* const VehicleScript = R"script(
$timeAdvance = 32;
$Demo::Mission = "terrain";
function onStart()
{
   loadDemoMission();
   $driver = aiConnect("Driver");
   schedule(32 * 20, 0, "ride");
}

function ride()
{
   serverCmdDriveCar($driver);
   // The free camera's key three times: the camera, the car, the camera again.
   for (%i = 1; %i <= 3; %i++)
      serverCmdToggleCamera($driver);
   echo("RULES camera " @ ($driver.getControlObject().getClassName() $= "Camera") SPC $driver.player.isMounted());
   serverCmdToggleCamera($driver);
   echo("RULES back " @ ($driver.getControlObject() == Car.getId()) SPC $driver.player.isMounted());
   serverCmdLeave($driver);
   %facing = $driver.player.getForwardVector();
   echo("RULES heading " @ VectorDot(%facing, Car.getForwardVector()));
   schedule(32 * 70, 0, "deleteCar");
}

function deleteCar()
{
   serverCmdDriveCar($driver);
   Car.delete();
   echo("RULES on foot " @ ($driver.getControlObject() == $driver.player.getId()) SPC $driver.player.isMounted());
   rideVehicle($driver.player, Flyer);
   Flyer.delete();
   echo("RULES off the flyer " @ ($driver.getControlObject() == $driver.player.getId()) SPC $driver.player.isMounted());
   $old = $driver.player.getId();
   $driver.player.delete();
   schedule(32 * 3, 0, "replaced");
}

function replaced()
{
   echo("RULES replaced " @ (isObject($driver.player) && $driver.player.getId() != $old) SPC
        ($driver.getControlObject() == $driver.player.getId()));
   quit();
}
)script";

const char* const FallScript = R"script(
$timeAdvance = 32;
function onStart()
{
   loadDemoMission();
   $faller = aiConnect("Faller");
   schedule(32 * 20, 0, "drop");
}

function drop()
{
   $faller.player.setTransform("40 40 -60 0 0 1 0");
   schedule(32 * 20, 0, "report");
}

function report()
{
   echo("RULES fallen " @ VectorDist($faller.player.getPosition(), $Demo::SpawnPoint) SPC
        VectorLen($faller.player.getVelocity()));
   quit();
}
)script";

const char* const LeaveScript = R"script(
$timeAdvance = 32;
$Demo::Mission = "terrain";
function onStart()
{
   loadDemoMission();
   $walker = aiConnect("Bob");
   $driver = aiConnect("Ada");
   schedule(32 * 20, 0, "leave");
}

function leave()
{
   serverCmdDriveCar($driver);
   $walker.delete();
   $driver.delete("Demo over");
   schedule(32, 0, "quit");
}
)script";

const char* const ScreenScript = R"script(
$timeAdvance = 32;
function onStart()
{
   new GuiCanvas(Canvas);
   showStartScreen();
   DemoScreen.resize(0, 0, 1200, 900);
   %play = DemoPlayButton.getGlobalPosition();
   %drive = DemoDriveButton.getGlobalPosition();
   echo("RULES buttons " @ (getWord(%drive, 0) - getWord(%play, 0)) SPC (getWord(%drive, 1) - getWord(%play, 1)) SPC
        getWord(DemoButtonRow.getGlobalCenter(), 0));
   DemoScreen.resize(0, 0, 800, 600);
   demoPlay();
   schedule(32 * 40, 0, "chat");
}

function chat()
{
   %before = getWord(DemoChat.getExtent(), 1);
   for (%i = 1; %i <= 4; %i++)
      clientCmdChatMessage("Bot", "line " @ %i);
   echo("RULES chat grew " @ (getWord(DemoChat.getExtent(), 1) - %before));
   // T, a line, Escape; then T, another line, Enter.
   demoStartChat(true);
   DemoChatEdit.setText("never sent");
   demoLeaveChat();
   echo("RULES escaped field: \"" @ DemoChatEdit.getText() @ "\"");
   demoStartChat(true);
   DemoChatEdit.setText(DemoChatEdit.getText() @ "hello");
   $lines = DemoChatLines.getNumLines();
   demoSay();
   waitForChat(0);
}

/// The line comes back through the server on the local connection's own clock.
function waitForChat(%tries)
{
   if (DemoChatLines.getNumLines() > $lines || %tries > 1000)
      GameConnection::onConnectionDropped(ServerConnection, "");
   else
      schedule(32, 0, "waitForChat", %tries + 1);
}
)script";
} // namespace

TEST(DemoRulesTest, TheVehiclesKeepTheirRiderSeatedFacedAndOnFootWhenTheyGo)
{
   const ProgramRun run = runProgram(demoMod::files(VehicleScript));
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_EQ(reading(run.log, "camera"), (std::vector<double>{1, 1})) << run.log;
   EXPECT_EQ(reading(run.log, "back"), (std::vector<double>{1, 1})) << run.log;
   EXPECT_TRUE(contains(run.log, "\nDriver is back in the car\n")) << run.log;
   // The car faces the room's door, a fifth of a turn from +y: the player who leaves it looks
   // the same way.
   const std::vector<double> heading = reading(run.log, "heading");
   ASSERT_EQ(heading.size(), 1u) << run.log;
   EXPECT_GT(heading[0], 0.999) << run.log;
   EXPECT_EQ(reading(run.log, "on foot"), (std::vector<double>{1, 0})) << run.log;
   EXPECT_EQ(reading(run.log, "off the flyer"), (std::vector<double>{1, 0})) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"The car is gone; Driver is on foot again\n",
                                         "The flyer is gone; Driver is on foot again\n",
                                         "Driver's player is gone; a new one stands at the spawn point\n"}))
      << run.log;
   EXPECT_EQ(reading(run.log, "replaced"), (std::vector<double>{1, 1})) << run.log;
}

TEST(DemoRulesTest, APlayerFallenOutOfTheWorldIsBackAtTheSpawnPoint)
{
   const ProgramRun run = runProgram(demoMod::files(FallScript));
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_EQ(count(run.log, "Faller fell out of the world; back at the spawn point\n"), 1u) << run.log;
   const std::vector<double> fallen = reading(run.log, "fallen");
   ASSERT_EQ(fallen.size(), 2u) << run.log;
   // Within the few ticks since, it has barely moved from there.
   EXPECT_LT(fallen[0], 2.0) << run.log;
}

TEST(DemoRulesTest, AClientThatLeavesSaysWhyAndTheCarsPlaceOnlyAfterADrive)
{
   const ProgramRun run = runProgram(demoMod::files(LeaveScript));
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_TRUE(contains(run.log, "\nBob left (no reason given)\n")) << run.log;
   EXPECT_TRUE(contains(run.log, "\nAda left (Demo over); the car stopped at ")) << run.log;
}

TEST(DemoRulesTest, TheScreensButtonsStaySideBySideAndTheGamesChatKeepsItsLines)
{
   const ProgramRun run = runProgram(demoMod::files(ScreenScript));
   ASSERT_EQ(run.status, 0) << run.log;
   // "Drive" stays 140 to the right of "Play", the row centred on the wider screen.
   EXPECT_EQ(reading(run.log, "buttons"), (std::vector<double>{140, 0, 600})) << run.log;
   const std::vector<double> grew = reading(run.log, "chat grew");
   ASSERT_EQ(grew.size(), 1u) << run.log;
   EXPECT_GT(grew[0], 30) << "the chat view shows the game's lines\n" << run.log;
   EXPECT_TRUE(contains(run.log, "\n[chat] Player: hello\n")) << run.log;
   EXPECT_TRUE(contains(run.log, "\nRULES escaped field: \"\"\n")) << run.log;
   EXPECT_TRUE(contains(run.log, "\nThe server dropped us: no reason given\n")) << run.log;
}
