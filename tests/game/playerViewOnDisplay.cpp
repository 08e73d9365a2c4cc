// The player's own body as its client's view draws it. The program hosts its own game over a
// local connection on the writer's floor; the control object is a player whose red body lies
// below and ahead of its eye, and the eye looks down at it. Shots: in first person with a
// datablock that does not draw the body in first person, with a blue crate mounted as its
// image; the same under $pref::Player::renderMyItems = 0; with one that does (the control
// shot); with that one under $pref::Player::renderMyPlayer = 0; in third person in the open
// (the body in view again); and with a wall 0.2 behind the eye, which pulls the camera into
// the body and hides it. Virtual time
// ($timeAdvance: every frame one 32 ms tick).
#include "../localView.h"
#include "programRun.h"

#include <gtest/gtest.h>

namespace
{
const char* const ViewScript = R"script(
$timeAdvance = 32;
$pref::timeManagerProcessInterval = 32;
$pref::Net::PacketRateToClient = 32;

function onStart()
{
   if (!openView())
      return;
   datablock StaticShapeData(FloorData) { shapeFile = "QMV/data/floor.dts"; };
   datablock StaticShapeData(WallData) { shapeFile = "QMV/data/crate.dts"; };
   datablock PlayerData(HiddenGuy) { shapeFile = "QMV/data/viewplayer.dts"; renderFirstPerson = false;
      cameraMinDist = 0; cameraMaxDist = 3; };
   datablock PlayerData(ShownGuy : HiddenGuy) { renderFirstPerson = true; };
   datablock ShapeBaseImageData(HandImage) { shapeFile = "QMV/data/crate.dts"; };
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
   {
      echo("VIEW no connection: " @ %error);
      quit();
   }
   schedule(30000, 0, "giveUp");
}

function giveUp()
{
   echo("VIEW timed out");
   quit();
}

function GameConnection::onConnect(%client, %name)
{
   $Host = %client;
   new StaticShape(Floor) { dataBlock = FloorData; position = "0 0 0"; };
   new Player(Hidden) { dataBlock = HiddenGuy; position = "0 0 0"; };
   new Player(Shown) { dataBlock = ShownGuy; position = "30 0 0"; };
   Hidden.mountImage(HandImage, 0);
   %client.setControlObject(Hidden);
   %client.transmitDataBlocks(0);
}

function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.activateGhosting();
   schedule(32, 0, "waitForGhosts");
}

function waitForGhosts()
{
   if ($Host.getGhostID(Floor) == -1 || $Host.getGhostID(Hidden) == -1 || $Host.getGhostID(Shown) == -1 ||
       !ServerConnection.getControlObject())
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   ServerConnection.setFirstPerson(true);
   $mvPitch = 1.0;
   schedule(640, 0, "shootHidden");
}

// Waits until the client controls the object, then a fixed virtual time.
function afterControl(%object, %delay, %next)
{
   %ghost = ServerConnection.resolveGhostID($Host.getGhostID(%object));
   if (ServerConnection.getControlObject() != %ghost)
   {
      schedule(32, 0, "afterControl", %object, %delay, %next);
      return;
   }
   $mvPitch = 1.0;
   schedule(%delay, 0, %next);
}

function shootHidden()
{
   screenShot("firstPersonHidden.png", "PNG");
   $pref::Player::renderMyItems = 0;
   schedule(320, 0, "shootNoItems");
}

function shootNoItems()
{
   screenShot("renderMyItemsOff.png", "PNG");
   $pref::Player::renderMyItems = 1;
   $Host.setControlObject(Shown);
   afterControl(Shown, 640, "shootShown");
}

function shootShown()
{
   screenShot("firstPersonShown.png", "PNG");
   $pref::Player::renderMyPlayer = 0;
   schedule(320, 0, "shootNotMine");
}

function shootNotMine()
{
   screenShot("renderMyPlayerOff.png", "PNG");
   $pref::Player::renderMyPlayer = 1;
   ServerConnection.setFirstPerson(false);
   schedule(1600, 0, "shootOpen");
}

function shootOpen()
{
   screenShot("thirdPersonOpen.png", "PNG");
   // A wall across the view 0.2 behind the eye (at y -0.2).
   new StaticShape(Wall) { dataBlock = WallData; position = "30 -0.9 2.5"; scale = "10 1 5"; };
   schedule(640, 0, "shootPulledIn");
}

function shootPulledIn()
{
   screenShot("thirdPersonPulledIn.png", "PNG");
   echo("VIEW firstPerson " @ ServerConnection.isFirstPerson());
   echo("VIEW done");
   quit();
}
)script";

// A player takes its light from the ground below it, and its mounted crate is lit as it is. The
// floor is a shape, which has no light map, so that light is the ambient cache's grey 0.2
// halved: faces that the light along the default sun's direction misses draw at a tenth of
// their texels, 26 of 255.
const int Tenth = 26;

/// Whether a pixel is the body's red.
bool isBody(const Rgb& pixel)
{
   return std::abs(pixel.r - Tenth) <= 3 && pixel.g <= 3 && pixel.b <= 3;
}

/// Whether a pixel is the mounted crate's blue.
bool isImage(const Rgb& pixel)
{
   return pixel.r <= 3 && pixel.g <= 3 && std::abs(pixel.b - Tenth) <= 3;
}

/// The share of the picture's pixels that hold the colour.
double share(const Picture& picture, bool (*colour)(const Rgb&))
{
   int found = 0;
   for (int y = 0; y < picture.height; y++)
      for (int x = 0; x < picture.width; x++)
         found += colour(picture.at(x, y)) ? 1 : 0;
   return picture.width ? double(found) / (picture.width * picture.height) : 0.0;
}

/// The share of body-red pixels in the middle third of the picture.
double bodyShare(const Picture& picture)
{
   int body = 0, all = 0;
   for (int y = picture.height / 3; y < 2 * picture.height / 3; y++)
      for (int x = picture.width / 3; x < 2 * picture.width / 3; x++, all++)
         body += isBody(picture.at(x, y)) ? 1 : 0;
   return all ? double(body) / all : 0.0;
}

class PlayerViewDisplayTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      const std::string shapes = VELMAR_SHAPES_DIR;
      const std::string textures = VELMAR_SHAPE_TEXTURES;
      sRun = new ProgramRun(runProgram({{"QMV/main.cs", std::string(LocalViewScript) + ViewScript},
                                        {"QMV/data/floor.dts", readBytes(shapes + "/floor.dts")},
                                        {"QMV/data/crate.dts", readBytes(shapes + "/crate.dts")},
                                        {"QMV/data/viewplayer.dts", readBytes(shapes + "/viewplayer.dts")},
                                        {"QMV/data/floor.png", readBytes(textures + "/wall.png")},
                                        {"QMV/data/crate.png", readBytes(textures + "/blue.png")},
                                        {"QMV/data/viewplayer.png", readBytes(textures + "/red.png")}}));
   }

   static void TearDownTestSuite()
   {
      std::system(("rm -rf '" + sRun->dir + "'").c_str());
      delete sRun;
   }

   void SetUp() override
   {
      ASSERT_EQ(sRun->status, 0) << sRun->log;
      ASSERT_TRUE(containsInOrder(sRun->log, {"VIEW ghosts arrived", "VIEW done"})) << sRun->log;
   }

   static Picture shot(const std::string& name)
   {
      Picture picture = readPng(sRun->dir, name);
      EXPECT_EQ(picture.width, 800) << name;
      return picture;
   }

   static inline ProgramRun* sRun = nullptr;
};
} // namespace

TEST_F(PlayerViewDisplayTest, InFirstPersonTheBodyIsDrawnOnlyWhenTheDatablockAndThePreferenceAllowIt)
{
   const Picture shown = shot("firstPersonShown.png");
   ASSERT_EQ(shown.width, 800);
   EXPECT_GT(bodyShare(shown), 0.5) << "looking down, the body fills the middle of the view";
   for (const char* name : {"firstPersonHidden.png", "renderMyItemsOff.png", "renderMyPlayerOff.png"})
   {
      const Picture picture = shot(name);
      ASSERT_EQ(picture.width, 800);
      EXPECT_EQ(bodyShare(picture), 0.0) << name;
   }
}

TEST_F(PlayerViewDisplayTest, AWallJustBehindTheEyePullsTheThirdPersonCameraInAndHidesTheBody)
{
   EXPECT_TRUE(containsInOrder(sRun->log, {"VIEW firstPerson 0"})) << "the connection is in third person";
   const Picture open = shot("thirdPersonOpen.png");
   const Picture pulled = shot("thirdPersonPulledIn.png");
   ASSERT_EQ(open.width, 800);
   ASSERT_EQ(pulled.width, 800);
   EXPECT_GT(bodyShare(open), 0.05) << "from behind and above, the body is in view";
   EXPECT_EQ(bodyShare(pulled), 0.0);
}

TEST_F(PlayerViewDisplayTest, InFirstPersonTheMountedImageIsDrawnOnlyUnderRenderMyItems)
{
   const Picture items = shot("firstPersonHidden.png");
   const Picture noItems = shot("renderMyItemsOff.png");
   ASSERT_EQ(items.width, 800);
   ASSERT_EQ(noItems.width, 800);
   EXPECT_GT(share(items, isImage), 0.05) << "the crate in the hand, below the eye";
   EXPECT_EQ(share(noItems, isImage), 0.0);
}
