// The terrain block on the server: its heights and normals by the four triangle cases, its
// place, its fields, the runs of empty squares, the dominant material, and the script functions
// a headless mission uses.
#include "terrainTestFixture.h"

#include "sim/container.h"

namespace
{
/// The test hills of makeTestTerrain under the name Terrain, squareSize 8.
class TerrainHillsTest : public TerrainTest
{
protected:
   void SetUp() override
   {
      TerrainTest::SetUp();
      eval("makeTestTerrain(\"" + at("mt1") + "\")");
      block = makeBlock(at("mt1.ter"), "squareSize = 8;");
      ASSERT_NE(block, nullptr) << lastLogLines(3);
   }

   static std::string height(const std::string& at) { return eval("getTerrainHeight(\"" + at + "\")"); }

   TerrainBlock* block = nullptr;
};

struct HeightRow
{
   const char* at;
   const char* height;
};
} // namespace

// The hills peak at 625 on grid point (64, 64), world (-512, -512); the terrain repeats every
// 2048 units; heights are dyadic there, so "%g" prints them exactly.
TEST_F(TerrainHillsTest, GetTerrainHeightReadsTheHills)
{
   const HeightRow rows[] = {
      {"-512 -512", "625"},     // a hill top, on a grid point
      {"-508 -512", "615.297"}, // half way along x to the next grid point: (625 + 19379 / 32) / 2
      {"-600 -400", "325.625"}, // grid point (53, 78): 10420 / 32
      {"1536 -512", "625"},     // the same hill one block further east
      {"0 0", "0"},             // between the hills
   };
   for (const HeightRow& row : rows)
      EXPECT_EQ(height(row.at), row.height) << row.at;
}

// A scale the placement cannot divide by, or one that is not finite, is refused with a console
// error: the block keeps its scale and the ground stays solid under a ray.
TEST_F(TerrainHillsTest, AScaleWithAnAxisOfZeroOrNotFiniteIsRefused)
{
   for (const char* scale : {"0 0 0", "1 0 1", "nan 1 1", "1 inf 1"})
   {
      eval("Terrain.setScale(\"" + std::string(scale) + "\")");
      EXPECT_EQ(eval("Terrain.getScale()"), "1 1 1") << scale;
      EXPECT_TRUE(logContains("SceneObject::setScale - TerrainBlock Terrain(")) << scale;
      EXPECT_TRUE(logContains("scale \"" + std::string(scale) + "\"")) << scale;
      EXPECT_EQ(height("-512 -512"), "625") << scale;
      EXPECT_NE(eval("containerRayCast(\"-512 -512 1000\", \"-512 -512 -1000\", 4)"), "0") << scale;
   }
}

TEST_F(TerrainTest, GetTerrainHeightIsZeroWithoutATerrain)
{
   EXPECT_EQ(eval("getTerrainHeight(\"-512 -512\")"), "0");
   eval("new SimObject(Terrain);");
   EXPECT_EQ(eval("getTerrainHeight(\"-512 -512\")"), "0");
}

// The split rule: a square whose corners are 0, 1, 1, 0 (z00, z10, z01, z11) is 0 at its centre
// when split along A-C (x + y even) and 1 when split along B-D.
TEST_F(TerrainTest, TheSplitDecidesTheHeightAtASquaresCentre)
{
   ASSERT_NE(makeBlock(useFixture("split")), nullptr);
   EXPECT_EQ(eval("getTerrainHeight(\"-940 -940\")"), "0"); // square (10, 10)
   EXPECT_EQ(eval("getTerrainHeight(\"-852 -940\")"), "1"); // square (21, 10)
}

namespace
{
struct TriangleRow
{
   const char* name;
   F32 x, y;            // block space
   F32 height;
   Point3F normal;      // before normalising
};
} // namespace

// All four triangle cases of the split fixture's two squares: the height and the unnormalised
// normal (z differences and the square size), and getNormalAndHeight answers both at once.
TEST_F(TerrainTest, HeightsAndNormalsFollowTheTriangleUnderThePoint)
{
   TerrainBlock* block = makeBlock(useFixture("split"));
   ASSERT_NE(block, nullptr);
   const TriangleRow rows[] = {
      // Square (10, 10), split along A-C: the A-C-D side (yf < xf), then the A-B-C side.
      {"split, yf < xf", 84.0f, 82.0f, 0.5f - 0.25f, Point3F(-1, 1, 8)},
      {"split, yf >= xf", 82.0f, 84.0f, 0.5f - 0.25f, Point3F(1, -1, 8)},
      // Square (21, 10), split along B-D: the A-B-D side (yf < 1 - xf), then the B-C-D side.
      {"unsplit, yf < 1 - xf", 170.0f, 81.0f, 0.375f, Point3F(-1, -1, 8)},
      {"unsplit, yf >= 1 - xf", 174.0f, 86.0f, 0.5f, Point3F(1, 1, 8)},
   };
   for (const TriangleRow& row : rows)
   {
      SCOPED_TRACE(row.name);
      F32 height = -1;
      Point3F normal;
      ASSERT_TRUE(block->getHeight(Point2F(row.x, row.y), &height));
      EXPECT_FLOAT_EQ(height, row.height);
      ASSERT_TRUE(block->getNormal(Point2F(row.x, row.y), &normal, false));
      EXPECT_EQ(normal, row.normal);
      Point3F both;
      F32 bothHeight = -1;
      ASSERT_TRUE(block->getNormalAndHeight(Point2F(row.x, row.y), &both, &bothHeight, true));
      Point3F unit = row.normal;
      unit.normalize();
      EXPECT_EQ(both, unit);
      EXPECT_EQ(bothHeight, height);
   }
   // On the diagonal both triangles agree.
   F32 onDiagonal;
   ASSERT_TRUE(block->getHeight(Point2F(81.0f, 81.0f), &onDiagonal));
   EXPECT_FLOAT_EQ(onDiagonal, 0.0f);
}

// The block is centred on the world origin whatever script says about its position, and world
// (-1024, -1024) and (1024, 1024) are the same corner of square (0, 0).
TEST_F(TerrainHillsTest, TheBlockIsCentredOnTheOriginAndRepeats)
{
   EXPECT_EQ(block->getPosition(), Point3F(-1024, -1024, 0));
   EXPECT_EQ(eval("Terrain.position"), "");
   eval("Terrain.delete();");
   block = makeBlock(at("mt1.ter"), "squareSize = 4; position = \"5 6 7\";");
   ASSERT_NE(block, nullptr);
   EXPECT_EQ(block->getPosition(), Point3F(-512, -512, 0));
   EXPECT_EQ(eval("Terrain.getSquareSize()"), "4");
   EXPECT_EQ(height("-512 -512"), height("512 512"));
   EXPECT_EQ(block->getType(), 1u | 4u | 0x4000000u | 0x10000000u);
   EXPECT_TRUE(block->isGlobalBounds());
}

// Blocks on one file are made and deleted one after another; the name is free again each time.
TEST_F(TerrainHillsTest, BlocksComeAndGo)
{
   for (int i = 0; i < 3; i++)
   {
      eval("Terrain.delete();");
      EXPECT_EQ(eval("isObject(Terrain)"), "0");
      block = makeBlock(at("mt1.ter"));
      ASSERT_NE(block, nullptr);
      EXPECT_EQ(height("-512 -512"), "625");
   }
}

TEST_F(TerrainHillsTest, FieldsHaveTheirDefaults)
{
   EXPECT_EQ(eval("Terrain.squareSize"), "8");
   EXPECT_EQ(eval("Terrain.bumpScale"), "1");
   EXPECT_EQ(eval("Terrain.bumpOffset"), "0.01");
   EXPECT_EQ(eval("Terrain.zeroBumpScale"), "8");
   EXPECT_EQ(eval("Terrain.tile"), "1");
   EXPECT_EQ(eval("Terrain.ignoreZodiacs"), "0");
   EXPECT_EQ(eval("Terrain.emptySquares"), "");
   EXPECT_EQ(eval("Terrain.detailTexture"), "");
}

// squareSize lies in 1 .. 4096: a block asked for another size is refused, and a change to one
// after it was made keeps the size it had.
TEST_F(TerrainHillsTest, SquareSizesOutsideTheRangeAreRefused)
{
   eval("Terrain.squareSize = 0;");
   EXPECT_EQ(block->getSquareSize(), 8);
   EXPECT_TRUE(logContains("TerrainBlock: squareSize 0 is outside 1 to 4096; it stays 8"));
   eval("Terrain.delete();");
   for (const char* size : {"0", "-8", "4097"})
   {
      EXPECT_EQ(makeBlock(at("mt1.ter"), std::string("squareSize = ") + size + ";"), nullptr) << size;
      EXPECT_TRUE(logContains(std::string("TerrainBlock::onAdd: squareSize ") + size + " is outside 1 to 4096"));
   }
   EXPECT_NE(makeBlock(at("mt1.ter"), "squareSize = 4096;"), nullptr);
}

// One run holds square 16448 = (64, 64): the hill top is a hole, its neighbour in y is not.
TEST_F(TerrainHillsTest, EmptySquaresAreHoles)
{
   eval("Terrain.delete();");
   block = makeBlock(at("mt1.ter"), "emptySquares = \"81984\";");
   ASSERT_NE(block, nullptr);
   EXPECT_EQ(height("-508 -508"), "0");
   EXPECT_NE(height("-508 -516"), "0");
   F32 untouched = 123;
   EXPECT_FALSE(block->getHeight(Point2F(516, 516), &untouched));
   EXPECT_EQ(untouched, 123);
   Point3F normal;
   EXPECT_FALSE(block->getNormal(Point2F(516, 516), &normal));
}

// A run past the last square refuses the block before any flag is set; two runs of 32768 empty
// every square.
TEST_F(TerrainHillsTest, EmptySquareRunsAreCheckedWhole)
{
   eval("Terrain.delete();");
   EXPECT_EQ(makeBlock(at("mt1.ter"), "emptySquares = \"1 196607\";"), nullptr);
   EXPECT_TRUE(logContains("TerrainBlock::unpackEmpties: invalid entry."));
   EXPECT_EQ(eval("isObject(Terrain)"), "0");

   block = makeBlock(at("mt1.ter"));
   ASSERT_NE(block, nullptr);
   const TerrainFile* file = block->getTerrainFile();
   // The file is shared: a later block's bad runs leave the squares as they were.
   EXPECT_FALSE(file->isEmptySquare(1, 0));
   eval("Terrain.emptySquares = \"-2147483648 -2147450880\";");
   ASSERT_TRUE(block->unpackEmpties());
   for (U32 level = 0; level < TerrainFile::GridLevels; level++)
      EXPECT_TRUE(file->findSquare(level, 0, 0)->flags & QuadSquare::EntirelyEmpty) << level;
   EXPECT_EQ(height("-512 -512"), "0");
   EXPECT_EQ(height("900 -17"), "0");

   eval("Terrain.emptySquares = \"81984 196607\";");
   EXPECT_FALSE(block->unpackEmpties());
   EXPECT_TRUE(file->isEmptySquare(200, 200)) << "no flag changes on a bad run list";
}

namespace
{
void setEmpty(TerrainFile* file, U32 index, bool empty)
{
   U8& flags = file->mMaterialMap[index].flags;
   flags = empty ? U8(flags | TerrainFile::EmptySquare) : U8(flags & ~TerrainFile::EmptySquare);
}
} // namespace

// Runs are packed in square order, at most 100 of them with a warning at 100; a run longer than
// its 16-bit length holds goes on in a second run, so an all-empty block packs and unpacks whole.
TEST_F(TerrainHillsTest, PackingEmptySquaresKeepsAtMost100Runs)
{
   TerrainFile* file = block->getTerrainFile();
   for (U32 i = 0; i < 101; i++)
      setEmpty(file, i * 3, true);
   block->packEmptySquares();
   EXPECT_EQ(block->getEmptySquareRuns().size(), 100u);
   EXPECT_EQ(block->getEmptySquareRuns()[1], S32(3 | (1 << 16)));
   EXPECT_TRUE(logContains("TerrainBlock::packEmptySquares: More than 100 run pairs encountered.  Extras will not persist."));

   Con::clearLogBuffer();
   setEmpty(file, 300, false);
   block->packEmptySquares();
   EXPECT_EQ(block->getEmptySquareRuns().size(), 100u);
   EXPECT_TRUE(logContains("More than 100 run pairs"));

   Con::clearLogBuffer();
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
      setEmpty(file, i, i >= 10 && i < 15);
   block->packEmptySquares();
   EXPECT_EQ(eval("Terrain.emptySquares"), std::to_string(10 | (5 << 16)));
   EXPECT_FALSE(logContains("More than 100 run pairs"));

   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
      setEmpty(file, i, true);
   block->packEmptySquares();
   EXPECT_EQ(eval("Terrain.emptySquares"), std::to_string(S32(0xFFFF0000u)) + " " + std::to_string(0xFFFF | (1 << 16)));
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
      setEmpty(file, i, false);
   ASSERT_TRUE(block->unpackEmpties());
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
      ASSERT_TRUE(file->mMaterialMap[i].flags & TerrainFile::EmptySquare) << i;
}

// The heaviest material at the nearest grid point, as an index into the MaterialPropertyMap; -1
// without a map or for a material it does not name.
TEST_F(TerrainTest, TheDominantMaterialIsTheHeaviestAtTheNearestGridPoint)
{
   TerrainBlock* block = makeBlock(useFixture("basin")); // slots "sand" and "rock"
   ASSERT_NE(block, nullptr);
   EXPECT_EQ(block->getDominantMaterial(Point3F(-1000, -1000, 0)), -1);
   eval("Terrain.delete();");

   eval("new MaterialPropertyMap(MaterialPropertyMap);");
   eval("addMaterialMapping(\"stone\");");
   eval("addMaterialMapping(\"rock\");");
   block = makeBlock(useFixture("basin"));
   ASSERT_NE(block, nullptr);
   const U8 rockHeavy[8] = {10, 200, 0, 0, 0, 0, 0, 0};
   const U8 sandHeavy[8] = {200, 10, 0, 0, 0, 0, 0, 0};
   const U8 tie[8] = {50, 50, 0, 0, 0, 0, 0, 0};
   block->setMaterialAlphas(Point2I(3, 4), rockHeavy);
   block->setMaterialAlphas(Point2I(4, 4), sandHeavy);
   block->setMaterialAlphas(Point2I(5, 4), tie);
   // Grid point (3, 4) is world (-1000, -992) with squareSize 8; points within half a square
   // round to it.
   EXPECT_EQ(block->getDominantMaterial(Point3F(-1000, -992, 0)), 1);
   EXPECT_EQ(block->getDominantMaterial(Point3F(-996.5f, -995.5f, 50)), 1);
   EXPECT_EQ(block->getDominantMaterial(Point3F(-992, -992, 0)), -1); // sand has no entry
   EXPECT_EQ(block->getDominantMaterial(Point3F(-984, -992, 0)), -1); // a tie: the lower slot, sand
}
