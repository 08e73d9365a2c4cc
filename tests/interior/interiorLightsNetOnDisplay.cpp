// Two copies of the program on loopback: a server with the room, whose door light ramps from
// black to red within one light update period, and a client that draws it in a window. The two
// step in turn through script commands: the client shoots the room, asks the server to switch
// the light, waits for the server's command that follows the switch in the same packet, waits
// for the light's advance where it must come, shoots again, and so on. The client's count of
// ghost updates read ($Stats::netGhostUpdates; the room is the only object that changes) shows
// what each switch sent: none for an activate of a light already on.
#include "../localView.h"
#include "../netPrograms.h"
#include "interiorTestFixture.h"

#include <gtest/gtest.h>
#include <cmath>
#include <ostream>
#include <vector>

using namespace netPrograms;

namespace
{
/// The program built with the tests' TestShape, which the game itself lacks.
const char* const TestShapeProgram = VELMAR_TEST_SHAPE_PROGRAM;

/// The server: the room, and per client an eye (its control object) two units in from the -y
/// wall at z 2, looking along +y; the client's "Lights" commands switch the door light.
const char* const ServerScript = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock TestShapeData(EyeShape) { category = "Test"; };
new InteriorInstance(Room) { interiorFile = "QMV/data/room.dif"; };
function GameConnection::onConnect(%client, %name)
{
   %client.eye = new TestShape() { dataBlock = EyeShape; position = "0 -2 2"; };
   %client.setControlObject(%client.eye);
   %client.transmitDataBlocks(0);
}
function GameConnection::onDataBlocksDone(%client, %sequence) { %client.activateGhosting(); }
function serverCmdLights(%client, %step)
{
   echo("SERVER lights" SPC %step);
   // "again" finds the light on already: nothing may go out.
   if (%step $= "off")
      Room.deactivateLight("door");
   else
      Room.activateLight(%step $= "on" ? "DOOR" : "door");
   // The command travels in the packet that carries the room's update, if there is one.
   commandToClient(%client, 'Switched', %step);
}
function GameConnection::onDrop(%client, %reason) { schedule(300, 0, quit); }
schedule(120000, 0, quit);
)";

/// The client's steps. The animated lights advance on the platform clock, which moves by the
/// real time between frames ($timeAdvance steps only the simulation), at most once per light
/// update period as the room draws; one advance ramps the door light fully on. So a shot waits
/// until the real clock, read in one frame, is more than two periods past the switch's arrival:
/// the next frame's platform clock is then past a period too, and its drawing (the shot draws
/// the frame it takes) advances the light if no frame before did.
std::string clientScript(int port)
{
   return R"(
$timeAdvance = 32;
setNetPort(0);
if (openView())
{
   new GameConnection(ServerConnection);
   ServerConnection.connect("127.0.0.1:)" +
          std::to_string(port) + R"(");
   schedule(32, 0, "waitForRoom");
}
function GameConnection::onConnectionError(%this, %reason) { echo("CLIENT error [" @ %reason @ "]"); quit(); }
function GameConnection::onConnectionDropped(%this, %reason) { echo("CLIENT dropped [" @ %reason @ "]"); quit(); }

function waitForRoom()
{
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
      if (ServerConnection.getObject(%i).getClassName() $= "InteriorInstance")
         %room = ServerConnection.getObject(%i);
   if (!isObject(%room) || !ServerConnection.getControlObject())
   {
      schedule(32, 0, "waitForRoom");
      return;
   }
   lightScene("onLit");
}

function onLit()
{
   schedule(200, 0, "step", "off.png", "on");
}

// Shoots, then asks the server for the next switch.
function step(%shot, %next)
{
   screenShot(%shot, "PNG");
   $updates = $Stats::netGhostUpdates;
   commandToServer('Lights', %next);
}

// The command is read before the rest of its packet: what the switch sent has arrived a frame
// later.
function clientCmdSwitched(%switch)
{
   schedule(32, 0, "switched", %switch);
}

function switched(%switch)
{
   echo("CLIENT updates for" SPC %switch SPC $Stats::netGhostUpdates - $updates);
   if (%switch $= "on")
      afterLightAdvance(getRealTime(), "step", "on.png", "again");
   else if (%switch $= "again")
      step("again.png", "off");
   else
      afterLightAdvance(getRealTime(), "shootBack");
}

// Calls %function(%a, %b) in the first frame after one whose real clock is more than two light
// update periods past %since.
function afterLightAdvance(%since, %function, %a, %b)
{
   if (getRealTime() - %since > 2 * $pref::Interior::LightUpdatePeriod)
      schedule(32, 0, %function, %a, %b);
   else
      schedule(32, 0, "afterLightAdvance", %since, %function, %a, %b);
}

function shootBack()
{
   screenShot("back.png", "PNG");
   echo("CLIENT done");
   ServerConnection.delete();
   schedule(300, 0, quit);
}
)";
}

/// A picture's mean colour over the far wall, six units ahead in the middle of the view.
struct Mean
{
   double r = 0, g = 0, b = 0;
};

std::ostream& operator<<(std::ostream& out, const Mean& m)
{
   return out << "(" << m.r << ", " << m.g << ", " << m.b << ")";
}

Mean wallMean(const Picture& picture)
{
   Mean mean;
   int count = 0;
   for (int y = 180; y < 420; y += 2)
      for (int x = 150; x < 650; x += 2)
      {
         const Rgb p = picture.at(x, y);
         mean.r += p.r;
         mean.g += p.g;
         mean.b += p.b;
         count++;
      }
   mean.r /= count;
   mean.g /= count;
   mean.b /= count;
   return mean;
}

std::map<std::string, std::string> roomFiles()
{
   return interiorTest::roomProgramFiles("roomRedDoor");
}
} // namespace

TEST(InteriorLightsNetDisplayTest, TheServersDoorLightReddensTheClientsWallAndGoesOutAgain)
{
   Program server;
   server.run(ServerScript, roomFiles(), TestShapeProgram);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   Program client;
   client.run(std::string(LocalViewScript) + clientScript(port), roomFiles(), TestShapeProgram);
   ASSERT_EQ(client.wait(90), 0) << client.log() << server.log();
   const std::string log = client.log();
   ASSERT_TRUE(contains(log, "CLIENT done")) << log << server.log();

   // The second activate sent nothing.
   EXPECT_TRUE(contains(log, "CLIENT updates for again 0\n")) << log;

   // The far wall (its light-map rectangle is the floor's) on average: red rises against green
   // while blue keeps its share; off again the wall is as it was. Averages of shares, as the
   // wall's stripes are finer than the eye's tiny moves between the shots and its brightness
   // drifts by a few percent with them.
   std::vector<Mean> means;
   for (const char* shot : {"off.png", "on.png", "again.png", "back.png"})
   {
      const Picture picture = readPng(client.dir(), shot);
      ASSERT_EQ(picture.width, 800) << shot;
      means.push_back(wallMean(picture));
   }
   const double redShare = means[0].r / means[0].g;
   const double blueShare = means[0].b / means[0].g;
   for (size_t shot : {1, 2})
   {
      SCOPED_TRACE(shot == 1 ? "on" : "again");
      EXPECT_GT(means[shot].r / means[shot].g, redShare * 1.1) << means[shot] << " " << means[0];
      EXPECT_NEAR(means[shot].b / means[shot].g, blueShare, 0.02) << means[shot] << " " << means[0];
   }
   EXPECT_NEAR(means[3].r / means[3].g, redShare, 0.02 * redShare) << means[3] << " " << means[0];
}
