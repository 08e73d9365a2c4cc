// The fluid surface without GL: placement snapped to the square grid and to whole render
// blocks, the liquid masks from terrain heights (wet edges removed by the flood fill), the point
// test with its wrapping cells, and the mesh: the 3 x 3 tiles, the block forms by distance, no
// cracks between forms, the 65,535-vertex limit, the eye clamp and the vertex values against a
// float32 reference (tools/fluidVertexReference.py).
#include "terrain/fluid.h"

#include <gtest/gtest.h>
#include <cmath>
#include <map>
#include <ostream>
#include <vector>

namespace
{
struct SnapCase
{
   const char* name;
   F32 x, y, width, height;                // terrain coordinates, square size 8
   F32 snappedX, snappedY, snappedWidth, snappedHeight;
   bool smallBlocks;
   S32 blocksX, blocksY;
};

void PrintTo(const SnapCase& c, std::ostream* out)
{
   *out << c.name;
}

class FluidSnapTest : public testing::TestWithParam<SnapCase>
{
};

const SnapCase sSnapCases[] = {
   {"HalfSquaresRoundUpAndSizesToWholeBlocks", 1029, 1021, 100, 60, 1032, 1024, 128, 64, true, 4, 2},
   {"ANegativeCornerIsSquare0", -1976, 12, 32, 32, 0, 16, 32, 32, true, 1, 1},
   {"NoSizeIsOneSmallBlock", 64, 64, 0, -5, 64, 64, 32, 32, true, 1, 1},
   {"ExactlyOneHundredTwentyEightSquaresStaySmall", 0, 0, 1024, 8, 0, 0, 1024, 32, true, 32, 1},
   {"WiderThan128SquaresTakesEightSquareBlocks", 0, 0, 1030, 10, 0, 0, 1088, 64, false, 17, 1},
   {"TwoHundredFortyEightSquaresStay", 0, 0, 1984, 1984, 0, 0, 1984, 1984, false, 31, 31},
   {"MoreThan248SquaresBecomeTheWholeTile", 0, 0, 4000, 100, 0, 0, 2048, 128, false, 32, 2},
   {"NoSizeBesideAWideSideIsOneEightSquareBlock", 0, 0, 2000, 0, 0, 0, 2048, 64, false, 32, 1},
   // Counts past 32 bits saturate: the corner at the last square, the size a whole tile.
   {"AFarCornerAndAHugeSizeSaturate", 1e30f, 0, 1e30f, 3e38f, 2147483648.0f * 8, 0, 2048, 2048, false, 32, 32},
};

INSTANTIATE_TEST_SUITE_P(Cases, FluidSnapTest, testing::ValuesIn(sSnapCases),
                         [](const testing::TestParamInfo<SnapCase>& info) { return std::string(info.param.name); });

TEST_P(FluidSnapTest, SnapsToTheSquareGridAndWholeBlocks)
{
   const SnapCase& c = GetParam();
   Fluid fluid;
   F32 x = c.x, y = c.y, width = c.width, height = c.height;
   fluid.setInfo(x, y, width, height, Fluid::Settings());
   EXPECT_EQ(x, c.snappedX);
   EXPECT_EQ(y, c.snappedY);
   EXPECT_EQ(width, c.snappedWidth);
   EXPECT_EQ(height, c.snappedHeight);
   EXPECT_EQ(fluid.hasSmallBlocks(), c.smallBlocks);
   EXPECT_EQ(fluid.getBlocksX(), c.blocksX);
   EXPECT_EQ(fluid.getBlocksY(), c.blocksY);
   EXPECT_EQ(fluid.getBlockSize(), c.smallBlocks ? 32.0f : 64.0f);
}

/// 256 x 256 terrain heights in 1/32 units, all at one height until painted.
struct Heights
{
   std::vector<U16> values = std::vector<U16>(256 * 256, U16(1000 * 32));
   void wet(S32 x0, S32 y0, S32 x1, S32 y1)
   {
      for (S32 y = y0; y <= y1; y++)
         for (S32 x = x0; x <= x1; x++)
            values[size_t(y) * 256 + size_t(x)] = 0;
   }
};

/// A fluid over squares 0-127 of both axes (32 x 32 small blocks), its surface at 10.
void placeOverTheFirstQuarter(Fluid& fluid, bool removeWetEdges)
{
   Fluid::Settings settings;
   settings.surfaceHeight = 10.0f;
   settings.removeWetEdges = removeWetEdges;
   F32 x = 0, y = 0, width = 1024, height = 1024;
   fluid.setInfo(x, y, width, height, settings);
}

TEST(FluidMaskTest, WithoutTerrainEveryBlockHoldsLiquidAndEveryLevelIsFull)
{
   Fluid fluid;
   placeOverTheFirstQuarter(fluid, true);
   for (S32 y = 0; y < 32; y++)
      for (S32 x = 0; x < 32; x++)
         ASSERT_TRUE(fluid.isBlockWet(x, y)) << x << " " << y;
   for (U32 level = 0; level < 5; level++)
      EXPECT_TRUE(fluid.isFull(level, 0, 0)) << level;
   EXPECT_FALSE(fluid.isEmpty(0, 0, 0));
}

TEST(FluidMaskTest, BlocksOverDryGroundHoldNoLiquidAndTheLevelsAboveFollow)
{
   Heights heights;
   heights.wet(21, 21, 22, 22); // inside block (5, 5) only: its grid points run 20 to 24
   Fluid fluid;
   placeOverTheFirstQuarter(fluid, false);
   fluid.setTerrainData(heights.values.data());
   EXPECT_TRUE(fluid.isBlockWet(5, 5));
   EXPECT_FALSE(fluid.isBlockWet(6, 5));
   EXPECT_FALSE(fluid.isBlockWet(4, 4));
   // Level 4 cell (2, 2) holds blocks 4-5: some liquid, not full; level 3 cell (0, 0) likewise.
   EXPECT_FALSE(fluid.isEmpty(4, 2, 2));
   EXPECT_FALSE(fluid.isFull(4, 2, 2));
   EXPECT_TRUE(fluid.isEmpty(4, 3, 3));
   EXPECT_FALSE(fluid.isEmpty(0, 0, 0));
   EXPECT_FALSE(fluid.isFull(0, 0, 0));
   // A block beyond the fluid's 32 blocks is never liquid, and a smaller fluid leaves the
   // cells beyond its blocks empty.
   Fluid small;
   F32 x = 0, y = 0, width = 64, height = 64;
   small.setInfo(x, y, width, height, Fluid::Settings());
   EXPECT_TRUE(small.isBlockWet(1, 1));
   EXPECT_FALSE(small.isBlockWet(2, 0));
   EXPECT_TRUE(small.isEmpty(5, 2, 0));
   EXPECT_TRUE(small.isFull(4, 0, 0));
   EXPECT_FALSE(small.isFull(3, 0, 0));
}

TEST(FluidMaskTest, AFluidFarOutReadsTheTerrainWrappedIntoTheTile)
{
   // The start square saturates at 2^31 - 1, which is terrain column 255; the next is column 0.
   Heights heights;
   heights.wet(255, 0, 255, 255);
   Fluid fluid;
   Fluid::Settings settings;
   settings.surfaceHeight = 10.0f;
   F32 x = 1e30f, y = 0, width = 2048, height = 2048;
   fluid.setInfo(x, y, width, height, settings);
   fluid.setTerrainData(heights.values.data());
   EXPECT_TRUE(fluid.isBlockWet(0, 0));
   EXPECT_FALSE(fluid.isBlockWet(1, 0));
}

// A channel that winds from the block's lower border through the block, and a pond that touches
// nothing: with wet edges removed the whole channel dries, however it turns back on itself,
// and the pond stays.
TEST(FluidMaskTest, RemovingWetEdgesDriesEveryRegionThatReachesTheBorder)
{
   Heights heights;
   heights.wet(8, 0, 9, 100);     // up from the border
   heights.wet(8, 100, 40, 101);  // along
   heights.wet(40, 20, 41, 101);  // back down
   heights.wet(40, 20, 70, 21);   // along again
   heights.wet(70, 20, 71, 110);  // and up, ending inside
   heights.wet(100, 100, 110, 110);
   const struct
   {
      S32 x, y;
      bool channel;
   } blocks[] = {{2, 12, true}, {5, 25, true}, {10, 15, true}, {14, 5, true}, {17, 27, true}, {26, 26, false}};
   for (const bool remove : {false, true})
   {
      Fluid fluid;
      placeOverTheFirstQuarter(fluid, remove);
      fluid.setTerrainData(heights.values.data());
      for (const auto& b : blocks)
         EXPECT_EQ(fluid.isBlockWet(b.x, b.y), !(remove && b.channel)) << b.x << " " << b.y << " remove " << remove;
      EXPECT_FALSE(fluid.isBlockWet(20, 5));
   }
}

TEST(FluidMaskTest, TheWetLevelIsTheSurfacePlusHalfTheWaveAndClampedTo16Bits)
{
   Heights heights;
   heights.values.assign(heights.values.size(), U16(11 * 32)); // ground at 11
   Fluid fluid;
   Fluid::Settings settings;
   settings.surfaceHeight = 10.0f;
   settings.waveMagnitude = 2.0f; // wet below 11
   F32 x = 0, y = 0, width = 32, height = 32;
   fluid.setInfo(x, y, width, height, settings);
   fluid.setTerrainData(heights.values.data());
   EXPECT_FALSE(fluid.isBlockWet(0, 0));
   settings.waveMagnitude = 2.1f;
   fluid.setInfo(x, y, width, height, settings);
   EXPECT_TRUE(fluid.isBlockWet(0, 0));
   // A surface far above the highest height or below the lowest neither wraps nor traps.
   heights.values.assign(heights.values.size(), U16(65535));
   settings.surfaceHeight = 1e30f;
   fluid.setInfo(x, y, width, height, settings);
   EXPECT_FALSE(fluid.isBlockWet(0, 0));
   settings.surfaceHeight = -1e30f;
   heights.values.assign(heights.values.size(), U16(0));
   fluid.setInfo(x, y, width, height, settings);
   EXPECT_FALSE(fluid.isBlockWet(0, 0));
}

struct PointCase
{
   const char* name;
   bool tile;
   F32 x, y;
   bool liquid;
};

void PrintTo(const PointCase& c, std::ostream* out)
{
   *out << c.name;
}

class FluidPointTest : public testing::TestWithParam<PointCase>
{
};

// A fluid of 8-square blocks over the whole tile from square 0, with the block at (3, 2)
// dry: the tile repeats in both directions, and beyond it only while tiling.
const PointCase sPointCases[] = {
   {"InsideTheTile", false, 100, 100, true},
   {"OnTheDryBlock", false, 3 * 64 + 10, 2 * 64 + 10, false},
   {"BeyondTheTileWithoutTiling", false, 2048 + 100, 100, false},
   {"BelowTheTileWithoutTiling", false, -1, 100, false},
   {"BeyondTheTileTiling", true, 2048 + 100, 100, true},
   {"TheDryBlockRepeatsInTheNextTile", true, 2048 + 3 * 64 + 10, 2 * 64 + 10, false},
   {"NegativeCellsWrapIntoTheTile", true, -2048 + 3 * 64 + 10, -4096 + 2 * 64 + 10, false},
   {"JustBelowTheTileWrapsToItsLastBlock", true, -1, -1, true},
   {"FarOutNeitherOverflowsNorTraps", true, -1e30f, 1e30f, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, FluidPointTest, testing::ValuesIn(sPointCases),
                         [](const testing::TestParamInfo<PointCase>& info) { return std::string(info.param.name); });

TEST_P(FluidPointTest, LiquidIsWhereTheBlockUnderThePointHoldsIt)
{
   const PointCase& c = GetParam();
   Heights heights;
   heights.values.assign(heights.values.size(), 0);
   for (S32 y = 2 * 8; y <= 3 * 8; y++)
      for (S32 x = 3 * 8; x <= 4 * 8; x++)
         heights.values[size_t(y) * 256 + size_t(x)] = U16(1000 * 32);
   Fluid fluid;
   Fluid::Settings settings;
   settings.surfaceHeight = 10.0f;
   settings.tile = c.tile;
   F32 x = 0, y = 0, width = 2048, height = 2048;
   fluid.setInfo(x, y, width, height, settings);
   fluid.setTerrainData(heights.values.data());
   ASSERT_FALSE(fluid.isBlockWet(3, 2));
   EXPECT_EQ(fluid.isFluidAtXY(c.x, c.y), c.liquid);
}

TEST(FluidPointTest, SmallBlocksFarOutsideTheFluidHoldNoLiquid)
{
   Fluid fluid;
   F32 x = 1024, y = 1024, width = 32, height = 32;
   fluid.setInfo(x, y, width, height, Fluid::Settings());
   EXPECT_TRUE(fluid.isFluidAtXY(1030, 1030));
   // Far out, the cell wraps into the tile but beyond the fluid's one block.
   EXPECT_FALSE(fluid.isFluidAtXY(-5000, -5000));
   EXPECT_FALSE(fluid.isFluidAtXY(1024 + 1100, 1030));
   // The square size sets the cells: squares of 2 make the same fluid a quarter as large.
   Fluid fine;
   Fluid::Settings settings;
   settings.squareSize = 2;
   settings.terrainWorldSize = 512;
   x = 256, y = 256, width = 8, height = 8;
   fine.setInfo(x, y, width, height, settings);
   EXPECT_TRUE(fine.isFluidAtXY(260, 260));
   EXPECT_FALSE(fine.isFluidAtXY(266, 260));
}

TEST(FluidTest, TheDistanceFadeRunsFrom75To150)
{
   const struct
   {
      F32 distance, weight;
   } cases[] = {{0, 1}, {74.9f, 1}, {75, 1}, {112.5f, 0.5f}, {150, 0}, {151, 0}};
   for (const auto& c : cases)
      EXPECT_FLOAT_EQ(Fluid::distanceFade(c.distance), c.weight) << c.distance;
}

TEST(FluidTest, OpacityAndEnvironmentIntensityAreClampedAndNaNIsNone)
{
   Fluid fluid;
   Fluid::Settings settings;
   F32 x = 0, y = 0, width = 32, height = 32;
   settings.surfaceOpacity = 3.0f;
   settings.envMapIntensity = -1.0f;
   fluid.setInfo(x, y, width, height, settings);
   EXPECT_EQ(fluid.getSurfaceOpacity(), 1.0f);
   EXPECT_EQ(fluid.getEnvMapIntensity(), 0.0f);
   settings.surfaceOpacity = std::nanf("");
   fluid.setInfo(x, y, width, height, settings);
   EXPECT_EQ(fluid.getSurfaceOpacity(), 0.0f);
}

// ---- The mesh ---------------------------------------------------------------------------------------

/// A fluid of the settings over the given terrain-coordinate rectangle, viewed from the eye at a
/// fixed time, its mesh built.
struct Mesh
{
   Fluid fluid;
   bool submerged = false;

   Mesh(F32 x, F32 y, F32 width, F32 height, const Fluid::Settings& settings, const Point3F& eye, F32 time = 1.25f)
   {
      fluid.setInfo(x, y, width, height, settings);
      fluid.setEyePosition(eye);
      fluid.setTime(time);
      fluid.buildMesh(submerged);
   }

   static const Fluid::Vertex* find(F32 x, F32 y)
   {
      for (U32 i = 0; i < Fluid::getVertexCount(); i++)
      {
         const Fluid::Vertex& v = Fluid::getVertices()[i];
         if (v.position[0] == x && v.position[1] == y)
            return &v;
      }
      return nullptr;
   }
};

Fluid::Settings surfaceAt10()
{
   Fluid::Settings settings;
   settings.surfaceHeight = 10.0f;
   return settings;
}

TEST(FluidMeshTest, FromFarAboveEveryBlockOfTheNineTilesIsFiveVertices)
{
   // 32 x 32 blocks per tile, nine tiles, all beyond 150 units.
   Mesh mesh(0, 0, 2048, 2048, surfaceAt10(), Point3F(1024, 1024, 5000));
   EXPECT_EQ(Fluid::getVertexCount(), 9u * 1024u * 5u);
   EXPECT_EQ(Fluid::getIndexCount(), 9u * 1024u * 12u);
   EXPECT_EQ(Fluid::getFlushCount(), 0u);
   EXPECT_FALSE(mesh.submerged);
   // The tiles lie around the eye's own tile, whatever the fluid's tile flag says.
   EXPECT_NE(Mesh::find(-2048, -2048), nullptr);
   EXPECT_NE(Mesh::find(4096 - 64, 4096 - 64), nullptr);
   EXPECT_EQ(Mesh::find(4096 + 64, 0), nullptr);
}

TEST(FluidMeshTest, TheFrustumCullsBlocksWhollyOutsideOnePlane)
{
   Fluid fluid;
   F32 x = 0, y = 0, width = 2048, height = 2048;
   fluid.setInfo(x, y, width, height, surfaceAt10());
   // Only x > 1000 is inside; the other five planes hold everything.
   PlaneF planes[6];
   for (PlaneF& plane : planes)
      plane.set(0, 0, 0, 1);
   planes[2].set(1, 0, 0, -1000);
   fluid.setFrustumPlanes(planes);
   fluid.setEyePosition(Point3F(1024, 1024, 5000));
   fluid.setTime(0);
   bool submerged = false;
   fluid.buildMesh(submerged);
   ASSERT_GT(Fluid::getVertexCount(), 0u);
   for (U32 i = 0; i < Fluid::getVertexCount(); i++)
      ASSERT_GE(Fluid::getVertices()[i].position[0], 960.0f) << i; // the block straddling 1000 starts at 960
   // Tiles to the right: 16.5 columns of blocks in the eye's tile and all of the next.
   EXPECT_EQ(Fluid::getVertexCount(), 3u * (17u + 32u) * 32u * 5u);
}

U32 vertexCountOfTheEyesBlock(const Point3F& eye)
{
   // One small block at the origin; the eight other tiles' copies are beyond 150 units.
   Mesh mesh(0, 0, 32, 32, surfaceAt10(), eye);
   return Fluid::getVertexCount() - 8 * 5;
}

TEST(FluidMeshTest, TheBlockFormFollowsItsCornersWeights)
{
   // All corners within 75: the 5 x 5 block; all within 150: the same, morphed; a left edge
   // within 150 and the right beyond: the seam form with three vertices on that edge; all
   // beyond: five vertices.
   EXPECT_EQ(vertexCountOfTheEyesBlock(Point3F(16, 16, 30)), 25u);
   EXPECT_EQ(vertexCountOfTheEyesBlock(Point3F(16, 16, 100)), 25u);
   EXPECT_EQ(vertexCountOfTheEyesBlock(Point3F(-130, 16, 10)), 8u);
   EXPECT_EQ(vertexCountOfTheEyesBlock(Point3F(16, 16, 200)), 5u);
}

TEST(FluidMeshTest, NeighbouringBlocksOfEveryFormMeetWithoutCracks)
{
   // Waves, and the eye low over the water so that every form appears: wherever two blocks share
   // an edge point, both have a vertex there with the same height and environment coordinates.
   Fluid::Settings settings = surfaceAt10();
   settings.waveMagnitude = 4.0f;
   Mesh mesh(0, 0, 1024, 1024, settings, Point3F(500, 520, 14));
   std::map<std::pair<F32, F32>, std::vector<const Fluid::Vertex*>> at;
   for (U32 i = 0; i < Fluid::getVertexCount(); i++)
   {
      const Fluid::Vertex& v = Fluid::getVertices()[i];
      at[{v.position[0], v.position[1]}].push_back(&v);
   }
   const F32 block = mesh.fluid.getBlockSize();
   const auto hasBlock = [&](F32 x0, F32 y0) { return at.count({x0 + block / 2, y0 + block / 2}) > 0; };
   U32 shared = 0;
   for (const auto& [xy, vertices] : at)
   {
      const F32 fx = std::fmod(xy.first, block), fy = std::fmod(xy.second, block);
      const bool onX = fx == 0, onY = fy == 0;
      if (onX == onY)
         continue; // a block corner or a point inside a block
      // The two blocks on either side of the edge.
      const F32 x0 = xy.first - fx, y0 = xy.second - fy;
      const bool both = onX ? hasBlock(x0 - block, y0) && hasBlock(x0, y0) : hasBlock(x0, y0 - block) && hasBlock(x0, y0);
      if (!both)
         continue;
      ASSERT_EQ(vertices.size(), 2u) << xy.first << " " << xy.second;
      EXPECT_EQ(vertices[0]->position[2], vertices[1]->position[2]) << xy.first << " " << xy.second;
      EXPECT_EQ(vertices[0]->envCoord[0], vertices[1]->envCoord[0]);
      EXPECT_EQ(vertices[0]->envCoord[1], vertices[1]->envCoord[1]);
      shared++;
   }
   EXPECT_GT(shared, 100u);
}

TEST(FluidMeshTest, AMeshPastTheIndexLimitStartsAgainAndStaysWithinIt)
{
   // Squares of 1: 32 x 32 blocks of 4 units in each of nine abutting tiles of 128 units, over
   // 4,000 of them within 150 units of the eye and so of 25 vertices: far more than 16-bit
   // indices reach.
   Fluid::Settings settings = surfaceAt10();
   settings.squareSize = 1;
   settings.terrainWorldSize = 128;
   Mesh mesh(0, 0, 128, 128, settings, Point3F(64, 64, 11));
   EXPECT_GE(Fluid::getFlushCount(), 1u);
   ASSERT_LE(Fluid::getVertexCount(), 65535u);
   for (U32 i = 0; i < Fluid::getIndexCount(); i++)
      ASSERT_LT(Fluid::getIndices()[i], Fluid::getVertexCount()) << i;
}

TEST(FluidMeshTest, AnEyeJustUnderTheSurfaceKeepsItAQuarterUnitAbove)
{
   // Flat water at 10 and the eye at 9.9: within one step (8 units) the surface is at the eye
   // + 0.25, over the next step it blends back, beyond two steps it is the water.
   Mesh mesh(0, 0, 1024, 1024, surfaceAt10(), Point3F(512, 512, 9.9f));
   EXPECT_TRUE(mesh.submerged);
   const Fluid::Vertex* centre = Mesh::find(512, 512);
   const Fluid::Vertex* blend = Mesh::find(520, 520); // 11.3 units away: in the second step
   const Fluid::Vertex* beyond = Mesh::find(512, 512 + 24);
   ASSERT_TRUE(centre && blend && beyond);
   EXPECT_FLOAT_EQ(centre->position[2], 9.9f + 0.25f);
   const F32 k = (16.0f - std::sqrt(128.0f + 0.01f)) / 8.0f;
   EXPECT_NEAR(blend->position[2], 10.0f * (1 - k) + (9.9f + 0.25f) * k, 1e-4f);
   EXPECT_FLOAT_EQ(beyond->position[2], 10.0f);

   // Above the water the surface keeps below the eye.
   Mesh above(0, 0, 1024, 1024, surfaceAt10(), Point3F(512, 512, 10.1f));
   EXPECT_FALSE(above.submerged);
   EXPECT_FLOAT_EQ(Mesh::find(512, 512)->position[2], 10.1f - 0.25f);
}

TEST(FluidMeshTest, VertexValuesMatchTheFloat32Reference)
{
   Fluid::Settings settings = surfaceAt10();
   settings.waveMagnitude = 2.0f;
   settings.envMapIntensity = 1.0f;
   Mesh mesh(0, 0, 32, 32, settings, Point3F(16, 16, 60));
   const Fluid::Vertex* v = Mesh::find(8, 16);
   ASSERT_NE(v, nullptr);
   const F32 tolerance = 1e-5f;
   EXPECT_NEAR(v->position[2], 10.9421139f, tolerance);
   EXPECT_NEAR(v->envCoord[0], 0.48921904f, tolerance);
   EXPECT_NEAR(v->envCoord[1], 0.505097747f, tolerance);
   EXPECT_NEAR(v->color[3], 0.451680452f, tolerance);
   EXPECT_NEAR(v->surface[0], 12.4506264f, tolerance * 10);
   EXPECT_NEAR(v->surface[1], 24.9590855f, tolerance * 10);
   EXPECT_NEAR(v->shore[0], 14.9506264f, tolerance * 10);
   EXPECT_NEAR(v->shore[1], 29.9590855f, tolerance * 10);
   EXPECT_FLOAT_EQ(v->depthCoord[0], 0.25f);
   EXPECT_FLOAT_EQ(v->depthCoord[1], 0.5f);
}

TEST(FluidMeshTest, AStillDistortionTimeNotAbove0GivesFiniteCoordinates)
{
   Fluid::Settings settings = surfaceAt10();
   settings.distortTime = 0.0f;
   Mesh mesh(0, 0, 32, 32, settings, Point3F(16, 16, 20));
   for (U32 i = 0; i < Fluid::getVertexCount(); i++)
   {
      const Fluid::Vertex& v = Fluid::getVertices()[i];
      ASSERT_TRUE(std::isfinite(v.surface[0]) && std::isfinite(v.envCoord[0]) && std::isfinite(v.color[3])) << i;
   }
}
} // namespace
