// The weather objects between two copies of the program on loopback: the client's ghosts of a
// precipitation and a lightning hold the server's settings (the colours without their alphas);
// hostile drop counts and boxes from the server end in the client's cap, or in no drops, and the
// client goes on (its scheduled echo still prints); a storm reaches the client when it travels
// alone, never in an update beside another bit.
#include "../../netPrograms.h"
#include "../programRun.h"
#include <gtest/gtest.h>

namespace
{
using namespace netPrograms;

const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock PrecipitationData(Rain) { dropSize = 0.25; };
datablock LightningData(Bolt) { category = "Tests"; };
new Precipitation(Shower) { dataBlock = Rain; numDrops = 321; boxWidth = 44; doCollision = false; };
new Lightning(Sky) { dataBlock = Bolt; color = "1 1 1 0.5"; strikeWidth = 3; strikesPerMinute = 0; };
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(0); }
function GameConnection::onDataBlocksDone(%this, %sequence) {
   %this.activateGhosting();
   schedule(1500, 0, hostile);
}
function hostile() {
   new Precipitation(Flood) { dataBlock = Rain; numDrops = 2147483647; boxWidth = 40; };
   Flood.setPercentage(1e30);
   new Precipitation(Flat) { dataBlock = Rain; numDrops = 100; boxWidth = 0; };
   new Precipitation(Nowhere) { dataBlock = Rain; numDrops = 100; boxWidth = "nan"; boxHeight = "-inf"; };
   Sky.strikeRandomPoint();
   echo("SERVER hostile");
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
)";

std::string clientScript(int port)
{
   return clientOpening(port) + R"(
$pref::Net::AcceptTestConnections = 1;
function TestGameConnection::onConnectionAccepted(%this) { schedule(1000, 0, report, 0); }
function ghostOfClass(%class, %field, %value) {
   for (%i = 0; %i < 4096; %i++) {
      %o = $c.resolveGhostID(%i);
      if (%o > 0 && %o.getClassName() $= %class && (%field $= "" || %o.getFieldValue(%field) $= %value))
         return %o;
   }
   return 0;
}
function report(%n) {
   %rain = ghostOfClass("Precipitation", "boxWidth", "44");
   if (isObject(%rain))
      echo("CLIENT rain" SPC %rain.numDrops SPC %rain.boxWidth SPC %rain.doCollision);
   %sky = ghostOfClass("Lightning", "", "");
   if (isObject(%sky))
      echo("CLIENT sky" SPC %sky.color SPC "/" SPC %sky.fadeColor SPC "/" SPC %sky.strikeWidth);
   if (%n < 16) { schedule(250, 0, report, %n + 1); return; }
   echo("CLIENT watchdog");
   $c.delete("done");
   schedule(300, 0, quit);
}
)";
}
} // namespace

TEST(WeatherNetTest, GhostsHoldTheServersSettingsAndHostileCountsEndInTheClientsCap)
{
   Program server;
   server.run(std::string(ServerScript) + "$Pref::Net::AcceptTestConnections = 1;\nschedule(30000, 0, quit);\n");
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(clientScript(port));
   ASSERT_EQ(client.wait(60), 0);
   server.wait(30);
   const std::string clientLog = client.log();
   const std::string serverLog = server.log();
   EXPECT_TRUE(contains(clientLog, "CLIENT rain 321 44 0\n")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT sky 1 1 1 1 / 0.1 0.1 1 1 / 3\n")) << clientLog;
   EXPECT_TRUE(contains(serverLog, "SERVER hostile")) << serverLog;
   EXPECT_EQ(count(clientLog, "Precipitation((null)) numDrops limited to 100000\n"), 1u) << clientLog;
   EXPECT_TRUE(containsInOrder(clientLog, {"Precipitation((null)) numDrops limited to 100000\n", "CLIENT watchdog\n"})) << clientLog;
   EXPECT_FALSE(contains(clientLog, "Invalid packet")) << clientLog;
}

namespace
{
// A precipitation of 200,000 drops at a quarter (50,000 on the client) that a storm would take
// to all of them at once: the client's cap of 100,000 says so, once, when the storm arrives.
// The storm goes first with the datablock changed in the same update, then alone, each after
// the server's mark to the client; the client steers a camera, so its drops tick.
const char* const StormServerScript = R"(
datablock PrecipitationData(Rain) { dropSize = 0.25; };
datablock PrecipitationData(Drizzle) { dropSize = 0.1; };
datablock CameraData(Eye) { category = "Tests"; };
new Precipitation(Gauge) { dataBlock = Rain; numDrops = 200000; boxWidth = 10; boxHeight = 10; doCollision = false; };
Gauge.setPercentage(0.25);
function GameConnection::onConnect(%this) {
   %this.setControlObject(new Camera() { dataBlock = Eye; position = "0 0 5"; });
   %this.transmitDataBlocks(0);
}
function GameConnection::onDataBlocksDone(%this, %sequence) {
   %this.activateGhosting();
   schedule(1500, 0, stormBesideAnotherBit, %this);
}
function stormBesideAnotherBit(%client) {
   commandToClient(%client, 'Mark', "storm beside another bit");
   Gauge.setDataBlock(Drizzle);
   Gauge.modifyStorm(1, 0);
   schedule(1500, 0, stormAlone, %client);
}
function stormAlone(%client) {
   commandToClient(%client, 'Mark', "storm alone");
   Gauge.modifyStorm(1, 0);
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(30000, 0, quit);
)";

std::string stormClientScript(int port)
{
   return clientOpening(port) + R"(
function clientCmdMark(%text) {
   echo("CLIENT" SPC %text);
   if (%text $= "storm alone")
      schedule(1500, 0, watchdog);
}
function watchdog() {
   echo("CLIENT watchdog");
   $c.delete("done");
   schedule(300, 0, quit);
}
)";
}
} // namespace

TEST(WeatherNetTest, AStormArrivesAloneButNeverInAnUpdateWithAnotherBit)
{
   Program server;
   server.run(std::string(ServerOpening) + StormServerScript);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(stormClientScript(port));
   ASSERT_EQ(client.wait(60), 0);
   server.wait(30);
   const std::string clientLog = client.log();
   const std::string capped = "Precipitation((null)) numDrops limited to 100000\n";
   EXPECT_EQ(count(clientLog, capped), 1u) << clientLog;
   EXPECT_TRUE(containsInOrder(clientLog, {"CLIENT storm beside another bit\n", "CLIENT storm alone\n", capped,
                                           "CLIENT watchdog\n"}))
      << clientLog;
   EXPECT_FALSE(contains(clientLog, "Invalid packet")) << clientLog;
}
