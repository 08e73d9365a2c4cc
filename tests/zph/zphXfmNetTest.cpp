// Modifier datablocks between two copies of the program on loopback: what a client reads back
// of the fields after the server's datablocks arrived (timing sent only when it is not the
// default, eases quantised to 16 bits, normalize kept on the server, colours in bytes, scalar
// variances only when set), and a crafted wave parameter past the table's end refused by the
// client, which goes on.
#include "datablockReport.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace netPrograms;

const std::string Server = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock zphXM_SpinData(NetSpin) { lifetimeBias = 2; fadeInEase = "0.2 0.8"; spinRate = 90; };
datablock zphXM_SpinData(NetSpinDelayed : NetSpin) { delay = 1; spinRate = 45; };
datablock zphXM_VelocityOffsetData(NetAlong) { normalize = true; offsetFactor = 0.5; };
datablock zphXM_WaveColorData(NetGlow) { a = "0.5 0.25 1 1"; };
datablock zphXM_WaveScalarData(NetPlain) { parameter = "vis"; syncVariances = true; };
datablock zphPathData(NetPath) { points = "0 0 0 10 0 0 10 30 0"; times = "0 1 2"; loop = "cycle"; };
)" + std::string(datablockReport::serverTail());

/// What the client prints for each datablock of the test's classes.
const char* const ClientLines =
   "      if (%c $= \"zphXM_SpinData\")\n"
   "         echo(\"CLIENT spin \" @ %b.spinRate @ \" \" @ %b.lifetimeBias @ \" / \" @ %b.fadeInEase);\n"
   "      else if (%c $= \"zphXM_VelocityOffsetData\")\n"
   "         echo(\"CLIENT normalize \" @ %b.normalize @ \" \" @ %b.offsetFactor);\n"
   "      else if (%c $= \"zphXM_WaveColorData\")\n"
   "         echo(\"CLIENT glow \" @ %b.a);\n"
   "      else if (%c $= \"zphXM_WaveScalarData\")\n"
   "         echo(\"CLIENT sync \" @ %b.syncVariances);\n"
   "      else if (%c $= \"zphPathData\")\n"
   "         echo(\"CLIENT points [\" @ %b.points @ \"] \" @ %b.loop);\n";
} // namespace

TEST(XfmNetTest, AClientReadsWhatTheDatablocksCarry)
{
   const std::string log = datablockReport::reportOf(Server, ClientLines);
   ASSERT_FALSE(log.empty());
   for (const char* line : {
           "CLIENT spin 90 1 / 0 1",       // default timing: neither bias nor eases are sent
           "CLIENT spin 45 2 / 0.2 0.8",   // 16-bit eases
           "CLIENT normalize 0 0.5",
           "CLIENT glow 0.501961 0.25098 1 1",
           "CLIENT sync 0",                // no variances: the flag is not sent
           "CLIENT points [] cycle",       // the arrays travel, not the text
        })
      EXPECT_TRUE(contains(log, std::string(line) + "\n")) << line << "\n" << log;
   EXPECT_FALSE(contains(log, "CLIENT error")) << log;
}

// The server's wave datablock carries parameter 25, which no script can name: the client refuses
// the modifier with its text and plays the effect that carried it.
const char* const CraftedServer = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock zphXM_WaveScalarData(CraftedBob) { parameter = "pos.z"; };
craftWaveParameter(CraftedBob, 25);
datablock zphConsoleMessageData(CraftedMsg) { message = "quillwort spoke"; };
datablock zphEffectWrapperData(CraftedW) { effect = CraftedMsg; lifetime = 100; xfmModifiers[0] = CraftedBob; };
datablock zphEffectronData(CraftedFx) { duration = -1; addEffect = CraftedW; };
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   zphNewClientNotify(%this);
   startEffectron(CraftedFx);
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(90000, 0, quit);
)";

TEST(XfmNetTest, AWaveParameterPastTheTableIsRefusedByTheClientWhichPlaysOn)
{
   Program server;
   server.run(CraftedServer, {}, VELMAR_CRAFTED_WAVE_PROGRAM);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run("setNetPort(0);\n"
              "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
              "$c = new GameConnection();\n$c.connect(\"127.0.0.1:" +
                 std::to_string(port) + "\");\nschedule(90000, 0, quit);\n",
              {}, VELMAR_CRAFTED_WAVE_PROGRAM);
   ASSERT_TRUE(client.waitForLine("ConsoleMessage: \"quillwort spoke\"", nullptr, 60)) << client.log() << server.log();
   const std::string log = client.log();
   client.stop();
   // A received datablock has no name.
   EXPECT_TRUE(contains(log, "\nzphXM_WaveScalarData:: -- unknown parameter specified.\n")) << log;
   EXPECT_FALSE(contains(log, "CLIENT error")) << log;
}
