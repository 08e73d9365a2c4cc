// Moorings between two copies of the program on loopback: the server's effect follows a camera
// that the server then moves and turns; the client's ghost of a mooring that tracks the position
// only moves with it and stays unturned, the ghost of one that sends the whole transform turns.
#include "../netPrograms.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace netPrograms;

const char* const Server = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
new SimGroup(MissionCleanup);
datablock CameraData(AnchorCam) { category = "kit"; };
new Camera(Anchor) { dataBlock = AnchorCam; position = "0 0 10"; };
datablock zphMooringData(NetPinned) { trackPosOnly = true; networking = $ZPH::SCOPE_ALWAYS; };
datablock zphMooringData(NetTurned) { networking = $ZPH::SCOPE_ALWAYS; };
datablock zphEffectWrapperData(PinnedWrap) { effect = NetPinned; constraint = "anchor"; };
datablock zphEffectWrapperData(TurnedWrap) { effect = NetTurned; constraint = "anchor"; };
datablock zphEffectronData(MoorFx) { duration = -1; addEffect = PinnedWrap; addEffect = TurnedWrap; };
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence)
{
   %this.activateGhosting();
   startEffectron(MoorFx, Anchor, "anchor");
   Anchor.setTransform("5 6 7 0 0 1 1.5");
}
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(90000, 0, quit);
)";

std::string client(int port)
{
   return "setNetPort(0);\n"
          "function report()\n{\n"
          "   %moved = 0; %line = \"\";\n"
          "   for (%i = 0; %i < $c.getCount(); %i++)\n   {\n"
          "      %o = $c.getObject(%i);\n"
          "      if (%o.getClassName() !$= \"zphMooring\")\n         continue;\n"
          "      %t = %o.getTransform();\n"
          "      if (VectorDist(getWords(%t, 0, 2), \"5 6 7\") < 0.001)\n         %moved++;\n"
          "      %line = %line @ \" [\" @ %o.getDataBlock().trackPosOnly SPC mFloatLength(getWord(%t, 6), 2) @ \"]\";\n"
          "   }\n"
          "   if (%moved < 2)\n   {\n      schedule(100, 0, report);\n      return;\n   }\n"
          "   echo(\"CLIENT moorings\" @ %line);\n}\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\nschedule(100, 0, report);\nschedule(90000, 0, quit);\n";
}
} // namespace

TEST(MooringNetTest, APositionOnlyGhostMovesUnturnedAndAWholeTransformGhostTurns)
{
   Program server;
   server.run(Server);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program reader;
   reader.run(client(port));
   std::string rest;
   ASSERT_TRUE(reader.waitForLine("CLIENT moorings", &rest, 60)) << reader.log() << server.log();
   reader.stop();
   EXPECT_TRUE(rest.find("[1 0.00]") != std::string::npos) << rest;
   EXPECT_TRUE(rest.find("[0 1.50]") != std::string::npos) << rest;
}
