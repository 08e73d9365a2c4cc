// A free camera as the control object of a client in another copy of the program: the server
// moves it and the client's altitude follows through the control packet; the server makes it
// orbit a camera the client has no ghost of, and the client circles that camera's centre. The
// server takes each step when the client says it saw the last.
#include "../netPrograms.h"
#include "programRun.h"
#include <gtest/gtest.h>

namespace
{
using namespace netPrograms;

/// The server gives each client a camera at "0 0 100"; once the client says it sees it there,
/// it raises the camera, and once the client sees that, it has the camera orbit C2 (never
/// ghosted: cameras are not ghostable). Each step waits for the client, however slow the
/// machine.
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
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function serverCmdSeen(%client, %step) {
   if (%step $= "start") { %client.camera.setTransform("0 0 250 1 0 0 0"); echo("SERVER raised"); }
   else if (%step $= "raised") { %client.camera.setOrbitMode(C2, "0 0 0 0 0 1 0", 2, 10, 10); echo("SERVER orbit"); }
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
)";

/// The client reports its control object's place and altitude every quarter second, tells the
/// server when it sees each step, and leaves once the camera circles C2 (or after a minute).
std::string clientScript(int port)
{
   return "setNetPort(0);\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\n" + R"(
function GameConnection::onConnectionAccepted(%this) { schedule(250, 0, report, 0); }
function report(%n) {
   %control = $c.getControlObject();
   %at = isObject(%control) ? %control.getPosition() : "";
   if (%at !$= "")
      echo("CLIENT at" SPC %at SPC "altitude" SPC getControlObjectAltitude());
   if (%at $= "0 0 100" && !$sawStart) { $sawStart = true; commandToServer('Seen', "start"); }
   if (%at $= "0 0 250" && !$sawRaise) { $sawRaise = true; commandToServer('Seen', "raised"); }
   if (%at !$= "5 -3 50" && %n < 240) { schedule(250, 0, report, %n + 1); return; }
   $c.delete("done");
   schedule(300, 0, quit);
}
)";
}
} // namespace

TEST(CameraNetTest, TheClientsCameraFollowsTheServerAndCirclesAnUnghostedCentre)
{
   Program server;
   server.run(std::string(ServerScript) + "schedule(90000, 0, quit);\n");
   const int port = server.reportedPort();
   ASSERT_GT(port, 0);
   Program client;
   client.run(clientScript(port));
   ASSERT_EQ(client.wait(90), 0);
   server.wait(30);
   const std::string clientLog = client.log();
   const std::string serverLog = server.log();
   EXPECT_TRUE(contains(clientLog, "CLIENT at 0 0 100 altitude 100\n")) << clientLog;
   EXPECT_TRUE(containsInOrder(clientLog, {"CLIENT at 0 0 250 altitude 250\n", "CLIENT at 5 -3 50 altitude 50\n"}))
      << clientLog << serverLog;
}
