// The light adapters between two copies of the program on loopback: a volume light effect, a
// light object effect and a multi-light with entries 0 and 2 make their lights on the client
// only (one volume light, two light objects, one kit light), none on the server, and the
// client's lights are gone once the effect has ended. Each side counts the members of its
// light set by class every 100 ms and prints a line when the counts change. A legacy light's
// colour reaches the client halved, without its alpha.
#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <chrono>
#include <string>
#include <thread>

namespace
{
using namespace netPrograms;

const char* const Counting = R"X(
function countLights(%side)
{
   %counts = "";
   for (%c = 0; %c < 3; %c++)
   {
      %class = getWord("volumeLight qfLightObject zphLight", %c);
      %n = 0;
      for (%i = 0; %i < LightSet.getCount(); %i++)
         if (LightSet.getObject(%i).getClassName() $= %class)
            %n++;
      %counts = %counts SPC %class SPC %n;
   }
   if (%counts !$= $lastCounts)
      echo("R" SPC %side @ %counts);
   $lastCounts = %counts;
   schedule(100, 0, "countLights", %side);
}
)X";

const char* const ServerScript = R"X(
setNetPort(0);
echo("PORT" SPC getNetPort());
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   zphNewClientNotify(%this);
   commandToClient(%this, 'LegacyIn', LampLegacy.getId());
   $fx = startEffectron(LampFx, "0 0 10", "spot");
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
datablock zphVolumeLightData(LampBeam) { SubdivideU = 4; SubdivideV = 4; };
datablock qfLightObjectData(LampObject) { Radius = 5; };
datablock zphLightData(LampKit) { color = "1 0.5 0 1"; radius = 5; };
datablock zphMultiLightData(LampPair) { lights[0] = LampKit; lights[2] = LampObject; };
datablock zphLightData(LampLegacy) { color = "0.5 1 1 0.5"; madeForLegacyLighting = true; };
echo("LEGACY" SPC LampLegacy.color);
datablock zphEffectWrapperData(LampBeamW) { effect = LampBeam; posConstraint = "spot"; lifetime = 2; };
datablock zphEffectWrapperData(LampObjectW) { effect = LampObject; posConstraint = "spot"; lifetime = 2; };
datablock zphEffectWrapperData(LampPairW) { effect = LampPair; posConstraint = "spot"; lifetime = 2; };
datablock zphEffectronData(LampFx) { duration = 2; addEffect = LampBeamW; addEffect = LampObjectW;
   addEffect = LampPairW; };
countLights("server");
schedule(90000, 0, quit);
)X";

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\ncountLights(\"client\");\nschedule(90000, 0, quit);\n"
          "function clientCmdLegacyIn(%glow) { echo(\"LEGACY\" SPC %glow.color); }\n";
}
} // namespace

TEST(LightNetTest, LightEffectsMakeTheirLightsOnTheClientOnly)
{
   Program server;
   server.run(std::string(Counting) + ServerScript);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(std::string(Counting) + clientScript(port));
   EXPECT_TRUE(client.waitForLine("R client volumeLight 1 qfLightObject 2 zphLight 1", nullptr, 60)) << client.log();
   // Before the effect and again after it.
   const std::string none = "R client volumeLight 0 qfLightObject 0 zphLight 0";
   const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
   while (count(client.log(), none) < 2 && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
   EXPECT_EQ(count(client.log(), none), 2u) << client.log();
   const std::string clientLog = client.log();
   client.stop();
   const std::string serverLog = server.log();
   EXPECT_EQ(count(serverLog, "R server"), 1u) << serverLog;
   EXPECT_TRUE(contains(serverLog, "R server volumeLight 0 qfLightObject 0 zphLight 0")) << serverLog;
   EXPECT_FALSE(contains(clientLog, "failed to register")) << clientLog;
   // A legacy light's colour is halved on the server; its alpha is not sent.
   EXPECT_TRUE(contains(serverLog, "LEGACY 0.25 0.5 0.5 0.5\n")) << serverLog;
   EXPECT_TRUE(contains(clientLog, "LEGACY 0.25 0.5 0.5 1\n")) << clientLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT error")) << clientLog;
}
