// Effect adapters between two copies of the program on loopback: a console message prints its
// text once on each side, "%" signs and all; an arithmetic "$$" statement gives the same value
// on both; a client-side effect whose statement calls a function is refused on the client; and
// a phrase effect's trigger command from the server, which would delete a file in the client's
// folder, runs on the server but is refused on the client, whose file stays.
#include "../netPrograms.h"
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace netPrograms;

const char* const ServerScript = R"X(
setNetPort(0);
echo("PORT" SPC getNetPort());
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   zphNewClientNotify(%this);
   $fx = startEffectron(NetFx);
   schedule(600, 0, "trigger");
}
function trigger() { $fx.setTriggerBit(0); }
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
datablock zphConsoleMessageData(HiMsg) { message = "hi 100%s %d %n"; };
datablock zphEffectWrapperData(HiW) { effect = HiMsg; lifetime = 1; };
datablock zphConsoleMessageData(SumMsg) { message = "$$ \"sum \" @ (2 + 3) * 4"; };
datablock zphEffectWrapperData(SumW) { effect = SumMsg; lifetime = 1; };
datablock zphCameraShakeData(CallShake) { radius = "$$ echo(\"injected\")"; };
datablock zphEffectWrapperData(ShakeW) { effect = CallShake; lifetime = 1; };
datablock zphConsoleMessageData(PhraseMsg) { message = "phrase ran"; };
datablock zphEffectWrapperData(PhraseW) { effect = PhraseMsg; lifetime = 1; };
datablock zphPhraseEffectData(Cmd) { triggerMask = 1; onTriggerCommand = "fileDelete(\"QMV/keep.txt\")";
   addEffect = PhraseW; };
datablock zphEffectWrapperData(CmdW) { effect = Cmd; lifetime = 20; };
datablock zphEffectronData(NetFx) { duration = 20; addEffect = HiW; addEffect = SumW; addEffect = ShakeW;
   addEffect = CmdW; };
schedule(90000, 0, quit);
)X";

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\nschedule(90000, 0, quit);\n";
}
} // namespace

TEST(AdapterNetTest, ServerTextReachesTheClientOnlyAsTextOrReads)
{
   Program server;
   server.run(ServerScript, {{"QMV/keep.txt", "server copy\n"}});
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientScript(port), {{"QMV/keep.txt", "client copy\n"}});
   for (const char* line : {"ConsoleMessage: \"hi 100%s %d %n\"", "ConsoleMessage: \"sum 20\"",
                            "Field Substitution Refused: datablock ", "onTriggerCommand ",
                            "ConsoleMessage: \"phrase ran\""})
      EXPECT_TRUE(client.waitForLine(line, nullptr, 60)) << line << "\n" << client.log();
   EXPECT_TRUE(server.waitForLine("ConsoleMessage: \"phrase ran\"", nullptr, 60)) << server.log();
   const std::string clientLog = client.log();
   client.stop();
   const std::string serverLog = server.log();

   EXPECT_EQ(count(serverLog, "ConsoleMessage: \"hi 100%s %d %n\""), 1u) << serverLog;
   EXPECT_EQ(count(clientLog, "ConsoleMessage: \"hi 100%s %d %n\""), 1u) << clientLog;
   EXPECT_EQ(count(serverLog, "ConsoleMessage: \"sum 20\""), 1u) << serverLog;
   EXPECT_FALSE(contains(clientLog, "\ninjected\n")) << clientLog;
   // Field names intern without case: the name reads back in whichever spelling another class
   // registered first ("Radius" of the light datablocks).
   std::string lowered = clientLog;
   std::transform(lowered.begin(), lowered.end(), lowered.begin(), [](unsigned char c) { return char(std::tolower(c)); });
   EXPECT_TRUE(contains(lowered, "field=\"radius\" substitution=\"echo(\"injected\")\"")) << clientLog;
   EXPECT_TRUE(contains(clientLog, "onTriggerCommand \"fileDelete(\"QMV/keep.txt\")\" -- refused")) << clientLog;
   EXPECT_TRUE(std::filesystem::exists(client.dir() + "/QMV/keep.txt")) << clientLog;
   EXPECT_FALSE(std::filesystem::exists(server.dir() + "/QMV/keep.txt")) << serverLog;
   EXPECT_FALSE(contains(clientLog, "CLIENT error")) << clientLog;
}
