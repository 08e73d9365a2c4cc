// The kit's camera as the control object of a client in another copy of the program, which
// draws it in a window (the connection's view moves between first and third person only as
// frames are drawn). The server sets the camera's third-person distance; the distance reaches
// the client in the control packet, and the client's view follows it: first person below one
// unit (0.5), third person from one on (2.0). Each step waits for the client, however slow the
// machine.
#include "../localView.h"
#include "../netPrograms.h"

#include <gtest/gtest.h>
#include <string>

using namespace netPrograms;

namespace
{
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock zphCameraData(WatchCamData) { category = "Tests"; };
function GameConnection::onConnect(%client)
{
   %client.watch = new zphCamera() { dataBlock = WatchCamData; };
   %client.setControlObject(%client.watch);
   %client.transmitDataBlocks(0);
}
function GameConnection::onDataBlocksDone(%client, %sequence) { %client.activateGhosting(); }
function serverCmdDistance(%client, %distance)
{
   %client.watch.setThirdPersonDistance(%distance);
   %client.watch.setThirdPersonOffset("0 0 0");
   echo("SERVER distance" SPC %distance);
}
function GameConnection::onDrop(%client, %reason) { schedule(300, 0, quit); }
schedule(120000, 0, quit);
)";

/// The client first waits for its view to settle in third person (the connection's own start),
/// then asks for 0.5 and waits for first person with that distance on its camera, then 2.0 and
/// third person. It gives up after some 50 seconds of frames, saying where it stood.
std::string clientScript(int port)
{
   return R"(
setNetPort(0);
if (openView())
{
   new GameConnection(ServerConnection);
   ServerConnection.connect("127.0.0.1:)" +
          std::to_string(port) + R"(");
   schedule(32, 0, "watch", 0);
}
function GameConnection::onConnectionError(%this, %reason) { echo("CLIENT error [" @ %reason @ "]"); quit(); }
function watch(%n)
{
   %cam = ServerConnection.getControlObject();
   %first = ServerConnection.isFirstPerson();
   if (isObject(%cam) && %cam.getClassName() $= "zphCamera")
   {
      %distance = %cam.getThirdPersonDistance();
      if ($step $= "" && !%first)
      {
         echo("CLIENT third person at the start");
         $step = "near";
         commandToServer('Distance', 0.5);
      }
      else if ($step $= "near" && %distance == 0.5 && %first)
      {
         echo("CLIENT first person at 0.5");
         $step = "far";
         commandToServer('Distance', 2.0);
      }
      else if ($step $= "far" && %distance == 2 && !%first)
      {
         echo("CLIENT third person at 2");
         ServerConnection.delete();
         schedule(300, 0, quit);
         return;
      }
   }
   if (%n < 1500)
      schedule(32, 0, "watch", %n + 1);
   else
   {
      echo("CLIENT gave up at step [" @ $step @ "] distance " @ %distance @ " first person " @ %first);
      quit();
   }
}
)";
}
} // namespace

TEST(CameraNetDisplayTest, TheClientsViewSwitchesWithTheThirdPersonDistanceTheServerSets)
{
   Program server;
   server.run(ServerScript);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(std::string(LocalViewScript) + clientScript(port));
   ASSERT_EQ(client.wait(90), 0) << client.log() << server.log();
   const std::string clientLog = client.log();
   EXPECT_EQ(linesStartingWith(clientLog, "CLIENT "),
             (std::vector<std::string>{"third person at the start", "first person at 0.5", "third person at 2"}))
      << clientLog << server.log();
   EXPECT_TRUE(containsInOrder(server.log(), {"SERVER distance 0.5", "SERVER distance 2"})) << server.log();
}
