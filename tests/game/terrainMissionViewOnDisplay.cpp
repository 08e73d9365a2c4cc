// The demo's terrain mission as the program draws it: the mod's real files, its mission loaded
// by a main.cs of the test's own, watched over a local connection from a camera on the flat
// ground south-west of the basin, looking north-east over the water. Each region's colour comes
// from the mod's own texture: the sky's faces as they are, the water's surface nearly as it is
// (a little of the bowl shows through), and the terrain's two materials both scaled alike by
// the terrain's light map (found from the grass in the foreground, then expected of the rock).
// Then the camera stands before the room's open doorway: the shaft of light in it brightens the
// doorway; without the shaft the floor inside shows its texture under the light maps the scene
// lighting gave it (the ceiling lamp's pool of light), and warms when the room's lamp is
// switched on. Then it stands at the spawn: the grass tufts the client
// grew stand ahead. Then east of the house, looking at its wall: the video screen there shows its
// clip's colour, and the rain's drops streak over the wall until the rain is taken away. Back at
// the spawn and turned to the sun, the sun's flare shines in the sky. At last it looks at a car
// by the lamp at the landing pad, by day and at dusk, and at the car far from the lamp. The rain
// falls until the house's second shot; the mission's lightning is held (no timed strikes), so
// that no flash falls into a shot.
#include "demoModFiles.h"
#include "../localView.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
const char* const WorldScript = R"script(
function onStart()
{
   if (!openTickedView())
      return;
   exec("./server/terrainGame.cs");
   createTerrainDataBlocks();
   exec("./server/terrainMission.cs");
   FarStorm.strikesPerMinute = 0;
   PadLightning.strikesPerMinute = 0;
   // The test starts the screen's clip itself.
   cancel($Demo::ScreenReplay);
   datablock CameraData(Eye) { category = "Test"; };
   // The scene lighting writes its cache file beside the mission's.
   $Client::MissionFile = $Demo::TerrainMissionFile;
   $View::PathsFirst = true; // the door's path reaches the client before its ghost
   connectView(40000);
}

function GameConnection::onConnect(%client, %name)
{
   new Camera(Watcher) { dataBlock = Eye; position = "40 -42 26"; rotation = "0 0 1 45"; };
   watchThrough(%client, Watcher);
}

function waitForGhosts()
{
   afterGhost(Watcher, "ServerConnection.getControlObject() == %ghost && isObject(ghostOf(Terrain)) && " @
              "isObject(ghostOf(BasinWater)) && isObject(ghostOf(Sky)) && isObject(ghostOf(Grass)) && " @
              "isObject(ghostOf(Boulders)) && isObject(ghostOf(SunFlare)) && isObject(ghostOf(Rain)) && " @
              "isObject(ghostOf(HouseScreen)) && isObject(ghostOf(Room))", 320, "shoot");
}

// The interiors' light maps reach GL once the scene is lit; the client grows the scenery.
function shoot()
{
   echo("VIEW ghosts arrived");
   StartFoliageReplication();
   StartClientReplication();
   lightScene("shootWorld");
}

function shootWorld()
{
   screenShot("world.png", "PNG");
   RoomDoor.setPathPosition($Demo::RoomDoorOpenMS);
   RoomDoor.setTargetPosition($Demo::RoomDoorOpenMS);
   Watcher.setTransform("30 44 22.5 0 0 1 0");
   afterGhost(Watcher, "getWord(%ghost.getPosition(), 1) == 44", 320, "shootRoom");
}

// The shaft of light in the doorway, then the doorway without it.
function shootRoom()
{
   screenShot("roomShaft.png", "PNG");
   DoorShaft.delete();
   schedule(320, 0, "shootRoomDark");
}

function shootRoomDark()
{
   screenShot("roomDark.png", "PNG");
   toggleRoomLight();
   // The light's 300 ms ramp, and its state on the way to the client.
   schedule(960, 0, "shootLamp");
}

function shootLamp()
{
   screenShot("roomLit.png", "PNG");
   // At the spawn, at eye height, looking along +y.
   Watcher.setTransform(VectorAdd($Demo::SpawnPoint, "0 0 1.7") SPC "0 0 1 0");
   afterGhost(Watcher, "getWord(%ghost.getPosition(), 1) == -34", 320, "shootSpawn");
}

function shootSpawn()
{
   screenShot("spawn.png", "PNG");
   // 8 east of the house's east wall, at the height of the screen's middle, looking west; the
   // clip starts again and the shot waits for its first frames.
   Watcher.setTransform("-36 -60 22.5 0 0 1 -1.5707963");
   HouseScreen.setFile(HouseScreen.theoraFileName);
   afterGhost(HouseScreen, "getWord(ghostOf(Watcher).getPosition(), 0) == -36 && %ghost.getCurrentTime() > 0.3", 32,
              "shootScreen");
}

// The rain goes, its drops with it on the client, before the view without it.
function shootScreen()
{
   screenShot("house.png", "PNG");
   %drops = ghostOf(Rain);
   Rain.delete();
   afterDropsGone(%drops);
}

function afterDropsGone(%drops)
{
   if (isObject(%drops))
      schedule(32, 0, "afterDropsGone", %drops);
   else
      schedule(32, 0, "shootDry");
}

function shootDry()
{
   screenShot("houseDry.png", "PNG");
   // At the spawn, turned towards the sun (azimuth 210, elevation 55): forward (-0.287, -0.497,
   // 0.819).
   Watcher.setTransform(VectorAdd($Demo::SpawnPoint, "0 0 1.7") SPC "-0.943828 0 -0.330438 2.090625");
   afterGhost(Watcher, "getWord(%ghost.getForwardVector(), 2) > 0.8", 320, "shootSun");
}

function shootSun()
{
   screenShot("sun.png", "PNG");
   // The car just north of the lamp by the landing pad, seen from between the two, by day and
   // at dusk; then on the open ground far from the lamp, seen alike.
   new WheeledVehicle(Car) { dataBlock = DemoCar; position = $Test::CarInLamp; };
   for (%i = 0; %i < Car.getWheelCount(); %i++)
   {
      Car.setWheelTire(%i, DemoTire);
      Car.setWheelSpring(%i, DemoSpring);
   }
   watchCar($Test::CarInLamp, "shootCarInLamp");
}

$Test::CarInLamp = "-52 45 20.5";
$Test::CarInDaylight = "0 10 20.5";

function watchCar(%point, %next)
{
   Car.setTransform(%point SPC "0 0 1 0");
   Watcher.setTransform(VectorAdd(%point, "0 -7 0.7") SPC "0 0 1 0");
   afterGhost(Watcher, "getWord(%ghost.getPosition(), 1) == " @ getWord(%point, 1) - 7, 960, %next);
}

function shootCarInLamp()
{
   screenShot("carLamp.png", "PNG");
   toggleDusk();
   afterGhost(DayDusk, "%ghost.getDataBlock().getName() $= \"DuskFilter\"", 320, "shootCarInLampAtDusk");
}

function shootCarInLampAtDusk()
{
   screenShot("carLampDusk.png", "PNG");
   toggleDusk();
   watchCar($Test::CarInDaylight, "shootCarByDay");
}

function shootCarByDay()
{
   screenShot("carDay.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

class TerrainMissionViewDisplayTest : public LocalViewTest<TerrainMissionViewDisplayTest>
{
public:
   static void SetUpTestSuite() { runScene(WorldScript, demoMod::files(), VELMAR_BINARY_DIR "/velmar"); }

   /// The pixels of the rectangle (the inner one left out) whose blue lies more than the margin
   /// above the colour's.
   static int bluerThan(const Picture& picture, int left, int top, int right, int bottom, const int hole[4],
                        const Rgb& colour, int margin)
   {
      int count = 0;
      for (int y = top; y < bottom; y++)
         for (int x = left; x < right; x++)
            if (!(x >= hole[0] && x < hole[2] && y >= hole[1] && y < hole[3]))
               count += picture.at(x, y).b > colour.b + margin ? 1 : 0;
      return count;
   }

   /// The middle texel of one of the mod's textures (read from the run's copy of the mod).
   static Rgb texel(const std::string& name)
   {
      const Picture picture = readPng(sRun->dir + "/QMV/data", name + ".png");
      EXPECT_GT(picture.width, 0) << name;
      return picture.width > 0 ? picture.at(picture.width / 2, picture.height / 2) : Rgb{};
   }

   /// Pixels of the rows from top to bottom within the tolerance of the colour.
   static int countNear(const Picture& picture, int top, int bottom, const Rgb& colour, int tolerance)
   {
      int count = 0;
      for (int y = top; y < bottom; y++)
         for (int x = 0; x < picture.width; x++)
            count += near(picture.at(x, y), colour, tolerance) ? 1 : 0;
      return count;
   }

   /// The per-channel median of a rectangle's pixels.
   static Rgb median(const Picture& picture, int left, int top, int right, int bottom)
   {
      std::vector<int> channels[3];
      for (int y = top; y < bottom; y++)
         for (int x = left; x < right; x++)
         {
            const Rgb p = picture.at(x, y);
            channels[0].push_back(p.r);
            channels[1].push_back(p.g);
            channels[2].push_back(p.b);
         }
      int out[3];
      for (int c = 0; c < 3; c++)
      {
         std::nth_element(channels[c].begin(), channels[c].begin() + channels[c].size() / 2, channels[c].end());
         out[c] = channels[c][channels[c].size() / 2];
      }
      return Rgb{out[0], out[1], out[2]};
   }
};

TEST_F(TerrainMissionViewDisplayTest, TheSkyTheWaterAndBothMaterialsShowTheirTextures)
{
   const Picture view = shot("world.png");
   ASSERT_EQ(view.width, 800);

   // The sky above the horizon (row 290): the camera looks into the corner of two side faces,
   // each drawn in its own colour where no cloud lies over it.
   int facesSeen = 0;
   for (const char* face : {"sky_south", "sky_east", "sky_north", "sky_west"})
      facesSeen += countNear(view, 0, 250, texel(face), 2) > 5000 ? 1 : 0;
   EXPECT_EQ(facesSeen, 2);

   // The grass in the foreground: the texture's own proportions, lit by the light map's factor.
   const Rgb grassTexel = texel("grass");
   const Rgb grass = median(view, 0, 500, 800, 600);
   const double factor[3] = {double(grass.r) / grassTexel.r, double(grass.g) / grassTexel.g,
                             double(grass.b) / grassTexel.b};
   for (double f : factor)
   {
      EXPECT_GT(f, 1.5) << grass.r << " " << grass.g << " " << grass.b;
      EXPECT_LT(f, 2.1) << grass.r << " " << grass.g << " " << grass.b;
   }
   // The rock of the basin's bank, lit nearly alike (its slope turns it a little from the sun):
   // a ring around the water.
   const Rgb rockTexel = texel("rock");
   const Rgb rock{int(rockTexel.r * factor[0]), int(rockTexel.g * factor[1]), int(rockTexel.b * factor[2])};
   EXPECT_GT(countNear(view, 290, 500, rock, 16), 5000) << rock.r << " " << rock.g << " " << rock.b;
   // The water in the bowl.
   EXPECT_GT(countNear(view, 290, 500, texel("water"), 16), 8000);
   EXPECT_LT(countNear(view, 500, 600, texel("water"), 16), 100);
}

// The room as the scene lighting lit its black base maps: its ceiling lamp (warm, radius 10,
// 4 above the floor's middle) lights the faces round its space, the sun lights only the faces
// seen from outside. The interior draws a texture channel times the lexel, doubled.
TEST_F(TerrainMissionViewDisplayTest, TheRoomsFloorWarmsWhenItsLampIsOn)
{
   const Picture dark = shot("roomDark.png"), lit = shot("roomLit.png");
   ASSERT_EQ(dark.width, 800);
   ASSERT_EQ(lit.width, 800);
   const auto sum = [](const Rgb& c) { return c.r + c.g + c.b; };
   // The doorway (x 27 to 33, 4 high) 11 units ahead: the floor inside in its lower part, the
   // back wall above it, the front wall round it.
   const Rgb floorTexel = texel("room_floor"), wallTexel = texel("room_wall");
   const Rgb underLamp = median(dark, 360, 345, 440, 352), darkFloor = median(dark, 360, 362, 440, 378);
   const Rgb floorLeft = median(dark, 305, 362, 320, 378), floorRight = median(dark, 480, 362, 495, 378);
   // Under the lamp the floor is brighter than towards the side walls, and the back wall's
   // middle than its far corners.
   EXPECT_GT(sum(underLamp), sum(floorLeft) + 100) << underLamp.r << " " << floorLeft.r;
   EXPECT_GT(sum(underLamp), sum(floorRight) + 100) << underLamp.r << " " << floorRight.r;
   const Rgb backMiddle = median(dark, 380, 260, 420, 290);
   for (const Rgb& corner : {median(dark, 305, 255, 325, 275), median(dark, 480, 255, 495, 275)})
      EXPECT_GT(sum(backMiddle), sum(corner) + 150) << backMiddle.r << " " << corner.r;
   // The lamp's warm light on the floor, well short of white (a grey base or the sun on the
   // room's inside faces would saturate it): red most, blue least, against the texture.
   const double toRed = double(darkFloor.r) / floorTexel.r, toBlue = double(darkFloor.b) / floorTexel.b;
   EXPECT_GT(toRed, toBlue + 0.1) << darkFloor.r << " " << darkFloor.g << " " << darkFloor.b;
   EXPECT_LT(toRed, 1.2) << darkFloor.r << " " << darkFloor.g << " " << darkFloor.b;
   EXPECT_GT(toBlue, 0.2) << darkFloor.r << " " << darkFloor.g << " " << darkFloor.b;
   // The front wall faces the sun: lit above half strength (lexels over 127).
   const Rgb wall = median(dark, 100, 200, 250, 300);
   EXPECT_GT(wall.r, wallTexel.r) << wall.r << " " << wall.g << " " << wall.b;
   EXPECT_GT(wall.b, wallTexel.b) << wall.r << " " << wall.g << " " << wall.b;
   // The lamp adds its warm light to the floor: red most, blue least; the wall is as it was.
   const Rgb litFloor = median(lit, 360, 362, 440, 378);
   EXPECT_GT(litFloor.r - darkFloor.r, 40) << litFloor.r << " " << litFloor.g << " " << litFloor.b;
   EXPECT_GT(litFloor.r - darkFloor.r, litFloor.b - darkFloor.b + 20);
   EXPECT_TRUE(near(median(lit, 100, 200, 250, 300), wall, 2));
}

TEST_F(TerrainMissionViewDisplayTest, TheShaftOfLightBrightensTheDoorwayAlone)
{
   const Picture shaft = shot("roomShaft.png"), dark = shot("roomDark.png");
   ASSERT_EQ(shaft.width, 800);
   ASSERT_EQ(dark.width, 800);
   // The doorway's upper part, under the shaft's lintel: the sheets add their light.
   const Rgb with = median(shaft, 370, 250, 430, 300), without = median(dark, 370, 250, 430, 300);
   EXPECT_GT(with.r, without.r + 10) << with.r << " " << with.g << " " << with.b;
   EXPECT_GT(with.g, without.g + 10);
   EXPECT_GT(with.b, without.b + 10);
   // The wall beside the doorway is as it was.
   EXPECT_TRUE(near(median(shaft, 100, 200, 250, 300), median(dark, 100, 200, 250, 300), 2));
}

TEST_F(TerrainMissionViewDisplayTest, TheLampLightsTheCarWithinItsReachAndDuskDimsAndReddensIt)
{
   const Picture lamp = shot("carLamp.png"), dusk = shot("carLampDusk.png"), away = shot("carDay.png");
   ASSERT_EQ(lamp.width, 800);
   ASSERT_EQ(dusk.width, 800);
   ASSERT_EQ(away.width, 800);
   const auto sum = [](const Rgb& c) { return c.r + c.g + c.b; };
   // The car's back 7 units ahead: the chassis below the middle, the grey cabin above it.
   const Rgb chassisLamp = median(lamp, 350, 305, 450, 340), chassisAway = median(away, 350, 305, 450, 340);
   const Rgb cabinLamp = median(lamp, 370, 260, 430, 295), cabinAway = median(away, 370, 260, 430, 295);
   EXPECT_GT(sum(chassisLamp), sum(chassisAway) + 40) << chassisLamp.r << " " << chassisAway.r;
   EXPECT_GT(sum(cabinLamp), sum(cabinAway) + 100) << cabinLamp.r << " " << cabinAway.r;
   // At dusk the outdoors' filter dims the lamp's light and shifts it towards red.
   const Rgb cabinDusk = median(dusk, 370, 260, 430, 295);
   EXPECT_LT(sum(cabinDusk), sum(cabinLamp) - 60) << cabinDusk.r << " " << cabinDusk.g << " " << cabinDusk.b;
   EXPECT_GT(cabinDusk.r - cabinDusk.b, cabinLamp.r - cabinLamp.b + 30);
}

TEST_F(TerrainMissionViewDisplayTest, GrassStandsBeforeTheSpawnAndTheSunsFlareShinesInTheSky)
{
   // The tufts' own colour, in front of the spawn: on the ground below the horizon.
   const Picture spawn = shot("spawn.png");
   ASSERT_EQ(spawn.width, 800);
   const Rgb tuft = texel("grass_tuft");
   EXPECT_GT(countNear(spawn, 300, 600, tuft, 25), 3000) << tuft.r << " " << tuft.g << " " << tuft.b;
   EXPECT_EQ(countNear(spawn, 0, 280, tuft, 25), 0);
   // Looking at the sun: the middle of the view is the flare's white over the sky.
   const Picture sun = shot("sun.png");
   ASSERT_EQ(sun.width, 800);
   const Rgb middle = median(sun, 390, 290, 410, 310);
   EXPECT_TRUE(near(middle, Rgb{255, 255, 255}, 12));
   // Its corona falls off: 60 pixels out the sky shows again.
   EXPECT_FALSE(near(median(sun, 460, 290, 470, 310), Rgb{255, 255, 255}, 12));
}
// The screen (4 x 3, 8 ahead: x 300 to 500, y 225 to 375) shows the clip's own colour,
// rgb(208,64,192), above the square that crosses it; its still picture is near black. The
// wall round it is the wall's texture, where the rain's drops streak bluer; once the rain is
// gone not one pixel of the wall is.
TEST_F(TerrainMissionViewDisplayTest, TheHousesScreenPlaysItsClipBehindTheRain)
{
   const Picture rain = shot("house.png"), dry = shot("houseDry.png");
   ASSERT_EQ(rain.width, 800);
   ASSERT_EQ(dry.width, 800);
   const Rgb clip{208, 64, 192};
   for (const Picture* picture : {&rain, &dry})
      EXPECT_TRUE(near(median(*picture, 320, 232, 480, 262), clip, 12));
   const Rgb wall = texel("house_wall");
   EXPECT_TRUE(near(median(dry, 160, 210, 290, 420), wall, 3));
   const int screen[4] = {290, 215, 510, 385};
   EXPECT_GT(bluerThan(rain, 160, 210, 640, 420, screen, wall, 40), 300);
   EXPECT_EQ(bluerThan(dry, 160, 210, 640, 420, screen, wall, 40), 0);
}
} // namespace
