// Two copies of the program on loopback, in real time: a server with the writer's ground and a
// player as the client's control object, and a client that holds $mvForwardAction = 1 for about
// two seconds and lets go. From rest to rest on flat ground every forward move carries the
// player 0.32 (the speed of 10 for a 32 ms tick; what the start-up loses the stop gains back),
// so the server's y is a whole multiple of 0.32, one for each move it ran. The client's own
// prediction of its control object ends where the server's player stands, and a server
// setTransform moves it there at once. Directly and through the relay at 20% loss.
#include "../netPrograms.h"
#include "programPictures.h"
#include "platform/types.h"
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
using namespace netPrograms;

/// The server's script after ServerOpening.
const char* const ServerScript = R"(
datablock StaticShapeData(GroundData) { shapeFile = "QMV/data/ground.dts"; };
datablock PlayerData(Runner) { shapeFile = "QMV/data/player.dts"; };
new StaticShape(Ground) { dataBlock = GroundData; };
Ground.setScopeAlways();
function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this)
{
   %this.player = new Player() { dataBlock = Runner; position = "0 0 0"; };
   %this.setControlObject(%this.player);
   %this.transmitDataBlocks(0);
}
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function serverCmdReport(%client)
{
   echo("SERVER stopped" SPC %client.player.getPosition());
   %client.player.setTransform("3 -4 0 0 0 1 1.5");
   echo("SERVER moved" SPC %client.player.getPosition());
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(120000, 0, quit);
echo("READY");
)";

std::string clientScript(int port)
{
   return clientOpening(port) + R"(
function hasGhost(%class)
{
   for (%i = 0; %i < $c.getCount(); %i++)
      if ($c.getObject(%i).getClassName() $= %class)
         return true;
   return false;
}
// The run starts once the ground is there to run on and the player has stood on it a while.
function GameConnection::initialControlSet(%this) { waitForGround(0); }
function waitForGround(%n)
{
   if (hasGhost("StaticShape")) { schedule(500, 0, run); return; }
   if (%n < 1000) schedule(10, 0, waitForGround, %n + 1);
   else { echo("CLIENT no ground"); quit(); }
}
function run() { $mvForwardAction = 1; schedule(2000, 0, release); }
function release() { $mvForwardAction = 0; schedule(100, 0, settle, 0); }
// Every move acknowledged, then time for the last corrections to arrive.
function settle(%tries)
{
   if ($c.getMoveQueueSize() > 1 && %tries < 600) { schedule(100, 0, settle, %tries + 1); return; }
   schedule(1000, 0, report);
}
function report()
{
   echo("CLIENT stopped" SPC $c.getControlObject().getPosition());
   $between = 0;
   commandToServer('Report');
   poll(0);
}
// Watches the control object frame by frame for the server's new transform: a snap shows no
// place in between.
function poll(%n)
{
   %x = getWord($c.getControlObject().getPosition(), 0);
   if (%x > 0.01 && %x < 2.99) $between++;
   if (%x >= 2.99) { schedule(300, 0, finish); return; }
   if (%n < 12000) schedule(5, 0, poll, %n + 1);
   else { echo("CLIENT never moved"); quit(); }
}
function finish()
{
   echo("CLIENT snapped" SPC $between SPC $c.getControlObject().getPosition());
   $c.delete("done");
   schedule(300, 0, quit);
}
function GameConnection::onConnectionDropped(%this, %reason) { echo("CLIENT dropped [" @ %reason @ "]"); quit(); }
function GameConnection::onConnectionError(%this, %error) { echo("CLIENT error [" @ %error @ "]"); quit(); }
schedule(120000, 0, quit);
)";
}

/// The words after the first line that starts with the prefix; empty when there is none.
std::vector<F32> numbersAfter(const std::string& log, const std::string& prefix)
{
   std::istringstream lines(log);
   for (std::string line; std::getline(lines, line);)
      if (line.compare(0, prefix.size(), prefix) == 0)
      {
         std::istringstream words(line.substr(prefix.size()));
         std::vector<F32> numbers;
         for (F32 value; words >> value;)
            numbers.push_back(value);
         return numbers;
      }
   return {};
}

/// Runs the server, the client (through a relay with the options when given) and checks the run.
void expectTheClientRunsWhereTheServerDoes(const std::vector<std::string>& relayOptions)
{
   const std::map<std::string, std::string> files = {{"QMV/data/ground.dts", readBytes(VELMAR_SHAPES_DIR "/ground.dts")},
                                                     {"QMV/data/player.dts", readBytes(VELMAR_SHAPES_DIR "/player.dts")}};
   Program server;
   server.run(std::string(ServerOpening) + ServerScript, files);
   const int serverPort = server.reportedPort();
   ASSERT_GT(serverPort, 0) << server.log();
   ASSERT_TRUE(server.waitForLine("READY")) << server.log();
   Relay relay;
   int port = serverPort;
   if (!relayOptions.empty())
   {
      port = relay.run(serverPort, relayOptions);
      ASSERT_GT(port, 0);
   }
   Program client;
   client.run(clientScript(port), files);
   EXPECT_EQ(client.wait(90), 0) << client.log();
   EXPECT_EQ(server.wait(30), 0) << server.log();
   const std::string clientLog = client.log();
   const std::string serverLog = server.log();

   const std::vector<F32> served = numbersAfter(serverLog, "SERVER stopped ");
   ASSERT_EQ(served.size(), 3u) << serverLog;
   EXPECT_EQ(served[0], 0.0f) << serverLog;
   const F32 steps = served[1] / 0.32f;
   EXPECT_NEAR(served[1], 0.32f * std::round(steps), 1e-3f) << serverLog;
   EXPECT_GE(steps, 59.5f) << serverLog;
   EXPECT_LE(steps, 68.5f) << serverLog;

   const std::vector<F32> predicted = numbersAfter(clientLog, "CLIENT stopped ");
   ASSERT_EQ(predicted.size(), 3u) << clientLog;
   for (int i = 0; i < 3; i++)
      EXPECT_NEAR(predicted[i], served[i], 1e-4f) << i << "\n" << clientLog << serverLog;

   const std::vector<F32> moved = numbersAfter(serverLog, "SERVER moved ");
   const std::vector<F32> snapped = numbersAfter(clientLog, "CLIENT snapped ");
   ASSERT_EQ(moved.size(), 3u) << serverLog;
   ASSERT_EQ(snapped.size(), 4u) << clientLog;
   EXPECT_EQ(snapped[0], 0.0f) << "frames that saw the player on its way: " << clientLog;
   // Standing, the player settles within the ground's contact slab in the ticks after the move.
   const F32 tolerances[] = {1e-4f, 1e-4f, 0.03f};
   for (int i = 0; i < 3; i++)
      EXPECT_NEAR(snapped[i + 1], moved[i], tolerances[i]) << i << "\n" << clientLog << serverLog;
   EXPECT_EQ(moved[0], 3.0f);
   EXPECT_EQ(moved[1], -4.0f);
   if (!relayOptions.empty())
   {
      EXPECT_GE(count(relay.log(), " lost"), 10u) << relay.log();
   }
}
} // namespace

TEST(PlayerNetTest, TheClientPredictsItsRunWhereTheServerRunsIt)
{
   expectTheClientRunsWhereTheServerDoes({});
}

// One connection packet in five lost (at most three in a row one way: a move rides in four).
TEST(PlayerNetTest, ThePredictionHoldsThroughLoss)
{
   expectTheClientRunsWhereTheServerDoes({"--seed", "11", "--loss", "0.2", "--max-loss-run", "3"});
}
