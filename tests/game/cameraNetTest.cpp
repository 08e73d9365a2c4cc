// A free camera as the control object of a client in another copy of the program: the server
// moves it and the client's altitude follows through the control packet; the server makes it
// orbit a camera the client has no ghost of, and the client circles that camera's centre.
#include "../netPrograms.h"
#include "programRun.h"
#include <gtest/gtest.h>

namespace
{
using namespace netPrograms;

/// The server gives each client a camera at "0 0 100"; once the client holds its ghosts it
/// raises the camera, then has it orbit C2 (never ghosted: cameras are not ghostable).
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock CameraData(Observer) { category = "Tests"; };
new Camera(C2) { dataBlock = Observer; position = "5 5 50"; };
function GameConnection::onConnect(%this) {
   %this.camera = new Camera() { dataBlock = Observer; };
   %this.setControlObject(%this.camera);
   %this.transmitDataBlocks(0);
}
function GameConnection::onDataBlocksDone(%this, %sequence) {
   %this.activateGhosting();
   schedule(1000, 0, raise, %this);
   schedule(2500, 0, orbit, %this);
}
function raise(%client) { %client.camera.setTransform("0 0 250 1 0 0 0"); echo("SERVER raised"); }
function orbit(%client) { %client.camera.setOrbitMode(C2, "0 0 0 0 0 1 0", 2, 10, 10); echo("SERVER orbit"); }
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
)";

/// The client reports its control object's place and altitude every quarter second.
std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\n" + R"(
function GameConnection::onConnectionAccepted(%this) { schedule(250, 0, report, 0); }
function report(%n) {
   %control = $c.getControlObject();
   if (isObject(%control))
      echo("CLIENT at" SPC %control.getPosition() SPC "altitude" SPC getControlObjectAltitude());
   if (%n < 24) { schedule(250, 0, report, %n + 1); return; }
   $c.delete("done");
   schedule(300, 0, quit);
}
)";
}
} // namespace

TEST(CameraNetTest, TheClientsCameraFollowsTheServerAndCirclesAnUnghostedCentre)
{
   Program server;
   server.run(std::string(ServerScript) + "schedule(30000, 0, quit);\n");
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(clientScript(port));
   ASSERT_EQ(client.wait(60), 0);
   server.wait(30);
   const std::string clientLog = client.log();
   const std::string serverLog = server.log();
   EXPECT_TRUE(contains(clientLog, "CLIENT at 0 0 100 altitude 100\n")) << clientLog;
   EXPECT_TRUE(containsInOrder(clientLog, {"CLIENT at 0 0 250 altitude 250\n", "CLIENT at 5 -3 50 altitude 50\n"}))
      << clientLog << serverLog;
}
