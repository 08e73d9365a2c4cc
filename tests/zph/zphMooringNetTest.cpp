// Moorings between two copies of the program on loopback: the server's effect follows a camera
// that the server then moves and turns; the client's ghost of a mooring that tracks the position
// only moves with it and stays unturned, the ghost of one that sends the whole transform turns.
// A mooring's ghost that arrives before its choreographer's names itself to it once it comes.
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

namespace
{
// The effectron is scoped to a bystander connection that never ghosts, so the client holds the
// mooring's ghost alone; once the client says so, the effectron is scoped to it as well. Its
// client-only shot, launched from the mooring's ghost by name, flies only if the ghost told
// the choreographer about itself after the choreographer arrived.
const char* const LateServer = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
new SimGroup(MissionCleanup);
new GameConnection(Bystander);
datablock CameraData(LateCam) { category = "kit"; };
new Camera(LateAnchor) { dataBlock = LateCam; position = "5 6 7"; };
datablock zphMooringData(EarlyMooring) { networking = $ZPH::SCOPE_ALWAYS; };
datablock zphProjectileData(LateShot) { networking = $ZPH::CLIENT_ONLY; muzzleVelocity = 0.01;
   launchDirMethod = "launchDirField"; };
datablock zphEffectWrapperData(EarlyMooringWrap) { effect = EarlyMooring; constraint = "anchor";
   ghostIsConstraintSrc = true; effectName = "QuarryAnchor"; };
datablock zphEffectWrapperData(LateShotWrap) { effect = LateShot; constraint = "#ghost.QuarryAnchor";
   delay = 8; lifetime = 4; };
datablock zphEffectronData(LateFx) { duration = -1; addEffect = EarlyMooringWrap; addEffect = LateShotWrap; };
function GameConnection::onConnect(%this) { %this.transmitDataBlocks(1); }
function GameConnection::onDataBlocksDone(%this, %sequence) { %this.activateGhosting(); }
function GameConnection::onGhostAlwaysObjectsReceived(%this)
{
   zphNewClientNotify(%this);
   $fx = startEffectron(LateFx, LateAnchor, "anchor");
   $fx.addExplicitClient(Bystander);
}
function serverCmdMooringFirst(%client) { $fx.scopeToClient(%client); }
function GameConnection::onDrop(%this, %reason) { schedule(300, 0, quit); }
schedule(90000, 0, quit);
)";

std::string lateClient(int port)
{
   return "setNetPort(0);\n"
          "new SimGroup(ClientMissionCleanup);\n"
          "function countOf(%class)\n{\n"
          "   %n = 0;\n"
          "   for (%i = 0; %i < $c.getCount(); %i++)\n"
          "      if ($c.getObject(%i).getClassName() $= %class)\n         %n++;\n"
          "   return %n;\n}\n"
          "function watch()\n{\n"
          "   if (!$told && countOf(\"zphMooring\") > 0)\n   {\n"
          "      $told = 1;\n"
          "      echo(\"CLIENT mooring with\" SPC countOf(\"zphEffectron\") SPC \"effectrons\");\n"
          "      commandToServer('MooringFirst');\n   }\n"
          "   for (%i = 0; %i < ClientMissionCleanup.getCount(); %i++)\n   {\n"
          "      %o = ClientMissionCleanup.getObject(%i);\n"
          "      if (%o.getClassName() $= \"zphProjectile\")\n      {\n"
          "         %near = VectorDist(getWords(%o.getPosition(), 0, 1) SPC 0, \"5 6 0\") < 0.5;\n"
          "         echo(\"CLIENT shot\" SPC %near);\n"
          "         return;\n      }\n   }\n"
          "   schedule(50, 0, watch);\n}\n"
          "function GameConnection::onConnectionError(%this, %r) { echo(\"CLIENT error [\" @ %r @ \"]\"); }\n"
          "$c = new GameConnection();\n"
          "$c.connect(\"127.0.0.1:" +
          std::to_string(port) + "\");\nschedule(50, 0, watch);\nschedule(90000, 0, quit);\n";
}
} // namespace

// The ghost of a mooring that names itself for its choreographer arrives before the
// choreographer's ghost; it keeps trying, so the effect that follows it by name is placed there.
TEST(MooringNetTest, AGhostMadeBeforeItsChoreographerReportsOnceItArrives)
{
   Program server;
   server.run(LateServer);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program reader;
   reader.run(lateClient(port));
   std::string first;
   ASSERT_TRUE(reader.waitForLine("CLIENT mooring with", &first, 60)) << reader.log() << server.log();
   EXPECT_EQ(first, " 0 effectrons");
   std::string shot;
   ASSERT_TRUE(reader.waitForLine("CLIENT shot", &shot, 60)) << reader.log() << server.log();
   reader.stop();
   EXPECT_EQ(shot, " 1");
}
