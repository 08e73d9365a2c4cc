// The weather objects between two copies of the program on loopback: the client's ghosts of a
// precipitation and a lightning hold the server's settings (the colours without their alphas);
// hostile drop counts and boxes from the server end in the client's cap, or in no drops, and the
// client goes on (its scheduled echo still prints).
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
