// The kit's camera from a hostile server in another copy of the program (craftedCamera.cpp): the
// client controls a camera it first sees at its honest place; then the server sends the
// camera's control packet data with a mode of 7 or a position that is not a number, and the
// client's connection fails on the camera's reader with its error, while the program runs on.
#include "../game/programRun.h"
#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace
{
using namespace netPrograms;

struct HostileCase
{
   const char* name;
   const char* craft; ///< what craftCameraPacket changes: "mode" or "position"
};

void PrintTo(const HostileCase& c, std::ostream* out)
{
   *out << c.name;
}

std::string serverScript(const std::string& craft)
{
   return R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock zphCameraData(WatchCamData) { category = "Tests"; };
function GameConnection::onConnect(%client)
{
   %client.watch = new CraftedCamera() { dataBlock = WatchCamData; };
   %client.watch.setTransform("1234.5 0 100 1 0 0 0");
   %client.setControlObject(%client.watch);
   %client.transmitDataBlocks(0);
}
function GameConnection::onDataBlocksDone(%client, %sequence) { %client.activateGhosting(); }
function serverCmdSeen(%client)
{
   craftCameraPacket(%client.watch, ")" +
          craft + R"(");
   echo("SERVER crafted");
}
function GameConnection::onDrop(%client, %reason) { schedule(300, 0, quit); }
schedule(90000, 0, quit);
)";
}

std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "$c = new GameConnection(ServerConnection);\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\n" + R"(
schedule(100, 0, "watch", 0);
function watch(%n)
{
   if (!isObject(ServerConnection))
      return;
   %cam = ServerConnection.getControlObject();
   if (isObject(%cam) && %cam.getPosition() $= "1234.500000 0.000000 100.000000" && !$seen)
   {
      $seen = true;
      echo("CLIENT at " @ %cam.getPosition() SPC %cam.getMode());
      commandToServer('Seen');
   }
   if (%n < 600)
      schedule(100, 0, "watch", %n + 1);
}
function GameConnection::onConnectionError(%this, %r) { echo("CLIENT error [" @ %r @ "]"); schedule(100, 0, "ranOn"); }
function ranOn() { echo("CLIENT ran on"); quit(); }
schedule(90000, 0, quit);
)";
}

class CameraNetTest : public testing::TestWithParam<HostileCase>
{
};

TEST_P(CameraNetTest, AHostileControlPacketFailsTheClientsConnection)
{
   Program server;
   server.run(serverScript(GetParam().craft), {}, VELMAR_CRAFTED_EFFECTS_PROGRAM);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientScript(port), {}, VELMAR_CRAFTED_EFFECTS_PROGRAM);
   ASSERT_TRUE(client.waitForLine("CLIENT ran on", nullptr, 60)) << client.log() << server.log();
   const std::string clientLog = client.log();
   EXPECT_EQ(linesStartingWith(clientLog, "CLIENT "),
             (std::vector<std::string>{"at 1234.500000 0.000000 100.000000 Fly",
                                       "error [Invalid packet zphCamera::readPacketData()]", "ran on"}))
      << clientLog << server.log();
   EXPECT_TRUE(contains(server.log(), "SERVER crafted")) << server.log();
}

const HostileCase HostileCases[] = {
   {"ModeSeven", "mode"},
   {"PositionNotANumber", "position"},
};

INSTANTIATE_TEST_SUITE_P(Crafted, CameraNetTest, testing::ValuesIn(HostileCases),
                         [](const testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });
} // namespace
