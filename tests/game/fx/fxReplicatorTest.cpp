// The foliage and shape replicators on a local connection without a window: their console
// texts as one table, the quad tree's exact depth and its leaves, the billboards' fades, the
// shape copies on the server and the client (a grid, a seeded random placement, hidden
// replications), the light ghost list, and settings a hostile server can send.
#include "../shapeWorldTest.h"
#include "core/bitStream.h"
#include "game/fx/fxFoliageReplicator.h"
#include "game/fx/fxShapeReplicator.h"
#include "terrain/terrFile.h"
#include "ts/tsShape.h"
#include <cmath>
#include <filesystem>

namespace
{
class FxReplicatorTest : public ShapeWorldTest
{
protected:
   // Leaves a shape and a terrain in the test's own directory and makes that directory the mod
   // path. The shape's full path goes into $shape, so script text in the tests can name the file
   // without knowing where the directory is. The base set-up runs first because the copies need
   // the directory that at() points into.
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      ResourceManager->registerExtension(".ter", constructTerrainFile);
      std::filesystem::copy_file(std::string(VELMAR_SHAPES_DIR) + "/cube.dts", at("f.dts"));
      std::filesystem::copy_file(std::string(VELMAR_TERRAIN_FIXTURES) + "/flat.ter", at("flat.ter"));
      ResourceManager->setModPathsFromText(mScratch.c_str());
      run("$shape = \"" + at("f.dts") + "\";");
   }

   /// The terrain tests' flat ground, its top at z 0.
   void flatTerrain()
   {
      // A fatal assertion in a helper returns from the helper only, so a test that calls this goes
      // on after a failed load and fails again at its own checks.
      run("new TerrainBlock(Terrain) { terrainFile = \"" + at("flat.ter") + "\"; };");
      ASSERT_EQ(eval("isObject(Terrain)"), "1");
   }

   /// Connects the local client and sends it every ghost.
   void ghostAll()
   {
      // Reaches the objects that exist by now. One made afterwards needs a further exchange before
      // it has a ghost, as the second foliage replicator in HostileSettingsEndAndSayWhy does.
      connectLocally();
      exchange(8);
   }

   // Looks the server's object up by name. Tests hand the result to ghostOf to reach its
   // counterpart on the client, so the two sides can be compared directly.
   template <class T> T* server(const char* name)
   {
      T* object = nullptr;
      Sim::findObject(name, object);
      return object;
   }

   /// The lines printed since the last clear.
   static std::vector<std::string> printedTexts()
   {
      std::vector<std::string> texts;
      for (const PrintedLine& line : sLines)
         texts.push_back(line.text);
      return texts;
   }
};

/// Whether each expected line was printed, in this order: a line ending in "*" matches by its
/// start, one beginning with "*" by its end.
bool printedInOrder(const std::vector<std::string>& lines, const std::vector<std::string>& expected,
                    std::string* missing)
{
   // The position only moves forward, and each match uses up its line. A text expected twice must
   // therefore be printed twice, as onShapeReplicatorFail is in ShapeWithoutGround: once for the
   // server and once for the client.
   size_t at = 0;
   for (const std::string& want : expected)
   {
      const auto matches = [&want](const std::string& line) {
         // A star counts only at an end of the pattern, and the last character is looked at first.
         // The "*must*" inside the culling resolution text is compared literally, and a pattern
         // with stars at both ends would be a start match whose leading star is literal.
         if (!want.empty() && want.back() == '*')
            return line.compare(0, want.size() - 1, want, 0, want.size() - 1) == 0;
         // The length test has to come before the subtraction. With "*abc" against the line "ab",
         // 2 - 3 would wrap around as an unsigned number, and compare throws for a position past
         // the end.
         if (!want.empty() && want.front() == '*')
            return line.size() >= want.size() - 1 &&
                   line.compare(line.size() - (want.size() - 1), want.size() - 1, want, 1) == 0;
         return line == want;
      };
      // Lines that match nothing are passed over, so other output may stand between the expected
      // texts without failing the case.
      while (at < lines.size() && !matches(lines[at]))
         at++;
      if (at == lines.size())
      {
         *missing = want;
         // Written on failure only, and it names the first text not found. Later ones are not
         // looked for, since the search has already used up the lines.
         return false;
      }
      at++;
   }
   return true;
}

// One row of the table: the world is built on the server, ghosted, and then acted on, and the
// printed lines are compared with the expected ones. Expected texts may hold %R and %shape, which
// the test fills in because the object's id and the scratch path are known only at run time.
struct TextCase
{
   const char* name;
   const char* world;  // the server's objects, made before the client connects
   const char* action; // run once the ghosts are there
   std::vector<std::string> expected;
   const char* absent; // a line start that must not be printed ("" for none)
};

// GoogleTest finds this through argument-dependent lookup when it prints a parameter, so it has to
// stay in the namespace of TextCase. Without it a failure would show the raw bytes of the struct.
void PrintTo(const TextCase& c, std::ostream* out)
{
   *out << c.name;
}

// Turns the script callbacks into printed lines, so the table can check that they are called and
// where they fall among the replicators' own messages.
const char* const FailCallbacks = "function fxFoliageReplicator::onFoliageReplicatorFail(%this) {"
                                  " warn(\"onFoliageReplicatorFail\"); }"
                                  "function fxShapeReplicator::onShapeReplicatorFail(%this) {"
                                  " warn(\"onShapeReplicatorFail\"); }";

// The PotNodes figures count every node of a full quad tree: depth 1 gives 1 + 4 = 5, depth 2
// gives 21, and depth 5 gives 1 + 4 + 16 + 64 + 256 + 1024 = 1365. The default outer radius of 128
// makes the area 256 wide, so a resolution of 8 halves it five times and one of 128 once. Both
// ends of the allowed range are accepted, 8 and the radius itself, while 7 and 129 are refused.
// Times vary from run to run, so those lines end in a star.
const TextCase sTextCases[] = {
   {"FoliageStartup", "", "StartFoliageReplication();",
    {"fxFoliageReplicator - Client Foliage Replication Startup is complete."}, ""},
   {"FoliageSetMissing", "", "fxFoliageSet.delete(); StartFoliageReplication();",
    {"fxFoliageReplicator - Cannot locate the 'fxFoliageSet', this is bad!"}, "fxFoliageReplicator - Client"},
   {"FoliageWithoutGround", "new fxFoliageReplicator(F) { FoliageFile = \"x\"; };", "StartFoliageReplication();",
    {"onFoliageReplicatorFail", "fxFoliageReplicator - Could not find satisfactory position for Foliage!",
     "fxFoliageReplicator - Lev: 2  PotNodes: 21  Used: 0  Objs: 0  Time: *",
     "fxFoliageReplicator - Approx. *", "fxFoliageReplicator - Client Foliage Replication Startup is complete."},
    ""},
   {"CullResolutionSeven", "new fxFoliageReplicator(F) { FoliageFile = \"x\"; CullResolution = 7; };",
    "StartFoliageReplication();",
    {"fxFoliageReplicator - Could create Foliage, invalid Culling Resolution!",
     "fxFoliageReplicator - Culling Resolution *must* be >=8 or <= 128.00!"},
    "fxFoliageReplicator - Lev:"},
   {"CullResolutionEight", "new fxFoliageReplicator(F) { FoliageFile = \"x\"; CullResolution = 8; };",
    "StartFoliageReplication();", {"fxFoliageReplicator - Lev: 5  PotNodes: 1365  Used: 0  Objs: 0  Time: *"},
    "fxFoliageReplicator - Could create"},
   {"CullResolutionOfTheOuterRadius", "new fxFoliageReplicator(F) { FoliageFile = \"x\"; CullResolution = 128; };",
    "StartFoliageReplication();", {"fxFoliageReplicator - Lev: 1  PotNodes: 5  Used: 0  Objs: 0  Time: *"},
    "fxFoliageReplicator - Could create"},
   {"CullResolutionAboveTheOuterRadius",
    "new fxFoliageReplicator(F) { FoliageFile = \"x\"; CullResolution = 129; };", "StartFoliageReplication();",
    {"fxFoliageReplicator - Could create Foliage, invalid Culling Resolution!"}, "fxFoliageReplicator - Lev:"},
   {"FoliageAllowedsOff",
    "new fxFoliageReplicator(F) { FoliageFile = \"x\"; AllowOnTerrain = false; AllowOnInteriors = false;"
    " AllowOnStatics = false; AllowOnWater = false; AllowWaterSurface = true; };",
    "StartFoliageReplication();", {"fxFoliageReplicator - Could not place Foliage, All alloweds are off!"},
    "fxFoliageReplicator - Lev:"},
   {"CullingOff", "new fxFoliageReplicator(F) { FoliageFile = \"x\"; UseCulling = false; };",
    "StartFoliageReplication();", {"fxFoliageReplicator - Culling has been disabled!", "fxFoliageReplicator - Lev: *"},
    ""},
   {"FoliageHoleCoversTheArea",
    "new fxFoliageReplicator(F) { FoliageFile = \"x\"; InnerRadiusX = 20; InnerRadiusY = 20; OuterRadiusX = 10;"
    " OuterRadiusY = 10; CullResolution = 8; };",
    "StartFoliageReplication();",
    {"fxFoliageReplicator - Could not place Foliage, inner area covers the outer area!"}, "fxFoliageReplicator - Lev:"},
   {"ShapeFileMissing", "new fxShapeReplicator(R) { ShapeFile = \"nosuch.dts\"; };", "StartClientReplication();",
    {"[R] - Could not load shape file 'nosuch.dts'!", "[(null)] - Could not load shape file 'nosuch.dts'!",
     "Client Replication Startup has Happened!"},
    ""},
   {"ShapeAllowedsOff",
    "new fxShapeReplicator(R) { ShapeFile = $shape; AllowOnTerrain = false; AllowOnInteriors = false;"
    " AllowOnStatics = false; };",
    "", {"[R] - Could not place object, All alloweds are off!"}, ""},
   {"ShapeWithoutGround", "new fxShapeReplicator(R) { ShapeFile = $shape; ShapeRetries = 3; };",
    "StartClientReplication();",
    {"[R: %R] - Could not find satisfactory position for shape '%shape' on Server!", "onShapeReplicatorFail",
     "*] - Could not find satisfactory position for shape '%shape' on Client!", "onShapeReplicatorFail",
     "Client Replication Startup has Happened!"},
    ""},
};

// Takes the parameter through WithParamInterface because the fixture already is a GoogleTest test.
// TestWithParam would bring in ::testing::Test a second time.
class FxReplicatorTextTest : public FxReplicatorTest, public ::testing::WithParamInterface<TextCase>
{
};

TEST_P(FxReplicatorTextTest, PrintsItsTexts)
{
   const TextCase& c = GetParam();
   run(FailCallbacks);
   // Cleared after the callbacks are defined but before the world is made, because a server object
   // can print while it is being created. ShapeAllowedsOff depends on that: it has no action at
   // all.
   sLines.clear();
   run(c.world);
   ghostAll();
   run(c.action);
   std::vector<std::string> expected;
   // Taken by value, since the placeholders are replaced in place and the table is const.
   for (std::string line : c.expected)
   {
      // The search starts again from the front after each replacement, so it ends only as long as
      // the replacement does not contain the placeholder itself. The id of R is asked for in every
      // case, also in those without an R, whose texts do not use it.
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"%R", id("R")}, {"%shape", at("f.dts")}})
         for (size_t hit = line.find(from); hit != std::string::npos; hit = line.find(from))
            line.replace(hit, from.size(), to);
      expected.push_back(line);
   }
   std::string missing;
   const std::vector<std::string> lines = printedTexts();
   EXPECT_TRUE(printedInOrder(lines, expected, &missing)) << "missing: " << missing;
   // An empty text means that nothing is forbidden. It has to be skipped, because the empty string
   // is a start of every line.
   if (*c.absent)
   {
      EXPECT_FALSE(printedPrefix(c.absent)) << c.absent;
   }
}

// The row's name becomes part of the test's name, so it must be unique and made of letters, digits
// and underscores. The names in HostileCase may hold spaces because they are only traced.
INSTANTIATE_TEST_SUITE_P(Texts, FxReplicatorTextTest, ::testing::ValuesIn(sTextCases),
                         [](const ::testing::TestParamInfo<TextCase>& info) { return std::string(info.param.name); });

// The depth is the smallest number of halvings that brings the extent down to the resolution or
// below. For 100 and 8, three halvings leave 12.5 and four leave 6.25, so the answer is 4. An
// exact fit needs no extra level (128/64 is 1), while one unit more does (129/64 is 2). The last
// case has an extent of 2^33, which does not fit in 32 bits.
TEST_F(FxReplicatorTest, TheTreeDepthIsAnExactInteger)
{
   const struct
   {
      U64 extent;
      U32 resolution;
      U32 depth;
   } cases[] = {{128, 64, 1}, {256, 64, 2}, {100, 8, 4}, {64, 64, 0}, {129, 64, 2}, {U64(1) << 33, 8, 30}};
   for (const auto& c : cases)
      EXPECT_EQ(fxFoliageReplicator::cullDepth(c.extent, c.resolution), c.depth) << c.extent << "/" << c.resolution;
}

// A radius of 64 gives an area 128 wide, which at the default resolution is split once into four
// leaves. FixSizeToMax makes the one billboard exactly 40 by 2, so its size does not depend on the
// random draws.
TEST_F(FxReplicatorTest, AWideBillboardSitsInEveryLeafItOverlaps)
{
   flatTerrain();
   run("new fxFoliageReplicator(F) { FoliageFile = \"x\"; FoliageCount = 1; OuterRadiusX = 64; OuterRadiusY = 64;"
       "FixSizeToMax = true; FixAspectRatio = false; MaxWidth = 40; MaxHeight = 2; };");
   ghostAll();
   run("StartFoliageReplication();");
   fxFoliageReplicator* ghost = ghostOf<fxFoliageReplicator>(server<fxFoliageReplicator>("F"));
   ASSERT_NE(ghost, nullptr);
   ASSERT_EQ(ghost->getBillboards().size(), 1u);
   EXPECT_EQ(ghost->getTreeDepth(), 1u);
   // The root spans the billboard (and the object's own unit box): the split runs through it.
   const FoliageBillboard& billboard = ghost->getBillboards()[0];
   // Nodes hold pointers into the ghost's billboard list, so the comparison is by address, and the
   // billboard above must be a reference to the list's element and not a copy. Level 0 marks the
   // leaves; the root sits at a higher level and is left out of the count.
   U32 holding = 0;
   for (const FoliageCullNode* node : ghost->getCullNodes())
      for (const FoliageBillboard* held : node->billboards)
         holding += held == &billboard && node->level == 0 ? 1 : 0;
   // Where the billboard was drawn decides how many of the four leaves it reaches, so only the
   // lower bound is fixed. As it is the only billboard, the ghost's own total of leaf entries must
   // equal this count.
   EXPECT_GE(holding, 2u);
   EXPECT_EQ(ghost->getLeafEntries(), holding);
   EXPECT_EQ(billboard.transform.getPosition().z, 0.0f);
   EXPECT_EQ(billboard.width, 40.0f);
   // The feet stand at z 0 and the height is 2, so the lower z of flatBox is expected at the
   // billboard's top and not at its feet.
   EXPECT_EQ(billboard.flatBox.min.z, 2.0f);
   // The server never replicates.
   EXPECT_TRUE(server<fxFoliageReplicator>("F")->getBillboards().empty());
}

// One ghost replicates twice, and the two results must agree. SwayOn and LightOn are set so that
// the comparison covers the sway rate and the light phase as well as position and size.
TEST_F(FxReplicatorTest, TwoGhostsOfOneSeedGrowTheSameBillboards)
{
   flatTerrain();
   run("new fxFoliageReplicator(F) { FoliageFile = \"x\"; Seed = 1234; FoliageCount = 200; SwayOn = true;"
       "LightOn = true; FixAspectRatio = false; };");
   ghostAll();
   run("StartFoliageReplication();");
   fxFoliageReplicator* ghost = ghostOf<fxFoliageReplicator>(server<fxFoliageReplicator>("F"));
   ASSERT_NE(ghost, nullptr);
   // A copy, because the next replication rebuilds the ghost's list. With a reference the list
   // would be compared with itself.
   const Vector<FoliageBillboard> first = ghost->getBillboards();
   ASSERT_EQ(first.size(), 200u);
   // A second replication from the same settings: the same draws in the same order.
   ghost->replicateFoliage();
   const Vector<FoliageBillboard>& second = ghost->getBillboards();
   ASSERT_EQ(second.size(), first.size());
   for (U32 i = 0; i < first.size(); i++)
   {
      // The values are compared exactly. All draws come from one sequence, so a single draw added
      // or skipped on the second run would shift everything after it, and the index shows where
      // the runs part.
      EXPECT_EQ(second[i].transform.getPosition(), first[i].transform.getPosition()) << i;
      EXPECT_EQ(second[i].width, first[i].width) << i;
      EXPECT_EQ(second[i].height, first[i].height) << i;
      EXPECT_EQ(second[i].flipped, first[i].flipped) << i;
      EXPECT_EQ(second[i].swayRate, first[i].swayRate) << i;
      EXPECT_EQ(second[i].lightPhase, first[i].lightPhase) << i;
   }
}

TEST_F(FxReplicatorTest, BillboardsFadeByDistanceAndTheirFeetByTheGroundAlpha)
{
   run("new fxFoliageReplicator(F) { ViewDistance = 50; FadeInRegion = 25; ViewClosest = 4; FadeOutRegion = 2;"
       "GroundAlpha = 0.5; };"
       "new fxFoliageReplicator(Z) { ViewDistance = 50; FadeInRegion = 0; ViewClosest = 4; FadeOutRegion = 0; };");
   ghostAll();
   // Both results start at 0, which is not negative, so a call that wrote nothing would fail the
   // checks for billboards that are not drawn.
   const auto alphas = [this](const char* name, F32 distance, F32 fog) {
      F32 top = 0.0f, bottom = 0.0f;
      ghostOf<fxFoliageReplicator>(server<fxFoliageReplicator>(name))->billboardAlphas(distance, fog, &top, &bottom);
      return std::pair<F32, F32>(top, bottom);
   };
   // At 55 the billboard is 5 into the far fade region of 25, so its top has 1 - 5/25 = 0.8. The
   // feet get the ground alpha of 0.5 itself and not the product, which would be 0.4.
   EXPECT_NEAR(alphas("F", 55.0f, 1.0f).first, 0.8f, 1e-6f);
   EXPECT_FLOAT_EQ(alphas("F", 55.0f, 1.0f).second, 0.5f);
   EXPECT_FLOAT_EQ(alphas("F", 50.0f, 1.0f).first, 1.0f);
   // The near fade runs from 4 down to 4 - 2 = 2, so a distance of 3 lies halfway and gives 0.5.
   EXPECT_FLOAT_EQ(alphas("F", 3.0f, 1.0f).first, 0.5f);
   // A distance of 30 is outside both fades, so the fog value passes through unchanged. Further
   // down the same distance with almost no fog value left gives a negative alpha, the mark for not
   // drawn.
   EXPECT_FLOAT_EQ(alphas("F", 30.0f, 0.25f).first, 0.25f);
   EXPECT_LT(alphas("F", 1.9f, 1.0f).first, 0.0f);  // nearer than the fade: not drawn
   EXPECT_LT(alphas("F", 75.1f, 1.0f).first, 0.0f); // beyond it
   EXPECT_LT(alphas("F", 30.0f, 0.00001f).first, 0.0f);
   // A fade region of 0 is a step: full inside, nothing beyond.
   EXPECT_FLOAT_EQ(alphas("Z", 50.0f, 1.0f).first, 1.0f);
   // The limits themselves, 50 and 4, still count as inside, so the checks sit just past each one.
   // No fraction of the way can be computed here, as that would divide by the region's width of 0.
   EXPECT_LT(alphas("Z", 50.001f, 1.0f).first, 0.0f);
   EXPECT_FLOAT_EQ(alphas("Z", 4.0f, 1.0f).first, 1.0f);
   EXPECT_LT(alphas("Z", 3.999f, 1.0f).first, 0.0f);
}

// Both counters run downwards from their setting to 1, and the row counter is the inner one. Each
// step is the area's width divided by one more than the count: 200/4 = 50 in x for three rows and
// 200/3 in y for two columns. Copy 0 has counters 3 and 2, giving x = 50 * 3 - 100 = 50 and y =
// 33.33; copy 1 has x = 0 with the same y, and copy 3 is the first with y = -33.33.
TEST_F(FxReplicatorTest, AGridPlacesItsCopiesRowCounterFirstAlikeOnBothSides)
{
   flatTerrain();
   run("new fxShapeReplicator(R) { ShapeFile = $shape; IsPattern = true; Rows = 3; Columns = 2;"
       "OuterRadiusX = 100; OuterRadiusY = 100; };");
   fxShapeReplicator* onServer = server<fxShapeReplicator>("R");
   ASSERT_NE(onServer, nullptr);
   ghostAll();
   run("StartClientReplication();");
   fxShapeReplicator* ghost = ghostOf<fxShapeReplicator>(onServer);
   ASSERT_NE(ghost, nullptr);
   ASSERT_EQ(onServer->getCopyCount(), 6u);
   ASSERT_EQ(ghost->getCopyCount(), 6u);
   // Spelled out as a calculation and not as rounded numbers, because the positions are compared
   // for equality and need the same floating-point result.
   const F32 ys[2] = {2.0f * 100.0f / 3.0f * 2.0f - 100.0f, 2.0f * 100.0f / 3.0f * 1.0f - 100.0f};
   const F32 xs[3] = {50.0f, 0.0f, -50.0f};
   for (U32 i = 0; i < 6; i++)
   {
      const Point3F expected(xs[i % 3], ys[i / 3], 0.0f);
      EXPECT_EQ(onServer->getCopy(i)->getTransform().getPosition(), expected) << i;
      for (U32 e = 0; e < 16; e++)
         EXPECT_EQ(ghost->getCopy(i)->getTransform()[e], onServer->getCopy(i)->getTransform()[e]) << i << "," << e;
      // Each side owns its copies. The server's must not be ghostable, or the client would receive
      // them on top of those it makes itself, and they are locked as well.
      EXPECT_TRUE(ghost->getCopy(i)->isClientObject());
      EXPECT_FALSE(onServer->getCopy(i)->isGhostable());
      EXPECT_EQ(eval(std::string(onServer->getCopy(i)->getIdString()) + ".locked"), "true");
   }
   EXPECT_NEAR(ys[0], 33.3333f, 1e-4f);
}

// Three replicators cover three settings: R places on both sides from one seed, H hides its
// replications and so makes none on either, and N has no interactions. The ranges differ per axis
// in R, so a draw taken for the wrong axis on one side would show up.
TEST_F(FxReplicatorTest, ASeededRandomPlacementAgreesAndHiddenReplicationsMakeNone)
{
   flatTerrain();
   run("new fxShapeReplicator(R) { ShapeFile = $shape; Seed = 77; ShapeCount = 12; ShapeRotateMin = \"0 0 0\";"
       "ShapeRotateMax = \"10 20 360\"; ShapeScaleMin = \"0.5 0.5 0.5\"; ShapeScaleMax = \"2 3 4\";"
       "IsSquareArea = false; InnerRadiusX = 10; InnerRadiusY = 5; OffsetZ = 2; };"
       "new fxShapeReplicator(H) { ShapeFile = $shape; HideReplications = true; };"
       "new fxShapeReplicator(N) { ShapeFile = $shape; Interactions = false; ShapeCount = 3; };");
   ghostAll();
   run("StartClientReplication();");
   fxShapeReplicator* onServer = server<fxShapeReplicator>("R");
   fxShapeReplicator* ghost = ghostOf<fxShapeReplicator>(onServer);
   ASSERT_NE(ghost, nullptr);
   ASSERT_EQ(onServer->getCopyCount(), 12u);
   ASSERT_EQ(ghost->getCopyCount(), 12u);
   for (U32 i = 0; i < 12; i++)
   {
      for (U32 e = 0; e < 16; e++)
         EXPECT_EQ(ghost->getCopy(i)->getTransform()[e], onServer->getCopy(i)->getTransform()[e]) << i;
      EXPECT_EQ(ghost->getCopy(i)->getScale(), onServer->getCopy(i)->getScale()) << i;
      // The ground's top is at 0, so the height is exactly OffsetZ.
      EXPECT_EQ(onServer->getCopy(i)->getPosition().z, 2.0f);
   }
   EXPECT_EQ(server<fxShapeReplicator>("H")->getCopyCount(), 0u);
   EXPECT_EQ(ghostOf<fxShapeReplicator>(server<fxShapeReplicator>("H"))->getCopyCount(), 0u);
   // Without interactions only the client makes copies.
   EXPECT_EQ(server<fxShapeReplicator>("N")->getCopyCount(), 0u);
   EXPECT_EQ(ghostOf<fxShapeReplicator>(server<fxShapeReplicator>("N"))->getCopyCount(), 3u);

   // The replicator's removal takes its copies with it.
   const std::string copy = onServer->getCopy(0)->getIdString();
   // The copy's id was put into a string of its own beforehand, because the copy can no longer be
   // asked once the replicator is gone.
   run("R.delete();");
   EXPECT_EQ(eval("isObject(" + copy + ")"), "0");
}

// Feeds the same hand-written update to one replicator ten times. Each carries three ghost
// indices, so a list that was appended to without being emptied would hold 30 at the end.
TEST_F(FxReplicatorTest, TheLightGhostListDoesNotGrowOverUpdates)
{
   fxShapeReplicator replicator;
   for (U32 update = 0; update < 10; update++)
   {
      U8 buffer[256] = {};
      BitStream out(buffer, sizeof(buffer));
      // The writes below follow the order and widths in which unpackUpdate reads. A change to the
      // format has to be repeated here, or the fields that follow are read from the wrong bits.
      out.writeFlag(true);
      for (U32 flag = 0; flag < 4; flag++)
         out.writeFlag(false);
      out.writeColorF(ColorF(0, 0, 0, 1));
      out.writeFlag(true);
      out.writeFlag(true);
      out.write(100.0f);
      out.write(150.0f);
      out.write(U8(0));
      // The number of lights takes three bits, and each index that follows takes twelve. The
      // indices sent are 5, 6 and 7.
      out.writeInt(3, 3);
      for (U32 ghost = 0; ghost < 3; ghost++)
         out.writeInt(ghost + 5, 12);
      out.writeFlag(false);
      // The reader gets only the bytes that were written, so an update read past its end can show
      // up as an error in the assertion below.
      BitStream in(buffer, out.getPosition());
      replicator.unpackUpdate(nullptr, &in);
      ASSERT_FALSE(NetConnection::hasLastError()) << NetConnection::getLastError();
   }
   EXPECT_EQ(replicator.getLightGhostIndices().size(), 3u);
}

// One replicator with extreme settings, the warning it must give and the number of copies the
// server must be left with. The warning may hold the same placeholders as the text table.
struct HostileCase
{
   const char* name;
   const char* world;
   const char* expected; // a warning that says what was refused or limited ("" for none)
   U32 serverCopies;
};

TEST_F(FxReplicatorTest, HostileSettingsEndAndSayWhy)
{
   flatTerrain();
   // The grid of 65536 by 65536 has 2^32 places, and a 32-bit product of the two would be 0 and
   // slip under the limit. A ShapeCount of -1 makes no copies, whereas the foliage's -1 is taken
   // as 2^32 - 1 and cut to its limit.
   const HostileCase cases[] = {
      {"a grid inside the hole",
       "new fxShapeReplicator(R) { ShapeFile = $shape; IsPattern = true; Rows = 2; Columns = 2; InnerRadiusX = 90;"
       " InnerRadiusY = 90; ShapeRetries = 4; };",
       "[R: %R] - Could not find satisfactory position for shape '%shape' on Server!", 0},
      // With attempts left the walk goes on below the area's edge, where the ground takes copies.
      {"a grid walking out of the hole",
       "new fxShapeReplicator(R) { ShapeFile = $shape; IsPattern = true; Rows = 2; Columns = 2; InnerRadiusX = 90;"
       " InnerRadiusY = 90; ShapeRetries = 5; };",
       "", 4},
       {"no rows", "new fxShapeReplicator(R) { ShapeFile = $shape; IsPattern = true; Rows = -1; Columns = 4; };", "",
       0},
      // Off the ground it may stand on, the first copy finds none, after the limit's warning.
      {"a grid past every copy's limit",
       "new fxShapeReplicator(R) { ShapeFile = $shape; IsPattern = true; Rows = 65536; Columns = 65536;"
       " AllowOnTerrain = false; ShapeRetries = 1; };",
       "fxShapeReplicator(R) Rows x Columns limited to 10000", 0},
      {"a negative count makes none",
       "new fxShapeReplicator(R) { ShapeFile = $shape; ShapeCount = -1; ShapeRetries = -1; };", "", 0},
      {"a hole over the whole area",
       "new fxShapeReplicator(R) { ShapeFile = $shape; InnerRadiusX = 200; InnerRadiusY = 200; };",
       "[R] - Could not place object, inner area covers the outer area!", 0},
      // Points outside a hole that leaves a sliver: one in 100,000 draws, so 45 of this seed's
      // copies stand before the draws end.
      {"a hole that leaves a sliver",
       "new fxShapeReplicator(R) { ShapeFile = $shape; Seed = 1; ShapeCount = 10000; ShapeRetries = 10000;"
       " InnerRadiusX = 99999; OuterRadiusX = 100000; InnerRadiusY = 20; OuterRadiusY = 10; };",
       "fxShapeReplicator(R) placement draws limited to 4000000", 45},
   };
   for (const HostileCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      // No client is connected in this loop, so each warning comes from the server while it
      // creates the object. The lines must be cleared before that and not after.
      sLines.clear();
      run(c.world);
      std::string expected = c.expected;
      // Replaces only the first occurrence of each placeholder, which is enough while a text holds
      // each of them once.
      for (const auto& [from, to] : {std::pair<std::string, std::string>{"%R", id("R")}, {"%shape", at("f.dts")}})
         if (const size_t hit = expected.find(from); hit != std::string::npos)
            expected.replace(hit, from.size(), to);
      if (!expected.empty())
      {
         EXPECT_TRUE(printed(expected)) << expected;
      }
      EXPECT_EQ(server<fxShapeReplicator>("R")->getCopyCount(), c.serverCopies);
      // The next case uses the name R again, and its lookup must not find this one.
      run("R.delete();");
   }

   // Foliage counts and retries of 2^32 - 1 are limited, each with one warning.
   run("new fxFoliageReplicator(F) { FoliageFile = \"x\"; FoliageCount = -1; FoliageRetries = -1;"
       "OuterRadiusX = 3000; OuterRadiusY = 3000; AllowOnTerrain = false; AllowOnStatics = false; };");
   sLines.clear();
   ghostAll();
   run("StartFoliageReplication(); StartFoliageReplication();");
   // The warning names its object by name or by id, depending on the side that prints it. Both
   // forms are counted, and the sum must stay 1 although the replication was started twice.
   EXPECT_EQ(countPrinted("fxFoliageReplicator(F) FoliageCount limited to 100000") +
                countPrinted("fxFoliageReplicator(" + std::string(ghostOf<fxFoliageReplicator>(
                                                          server<fxFoliageReplicator>("F"))->getIdString()) +
                             ") FoliageCount limited to 100000"),
             1u);
   EXPECT_TRUE(printedPrefix("fxFoliageReplicator - Lev:"));

   // The same sliver of an area for foliage: the draws end, with the billboards found so far.
   run("new fxFoliageReplicator(S) { FoliageFile = \"x\"; FoliageCount = 100000; FoliageRetries = 10000;"
       "InnerRadiusX = 99999; OuterRadiusX = 100000; InnerRadiusY = 20; OuterRadiusY = 10; };");
   // This replicator was made after the connection was set up, so its ghost has yet to be sent.
   exchange(4);
   sLines.clear();
   run("StartFoliageReplication();");
   fxFoliageReplicator* sliver = ghostOf<fxFoliageReplicator>(server<fxFoliageReplicator>("S"));
   ASSERT_NE(sliver, nullptr);
   EXPECT_TRUE(printed("fxFoliageReplicator(" + std::string(sliver->getIdString()) +
                       ") placement draws limited to 4000000"));
   // The hole leaves free only the outermost unit of 100000 in x, so about one draw in 100,000
   // succeeds. That makes some 40 billboards from 4,000,000 draws, far from the 100,000 asked for.
   EXPECT_LT(sliver->getBillboards().size(), 100u);
}

TEST_F(FxReplicatorTest, BillboardsAsWideAsTheAreaInADeepTreeKeepItsListsBounded)
{
   flatTerrain();
   // Depth 10, and every billboard in every node it could be split into: the lists' budget ends
   // the splitting instead.
   run("new fxFoliageReplicator(F) { FoliageFile = \"x\"; FoliageCount = 2000; OuterRadiusX = 3000;"
       "OuterRadiusY = 3000; CullResolution = 8; FixSizeToMax = true; MaxHeight = 1; FixAspectRatio = false;"
       "MaxWidth = 1000000; SwayOn = true; SwayMagFront = 1000000; };");
   ghostAll();
   sLines.clear();
   run("StartFoliageReplication();");
   fxFoliageReplicator* ghost = ghostOf<fxFoliageReplicator>(server<fxFoliageReplicator>("F"));
   ASSERT_NE(ghost, nullptr);
   // The area is 6000 wide: nine halvings leave 11.7, still above the resolution of 8, and the
   // tenth leaves 5.9. A full tree would have 4^10 = 1,048,576 leaves, and 2000 billboards in each
   // would come to over two billion entries.
   EXPECT_EQ(ghost->getTreeDepth(), 10u);
   EXPECT_EQ(ghost->getBillboards().size(), 2000u);
   EXPECT_TRUE(printedPrefix("fxFoliageReplicator(" + std::string(ghost->getIdString()) +
                             ") culling entries limited to 2000000"));
   // The total may pass the budget by a last split that hands each of the 2000 billboards to four
   // children.
   EXPECT_LT(ghost->getLeafEntries(), 2000000u + 4u * 2000u);

   // Sizes at the end of the float range would carry the box out of finite space: refused.
   run("F.MaxWidth = 3e38; F.MaxHeight = 3e38; F.OffsetZ = 3e38;");
   // Sends the changed fields on. The ghost has replicated before, and the update alone must make
   // it drop its billboards, without another call from script.
   server<fxFoliageReplicator>("F")->afterInspectorApply();
   exchange(4);
   EXPECT_TRUE(ghost->getBillboards().empty());
   // A float ends near 3.4e38, so adding an offset of 3e38 to a height of 3e38 would give
   // infinity. The box must not keep such a value.
   EXPECT_TRUE(std::isfinite(ghost->getWorldBox().max.z));
}
} // namespace
