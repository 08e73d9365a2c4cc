// The demo's terrain mission lit by the scene lighting pass in a program with a canvas, watched
// over a local connection: looking down from above the ground, the terrain in the lee of a
// boulder, of a hill and of the room (away from the sun) is darker than the open ground beside it
// in the same light, a mean over a fixed rectangle of the screen each. The cache file the pass wrote beside
// the mission file is byte for byte the one a program without a canvas (and so without GL)
// writes for the same mission.
#include "demoModFiles.h"
#include "../localView.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace
{
const char* const SceneScript = R"script(
function onStart()
{
   if ($Test::Canvas)
   {
      if (!openTickedView())
         return;
   }
   else
   {
      $timeAdvance = 32;
      $pref::timeManagerProcessInterval = 32;
      $pref::Net::PacketRateToClient = 32;
   }
   exec("./server/terrainGame.cs");
   createTerrainDataBlocks();
   exec("./server/terrainMission.cs");
   FarStorm.strikesPerMinute = 0;
   PadLightning.strikesPerMinute = 0;
   cancel($Demo::ScreenReplay);
   // No rain streaks over the ground in the pictures; a low sun, whose shadows reach well past
   // what casts them.
   Rain.delete();
   Sun.elevation = 20;
   datablock CameraData(Eye) { category = "Test"; };
   $Client::MissionFile = $Demo::TerrainMissionFile;
   $View::PathsFirst = true; // the door's path reaches the client before its ghost
   connectView(60000);
}

function GameConnection::onConnect(%client, %name)
{
   new Camera(Watcher) { dataBlock = Eye; position = "0 0 80"; };
   watchThrough(%client, Watcher);
}

function waitForGhosts()
{
   afterGhost(Watcher, "ServerConnection.getControlObject() == %ghost && isObject(ghostOf(Terrain)) && " @
              "isObject(ghostOf(Boulder1)) && isObject(ghostOf(Boulder2)) && isObject(ghostOf(Boulder3))", 320, "light");
}

function light()
{
   echo("VIEW ghosts arrived");
   lightScene("lit");
}

function lit()
{
   if (!$Test::Canvas)
   {
      echo("VIEW done");
      quit();
      return;
   }
   lookDown($Test::BoulderView, "shootBoulder");
}

/// Sets the watcher at the point, looking down at 80 degrees along +y, and calls next once its
/// ghost is there.
function lookDown(%at, %next)
{
   Watcher.setTransform(%at SPC "1 0 0 1.3962634");
   afterGhost(Watcher, "VectorDist(%ghost.getPosition(), \"" @ %at @ "\") < 0.01", 320, %next);
}

function shootBoulder()
{
   screenShot("boulder.png", "PNG");
   lookDown($Test::HillView, "shootHill");
}

function shootHill()
{
   screenShot("hill.png", "PNG");
   lookDown($Test::RoomView, "shootRoom");
}

function shootRoom()
{
   screenShot("room.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

/// A rectangle of the screen, its corner and size in pixels.
struct Area
{
   int x, y, width, height;
};

/// The mean of the three channels over the rectangle.
double meanOver(const Picture& picture, const Area& area)
{
   double sum = 0;
   for (int y = area.y; y < area.y + area.height; y++)
      for (int x = area.x; x < area.x + area.width; x++)
      {
         const Rgb pixel = picture.at(x, y);
         sum += pixel.r + pixel.g + pixel.b;
      }
   return sum / (3.0 * area.width * area.height);
}

/// The cache files a run left beside the mission file, by name.
std::map<std::string, std::string> cacheFiles(const std::string& dir)
{
   std::map<std::string, std::string> files;
   for (const auto& entry : std::filesystem::directory_iterator(dir + "/QMV/missions"))
      if (entry.path().extension() == ".ml")
         files[entry.path().filename().string()] = readBytes(entry.path().string());
   return files;
}

const char* const Views = "$Test::BoulderView = \"71 19 27\";\n"
                          "$Test::HillView = \"82 24 70\";\n"
                          "$Test::RoomView = \"33 74 45\";\n";

class TerrainSceneLightingViewTest : public LocalViewTest<TerrainSceneLightingViewTest>
{
public:
   static void SetUpTestSuite()
   {
      runScene(std::string(Views) + "$Test::Canvas = true;\n" + SceneScript, demoMod::files(), VELMAR_BINARY_DIR "/velmar");
   }
};

// The boulder north of the basin (at 70, 15) seen from just north of it: its shadow falls
// north-north-east over the grass, up the screen from the boulder at the bottom. The hills north
// of the basin seen from above its north shore: the ground in the lee of a crest (the dark band
// at the top) against sunlit grass at the right. The room (an interior) seen from north of it:
// the shadow of its walls and roof on the grass up the screen from its roof at the bottom,
// against the grass west of it. Unlit ground takes the ambient
// light alone, some half of what sunlit ground takes.
TEST_F(TerrainSceneLightingViewTest, TheLeeOfABoulderAHillAndTheRoomIsDarkerThanOpenGround)
{
   struct Case
   {
      const char* shot;
      Area lee, open;
   };
   const Case cases[] = {{"boulder.png", {400, 380, 80, 100}, {80, 380, 160, 100}},
                         {"hill.png", {320, 80, 120, 50}, {540, 190, 120, 50}},
                         {"room.png", {350, 260, 200, 120}, {20, 250, 120, 100}}};
   for (const Case& c : cases)
   {
      const Picture picture = shot(c.shot);
      const double lee = meanOver(picture, c.lee), open = meanOver(picture, c.open);
      EXPECT_LT(lee, open * 0.75) << c.shot << ": the lee " << lee << ", open ground " << open;
      // Not black: the ambient light reaches the lee.
      EXPECT_GT(lee, open * 0.3) << c.shot << ": the lee " << lee << ", open ground " << open;
   }
}

// The room's shadow in the terrain's light map as the cache file holds it (after the file's
// header and the mission and terrain chunks' heads, a PNG of 5-bit channels, texel (i, j) at
// world (i - 256, j - 256)). The room covers x 20 to 40, y 55 to 69, its roof's top 7 above the
// ground; under the sun at 20 degrees from azimuth 210 its shadow reaches some 17 units north of
// its north wall and 10 east. The ground in its lee takes the ambient alone (0.45, 14 of 31);
// beyond the shadow's reach and west of the room the sun reaches the ground. Under the room the
// sun never reaches the ground, but its ceiling lamp does: the floor's top stands 0.05 above the
// ground, within the half unit by which a static light's shadow ray stops short of the ground.
TEST_F(TerrainSceneLightingViewTest, TheRoomsShadowLiesOnTheLightMapWhereItsRoofCastsIt)
{
   const std::map<std::string, std::string> caches = cacheFiles(sRun->dir);
   ASSERT_EQ(caches.size(), 1u);
   const std::string& file = caches.begin()->second;
   ASSERT_GT(file.size(), 24u);
   std::ofstream(sRun->dir + "/lightMap.png", std::ios::binary) << file.substr(24);
   const Picture map = readPng(sRun->dir, "lightMap.png");
   ASSERT_EQ(map.width, 512);
   const auto channel = [&](int x, int y) { return int(map.at(x + 256, y + 256).g); };
   for (int y : {72, 78})
      for (int x : {26, 30, 36})
         EXPECT_EQ(channel(x, y), 14) << "(" << x << ", " << y << ")";
   for (int y : {58, 64})
      for (int x : {26, 30, 36})
         EXPECT_GE(channel(x, y), 14) << "(" << x << ", " << y << ")";
   for (int y : {92, 96})
      EXPECT_GT(channel(30, y), 20) << "(30, " << y << ")";
   for (int y : {60, 72})
      EXPECT_GT(channel(14, y), 20) << "(14, " << y << ")";
}

TEST_F(TerrainSceneLightingViewTest, TheCacheFileIsTheOneAProgramWithoutACanvasWrites)
{
   const std::map<std::string, std::string> withCanvas = cacheFiles(sRun->dir);
   ASSERT_EQ(withCanvas.size(), 1u);
   EXPECT_EQ(withCanvas.begin()->first.rfind("terrain.mis_", 0), 0u) << withCanvas.begin()->first;
   std::map<std::string, std::string> files = demoMod::files();
   files["QMV/main.cs"] = std::string(LocalViewScript) + Views + "$Test::Canvas = false;\n" + SceneScript;
   const ProgramRun headless = runProgram(std::move(files), {}, "", "", "timeout 60", VELMAR_BINARY_DIR "/velmar");
   ASSERT_EQ(headless.status, 0) << headless.log;
   ASSERT_TRUE(containsInOrder(headless.log, {"VIEW ghosts arrived", "Successfully saved mission lighting file", "VIEW done"}))
      << headless.log;
   EXPECT_EQ(cacheFiles(headless.dir), withCanvas);
}
} // namespace
