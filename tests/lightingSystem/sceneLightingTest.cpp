// The scene lighting pass on a local client with the terrain writer's flat ground and a sun,
// headless: the steps it prints in order, the cache file it writes (named from the sorted
// CRCs, recomputed by the Python twin) and loads the next time, and its refusals: a second
// pass replacing the first, unsafe and unwritable cache names, termination, and the purge of
// old and surplus cache files.
#include "../commandOutput.h"
#include "../game/shapeWorldTest.h"
#include "core/fileStream.h"
#include "lightingSystem/persistInfo.h"
#include "lightingSystem/sceneLighting.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/terrData.h"
#include "ts/tsShape.h"
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace
{
/// The line with every duration "(<digits>.<three digits> seconds)" written as "(S)".
std::string maskDurations(const std::string& line)
{
   std::string out;
   for (size_t i = 0; i < line.size();)
   {
      size_t j = i + 1;
      while (j < line.size() && std::isdigit(static_cast<unsigned char>(line[j])))
         j++;
      const bool duration = line[i] == '(' && j > i + 1 && line.compare(j, 1, ".") == 0 && j + 4 <= line.size() &&
                            std::isdigit(static_cast<unsigned char>(line[j + 1])) &&
                            std::isdigit(static_cast<unsigned char>(line[j + 2])) &&
                            std::isdigit(static_cast<unsigned char>(line[j + 3])) &&
                            line.compare(j + 4, 9, " seconds)") == 0;
      if (duration)
      {
         out += "(S)";
         i = j + 13;
      }
      else
         out += line[i++];
   }
   return out;
}

class SceneLightingTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      SceneGraphWorld::create();
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      std::filesystem::copy_file(std::string(VELMAR_TERRAIN_FIXTURES) + "/" + groundFile(), at(groundFile()));
      std::filesystem::create_directories(at("missions"));
      ResourceManager->setModPathsFromText(mScratch.c_str());
      run("new TerrainBlock(Ground) { terrainFile = \"" + at(groundFile()) + "\"; };"
          "new Sun(TheSun) { azimuth = 0; elevation = 35; color = \"0.7 0.7 0.7 1\"; ambient = \"0.3 0.3 0.3 1\"; };"
          "function onLit() { echo(\"lit \" @ $SceneLighting::lightingProgress); }");
      connectLocally();
      exchange(6);
      mClient->storeMissionCRC(1000);
      Con::setVariable("$Client::MissionFile", missionFile().c_str());
   }
   void TearDown() override
   {
      Con::setVariable("$pref::sceneLighting::cacheSize", "");
      Con::setVariable("$pref::sceneLighting::purgeMethod", "");
      Con::setBoolVariable("$SceneLighting::terminateLighting", false);
      ShapeWorldTest::TearDown();
      SceneGraphWorld::destroy();
   }

   std::string missionFile() const { return at("missions/t.mis"); }
   /// The terrain writer's fixture the ground is made of.
   virtual const char* groundFile() const { return "flat.ter"; }

   /// Runs the pass's events until none is left (each step posts the next 1 ms later).
   static void runPass()
   {
      for (U32 i = 0; i < 1000 && SceneLighting::isLighting(); i++)
         Sim::advanceTime(1);
   }

   /// The texts printed since the lines were last cleared, without the block's complaint that
   /// the fixture names textures it does not ship (printed when its materials refresh).
   static std::vector<std::string> texts()
   {
      std::vector<std::string> out;
      for (const PrintedLine& line : sLines)
         if (line.text.rfind("Missing terrain texture", 0) != 0)
            out.push_back(line.text);
      return out;
   }

   /// The cache name the Python twin computes from the mission chunk's and the terrain's CRCs.
   std::string expectedCacheName() { return expectedCacheName(missionFile()); }
   std::string expectedCacheName(const std::string& mission)
   {
      const TerrainBlock* ground = ghostOf<TerrainBlock>(dynamic_cast<TerrainBlock*>(Sim::findObject("Ground")));
      const std::string hex = runCommand("python3 " VELMAR_CACHE_PY " cachecrc 1017 " +
                                         std::to_string(ground->getFileCRC()));
      return mission + "_" + hex.substr(0, hex.find('\n')) + ".ml";
   }
};
} // namespace

TEST_F(SceneLightingTest, LightsInOrderedStepsWritesTheCacheAndLoadsItTheNextTime)
{
   sLines.clear();
   sOut.clear();
   EXPECT_EQ(eval("lightScene(\"onLit\")"), "1");
   EXPECT_TRUE(SceneLighting::isLighting());
   runPass();
   ASSERT_FALSE(SceneLighting::isLighting());
   EXPECT_EQ(sOut, "lit 1\n");
   EXPECT_EQ(eval("$SceneLighting::lightingProgress"), "0");

   const std::string name = expectedCacheName();
   std::vector<std::string> lines = texts();
   for (std::string& line : lines)
      line = maskDurations(line);
   const std::vector<std::string> head = {"",
                                          "//-----------------------------------------------",
                                          "Quenfold Glowmere",
                                          "",
                                          "Starting scene lighting...",
                                          "  Starting KRX based scene lighting...",
                                          "    Lighting with light #1 (KRX vector light)...",
                                          "      Lighting object 1 of 1...",
                                          "      Object lighting complete (S)",
                                          "  KRX based scene lighting complete (S)",
                                          "  Starting Quenfold Glowmere scene lighting...",
                                          "    Lighting object 1 of 1...",
                                          "    Object lighting complete (S)",
                                          "  Quenfold Glowmere scene lighting complete (S)",
                                          "",
                                          "  Glowmere lighting system stats:"};
   ASSERT_EQ(lines.size(), head.size() + 23 + 5) << ::testing::PrintToString(lines);
   for (size_t i = 0; i < head.size(); i++)
      EXPECT_EQ(lines[i], head[i]) << i;
   EXPECT_EQ(lines[head.size() + 5], "    Interior Object Count:               1");
   const size_t after = head.size() + 23;
   EXPECT_EQ(lines[after - 1], "    Terrain Lexel Time Total (ms):          0");
   EXPECT_EQ(lines[after], "Successfully saved mission lighting file: '" + name + "'");
   EXPECT_EQ(lines[after + 1].rfind("Total light map memory: ", 0), 0u) << lines[after + 1];
   EXPECT_EQ(lines[after + 2], "Scene lighting complete (S)");
   EXPECT_EQ(lines[after + 3], "//-----------------------------------------------");
   EXPECT_EQ(lines[after + 4], "");

   // Version, count, the mission chunk (17 XOR 1000), then the terrain chunk with its PNG.
   std::ifstream in(name, std::ios::binary);
   ASSERT_TRUE(in.good()) << name;
   std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   ASSERT_GT(bytes.size(), 32u);
   U32 words[6];
   std::memcpy(words, bytes.data(), sizeof(words));
   EXPECT_EQ(words[0], 17u);
   EXPECT_EQ(words[1], 2u);
   EXPECT_EQ(words[2], 0u);
   EXPECT_EQ(words[3], 1017u);
   EXPECT_EQ(words[4], 2u);
   EXPECT_EQ(bytes[25], 'P');
   EXPECT_NE(runCommand("python3 " VELMAR_CACHE_PY " dump " + name).find("chunk 2 crc " + std::to_string(words[5]) +
                                                                        " size 512x512"),
             std::string::npos);

   // The second pass loads the file, touches it and lights nothing.
   std::filesystem::last_write_time(name, std::filesystem::file_time_type::clock::now() - std::chrono::hours(2));
   const auto before = std::filesystem::last_write_time(name);
   sLines.clear();
   sOut.clear();
   EXPECT_EQ(eval("lightScene(\"onLit\")"), "0");
   EXPECT_FALSE(SceneLighting::isLighting());
   EXPECT_TRUE(printed(" Successfully loaded mission lighting file: '" + name + "'"));
   EXPECT_FALSE(printed("Starting scene lighting..."));
   EXPECT_EQ(sOut, "lit 0\n");
   EXPECT_GT(std::filesystem::last_write_time(name), before);
}

TEST_F(SceneLightingTest, TheSunLightsTheFlatGroundByItsElevationColourAndAmbient)
{
   struct Case
   {
      const char* sun;
      const char* level;
      const char* texels; ///< what the Python reader prints for texels (7, 9) and (511, 511)
   };
   // sin 35 = 0.574: 0.7 x 0.574 + 0.3 = 0.70, 22 of 31 in every channel (texel 0xB5AD). The
   // light map keeps blue in its first channel, so a red light reads (0, 9, 18). Straight down
   // nothing is swept, not even the ambient.
   const Case cases[] = {
      {"elevation = 35; color = \"0.7 0.7 0.7 1\"; ambient = \"0.3 0.3 0.3 1\";", "0",
       "(7,9)=22,22,22 (511,511)=22,22,22"},
      {"elevation = 35; color = \"0.7 0.7 0.7 1\"; ambient = \"0.3 0.3 0.3 1\";", "4",
       "(7,9)=22,22,22 (511,511)=22,22,22"},
      {"elevation = 35; color = \"1 0.5 0 1\"; ambient = \"0 0 0 1\";", "0", "(7,9)=0,9,18 (511,511)=0,9,18"},
      {"elevation = 90; color = \"0.7 0.7 0.7 1\"; ambient = \"0.3 0.3 0.3 1\";", "0",
       "(7,9)=0,0,0 (511,511)=0,0,0"},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(std::string(c.sun) + " level " + c.level);
      run(std::string("TheSun.delete(); new Sun(TheSun) { azimuth = 0; ") + c.sun + " };" +
          "$pref::sceneLighting::terrainGenerateLevel = " + c.level + ";");
      exchange(6);
      EXPECT_EQ(eval("lightScene(\"\", \"forceAlways\")"), "1");
      runPass();
      const std::string dump =
         runCommand("python3 " VELMAR_CACHE_PY " dump " + expectedCacheName() + " texel=7,9 texel=511,511");
      EXPECT_NE(dump.find(c.texels), std::string::npos) << dump;
   }
   run("$pref::sceneLighting::terrainGenerateLevel = 0;");
}

/// A dark sun and static lamps of the advanced model, each at "x y z" with a radius, their
/// datablocks given the extra fields.
static std::string darkSunAndLamps(const std::vector<std::pair<const char*, int>>& lamps, const char* fields = "")
{
   std::string script = "TheSun.delete();"
                        "new Sun(TheSun) { azimuth = 0; elevation = 35; color = \"0 0 0 1\"; ambient = \"0 0 0 1\"; };";
   for (size_t i = 0; i < lamps.size(); i++)
   {
      const std::string n = std::to_string(i);
      script += "datablock qfLightObjectData(LampData" + n + ") { StaticLight = true; EffectsDTSObjects = false;"
                " AdvancedLightingModel = true; Colour = \"1 1 1 1\"; Radius = " + std::to_string(lamps[i].second) +
                "; " + fields + " }; new qfLightObject(Lamp" + n + ") { dataBlock = LampData" + n + "; position = \"" +
                lamps[i].first + "\"; };";
   }
   return script;
}

class SceneLightingRidgeTest : public SceneLightingTest
{
protected:
   const char* groundFile() const override { return "ridge.ter"; }
};

TEST_F(SceneLightingRidgeTest, ARidgesLeeKeepsTheAmbientForTheWidthTheSunsSlopePredicts)
{
   // A ridge 50 high along grid column 128 (texel column 256) of 8-unit squares, a sun at 35
   // degrees across it: the lee reaches 50 / tan 35 = 71.4 units past the crest, 17.9 texels of
   // 4 units; there only the ambient (0.3: 9 of 31) is left, the open ground takes 22.
   run("TheSun.delete();"
       "new Sun(TheSun) { azimuth = 90; elevation = 35; color = \"0.7 0.7 0.7 1\"; ambient = \"0.3 0.3 0.3 1\"; };");
   exchange(6);
   sLines.clear();
   ASSERT_EQ(eval("lightScene(\"\", \"forceAlways\")"), "1") << ::testing::PrintToString(texts());
   runPass();
   std::string args;
   for (int x = 226; x <= 286; x++)
      args += " texel=" + std::to_string(x) + ",100";
   const std::string dump = runCommand("python3 " VELMAR_CACHE_PY " dump " + expectedCacheName() + args);
   std::vector<int> row;
   for (size_t at = 0; (at = dump.find(",100)=", at)) != std::string::npos; at += 6)
      row.push_back(std::atoi(dump.c_str() + at + 6));
   ASSERT_EQ(row.size(), 61u) << dump;
   // The run of ambient-only texels from the crest (index 30 is column 256) outwards, on each
   // side: the lee is on the side the light leaves, the other side faces the sun.
   auto ambientRun = [&](int step) {
      int count = 0;
      for (int i = 30 + step; i >= 0 && i < 61 && row[i] == 9; i += step)
         count++;
      return count;
   };
   const int lee = std::max(ambientRun(1), ambientRun(-1));
   EXPECT_GE(lee, 17) << dump;
   EXPECT_LE(lee, 19) << dump;
   EXPECT_LE(std::min(ambientRun(1), ambientRun(-1)), 1) << dump;
   EXPECT_EQ(row[0], 22) << dump;
   EXPECT_EQ(row[60], 22) << dump;
}

TEST_F(SceneLightingRidgeTest, TheRidgeHidesTheGroundBeyondItFromALampThatCastsShadows)
{
   // A lamp 20 units up, 20 west of the 50-unit crest (texel column 256): the ground 20 units
   // east of the crest (column 261) lies behind it, the ground 20 units further west (column
   // 246) in the open, both about 45 units from the lamp.
   const struct
   {
      const char* fields;
      bool eastLit;
   } cases[] = {{"", false}, {"CastsShadows = false;", true}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.fields);
      run("if (isObject(Lamp0)) Lamp0.delete();" + darkSunAndLamps({{"-20 0 20", 60}}, c.fields));
      exchange(6);
      EXPECT_EQ(eval("lightScene(\"\", \"forceAlways\")"), "1");
      runPass();
      const std::string dump =
         runCommand("python3 " VELMAR_CACHE_PY " dump " + expectedCacheName() + " texel=246,256 texel=261,256");
      EXPECT_EQ(dump.find("(246,256)=0,0,0"), std::string::npos) << dump;
      EXPECT_NE(dump.find("(246,256)="), std::string::npos) << dump;
      EXPECT_EQ(dump.find("(261,256)=0,0,0") == std::string::npos, c.eastLit) << dump;
   }
}

/// The client's ground's light map, one 5-bit channel (red) per texel, rows first.
std::vector<int> groundRed(TerrainBlock* ground)
{
   std::vector<int> out;
   const GBitmap* map = ground->getLightMap();
   for (U32 y = 0; y < TerrainBlock::LightMapSize; y++)
      for (U32 x = 0; x < TerrainBlock::LightMapSize; x++)
      {
         const U8* at = map->getAddress(S32(x), S32(y));
         out.push_back(((at[0] | at[1] << 8) >> 1) & 31);
      }
   return out;
}

TEST_F(SceneLightingTest, AStaticShapeShadesTheGroundByTheShareOfEachTexelItHides)
{
   // A 20-unit cube of scenery 20 to 40 units over the ground under a sun at 45 degrees: the
   // open ground takes 0.7 x 0.707 + 0.3, 25 of 31; the shadow, the hull of the cube's bottom
   // and top squares 20 units apart along azimuth 30, covers 400 + 20 x 20 x (sin 30 + cos 30)
   // = 946 square units, 59.1 texels of 4 x 4: ambient only (9) inside, each edge texel
   // darkened by the share of it hidden. Lexel splits keep ground that faces the sun lit.
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   copyShape("crate.dts");
   run("TheSun.delete();"
       "new Sun(TheSun) { azimuth = 30; elevation = 45; color = \"0.7 0.7 0.7 1\"; ambient = \"0.3 0.3 0.3 1\"; };"
       "new TSStatic(Cube) { shapeName = \"" + at("crate.dts") + "\"; position = \"0 0 30\"; scale = \"20 20 20\"; };");
   exchange(6);
   TerrainBlock* ground = ghostOf<TerrainBlock>(dynamic_cast<TerrainBlock*>(Sim::findObject("Ground")));
   ASSERT_NE(ground, nullptr);
   const struct
   {
      const char* splits;
      F32 shadowTexels;
   } cases[] = {{"0", 59.1f}, {"1", 0.0f}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(std::string("lexel splits ") + c.splits);
      run(std::string("$pref::sceneLighting::terrainAllowLexelSplits = ") + c.splits + ";");
      EXPECT_EQ(eval("lightScene(\"\", \"forceAlways\")"), "1");
      runPass();
      int dark = 0, outOfRange = 0;
      F32 shadow = 0.0f;
      for (const int red : groundRed(ground))
      {
         dark += red == 9;
         outOfRange += red < 9 || red > 25;
         shadow += F32(25 - red) / 16.0f;
      }
      EXPECT_EQ(outOfRange, 0);
      EXPECT_NEAR(shadow, c.shadowTexels, 2.0f);
      EXPECT_GE(F32(dark), c.shadowTexels * 0.7f);
   }
   run("$pref::sceneLighting::terrainAllowLexelSplits = 0;");
}

class SceneLightingHillsTest : public SceneLightingTest
{
protected:
   const char* groundFile() const override { return "maketest_default.ter"; }
};

TEST_F(SceneLightingHillsTest, FinerSweepsChangeTheHillsOnlyNearShadowEdges)
{
   // Four round hills under a sun at 50 degrees, colour 0.7 over ambient 0.3 (9 of 31): a texel
   // in full shadow reads 9. Level 4 averages 256 lexels a texel where level 0 takes 4, so the
   // two maps part where a shadow's edge crosses texels (slivers too thin for level 0 included),
   // and elsewhere by at most the rounding of one step.
   run("TheSun.delete();"
       "new Sun(TheSun) { azimuth = 20; elevation = 50; color = \"0.7 0.7 0.7 1\"; ambient = \"0.3 0.3 0.3 1\"; };");
   exchange(6);
   TerrainBlock* ground = ghostOf<TerrainBlock>(dynamic_cast<TerrainBlock*>(Sim::findObject("Ground")));
   ASSERT_NE(ground, nullptr);
   std::vector<int> maps[3];
   for (int level : {0, 4, 7})
   {
      run("$pref::sceneLighting::terrainGenerateLevel = " + std::to_string(level) + ";");
      EXPECT_EQ(eval("lightScene(\"\", \"forceAlways\")"), "1");
      runPass();
      maps[level == 0 ? 0 : level == 4 ? 1 : 2] = groundRed(ground);
   }
   run("$pref::sceneLighting::terrainGenerateLevel = 0;");
   const int side = 512;
   // Level 7 is taken as 4.
   EXPECT_TRUE(maps[2] == maps[1]);
   // Near an edge: within two texels of both a shadowed and a lit texel in either map.
   auto nearEdge = [&](int x, int y) {
      for (const std::vector<int>* map : {&maps[0], &maps[1]})
      {
         bool shadowed = false, lit = false;
         for (int dy = -2; dy <= 2; dy++)
            for (int dx = -2; dx <= 2; dx++)
               ((*map)[((y + dy + side) % side) * side + (x + dx + side) % side] == 9 ? shadowed : lit) = true;
         if (shadowed && lit)
            return true;
      }
      return false;
   };
   int shadowedTexels = 0, edgeChanges = 0, largestElsewhere = 0;
   for (int y = 0; y < side; y++)
      for (int x = 0; x < side; x++)
      {
         const int change = std::abs(maps[0][y * side + x] - maps[1][y * side + x]);
         shadowedTexels += maps[0][y * side + x] == 9;
         if (nearEdge(x, y))
            edgeChanges += change > 1;
         else
            largestElsewhere = std::max(largestElsewhere, change);
      }
   EXPECT_GT(shadowedTexels, 10000);
   EXPECT_GT(edgeChanges, 100);
   EXPECT_LE(largestElsewhere, 1);
}

TEST_F(SceneLightingTest, MissionsDeclaringTheirObjectsInOppositeOrdersWriteTheSameFile)
{
   // Two suns, two static lamps and two scenery cubes, declared one way and then the other:
   // lights and shapes are taken in an order of their own, so the files match byte for byte.
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   copyShape("crate.dts");
   const std::string objects[] = {
      "new Sun(SunA) { azimuth = 30; elevation = 45; color = \"0.4 0.4 0.4 1\"; ambient = \"0.1 0.1 0.1 1\"; };",
      "new Sun(SunB) { azimuth = 200; elevation = 60; color = \"0.3 0.2 0.1 1\"; ambient = \"0.1 0.1 0.1 1\"; };",
      "new qfLightObject(LampA) { dataBlock = LampData0; position = \"30 -40 8\"; };",
      "new qfLightObject(LampB) { dataBlock = LampData0; position = \"-50 20 12\"; };",
      "new TSStatic(CubeA) { shapeName = \"" + at("crate.dts") + "\"; position = \"0 0 30\"; scale = \"20 20 20\"; };",
      "new TSStatic(CubeB) { shapeName = \"" + at("crate.dts") + "\"; position = \"-60 -30 20\"; scale = \"10 30 10\"; };",
   };
   run("TheSun.delete(); datablock qfLightObjectData(LampData0) { StaticLight = true; EffectsDTSObjects = false;"
       " AdvancedLightingModel = true; Colour = \"1 0.8 0.6 1\"; Radius = 30; };");
   std::string files[2];
   for (int order = 0; order < 2; order++)
   {
      for (const char* name : {"SunA", "SunB", "LampA", "LampB", "CubeA", "CubeB"})
         run(std::string("if (isObject(") + name + ")) " + name + ".delete();");
      for (int i = 0; i < 6; i++)
         run(objects[order == 0 ? i : 5 - i]);
      exchange(8);
      EXPECT_EQ(eval("lightScene(\"\", \"forceAlways\")"), "1");
      runPass();
      std::ifstream in(expectedCacheName(), std::ios::binary);
      files[order].assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }
   ASSERT_GT(files[0].size(), 24u);
   EXPECT_TRUE(files[0] == files[1]);
}

TEST_F(SceneLightingTest, TwoSunsGiveTheSumOfTheirSingleMapsWithinOneStep)
{
   // Alone: 0.3 x 0.574 = 0.172 gives 5; with 0.1 of ambient, 8; together 0.444 gives 14.
   const char* first = "new Sun(TheSun) { azimuth = 0; elevation = 35; color = \"0.3 0.3 0.3 1\"; ambient = \"0 0 0 1\"; };";
   const char* second =
      "new Sun(OtherSun) { azimuth = 90; elevation = 35; color = \"0.3 0.3 0.3 1\"; ambient = \"0.1 0.1 0.1 1\"; };";
   const struct
   {
      std::string suns;
      const char* texel;
   } cases[] = {{first, "(7,9)=5,5,5"}, {second, "(7,9)=8,8,8"}, {std::string(first) + second, "(7,9)=14,14,14"}};
   for (const auto& c : cases)
   {
      SCOPED_TRACE(c.suns);
      run("if (isObject(TheSun)) TheSun.delete(); if (isObject(OtherSun)) OtherSun.delete();" + c.suns);
      exchange(6);
      EXPECT_EQ(eval("lightScene(\"\", \"forceAlways\")"), "1");
      runPass();
      const std::string dump = runCommand("python3 " VELMAR_CACHE_PY " dump " + expectedCacheName() + " texel=7,9");
      EXPECT_NE(dump.find(c.texel), std::string::npos) << dump;
   }
}

TEST_F(SceneLightingTest, StaticLampsLightTheirReachSmoothedAndNeverTheLastRowOrColumn)
{
   // A lamp of radius 20 ten units over lexel (256, 256), the world origin: there the advanced
   // model gives 1 - 100/400 = 0.75; its edge neighbours 4 units off 0.71 x cos 21.8 = 0.659,
   // its corners 0.67 x cos 29.5 = 0.583; smoothed 0.1 x 0.75 + 0.5 x 0.659 + 0.4 x 0.583 =
   // 0.638, 20 of 31. Past the reach nothing. A lamp in the far corner lights lexel 510 but
   // never row or column 511. Two lamps light together at the first one's turn.
   struct Case
   {
      std::vector<std::pair<const char*, int>> lamps;
      std::vector<const char*> texels; ///< what the Python reader prints
      std::vector<const char*> unlit;  ///< texels that read 0
   };
   const Case cases[] = {
      {{{"0 0 10", 20}}, {"(256,256)=20,20,20", "(251,256)=0,0,0", "(256,262)=0,0,0"}, {}},
      {{{"1020 1020 10", 20}}, {"(511,511)=0,0,0", "(511,508)=0,0,0", "(508,511)=0,0,0"}, {"(510,510)=", "(509,509)="}},
      {{{"0 0 10", 20}, {"-200 -200 10", 20}}, {"(256,256)=20,20,20", "(206,206)=20,20,20"}, {}},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.lamps[0].first);
      run("if (isObject(Lamp0)) Lamp0.delete(); if (isObject(Lamp1)) Lamp1.delete();" +
          darkSunAndLamps(c.lamps));
      exchange(6);
      EXPECT_EQ(eval("lightScene(\"\", \"forceAlways\")"), "1");
      runPass();
      std::string args;
      for (const char* texel : c.texels)
         args += std::string(" texel=") + std::string(texel + 1, std::strchr(texel, ')'));
      for (const char* texel : c.unlit)
         args += std::string(" texel=") + std::string(texel + 1, std::strchr(texel, ')'));
      const std::string dump = runCommand("python3 " VELMAR_CACHE_PY " dump " + expectedCacheName() + args);
      for (const char* texel : c.texels)
         EXPECT_NE(dump.find(texel), std::string::npos) << texel << "\n" << dump;
      for (const char* texel : c.unlit)
      {
         EXPECT_NE(dump.find(texel), std::string::npos) << dump;
         EXPECT_EQ(dump.find(std::string(texel) + "0,0,0"), std::string::npos) << texel << "\n" << dump;
      }
   }
}

TEST_F(SceneLightingTest, ACacheWhoseChunkKindDoesNotMatchItsObjectIsLitAgain)
{
   const TerrainBlock* ground = ghostOf<TerrainBlock>(dynamic_cast<TerrainBlock*>(Sim::findObject("Ground")));
   // The right CRCs, but an interior chunk where the terrain's belongs.
   PersistInfo info;
   info.mChunks.push_back(new PersistInfo::MissionChunk);
   info.mChunks[0]->mChunkCRC = 1017;
   info.mChunks.push_back(new PersistInfo::InteriorChunk);
   info.mChunks[1]->mChunkCRC = ground->getFileCRC();
   {
      FileStream stream;
      ASSERT_TRUE(stream.open(expectedCacheName().c_str(), FileStream::Write));
      ASSERT_TRUE(info.write(stream, PersistInfo::Options()));
   }
   sLines.clear();
   EXPECT_EQ(eval("lightScene(\"onLit\")"), "1");
   runPass();
   EXPECT_TRUE(printed("Successfully saved mission lighting file: '" + expectedCacheName() + "'"));

   // A cache-only request that finds no valid file says so and lights as a normal pass.
   std::filesystem::resize_file(expectedCacheName(), 40);
   sLines.clear();
   EXPECT_TRUE(SceneLighting::lightScene(nullptr, SceneLighting::CacheOnly));
   EXPECT_TRUE(printed("Failed to load mission lighting!"));
   // While a pass runs, another cache-only request is ignored.
   EXPECT_FALSE(SceneLighting::lightScene(nullptr, SceneLighting::CacheOnly));
   EXPECT_FALSE(printed("SceneLighting:: forcing restart of lighting!"));
   runPass();
   EXPECT_TRUE(printed("Successfully saved mission lighting file: '" + expectedCacheName() + "'"));
}

TEST_F(SceneLightingTest, NamesTheCacheFromTheMissionFileAndRefusesUnsafeOrUnwritableNames)
{
   struct Case
   {
      std::string mission;
      std::string printed; ///< the start of the line the start prints
   };
   const Case cases[] = {
      {"../outside.mis", "Invalid filename '../outside.mis_"},
      {"/tmp/absolute.mis", "Invalid filename '/tmp/absolute.mis_"},
      {at("plain/m.mis"), "SceneLighting::Light: Failed to light mission.  File '" + at("plain/m.mis_")},
   };
   std::ofstream(at("plain")) << "a file where a directory belongs";
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.mission);
      Con::setVariable("$Client::MissionFile", c.mission.c_str());
      sLines.clear();
      sOut.clear();
      EXPECT_EQ(eval("lightScene(\"onLit\")"), "0");
      EXPECT_TRUE(printedPrefix(c.printed));
      EXPECT_EQ(sOut, "lit 0\n");
      EXPECT_FALSE(SceneLighting::isLighting());
   }
   EXPECT_FALSE(std::filesystem::exists("../outside.mis_" + expectedCacheName().substr(missionFile().size() + 1)));

   // A compiled mission's ".mis.dso" drops from the name.
   Con::setVariable("$Client::MissionFile", (missionFile() + ".dso").c_str());
   EXPECT_EQ(eval("lightScene(\"\", \"forceWritable\")"), "1");
   runPass();
   EXPECT_TRUE(std::filesystem::exists(expectedCacheName(at("missions/t"))));
}

TEST_F(SceneLightingTest, ASecondStartReplacesTheRunningPassAndACallbackMayStartAnother)
{
   run("function first() { echo(\"first\"); } function second() { echo(\"second\"); }");
   sLines.clear();
   sOut.clear();
   EXPECT_EQ(eval("lightScene(\"first\", \"forceAlways\")"), "1");
   EXPECT_EQ(eval("lightScene(\"second\", \"forceAlways\")"), "1");
   EXPECT_TRUE(printed("SceneLighting:: forcing restart of lighting!"));
   runPass();
   EXPECT_EQ(sOut, "second\n");

   // The running pointer is cleared before the callback: the new pass is the one running.
   run("function again() { echo(lightScene(\"\", \"forceAlways\")); }");
   sOut.clear();
   EXPECT_EQ(eval("lightScene(\"again\", \"forceAlways\")"), "1");
   for (U32 i = 0; i < 1000 && sOut.empty(); i++)
      Sim::advanceTime(1);
   EXPECT_EQ(sOut, "1\n");
   EXPECT_TRUE(SceneLighting::isLighting());
   runPass();
   EXPECT_FALSE(SceneLighting::isLighting());
}

TEST_F(SceneLightingTest, TerminatingEndsThePassAsAFailureWithoutACacheFile)
{
   sOut.clear();
   EXPECT_EQ(eval("lightScene(\"onLit\", \"forceWritable\")"), "1");
   Con::setBoolVariable("$SceneLighting::terminateLighting", true);
   runPass();
   EXPECT_FALSE(SceneLighting::isLighting());
   EXPECT_EQ(sOut.rfind("lit", 0), 0u);
   EXPECT_EQ(std::filesystem::file_size(expectedCacheName()), 0u); // the writability check's empty file
   Con::setBoolVariable("$SceneLighting::terminateLighting", false);

   // With caching off nothing is written at all.
   std::filesystem::remove(expectedCacheName());
   run("$pref::sceneLighting::cacheLighting = 0;");
   EXPECT_EQ(eval("lightScene(\"onLit\")"), "1");
   runPass();
   run("$pref::sceneLighting::cacheLighting = 1;");
   EXPECT_FALSE(std::filesystem::exists(expectedCacheName()));
}

TEST_F(SceneLightingTest, PurgesOldVersionsAndSurplusFilesButNeverTheCurrentOne)
{
   auto writeCache = [&](const std::string& name, U32 version, size_t size) {
      std::ofstream out(at(name), std::ios::binary);
      out.write(reinterpret_cast<const char*>(&version), 4);
      out << std::string(size - 4, 'x');
   };
   writeCache("missions/old.ml", 16, 100);
   writeCache("missions/small.ml", 17, 1500);
   writeCache("missions/large.ml", 17, 4000);
   ResourceManager->setModPathsFromText(mScratch.c_str());

   sLines.clear();
   EXPECT_EQ(eval("lightScene(\"onLit\")"), "1");
   runPass();
   EXPECT_TRUE(printed("Removing old lighting file '" + at("missions/old.ml") + "'."));
   EXPECT_FALSE(std::filesystem::exists(at("missions/old.ml")));
   EXPECT_TRUE(std::filesystem::exists(at("missions/small.ml")));

   // With no room at all, "maxSize" removes the largest first and then the rest; the current
   // file stays.
   run("$pref::sceneLighting::cacheSize = 0; $pref::sceneLighting::purgeMethod = \"maxSize\";");
   sLines.clear();
   EXPECT_EQ(eval("lightScene(\"onLit\")"), "0");
   std::vector<std::string> removed;
   for (const std::string& line : texts())
      if (line.rfind("Removing lighting file", 0) == 0)
         removed.push_back(line);
   ASSERT_EQ(removed.size(), 2u);
   EXPECT_EQ(removed[0], "Removing lighting file '" + at("missions/large.ml") + "'.");
   EXPECT_EQ(removed[1], "Removing lighting file '" + at("missions/small.ml") + "'.");
   EXPECT_TRUE(std::filesystem::exists(expectedCacheName()));
}
