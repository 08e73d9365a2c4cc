// Two copies of the program on loopback: the server places an interior and ghosts it to a game
// connection client. A client whose copy of the file is the same gets the ghost with the
// server's placement; a client whose copy differs is dropped with the reason naming the file.
#include "../netPrograms.h"
#include "interiorTestFixture.h"

#include <gtest/gtest.h>

using namespace netPrograms;

namespace
{
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
$room = new InteriorInstance() { interiorFile = "QMV/data/room.dif"; position = "5 6 7"; };
function GameConnection::onConnect(%this) { %this.activateGhosting(); }
function GameConnection::onDrop(%this, %reason) { echo("SERVER drop [" @ %reason @ "]"); schedule(300, 0, quit); }
schedule(60000, 0, quit);
)";

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); "
          "schedule(300, 0, quit); }\n"
          "function GameConnection::onConnectionDropped(%this, %r) { echo(\"CLIENT dropped [\" @ %r @ \"]\"); "
          "schedule(300, 0, quit); }\n"
          // Once the interior's ghost is there, however long that takes.
          "function report(%tries) {\n"
          "   %found = false;\n"
          "   %ghosts = isObject(ServerConnection) ? ServerConnection.getCount() : 0;\n"
          "   for (%i = 0; %i < %ghosts; %i++) {\n"
          "      %g = ServerConnection.getObject(%i);\n"
          "      if (%g.getClassName() $= \"InteriorInstance\") { echo(\"CLIENT ghost at\" SPC %g.getPosition()); %found = true; }\n"
          "   }\n"
          "   if (!%found && %tries < 500) { schedule(100, 0, report, %tries + 1); return; }\n"
          "   $c.delete(); schedule(300, 0, quit);\n"
          "}\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\n"
          "schedule(100, 0, report, 0);\n"
          "schedule(60000, 0, quit);\n";
}
} // namespace

TEST(InteriorNetTest, AClientWithTheSameFileGetsTheGhost)
{
   const std::map<std::string, std::string> files = interiorTest::roomProgramFiles("room");
   Program server;
   server.run(ServerScript, files);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(clientScript(port), files);
   ASSERT_EQ(client.wait(60), 0) << client.log();
   EXPECT_NE(client.log().find("CLIENT ghost at 5 6 7"), std::string::npos) << client.log();
}

TEST(InteriorNetTest, AClientWhoseFileDiffersIsDropped)
{
   Program server;
   server.run(ServerScript, {{"QMV/data/room.dif", interiorTest::difBytes("room")}});
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(clientScript(port), {{"QMV/data/room.dif", interiorTest::difBytes("room11")}});
   ASSERT_EQ(client.wait(60), 0) << client.log();
   const std::string reason = "Local interior file 'QMV/data/room.dif' does not match version on server.";
   EXPECT_NE(client.log().find("CLIENT error [" + reason + "]"), std::string::npos) << client.log();
   EXPECT_EQ(client.log().find("CLIENT ghost at"), std::string::npos) << client.log();
   EXPECT_TRUE(server.waitForLine("SERVER drop [")) << server.log();
}
