// The demo room's lighting kept across a restart: the terrain mission lit by the scene lighting
// pass in a program with a canvas, seen through the room's open doorway and from above the
// ground north of the room; then the program quits and starts again in the same working
// directory, where it loads the cache file the first run wrote beside the mission file instead
// of lighting, and both views come out the same pixel for pixel. Nothing in either view moves:
// the rain, the storms' strikes and the shaft of light in the doorway are taken away, the door
// stands open, the camera stands still at fixed places, and neither view takes in the sky (whose
// clouds drift with time).
#include "demoModFiles.h"
#include "../localView.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
const char* const RestartScript = R"script(
function onStart()
{
   if (!openTickedView())
      return;
   exec("./server/terrainGame.cs");
   createTerrainDataBlocks();
   exec("./server/terrainMission.cs");
   FarStorm.strikesPerMinute = 0;
   PadLightning.strikesPerMinute = 0;
   cancel($Demo::ScreenReplay);
   Rain.delete();
   DoorShaft.delete();
   RoomDoor.setPathPosition($Demo::RoomDoorOpenMS);
   RoomDoor.setTargetPosition($Demo::RoomDoorOpenMS);
   datablock CameraData(Eye) { category = "Test"; };
   // The scene lighting names its cache file after the mission's.
   $Client::MissionFile = $Demo::TerrainMissionFile;
   $View::PathsFirst = true; // the door's path reaches the client before its ghost
   connectView(60000);
}

// 5 south of the doorway (x 27 to 33, y 55), at eye height over the room's floor, looking along
// +y: the front wall fills the view round the doorway, and the whole floor shows through it.
function GameConnection::onConnect(%client, %name)
{
   new Camera(Watcher) { dataBlock = Eye; position = "30 50 22.5"; rotation = "0 0 1 0"; };
   watchThrough(%client, Watcher);
}

// What the pass lights and lights by, and the door slid open into the wall.
function waitForGhosts()
{
   afterGhost(Watcher, "ServerConnection.getControlObject() == %ghost && isObject(ghostOf(Terrain)) && " @
              "isObject(ghostOf(Room)) && isObject(ghostOf(Sun)) && isObject(ghostOf(RoomCeilingLamp)) && " @
              "isObject(ghostOf(PadLamp)) && isObject(ghostOf(RoomDoor)) && " @
              "getWord(ghostOf(RoomDoor).getPosition(), 0) > 36", 320, "light");
}

function light()
{
   echo("VIEW ghosts arrived");
   lightScene("shootDoorway");
}

function shootDoorway()
{
   screenShot("doorway" @ $Test::Run @ ".png", "PNG");
   Watcher.setTransform($Test::ShadowView SPC "1 0 0 1.3962634");
   afterGhost(Watcher, "VectorDist(%ghost.getPosition(), \"" @ $Test::ShadowView @ "\") < 0.01", 320, "shootShadow");
}

function shootShadow()
{
   screenShot("shadow" @ $Test::Run @ ".png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

/// The script of one run (1 lights, 2 loads the cache), after the shared functions.
std::string runScript(int run)
{
   return "$Test::Run = " + std::to_string(run) + ";\n$Test::ShadowView = \"30 72 32\";\n" + RestartScript;
}

int sum(const Rgb& c)
{
   return c.r + c.g + c.b;
}

/// The per-channel median of a rectangle's pixels, right and bottom edges left out.
Rgb median(const Picture& picture, int left, int top, int right, int bottom)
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

/// The mean of the three channels over a rectangle, its corner and size in pixels.
double meanOver(const Picture& picture, int left, int top, int width, int height)
{
   double total = 0;
   for (int y = top; y < top + height; y++)
      for (int x = left; x < left + width; x++)
         total += sum(picture.at(x, y));
   return total / (3.0 * width * height);
}

/// The cache file name a log says was saved ("" when none).
std::string savedCache(const std::string& log)
{
   const std::string saved = "Successfully saved mission lighting file: '";
   const size_t at = log.find(saved);
   return at == std::string::npos ? "" : log.substr(at + saved.size(), log.find('\'', at + saved.size()) - at - saved.size());
}

class DemoRoomRestartViewTest : public LocalViewTest<DemoRoomRestartViewTest>
{
public:
   static void SetUpTestSuite()
   {
      std::map<std::string, std::string> files = demoMod::files();
      runScene(runScript(1), files, VELMAR_BINARY_DIR "/velmar");
      files["QMV/main.cs"] = std::string(LocalViewScript) + runScript(2);
      sRestart = new ProgramRun(runProgram(std::move(files), {}, "", sRun->dir, "timeout 60", VELMAR_BINARY_DIR "/velmar"));
   }

   static void TearDownTestSuite()
   {
      delete sRestart;
      sRestart = nullptr;
      LocalViewTest::TearDownTestSuite();
   }

   void SetUp() override
   {
      LocalViewTest::SetUp();
      ASSERT_NE(sRestart, nullptr);
      ASSERT_EQ(sRestart->status, 0) << sRestart->log;
      ASSERT_TRUE(containsInOrder(sRestart->log, {"VIEW ghosts arrived", "VIEW done"})) << sRestart->log;
   }

   static inline ProgramRun* sRestart = nullptr;
};

TEST_F(DemoRoomRestartViewTest, TheFirstRunLightsTheSceneAndTheRestartLoadsItsCache)
{
   const std::string name = savedCache(sRun->log);
   EXPECT_EQ(name.rfind("QMV/missions/terrain.mis_", 0), 0u) << sRun->log;
   EXPECT_TRUE(containsInOrder(sRun->log, {"VIEW ghosts arrived", "Starting scene lighting...",
                                           "Successfully saved mission lighting file: '" + name + "'", "VIEW done"}))
      << sRun->log;
   EXPECT_TRUE(containsInOrder(sRestart->log, {"VIEW ghosts arrived", " Successfully loaded mission lighting file: '" + name + "'",
                                               "VIEW done"}))
      << sRestart->log;
   EXPECT_EQ(sRestart->log.find("Starting scene lighting..."), std::string::npos) << sRestart->log;
   EXPECT_EQ(savedCache(sRestart->log), "") << sRestart->log;
}

// The lamp hangs 4 above the middle of the floor (12 ahead) with a reach of 10; the floor's far
// corners (19 ahead, 9 to the side, the floor's back edge at row 352) lie beyond it, and no sun
// reaches the faces round the room's space. The interior draws a texture channel times the
// lexel, doubled.
TEST_F(DemoRoomRestartViewTest, TheFloorUnderTheLampIsBrighterThanTheRoomsFarCorners)
{
   for (const char* name : {"doorway1.png", "doorway2.png"})
   {
      const Picture view = shot(name);
      ASSERT_EQ(view.width, 800);
      const Rgb underLamp = median(view, 370, 372, 430, 390);
      for (const Rgb& corner : {median(view, 212, 354, 240, 360), median(view, 560, 354, 588, 360)})
         EXPECT_GT(sum(underLamp), sum(corner) + 300)
            << name << ": under the lamp (" << underLamp.r << ", " << underLamp.g << ", " << underLamp.b
            << "), a far corner (" << corner.r << ", " << corner.g << ", " << corner.b << ")";
   }
}

// Seen from 12 above the ground north of the room, looking down at 80 degrees along +y: the
// roof's north edge (y 69) along the bottom, and above it, under the sun at 55 degrees from
// azimuth 210, the shadow of the walls and roof some 4 units north of the back wall and 2.5
// east; the grass north of it at the top and west of it at the left edge in the sun. The lee
// takes the ambient light alone, some half of what sunlit ground takes.
TEST_F(DemoRoomRestartViewTest, TheTerrainInTheRoomsShadowIsDarkerThanOpenGroundBesideIt)
{
   for (const char* name : {"shadow1.png", "shadow2.png"})
   {
      const Picture view = shot(name);
      ASSERT_EQ(view.width, 800);
      const double lee = meanOver(view, 150, 350, 600, 70);
      for (const double open : {meanOver(view, 100, 100, 600, 150), meanOver(view, 0, 400, 30, 60)})
      {
         EXPECT_LT(lee, open * 0.75) << name << ": the lee " << lee << ", open ground " << open;
         EXPECT_GT(lee, open * 0.3) << name << ": the lee " << lee << ", open ground " << open;
      }
   }
}

// The restart shows what the first run lit: the cache gave the room's light maps and the
// terrain's back exactly.
TEST_F(DemoRoomRestartViewTest, TheViewsAfterTheRestartEqualTheFirstRunsPixelForPixel)
{
   for (const char* view : {"doorway", "shadow"})
   {
      const Picture first = shot(std::string(view) + "1.png"), second = shot(std::string(view) + "2.png");
      ASSERT_EQ(first.width, 800);
      ASSERT_EQ(second.width, 800);
      int differing = 0, firstX = -1, firstY = -1;
      for (int y = 0; y < first.height; y++)
         for (int x = 0; x < first.width; x++)
            if (!(first.at(x, y) == second.at(x, y)) && differing++ == 0)
            {
               firstX = x;
               firstY = y;
            }
      EXPECT_EQ(differing, 0) << view << ": the first at (" << firstX << ", " << firstY << ")";
   }
}
} // namespace
