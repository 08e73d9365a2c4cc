// The demo's terrain mission world as the program loads it from the mod's real files, on a
// headless server with virtual time ($timeAdvance: one 32 ms tick a frame): the ground's
// heights at the generator's named points, its two materials as the terrain reader finds them,
// the basin's water, the room's door sliding along its path when opened (and the doorway then
// clear), the room's lamp, and rays that meet the house, the room and the scenery.
#include "../console/consoleTestFixture.h"
#include "demoModFiles.h"
#include "programRun.h"

#include "terrain/terrFile.h"

#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace
{
struct GroundPoint
{
   std::string name;
   float x = 0, y = 0, height = 0;
};

/// The generator's named points ("name x y height" lines).
std::vector<GroundPoint> groundPoints()
{
   std::vector<GroundPoint> points;
   std::istringstream lines(readBytes(VELMAR_DEMO_TERRAIN_POINTS));
   for (GroundPoint p; lines >> p.name >> p.x >> p.y >> p.height;)
      points.push_back(p);
   return points;
}

/// The mod's files with a main.cs of its own that loads the terrain mission and runs the script
/// once it is loaded.
ProgramRun runMission(const std::string& script)
{
   std::map<std::string, std::string> mod = demoMod::files();
   mod["QMV/main.cs"] = "$timeAdvance = 32;\n"
                        "function onStart()\n{\n   exec(\"./server/terrainMission.cs\");\n   afterLoad();\n}\n" +
                        script;
   return runProgram(mod);
}

/// The words after "W <key> " of the log's first such line, as numbers.
std::vector<double> reading(const std::string& log, const std::string& key)
{
   const std::string prefix = "W " + key + " ";
   const size_t at = log.find(prefix);
   std::vector<double> values;
   if (at == std::string::npos)
      return values;
   std::istringstream words(log.substr(at + prefix.size(), log.find('\n', at) - at - prefix.size()));
   for (double value; words >> value;)
      values.push_back(value);
   return values;
}

/// The console (and its string table) for the terrain reader the first case calls itself.
class TerrainMissionTest : public ConsoleTest
{
};
} // namespace

TEST_F(TerrainMissionTest, TheGroundHasTheGeneratorsHeightsAndTwoMaterials)
{
   const std::vector<GroundPoint> points = groundPoints();
   ASSERT_GE(points.size(), 6u) << VELMAR_DEMO_TERRAIN_POINTS;
   std::string script = "function afterLoad()\n{\n";
   for (const GroundPoint& p : points)
      script += "   echo(\"W " + p.name + " \" @ getTerrainHeight(\"" + std::to_string(p.x) + " " + std::to_string(p.y) +
                "\"));\n";
   script += "   quit();\n}\n";
   const ProgramRun run = runMission(script);
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_NE(run.log.find("Terrain mission loaded"), std::string::npos) << run.log;
   for (const GroundPoint& p : points)
   {
      const std::vector<double> height = reading(run.log, p.name);
      ASSERT_EQ(height.size(), 1u) << p.name << "\n" << run.log;
      EXPECT_NEAR(height[0], p.height, 1e-4) << p.name;
   }

   // The file as the terrain reader takes it: grass and rock, every square wholly one of them,
   // grass on the drive area and rock at the basin's bottom.
   const std::string bytes = readBytes(std::string(VELMAR_DEMO_DATA) + "/world.ter");
   std::unique_ptr<TerrainFile> file(
      TerrainFile::read(reinterpret_cast<const U8*>(bytes.data()), U32(bytes.size()), "world.ter"));
   ASSERT_NE(file, nullptr);
   EXPECT_STREQ(file->mMaterialFileName[0], "grass");
   EXPECT_STREQ(file->mMaterialFileName[1], "rock");
   for (U32 slot = 2; slot < TerrainFile::MaterialGroups; slot++)
      EXPECT_TRUE(!file->mMaterialFileName[slot] || !*file->mMaterialFileName[slot]) << slot;
   const U8* grass = file->getMaterialAlphaMap(0);
   const U8* rock = file->getMaterialAlphaMap(1);
   ASSERT_TRUE(grass && rock);
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
      ASSERT_EQ(grass[i] + rock[i], 255) << "square " << i;
   const float squareSize = 2;
   for (const GroundPoint& p : points)
   {
      const U32 square = TerrainFile::squareIndex(S32(p.x / squareSize) + 128, S32(p.y / squareSize) + 128);
      if (p.name == "drive" || p.name == "flyerPad")
      {
         EXPECT_EQ(grass[square], 255) << p.name;
      }
      else if (p.name == "basinBottom")
      {
         EXPECT_EQ(rock[square], 255) << p.name;
      }
   }
}

TEST_F(TerrainMissionTest, TheBasinHoldsWaterAndTheDoorSlidesAlongItsPath)
{
   const ProgramRun run = runMission(R"script(
function afterLoad()
{
   echo("W inBasin " @ BasinWater.isPointSubmerged("70 -10 15"));
   echo("W aboveSurface " @ BasinWater.isPointSubmerged("70 -10 18.5"));
   echo("W outsideBlock " @ BasinWater.isPointSubmerged("30 -10 15"));
   echo("W shut " @ RoomDoor.getPosition());
   // Level through the doorway at 2 units up, from the trigger's side toward the back wall.
   echo("W shutRay " @ getWords(containerRayCast("30 48 22", "30 75 22", $TypeMasks::InteriorObjectType), 1, 3));
   openRoomDoor();
   schedule(32 * 24, 0, "midway");
   schedule(32 * 60, 0, "opened");
}

function midway()
{
   echo("W midway " @ RoomDoor.getPosition());
}

function opened()
{
   echo("W opened " @ RoomDoor.getPosition());
   echo("W openRay " @ getWords(containerRayCast("30 48 22", "30 75 22", $TypeMasks::InteriorObjectType), 1, 3));
   closeRoomDoor();
   schedule(32 * 60, 0, "closed");
}

function closed()
{
   echo("W closed " @ RoomDoor.getPosition());
   quit();
}
)script");
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_EQ(reading(run.log, "inBasin"), std::vector<double>{1}) << run.log;
   EXPECT_EQ(reading(run.log, "aboveSurface"), std::vector<double>{0}) << run.log;
   EXPECT_EQ(reading(run.log, "outsideBlock"), std::vector<double>{0}) << run.log;

   // The door fills the doorway (its front at y 55), slides 6.2 along +x into the wall beside
   // it in 1.5 s on a straight path, and comes back.
   const std::vector<double> shut = reading(run.log, "shut"), midway = reading(run.log, "midway");
   const std::vector<double> opened = reading(run.log, "opened"), closed = reading(run.log, "closed");
   ASSERT_EQ(shut.size(), 3u) << run.log;
   ASSERT_EQ(midway.size(), 3u) << run.log;
   ASSERT_EQ(opened.size(), 3u) << run.log;
   ASSERT_EQ(closed.size(), 3u) << run.log;
   EXPECT_NEAR(shut[0], 30, 1e-3);
   EXPECT_GT(midway[0], 31.5) << run.log;
   EXPECT_LT(midway[0], 34.5) << run.log;
   EXPECT_NEAR(opened[0], 36.2, 1e-3);
   EXPECT_NEAR(opened[1], 62, 1e-3);
   EXPECT_NEAR(opened[2], 20.05, 1e-3);
   EXPECT_NEAR(closed[0], 30, 1e-3);
   EXPECT_TRUE(containsInOrder(run.log, {"The room's door opens.", "The room's door closes."})) << run.log;

   // Shut, the ray meets the door's front; open, it passes the doorway and meets the back
   // wall's inside face (the room's inside reaches y 68).
   const std::vector<double> shutRay = reading(run.log, "shutRay"), openRay = reading(run.log, "openRay");
   ASSERT_EQ(shutRay.size(), 3u) << run.log;
   ASSERT_EQ(openRay.size(), 3u) << run.log;
   EXPECT_NEAR(shutRay[1], 55, 1e-3);
   EXPECT_NEAR(openRay[1], 68, 1e-3);
}

TEST_F(TerrainMissionTest, TheLampTogglesAndTheHouseAndSceneryStopRays)
{
   const ProgramRun run = runMission(R"script(
function afterLoad()
{
   Room.echoTriggerableLights();
   echo("W toggled " @ toggleRoomLight() SPC toggleRoomLight() SPC toggleRoomLight());
   // Down onto the house's roof, level into a tree's trunk and a boulder, and down onto the
   // room's roof.
   echo("W house " @ getWords(containerRayCast("-50 -60 40", "-50 -60 20.2", $TypeMasks::InteriorMapObjectType), 1, 3));
   echo("W tree " @ getWords(containerRayCast("-30 0 21", "-30 20 21", $TypeMasks::StaticTSObjectType), 1, 3));
   echo("W boulder " @ getWords(containerRayCast("70 0 21", "70 30 21", $TypeMasks::StaticTSObjectType), 1, 3));
   echo("W room " @ getWords(containerRayCast("30 62 40", "30 62 21", $TypeMasks::InteriorObjectType), 1, 3));
   echo("W miss " @ containerRayCast("0 -30 40", "0 -30 21", $TypeMasks::StaticObjectType));
   quit();
}
)script");
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_NE(run.log.find("lamp"), std::string::npos) << run.log;
   EXPECT_EQ(reading(run.log, "toggled"), (std::vector<double>{1, 0, 1})) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"The room's lamp is on.", "The room's lamp is off.", "The room's lamp is on."}))
      << run.log;

   struct Hit
   {
      const char* key;
      int axis;
      double at;
   };
   // The house's roof top at 5.2 over its floor, the trunk's -y face 0.3 from its centre, the
   // boulder's collision box 1.05, the room's roof top at 7 (over its floor's top at 20.05).
   for (const Hit& hit : {Hit{"house", 2, 25.2}, Hit{"tree", 1, 9.7}, Hit{"boulder", 1, 13.95}, Hit{"room", 2, 27.05}})
   {
      const std::vector<double> point = reading(run.log, hit.key);
      ASSERT_EQ(point.size(), 3u) << hit.key << "\n" << run.log;
      EXPECT_NEAR(point[hit.axis], hit.at, 1e-3) << hit.key;
   }
   EXPECT_EQ(reading(run.log, "miss"), std::vector<double>{0}) << run.log;
}
