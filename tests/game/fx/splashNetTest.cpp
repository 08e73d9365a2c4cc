// A splash between two copies of the program on loopback: a server whose splash datablock was
// changed after its declaration (as a hostile server may send anything) to values no splash can
// play. The client checks what it receives (a datablock reaches it without its name): one
// warning for each value, the repaired values, and a splash that plays them out and goes.
#include "../../netPrograms.h"
#include <gtest/gtest.h>

using namespace netPrograms;

namespace
{
// Wild is the first datablock: id 3.
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock SplashData(Wild) { numSegments = 8; ejectionFreq = 10; lifetimeMS = 500; ringLifetime = 0.5; };
Wild.numSegments = -5;
Wild.ejectionFreq = 0;
echo("SERVER sends" SPC Wild.numSegments SPC Wild.ejectionFreq);
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(60000, 0, quit);
)";

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "new SimGroup(ClientMissionCleanup);\n"
          "function onDataBlockObjectReceived(%index, %total) { if (%index == %total - 1) $received = true; }\n"
          "function poll() {\n"
          "   if ($received && isObject(3) && !$made) {\n"
          "      echo(\"CLIENT has\" SPC (3).numSegments SPC (3).ejectionFreq);\n"
          "      $splash = new Splash() { dataBlock = 3; position = \"0 0 1\"; };\n"
          "      echo(\"CLIENT splash\" SPC isObject($splash));\n"
          "      $made = true;\n"
          "   } else if ($made && !isObject($splash)) {\n"
          "      echo(\"CLIENT splash over\");\n"
          "      $c.delete();\n"
          "      schedule(300, 0, quit);\n"
          "      return;\n"
          "   }\n"
          "   schedule(50, 0, poll);\n"
          "}\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); quit(); }\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\n"
          "schedule(100, 0, poll);\n"
          "schedule(60000, 0, quit);\n";
}
} // namespace

TEST(SplashNetTest, AServersUnplayableSplashIsRepairedByTheClientWithAWarningEach)
{
   Program server;
   server.run(ServerScript, {});
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   EXPECT_TRUE(contains(server.log(), "SERVER sends -5 0")) << server.log();

   Program client;
   client.run(clientScript(port), {});
   ASSERT_EQ(client.wait(90), 0) << client.log();
   const std::string log = client.log();
   size_t at = 0;
   for (const char* line : {") numSegments limited to 2",
                            ") ejectionFreq must be above 0 and at most 1000; 5 used", "CLIENT has 2 5",
                            "CLIENT splash 1", "CLIENT splash over"})
   {
      at = log.find(line, at);
      ASSERT_NE(at, std::string::npos) << "no \"" << line << "\" in its place:\n" << log;
   }
   EXPECT_FALSE(contains(log, "CLIENT error")) << log;
}
