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
          // Each step waits for what it needs, however slow the machine: the door's ghost, then
          // (after the server heard of it) the door's move, or five seconds without one.
          "function findDoor() {\n"
          "   for (%i = 0; %i < ServerConnection.getCount(); %i++)\n"
          "      if (ServerConnection.getObject(%i).getClassName() $= \"PathedInterior\") return ServerConnection.getObject(%i);\n"
          "   return 0;\n"
          "}\n"
          "function report() { %door = findDoor(); if (isObject(%door)) echo(\"CLIENT door at\" SPC %door.getPosition()); }\n"
          "function waitForDoor(%tries) {\n"
          "   %door = findDoor();\n"
          "   if (!isObject(%door)) { if (%tries < 600) schedule(100, 0, waitForDoor, %tries + 1); return; }\n"
          "   report();\n"
          "   commandToServer('DoorSeen');\n"
          "   watchDoor(%door.getPosition(), 0);\n"
          "}\n"
          "function watchDoor(%start, %tries) {\n"
          "   %door = findDoor();\n"
          "   if (isObject(%door) && %door.getPosition() !$= %start) { schedule(500, 0, finish); return; }\n"
          "   if (%tries < 100) { schedule(50, 0, watchDoor, %start, %tries + 1); return; }\n"
          "   finish();\n"
          "}\n"
          "function finish() { report(); $c.delete(); schedule(300, 0, quit); }\n"
          "function onDataBlockObjectReceived(%index, %total) { if (%index == %total - 1) waitForDoor(0); }\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) +
          "\");\n"
          "schedule(60000, 0, quit);\n";
}

std::map<std::string, std::string> roomFiles()
{
   return interiorTest::roomProgramFiles("room");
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
   // The door stands at the room (x 5) until the server, once the client has seen it there,
   // sets it half a second along its path: half of the first 3 units up.
   Program server;
   const std::string log = runPair(server, true, "function serverCmdDoorSeen(%client) { door1.setPathPosition(500); }\n");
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
