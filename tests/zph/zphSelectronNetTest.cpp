// Selectrons between two copies of the program on loopback. A selectron datablock becomes
// selectable on a client only once that client has received and preloaded it: before its
// connection the client matches nothing, and the dedicated server, which only declared it,
// never does; afterwards the client's selectron plays its main effect, deselects on
// stopSelectron and calls "onDeactivate", all on the client alone. Datablocks reach a client
// without their names, so its callbacks are the class's.
#include "../game/programRun.h"
#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace netPrograms;

const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock zphConsoleMessageData(MainMsg) { message = "MarkMain"; };
datablock zphConsoleMessageData(DropMsg) { message = "MarkDrop"; };
datablock zphEffectWrapperData(MainW) { effect = MainMsg; lifetime = -1; };
datablock zphEffectWrapperData(DropW) { effect = DropMsg; };
datablock zphSelectronData(SelD) { mainDur = -1; addMainEffect = MainW; addDeselectEffect = DropW; };
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   echo("SERVER started " @ startSelectron(""));
   commandToClient(%this, 'Report');
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(90000, 0, quit);
)";

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "echo(\"CLIENT before \" @ startSelectron(\"\"));\n"
          "function zphSelectronData::onActivate(%db, %s) { echo(\"CLIENT activate\"); }\n"
          "function zphSelectronData::onDeactivate(%db, %s) { echo(\"CLIENT deactivate\"); schedule(100, 0, quit); }\n"
          "function clientCmdReport()\n{\n"
          "   $s = startSelectron(\"\");\n"
          "   echo(\"CLIENT started \" @ ($s > 0) SPC $s.getClassName());\n"
          "   schedule(500, 0, \"stopIt\");\n}\n"
          "function stopIt() { echo(\"CLIENT stop\"); $s.stopSelectron(); }\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\nschedule(90000, 0, quit);\n";
}
} // namespace

TEST(SelectronNetTest, AClientSelectsOnlyWithTheDatablocksItReceived)
{
   Program server;
   server.run(ServerScript);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientScript(port));
   ASSERT_TRUE(client.waitForLine("CLIENT deactivate", nullptr, 60)) << client.log();
   const std::string clientLog = client.log();
   client.stop();
   const std::string serverLog = server.log();

   const char* const noMatch = "startSelectron() -- failed to match object-type (0/0) to a selection-effect.";
   EXPECT_EQ(linesStartingWith(clientLog, "CLIENT "),
             (std::vector<std::string>{"before 0", "activate", "started 1 zphSelectron", "stop", "deactivate"}))
      << clientLog;
   EXPECT_TRUE(
      containsInOrder(clientLog, {noMatch, "CLIENT before 0", "CLIENT started 1", "ConsoleMessage: \"MarkMain\"",
                                  "CLIENT stop", "ConsoleMessage: \"MarkDrop\"", "CLIENT deactivate"}))
      << clientLog;
   EXPECT_EQ(count(clientLog, "ConsoleMessage:"), 2u) << clientLog;
   EXPECT_TRUE(containsInOrder(serverLog, {noMatch, "SERVER started 0"})) << serverLog;
   EXPECT_FALSE(contains(serverLog, "ConsoleMessage:")) << serverLog;
}
