// Two copies of the program on loopback: the server places an interior and ghosts it to a game
// connection client. A client whose copy of the file is the same gets the ghost with the
// server's placement; a client whose copy differs is dropped with the reason naming the file; a
// client without the files of two interiors and a map-file interior fetches all three in one
// join.
#include "../game/programRun.h"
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

namespace
{
/// Two interiors (ghosted to every client) and a map-file interior (an ordinary ghost, kept in
/// scope for each client by script); packets large and frequent enough for a quick download.
const char* const DownloadServerScript = R"(
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
setNetPort(0);
echo("PORT" SPC getNetPort());
$room = new InteriorInstance() { interiorFile = "QMV/data/room.dif"; position = "5 6 7"; };
$slab = new InteriorInstance() { interiorFile = "QMV/data/slab.dif"; position = "50 0 0"; };
$house = new InteriorMap() { File = "QMV/data/cube.map"; position = "0 80 0"; };
function GameConnection::onConnect(%this) { %this.activateGhosting(); $house.scopeToClient(%this); }
function GameConnection::onDrop(%this, %reason) { echo("SERVER drop [" @ %reason @ "]"); schedule(300, 0, quit); }
schedule(60000, 0, quit);
)";

/// Reports each interior ghost's class and file once it holds all three, or what it has after
/// 30 seconds.
std::string downloadClientScript(int port)
{
   return "$pref::Net::PacketRateToClient = 32;\n"
          "$pref::Net::PacketSize = 450;\n"
          "setNetPort(0);\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); "
          "schedule(300, 0, quit); }\n"
          "function GameConnection::onConnectionDropped(%this, %r) { echo(\"CLIENT dropped [\" @ %r @ \"]\"); "
          "schedule(300, 0, quit); }\n"
          "function poll(%n) {\n"
          "   %found = 0;\n"
          "   for (%i = 0; %i < ServerConnection.getCount(); %i++) {\n"
          "      %c = ServerConnection.getObject(%i).getClassName();\n"
          "      if (%c $= \"InteriorInstance\" || %c $= \"InteriorMap\") %found++;\n"
          "   }\n"
          "   if (%found < 3 && %n < 600) { schedule(50, 0, poll, %n + 1); return; }\n"
          "   for (%i = 0; %i < ServerConnection.getCount(); %i++) {\n"
          "      %g = ServerConnection.getObject(%i);\n"
          "      if (%g.getClassName() $= \"InteriorInstance\") echo(\"CLIENT interior\" SPC %g.interiorFile);\n"
          "      if (%g.getClassName() $= \"InteriorMap\") echo(\"CLIENT map\" SPC %g.File);\n"
          "   }\n"
          "   $c.delete(); schedule(300, 0, quit);\n"
          "}\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\n"
          "schedule(50, 0, poll, 0);\n"
          "schedule(60000, 0, quit);\n";
}
} // namespace

// The client has the textures but none of the three interior files: the first ghost-always
// interior's file is fetched, then the second's (each object's missing files are logged in
// turn), then the map file of the ordinary ghost, which waits for it with its updates read into
// it meanwhile. Each file's size is printed when it starts and its progress every tenth.
TEST(InteriorNetTest, AJoinFetchesEveryMissingInteriorFile)
{
   std::map<std::string, std::string> files = interiorTest::roomProgramFiles("room");
   files["QMV/data/slab.dif"] = interiorTest::difBytes("slab");
   files["QMV/data/cube.map"] = interiorTest::readBytes(std::string(VELMAR_TEST_DATA) + "/cube.map");
   Program server;
   server.run(DownloadServerScript, files);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   std::map<std::string, std::string> textures = files;
   for (const char* missing : {"QMV/data/room.dif", "QMV/data/slab.dif", "QMV/data/cube.map"})
      textures.erase(missing);
   Program client;
   client.run(downloadClientScript(port), textures);
   ASSERT_EQ(client.wait(90), 0) << client.log();
   const std::string log = client.log();
   for (const char* name : {"QMV/data/room.dif", "QMV/data/slab.dif", "QMV/data/cube.map"})
   {
      EXPECT_EQ(count(log, std::string("Saving file ") + name + "."), 1u) << name << "\n" << log;
      EXPECT_EQ(interiorTest::readBytes(client.dir() + "/" + name), files[name]) << name;
   }
   EXPECT_TRUE(contains(log, "CLIENT interior QMV/data/room.dif\n")) << log;
   EXPECT_TRUE(contains(log, "CLIENT interior QMV/data/slab.dif\n")) << log;
   EXPECT_TRUE(contains(log, "CLIENT map QMV/data/cube.map\n")) << log;
   EXPECT_FALSE(contains(log, "CLIENT error")) << log;

   const std::string room = "Downloading file QMV/data/room.dif";
   const std::string size = std::to_string(files["QMV/data/room.dif"].size());
   std::vector<std::string> progress = {room + " (" + size + " bytes)."};
   for (int tenth = 1; tenth < 10; tenth++)
      progress.push_back(room + ": " + std::to_string(tenth * 10) + "% (");
   progress.push_back("Saving file QMV/data/room.dif.");
   EXPECT_TRUE(containsInOrder(log, progress)) << log;
   EXPECT_EQ(count(log, room + ": "), 9u) << log;
}
