// Two copies of the program on loopback: a flying vehicle with a gun mounted, itself mounted
// on a stand, ghosted to a client. The server switches the create height in the tick in which
// the gun fires, a sound starts and a script thread starts, and switches it back in the tick in
// which the thread and the sound stop, the gun is unmounted and the vehicle leaves its stand.
// The client stays connected through both updates and its ghost follows the second: no gun,
// and not mounted.
#include "../../netPrograms.h"
#include "../programPictures.h"
#include "../programRun.h"
#include <gtest/gtest.h>

namespace
{
using namespace netPrograms;

const char* const ServerScript = R"(
datablock FlyingVehicleData(Jet) { shapeFile = "QMV/data/jet.dts"; mass = 100; drag = 0; hoverHeight = 2;
   createHoverHeight = 5; };
datablock StaticShapeData(Stand) { shapeFile = "QMV/data/crate.dts"; };
datablock AudioProfile(Hum) { preload = false; };
datablock ShapeBaseImageData(Gun) {
   shapeFile = "QMV/data/gun.dts";
   stateName[0] = "Ready";
   stateTransitionOnTriggerDown[0] = "Fire";
   stateName[1] = "Fire";
   stateFire[1] = true;
   stateTimeoutValue[1] = 0.25;
   stateTransitionOnTimeout[1] = "Ready";
};
new StaticShape(S) { dataBlock = Stand; position = "0 0 0"; };
new FlyingVehicle(J) { dataBlock = Jet; position = "0 0 1"; };
S.mountObject(J, 0);
J.mountImage(Gun, 0);
S.setScopeAlways();
J.setScopeAlways();
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this) { schedule(1000, 0, fire); }
function fire()
{
   J.setImageTrigger(0, true);
   J.playAudio(0, Hum);
   J.playThread(0, "maintainBack");
   J.useCreateHeight(true);
   echo("SERVER fired" SPC J.getImageState(0));
   schedule(1000, 0, empty);
}
function empty()
{
   J.stopThread(0);
   J.stopAudio(0);
   J.unmountImage(0);
   J.unmount();
   J.useCreateHeight(false);
   echo("SERVER emptied" SPC J.getMountedImage(0) SPC J.isMounted());
}
schedule(100000, 0, quit);
)";

std::string clientScript(int port)
{
   return clientOpening(port) + R"(
function findJet()
{
   for (%i = 0; %i < $c.getCount(); %i++)
      if ($c.getObject(%i).getClassName() $= "FlyingVehicle")
         return $c.getObject(%i);
   return 0;
}
function watch(%n)
{
   %jet = findJet();
   if (isObject(%jet))
   {
      if (!$sawGun && isObject(%jet.getMountedImage(0)) && %jet.isMounted())
      {
         $sawGun = true;
         echo("CLIENT armed");
      }
      if ($sawGun && !isObject(%jet.getMountedImage(0)) && !%jet.isMounted())
      {
         echo("CLIENT emptied");
         leave();
         return;
      }
   }
   if (%n < 400) { schedule(50, 0, watch, %n + 1); return; }
   echo("CLIENT never emptied" SPC %jet SPC (isObject(%jet) ? %jet.getMountedImage(0) SPC %jet.isMounted() : ""));
   leave();
}
function leave() { $c.delete("done"); schedule(300, 0, quit); }
function GameConnection::onConnectionAccepted(%this) { watch(0); }
function GameConnection::onConnectionDropped(%this, %reason) { echo("CLIENT dropped [" @ %reason @ "]"); quit(); }
function GameConnection::onConnectionError(%this, %error) { echo("CLIENT error [" @ %error @ "]"); quit(); }
)";
}
} // namespace

TEST(FlyingVehicleNetTest, TheCreateHeightSwitchKeepsTheGhostStreamWithImagesSoundsThreadsAndMountsChanging)
{
   std::map<std::string, std::string> files;
   for (const char* shape : {"jet.dts", "crate.dts", "gun.dts"})
      files["QMV/data/" + std::string(shape)] = readBytes(std::string(VELMAR_SHAPES_DIR) + "/" + shape);
   Program server;
   server.run(std::string(ServerOpening) + ServerScript, files);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(clientScript(port), files);
   ASSERT_EQ(client.wait(60), 0) << client.log();
   const std::string log = client.log();
   const std::string serverLog = server.log();
   EXPECT_TRUE(contains(serverLog, "SERVER fired Fire\n")) << serverLog;
   EXPECT_TRUE(contains(serverLog, "SERVER emptied 0 0\n")) << serverLog;
   EXPECT_TRUE(containsInOrder(log, {"CLIENT armed\n", "CLIENT emptied\n"})) << log << serverLog;
   EXPECT_FALSE(contains(log, "CLIENT dropped")) << log;
   EXPECT_FALSE(contains(log, "CLIENT error")) << log;
   EXPECT_FALSE(contains(log, "Invalid packet")) << log;
}
