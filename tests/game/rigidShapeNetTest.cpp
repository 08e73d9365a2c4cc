// Two copies of the program on loopback: a server with the writer's floor as a static shape and
// a frozen crate above it as a rigid shape, and a client that watches the crate's ghost. Moved
// by the server's setTransform, the ghost walks to the new place over a few ticks (a warp) and
// stays there; the floor's ghost stands where the server put it.
#include "../netPrograms.h"
#include "platform/types.h"
#include <gtest/gtest.h>
#include <iterator>

namespace
{
using namespace netPrograms;

/// The server's script after ServerOpening.
const char* const ServerScript = R"(
datablock StaticShapeData(Floor) { shapeFile = "QMV/data/floor.dts"; };
datablock RigidShapeData(Crate) { shapeFile = "QMV/data/crate.dts"; bodyRestitution = 0.2; bodyFriction = 0.5; };
new StaticShape(TheFloor) { dataBlock = Floor; position = "0 0 0"; };
new RigidShape(C) { dataBlock = Crate; position = "0 0 0.6"; };
// Frozen, it stays exactly where it is put, on the server and on the client.
C.freezeSim(true);
// Without a control object nothing is scoped by a camera: both are always in scope.
TheFloor.setScopeAlways();
C.setScopeAlways();
echo("READY" SPC isObject(C));
function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
// Moved once the client says it holds the crate's ghost, however long that takes.
function serverCmdHaveCrate(%client) { C.setTransform("5 0 0.6 1 0 0 0"); echo("SERVER moved" SPC C.getPosition()); }
schedule(100000, 0, quit);
)";

std::string clientScript(int port)
{
   return clientOpening(port) + R"(
$between = 0;
function findGhost(%class) {
   for (%i = 0; %i < $c.getCount(); %i++) {
      %o = $c.getObject(%i);
      if (%o.getClassName() $= %class) return %o;
   }
   return 0;
}
function poll(%n) {
   %crate = findGhost("RigidShape");
   if (%crate && !$told) { $told = true; commandToServer('HaveCrate'); }
   if (%crate) {
      %x = getWord(%crate.getPosition(), 0);
      if (%x > 0.01 && %x < 4.99) $between++;
      if (%x > 4.999) {
         // Arrived; read it once the warp has had time to end, since a slow frame can
         // catch it on its last step.
         schedule(500, 0, report, %crate);
         return;
      }
   }
   if (%n < 12000) schedule(5, 0, poll, %n + 1);
   else { echo("CLIENT never moved"); quit(); }
}
function report(%crate) {
   %floor = findGhost("StaticShape");
   echo("CLIENT moved" SPC $between SPC %crate.getPosition());
   echo("CLIENT floor" SPC %floor.getPosition());
   $c.delete("done");
   schedule(200, 0, quit);
}
function GameConnection::onConnectionAccepted(%this) { poll(0); }
function GameConnection::onConnectionDropped(%this, %reason) { echo("CLIENT dropped [" @ %reason @ "]"); quit(); }
function GameConnection::onConnectionError(%this, %error) { echo("CLIENT error [" @ %error @ "]"); quit(); }
)";
}

std::string fileBytes(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string withinLine(const std::string& log, const std::string& prefix)
{
   std::istringstream lines(log);
   for (std::string line; std::getline(lines, line);)
      if (line.compare(0, prefix.size(), prefix) == 0)
         return line.substr(prefix.size());
   return "";
}
} // namespace

TEST(RigidShapeNetTest, TheGhostWarpsToTheServersNewTransform)
{
   const std::map<std::string, std::string> files = {{"QMV/data/floor.dts", fileBytes(VELMAR_SHAPES_DIR "/floor.dts")},
                                                     {"QMV/data/crate.dts", fileBytes(VELMAR_SHAPES_DIR "/crate.dts")}};
   Program server;
   server.run(std::string(ServerOpening) + ServerScript, files);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   ASSERT_TRUE(server.waitForLine("READY 1")) << server.log();

   Program client;
   client.run(clientScript(port), files);
   EXPECT_EQ(client.wait(120), 0) << client.log();
   const std::string log = client.log();
   std::istringstream moved(withinLine(log, "CLIENT moved "));
   int between = -1;
   F32 x = 0, y = 0, z = 0;
   moved >> between >> x >> y >> z;
   ASSERT_FALSE(moved.fail()) << log << server.log();
   // It was seen on its way, and it arrived.
   EXPECT_GT(between, 0) << log;
   // Positions travel as compressed points, to about a hundredth.
   EXPECT_NEAR(5.0f, x, 0.01f) << log;
   EXPECT_NEAR(0.0f, y, 0.01f) << log;
   EXPECT_NEAR(0.6f, z, 0.01f) << log;
   EXPECT_EQ(withinLine(log, "CLIENT floor "), "0 0 0") << log;
   EXPECT_TRUE(contains(server.log(), "SERVER moved 5 0 0.6")) << server.log();
}
