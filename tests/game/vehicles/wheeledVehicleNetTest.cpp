// Two copies of the program on loopback: a server with ground.dts as a static shape and a car
// on four sprung wheels resting on it, and a client that controls the car. The client predicts
// its control object from the packet data and its own moves; once the car rests on all four
// wheels the prediction is exact, so the client reads the same position text as the server.
#include "../../netPrograms.h"
#include "../programPictures.h"
#include "platform/types.h"
#include <gtest/gtest.h>

namespace
{
using namespace netPrograms;

const char* const ServerScript = R"(
$pref::Net::PacketRateToClient = 32;
$pref::Net::PacketSize = 450;
$Pref::Net::AcceptTestConnections = 1;
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock StaticShapeData(Floor) { shapeFile = "QMV/data/ground.dts"; };
datablock WheeledVehicleTire(T) { radius = 0.5; };
datablock WheeledVehicleSpring(S) { length = 1; force = 1000; damping = 400; };
datablock WheeledVehicleData(Car) { shapeFile = "QMV/data/car.dts"; mass = 100; drag = 0; };
function Car::onAdd(%db, %obj)
{
   for (%i = 0; %i < %obj.getWheelCount(); %i++) { %obj.setWheelTire(%i, T); %obj.setWheelSpring(%i, S); }
}
new StaticShape(Ground) { dataBlock = Floor; position = "0 0 0"; };
new WheeledVehicle(C) { dataBlock = Car; position = "0 0 1.5"; };
// The car is in scope as the client's control object.
Ground.setScopeAlways();
echo("READY" SPC C.getWheelCount());
function GameConnection::onConnectRequest(%this, %address) { return ""; }
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   %this.activateGhosting();
   %this.setControlObject(C);
}
// The client asks once it has printed where it has the resting car.
function serverCmdReport(%client) { echo("SERVER at" SPC C.getPosition()); }
schedule(100000, 0, quit);
)";

std::string clientScript(int port)
{
   return "$pref::Net::PacketRateToClient = 32;\n"
          "$pref::Net::PacketSize = 450;\n"
          "setNetPort(0);\n"
          "$c = new TestGameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\n" + R"(
// Ten seconds after joining (the car has long come to rest), once the car is the control
// object, however long the machine took for that: the client's place, then the server's.
function report(%tries)
{
   %car = $c.getControlObject();
   if (!%car && %tries < 600) { schedule(100, 0, report, %tries + 1); return; }
   if (%car) echo("CLIENT at" SPC %car.getPosition() SPC %car.getClassName());
   else echo("CLIENT no control object");
   commandToServer('Report');
   schedule(1000, 0, leave);
}
function leave() { $c.delete("done"); schedule(200, 0, quit); }
function GameConnection::onConnectionAccepted(%this) { schedule(10000, 0, report, 0); }
function GameConnection::onConnectionDropped(%this, %reason) { echo("CLIENT dropped [" @ %reason @ "]"); quit(); }
function GameConnection::onConnectionError(%this, %error) { echo("CLIENT error [" @ %error @ "]"); quit(); }
)";
}

} // namespace

TEST(WheeledVehicleNetTest, TheControllingClientPredictsTheRestingCarExactly)
{
   const std::map<std::string, std::string> files = {{"QMV/data/ground.dts", readBytes(VELMAR_SHAPES_DIR "/ground.dts")},
                                                     {"QMV/data/car.dts", readBytes(VELMAR_SHAPES_DIR "/car.dts")}};
   Program server;
   server.run(ServerScript, files);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   ASSERT_TRUE(server.waitForLine("READY 4")) << server.log();

   Program client;
   client.run(clientScript(port), files);
   EXPECT_EQ(client.wait(120), 0) << client.log();
   std::string serverAt, clientAt;
   ASSERT_TRUE(server.waitForLine("SERVER at ", &serverAt)) << server.log();
   ASSERT_TRUE(client.waitForLine("CLIENT at ", &clientAt)) << client.log() << server.log();
   EXPECT_EQ(clientAt, serverAt + " WheeledVehicle") << client.log() << server.log();
}
