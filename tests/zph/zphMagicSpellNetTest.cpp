// Magic spells between two copies of the program on loopback: the spell and missile datablocks
// as a client reads them, the client init function once per spell ghost, and a client that
// zones in while spells run: one in linger plays its impact and linger effects only, an
// interrupted one and one whose datablock refuses new clients play nothing.
#include "../game/programRun.h"
#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>

namespace
{
using namespace netPrograms;

/// The caster: a ghosted shape, the demo's crate; both programs hold its file.
std::map<std::string, std::string> casterFiles()
{
   std::ifstream in(VELMAR_TEST_DATA "/../../../game/QMV/data/crate.dts", std::ios::binary);
   return {{"QMV/data/crate.dts", std::string(std::istreambuf_iterator<char>(in), {})}};
}

/// The server opening: datablocks to every client, ghosting once they arrived, the client zoned
/// in once it holds the ghosts in scope; then afterZoneIn runs and the client is asked to report.
const char* const SpellServerOpening = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
$timeAdvance = 32;
new SimGroup(MissionCleanup);
datablock CameraData(Obs) { category = "t"; };
datablock StaticShapeData(CasterData) { shapeFile = "QMV/data/crate.dts"; };
new StaticShape(C) { dataBlock = CasterData; };
C.setTransform("0 0 100 1 0 0 0");
C.setScopeAlways();
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   zphNewClientNotify(%this);
   afterZoneIn();
   schedule(1500, 0, commandToClient, %this, 'Report');
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(90000, 0, quit);
)";

std::string clientScript(int port, const std::string& report, const std::string& extra = "")
{
   return "setNetPort(0);\n$timeAdvance = 32;\n" + extra + "\nfunction clientCmdReport() {\n" + report +
          "\n   echo(\"CLIENT reported\");\n}\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\nschedule(90000, 0, quit);\n";
}

/// A console message of a hundred seconds, named for the phrase and spell it plays in.
std::string message(const std::string& name)
{
   return "datablock zphConsoleMessageData(" + name + "Msg) { message = \"" + name + "\"; };\n" +
          "datablock zphEffectWrapperData(" + name + "W) { effect = " + name + "Msg; lifetime = 100; };\n";
}

/// A spell with a message in each of its phrases but launch.
std::string spell(const std::string& name, bool execOnNewClients, const std::string& fields = "")
{
   std::string script;
   for (const char* phrase : {"Casting", "Delivery", "Impact", "Linger"})
      script += message(name + phrase);
   return script + "datablock zphMagicSpellData(" + name + ") { castingDur = 0.1; deliveryDur = 0.1;" +
          " lingerDur = 100; execOnNewClients = " + (execOnNewClients ? "true" : "false") + "; addCastingEffect = " +
          name + "CastingW; addDeliveryEffect = " + name + "DeliveryW; addImpactEffect = " + name +
          "ImpactW; addLingerEffect = " + name + "LingerW; " + fields + " };\n";
}

std::string logAfter(const Program& program, const std::vector<std::string>& lines)
{
   for (const std::string& line : lines)
      EXPECT_TRUE(program.waitForLine(line, nullptr, 60)) << line << "\n" << program.log();
   return program.log();
}
} // namespace

TEST(MagicSpellNetTest, TheClientReadsTheDatablocksAndGreetsEachSpellGhostOnce)
{
   Program server;
   server.run(std::string(SpellServerOpening) +
              "datablock zphMagicMissileData(MD) { hasLight = true; lightRadius = 7; lightColor = \"1 0.5 0.25\";"
              " followTerrain = true; followTerrainHeight = 3; launchConstraintServer = \"#caster\";"
              " wiggleMagnitudes = \"0.5 0.25\"; wiggleSpeeds = \"3 4\"; collisionMask = 0; };\n"
              "datablock zphMagicSpellData(SD) { castingDur = 0.25; deliveryDur = 0.5; lingerDur = 0.75;"
              " numCastingLoops = 3; numDeliveryLoops = 5; numLingerLoops = 7; extraCastingTime = 1.5;"
              " extraDeliveryTime = 2.5; extraLingerTime = 3.5; allowMovementInterrupts = false;"
              " movementInterruptSpeed = 4.5; missile = MD; launchOnServerSignal = true;"
              " primaryTargetTypes = 16388; clientInitFunction = \"spellSeen\"; };\n"
              "function afterZoneIn() { castSpell(SD, C, \"\"); castSpell(SD, C, \"\"); }\n", casterFiles());
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   // Datablocks reach a client without their names: found by class.
   client.run(clientScript(port,
                           "for (%b = 3; %b < 1100; %b++) {\n"
                           "   if (isObject(%b) && %b.getClassName() $= \"zphMagicSpellData\")\n"
                           "      echo(\"CLIENT spell\" SPC %b.castingDur SPC %b.deliveryDur SPC %b.lingerDur SPC "
                           "%b.numCastingLoops SPC %b.numDeliveryLoops SPC %b.numLingerLoops SPC %b.extraCastingTime "
                           "SPC %b.extraDeliveryTime SPC %b.extraLingerTime SPC %b.allowMovementInterrupts SPC "
                           "%b.movementInterruptSpeed SPC (%b.missile.getClassName()) SPC %b.launchOnServerSignal SPC "
                           "%b.primaryTargetTypes);\n"
                           "   if (isObject(%b) && %b.getClassName() $= \"zphMagicMissileData\")\n"
                           "      echo(\"CLIENT missile [\" @ %b.lightRadius @ \"] [\" @ %b.lightColor @ \"] [\" @ "
                           "%b.followTerrain SPC %b.followTerrainHeight @ \"] [\" @ %b.launchConstraintServer @ "
                           "\"] [\" @ %b.wiggleMagnitudes @ \"] [\" @ %b.wiggleSpeeds @ \"]\");\n"
                           "}",
                           "function spellSeen(%id) { echo(\"CLIENT seen \" @ %id.getClassName()); }"),
              casterFiles());
   const std::string clientLog = logAfter(client, {"CLIENT reported"});
   client.stop();
   EXPECT_TRUE(contains(clientLog, "CLIENT spell 0.25 0.5 0.75 3 5 7 1.5 2.5 3.5 0 4.5 zphMagicMissileData 1 16388")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "CLIENT missile [6.98039] [1 0.496063 0.244094 1] [0 0.1] [] [0.5 0.25] [3 4]"))
      << clientLog;
   EXPECT_EQ(count(clientLog, "CLIENT seen zphMagicSpell"), 2u) << clientLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT error")) << clientLog;
}

TEST(MagicSpellNetTest, ALateClientEntersLingerAndNeverPlaysInterruptedOrRefusingSpells)
{
   Program server;
   server.run(std::string(SpellServerOpening) + spell("Joins", true) + spell("Cut", true) + spell("Closed", false) +
              "castSpell(Joins, C, \"\");\n"
              "castSpell(Closed, C, \"\");\n"
              "$cut = castSpell(Cut, C, \"\");\n"
              "schedule(64, 0, eval, \"$cut.interrupt();\");\n"
              "function afterZoneIn() {}\n", casterFiles());
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   // The client connects once the spells are in linger (or ended).
   ASSERT_TRUE(server.waitForLine("ConsoleMessage: \"JoinsLinger\"", nullptr, 60)) << server.log();
   Program client;
   client.run(clientScript(port, ""), casterFiles());
   const std::string clientLog = logAfter(client, {"CLIENT reported"});
   client.stop();
   EXPECT_EQ(count(clientLog, "ConsoleMessage: \"JoinsImpact\""), 1u) << clientLog;
   EXPECT_EQ(count(clientLog, "ConsoleMessage: \"JoinsLinger\""), 1u) << clientLog;
   for (const char* never : {"JoinsCasting", "JoinsDelivery", "CutCasting", "CutDelivery", "CutImpact", "CutLinger",
                             "ClosedCasting", "ClosedDelivery", "ClosedImpact", "ClosedLinger"})
      EXPECT_FALSE(contains(clientLog, std::string("ConsoleMessage: \"") + never + "\"")) << never << clientLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT error")) << clientLog;
}

// Two clients, each given a camera to control; once both zoned in, each camera casts a spell
// (three seconds of casting, so that its ghosts reach both however busy the machine). The first
// client defines the three global casting functions, the second all but "onCastingStart": the
// first hears only its own spell's casting, the second nothing.
TEST(MagicSpellNetTest, OnlyTheCastersClientHearsTheCastingProgress)
{
   Program server;
   server.run(std::string(SpellServerOpening) +
              "datablock zphMagicSpellData(SD) { castingDur = 3; allowMovementInterrupts = false; };\n"
              "function GameConnection::onConnect(%this)\n"
              "{\n"
              "   %this.transmitDataBlocks(1);\n"
              "   %this.cam = new Camera() { dataBlock = Obs; };\n"
              "   %this.cam.setTransform(\"0 0 100 1 0 0 0\");\n"
              "   %this.setControlObject(%this.cam);\n"
              "}\n"
              "function afterZoneIn()\n"
              "{\n"
              "   $zoned++;\n"
              "   echo(\"SERVER zoned \" @ $zoned);\n"
              "   if ($zoned == 2)\n"
              "      for (%i = 0; %i < ClientGroup.getCount(); %i++)\n"
              "         castSpell(SD, ClientGroup.getObject(%i).cam, \"\");\n"
              "}\n", casterFiles());
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   const std::string withoutStart = "function onCastingProgressUpdate(%f) { echo(\"CLIENT progress \" @ %f); }\n"
                                    "function onCastingEnd() { echo(\"CLIENT end\"); }\n";
   const std::string hooks = "function onCastingStart() { echo(\"CLIENT start\"); }\n" + withoutStart;
   Program first;
   first.run(clientScript(port, "", hooks), casterFiles());
   ASSERT_TRUE(server.waitForLine("SERVER zoned 1", nullptr, 60)) << server.log();
   Program second;
   second.run(clientScript(port, "", withoutStart), casterFiles());
   const std::string firstLog = logAfter(first, {"CLIENT start", "CLIENT end", "CLIENT reported"});
   const std::string secondLog = logAfter(second, {"CLIENT reported"});
   first.stop();
   second.stop();
   EXPECT_TRUE(containsInOrder(firstLog, {"CLIENT start\n", "CLIENT progress ", "CLIENT end\n"})) << firstLog;
   EXPECT_EQ(count(firstLog, "CLIENT start"), 1u) << firstLog;
   EXPECT_EQ(count(firstLog, "CLIENT end"), 1u) << firstLog;
   const std::vector<std::string> progress = linesStartingWith(firstLog, "CLIENT progress ");
   ASSERT_FALSE(progress.empty()) << firstLog;
   double last = 0.0;
   for (const std::string& value : progress)
   {
      const double fraction = std::atof(value.c_str());
      EXPECT_GT(fraction, last + 0.005) << value;
      EXPECT_LE(fraction, 1.0) << value;
      last = fraction;
   }
   EXPECT_FALSE(contains(secondLog, "CLIENT progress")) << secondLog;
   EXPECT_FALSE(contains(secondLog, "CLIENT end")) << secondLog;
}

// A client plays a spell from its start; a second client zones in while the spell lingers and
// catches up, and the first does not play it again.
TEST(MagicSpellNetTest, APlayingClientDoesNotRestartWhenAnotherJoins)
{
   Program server;
   server.run(std::string(SpellServerOpening) + spell("Plays", true) +
              "function afterZoneIn() { $zoned++; if ($zoned == 1) castSpell(Plays, C, \"\"); }\n", casterFiles());
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program first;
   first.run(clientScript(port, ""), casterFiles());
   ASSERT_TRUE(first.waitForLine("ConsoleMessage: \"PlaysLinger\"", nullptr, 60)) << first.log();
   Program second;
   second.run(clientScript(port, ""), casterFiles());
   const std::string secondLog = logAfter(second, {"ConsoleMessage: \"PlaysLinger\"", "CLIENT reported"});
   second.stop();
   first.stop();
   const std::string firstLog = first.log();
   for (const char* played : {"PlaysCasting", "PlaysDelivery", "PlaysImpact", "PlaysLinger"})
      EXPECT_EQ(count(firstLog, std::string("ConsoleMessage: \"") + played + "\""), 1u) << played << firstLog;
   EXPECT_EQ(count(secondLog, "ConsoleMessage: \"PlaysImpact\""), 1u) << secondLog;
   EXPECT_EQ(count(secondLog, "ConsoleMessage: \"PlaysCasting\""), 0u) << secondLog;
}
