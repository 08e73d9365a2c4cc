// Two copies of the program on loopback: the server places room.dif, makes its door with
// magicButton and sends its clients the mission's paths before ghosting. The door's ghost
// follows the server's setPathPosition; a client that joins after the door moved sees it where
// it stands; a client that was never sent the paths is refused.
#include "../netPrograms.h"
#include "interiorTestFixture.h"

#include <gtest/gtest.h>

using namespace netPrograms;

namespace
{
/// The server script: the room and its door, then per connection the paths (unless told
/// not to), the datablocks and ghosting; extra runs at start-up.
std::string serverScript(bool sendPaths, const std::string& extra)
{
   return std::string(R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock PathedInteriorData(DoorData) { category = "doors"; };
datablock TriggerData(DoorTrigger) { tickPeriodMS = 100; };
new SimGroup(MissionGroup) { new InteriorInstance(Room) { interiorFile = "QMV/data/room.dif"; position = "5 0 0"; }; };
Room.magicButton();
pathOnMissionLoadDone();
// The test's client has no camera that would scope the door.
door1.setScopeAlways();
function GameConnection::onConnect(%this) {
)") + (sendPaths ? "   %this.transmitPaths();\n" : "") +
          R"(   %this.transmitDataBlocks(1);
}
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); echo("SERVER ghosting"); }
function GameConnection::onDrop(%this, %reason) { echo("SERVER drop [" @ %reason @ "]"); schedule(300, 0, quit); }
schedule(60000, 0, quit);
)" + extra;
}

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); "
          "schedule(300, 0, quit); }\n"
          "function report(%last) {\n"
          "   for (%i = 0; %i < ServerConnection.getCount(); %i++) {\n"
          "      %g = ServerConnection.getObject(%i);\n"
          "      if (%g.getClassName() $= \"PathedInterior\") echo(\"CLIENT door at\" SPC %g.getPosition());\n"
          "   }\n"
          "   if (%last) { $c.delete(); schedule(300, 0, quit); }\n"
          "}\n"
          "function onDataBlockObjectReceived(%index, %total) {\n"
          "   if (%index == %total - 1) { schedule(1500, 0, report, 0); schedule(4000, 0, report, 1); }\n"
          "}\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\n"
          "schedule(60000, 0, quit);\n";
}

std::map<std::string, std::string> roomFiles()
{
   std::map<std::string, std::string> files = {{"QMV/data/room.dif", interiorTest::difBytes("room")}};
   for (const auto& [file, picture] : interiorTest::fixtureTextures())
      files["QMV/data/" + file] = interiorTest::pictureBytes(picture);
   return files;
}

/// The server and a client; the client's log once it quit.
std::string runPair(Program& server, bool sendPaths, const std::string& extra)
{
   server.run(serverScript(sendPaths, extra), roomFiles());
   const int port = server.reportedPort();
   EXPECT_GT(port, 0);
   Program client;
   client.run(clientScript(port), roomFiles());
   EXPECT_EQ(client.wait(60), 0) << client.log();
   return client.log();
}
} // namespace

TEST(PathedInteriorNetTest, TheGhostTakesTheServersPathPosition)
{
   // The door stands at the room (x 5) until the server sets it half a second along its
   // path: half of the first 3 units up.
   Program server;
   const std::string log = runPair(server, true, R"(
function GameConnection::onDataBlocksDone(%this, %sequence) {
   %this.activateGhosting();
   schedule(2500, 0, eval, "door1.setPathPosition(500);");
}
)");
   EXPECT_NE(log.find("CLIENT door at 5 0 0\n"), std::string::npos) << log;
   EXPECT_NE(log.find("CLIENT door at 5 0 1.5\n"), std::string::npos) << log;
}

TEST(PathedInteriorNetTest, ALateJoinerSeesTheDoorWhereItStands)
{
   // Ten ticks toward 820 from 500: the client joins later and sees the door at 820 ms, 2.46 up.
   Program server;
   const std::string log =
      runPair(server, true, "door1.setPathPosition(500); door1.setTargetPosition(820);\n");
   EXPECT_NE(log.find("CLIENT door at 5 0 2.46\n"), std::string::npos) << log;
}

TEST(PathedInteriorNetTest, AClientWithoutTheMissionsPathsIsRefused)
{
   Program server;
   const std::string log = runPair(server, false, "");
   EXPECT_NE(log.find("CLIENT error [Invalid packet PathedInterior::unpackUpdate()]"), std::string::npos) << log;
   EXPECT_EQ(log.find("CLIENT door at"), std::string::npos) << log;
}
