// Objects that are always in scope, made after ghosting has started, reach every client that
// ghosts, over two copies of the program: a server with two clients, one of them watching
// through a camera and one without a control object, makes one object of each scope-always
// class in the tick in which it activates ghosting (while the ghost-always handshake is still
// under way) and another once normal ghosting runs. Both clients end up with every one.
#include "../netPrograms.h"
#include "demoModFiles.h"
#include <gtest/gtest.h>
#include <map>

namespace
{
using namespace netPrograms;

/// The classes made in both batches, by what each needs from the demo's files.
const char* const MakeObjects = R"(
datablock ScopeAlwaysShapeData(TestAlwaysShape) { shapeFile = "QMV/data/crate.dts"; };
datablock MissionMarkerData(TestMarker) { shapeFile = "QMV/data/marker.dts"; };
datablock CameraData(TestCamera) { category = "Tests"; };
function makeBatch(%batch)
{
   %x = %batch * 40;
   new TSStatic() { shapeName = "QMV/data/tree.dts"; position = %x SPC "0 0"; };
   new ScopeAlwaysShape() { dataBlock = TestAlwaysShape; position = %x SPC "10 0"; };
   new PhysicalZone() { position = %x SPC "20 0"; };
   new MissionMarker() { dataBlock = TestMarker; position = %x SPC "30 0"; };
   new WayPoint() { dataBlock = TestMarker; position = %x SPC "40 0"; };
   new SpawnSphere() { dataBlock = TestMarker; position = %x SPC "50 0"; };
   new AudioEmitter() { position = %x SPC "60 0"; };
   new VehicleBlocker() { position = %x SPC "70 0"; dimensions = "1 1 1"; };
   new InteriorInstance() { interiorFile = "QMV/data/room.dif"; position = %x SPC "80 0"; };
   new WaterBlock() { position = %x SPC "90 0"; scale = "8 8 4"; surfaceTexture = "QMV/data/water.png"; };
   new TerrainBlock() { terrainFile = "QMV/data/world.ter"; squareSize = 2; position = %x * 1000 SPC "0 0"; };
   new Sun() { azimuth = 10 + %batch; };
   new Sky() { materialList = "QMV/data/sky.dml"; };
   if (!isObject(MissionArea))
      new MissionArea(MissionArea) { area = "-100 -100 200 200"; };
   echo("SERVER made batch" SPC %batch);
}
)";

/// Per class, how many objects both batches make.
const std::map<std::string, int> Expected = {
   {"TSStatic", 2},     {"ScopeAlwaysShape", 2}, {"PhysicalZone", 2},     {"MissionMarker", 2}, {"WayPoint", 2},
   {"SpawnSphere", 2},  {"AudioEmitter", 2},     {"VehicleBlocker", 2},   {"InteriorInstance", 2},
   {"WaterBlock", 2},   {"TerrainBlock", 2},     {"Sun", 2},              {"Sky", 2},           {"MissionArea", 1}};

/// Ghosting starts once both clients hold the datablocks; the first batch is made in that
/// tick, the second a few frames after both clients said they hold the ghost-always objects.
const char* const ServerScript = R"(
$loaded = 0;
$ready = 0;
function GameConnection::onConnect(%this, %name)
{
   %this.name = %name;
   if (%name $= "watcher")
   {
      %this.camera = new Camera() { dataBlock = TestCamera; position = "0 -50 10"; };
      %this.setControlObject(%this.camera);
   }
   %this.transmitDataBlocks(1);
}
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   $loaded++;
   if ($loaded < 2)
      return;
   for (%i = 0; %i < ClientGroup.getCount(); %i++)
      ClientGroup.getObject(%i).activateGhosting();
   makeBatch(0);
}
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   $ready++;
   if ($ready == 2)
      schedule(100, 0, makeBatch, 1);
}
schedule(120000, 0, quit);
)";

/// The client counts its ghosts per class until it has all it expects (or a minute passed),
/// prints the counts and leaves.
std::string clientScript(int port, const std::string& name, int total)
{
   return clientOpening(port) + "$c.setConnectArgs(\"" + name + "\");\n$total = " + std::to_string(total) + ";\n" +
          R"(
// The connection's group holds the datablocks too, and the watcher's camera.
function isCounted(%object)
{
   return !%object.isMemberOfClass("SimDataBlock") && %object.getClassName() !$= "Camera";
}
function count(%n)
{
   %found = 0;
   for (%i = 0; %i < $c.getCount(); %i++)
      if (isCounted($c.getObject(%i)))
         %found++;
   if (%found < $total && %n < 600) { schedule(100, 0, count, %n + 1); return; }
   for (%i = 0; %i < $c.getCount(); %i++)
      if (isCounted($c.getObject(%i)))
         echo("CLIENT ghost" SPC $c.getObject(%i).getClassName());
   echo("CLIENT done");
   $c.delete("done");
   schedule(300, 0, quit);
}
function GameConnection::onConnectionAccepted(%this) { count(0); }
function GameConnection::onConnectionDropped(%this, %reason) { echo("CLIENT dropped [" @ %reason @ "]"); quit(); }
function GameConnection::onConnectionError(%this, %error) { echo("CLIENT error [" @ %error @ "]"); quit(); }
)";
}
} // namespace

TEST(ScopeAlwaysNetTest, ObjectsMadeAfterGhostingStartedReachClientsWithAndWithoutAControlObject)
{
   std::map<std::string, std::string> files = demoMod::files();
   files.erase("QMV/main.cs");
   int total = 0;
   for (const auto& [className, count] : Expected)
      total += count;

   Program server;
   server.run(std::string(ServerOpening) + MakeObjects + ServerScript, files);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program watcher;
   watcher.run(clientScript(port, "watcher", total), files);
   Program plain;
   plain.run(clientScript(port, "plain", total), files);
   ASSERT_EQ(watcher.wait(100), 0) << watcher.log();
   ASSERT_EQ(plain.wait(100), 0) << plain.log();
   const std::string serverLog = server.log();
   ASSERT_TRUE(contains(serverLog, "SERVER made batch 1")) << serverLog;

   for (const Program* client : {&watcher, &plain})
   {
      const std::string log = client->log();
      ASSERT_TRUE(contains(log, "CLIENT done")) << log;
      std::map<std::string, int> ghosts;
      for (const std::string& className : linesStartingWith(log, "CLIENT ghost "))
         ghosts[className]++;
      EXPECT_EQ(ghosts, Expected) << log << serverLog;
   }
}
