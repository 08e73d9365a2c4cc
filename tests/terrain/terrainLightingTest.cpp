// The terrain's light map: the pixel packing, the light on flat ground, the shadows a ridge casts
// along each sweep direction (also across the block's wrap), and the generate level's limits;
// the renderer's test of which dynamic lights reach a grid square.
#include "terrainTestFile.h"
#include "terrainTestFixture.h"
#include "terrain/terrRender.h"

#include <memory>

namespace
{
const U32 Side = TerrainBlock::BlockSize;
const ColorF Grey(0.8f, 0.8f, 0.8f, 1.0f);
const ColorF Ambient(0.35f, 0.35f, 0.35f, 1.0f);

/// 0.35 x 31 = 10.85: 10 in every channel.
const U16 AmbientPixel = U16(1 | 10 << 1 | 10 << 6 | 10 << 11);

/// A client-side block (it has a light map) over the given heights.
class TerrainLightingTest : public TerrainTest
{
protected:
   void TearDown() override
   {
      mBlock.reset();
      Con::setIntVariable("$pref::sceneLighting::terrainGenerateLevel", 0);
      TerrainTest::TearDown();
   }

   TerrainBlock* block(const std::vector<U16>& heights)
   {
      mBlock.reset(new TerrainBlock);
      setTestTerrainHeights(mBlock.get(), heights);
      mBlock->createLightMap();
      return mBlock.get();
   }

   static std::vector<U16> flat() { return std::vector<U16>(Side * Side, 0); }

   /// Flat ground with a ridge 50 units high along one grid column (or row).
   static std::vector<U16> ridge(U32 line, bool alongY)
   {
      std::vector<U16> heights = flat();
      for (U32 i = 0; i < Side; i++)
         heights[alongY ? i * Side + line : line * Side + i] = 50 * 32;
      return heights;
   }

   U16 pixel(U32 x, U32 y) const
   {
      const U8* p = mBlock->getLightMap()->getAddress(S32(x), S32(y));
      return U16(p[0] | p[1] << 8);
   }

   /// Every pixel of the map equals value.
   ::testing::AssertionResult allPixels(U16 value) const
   {
      for (U32 y = 0; y < TerrainBlock::LightMapSize; y++)
         for (U32 x = 0; x < TerrainBlock::LightMapSize; x++)
            if (pixel(x, y) != value)
               return ::testing::AssertionFailure()
                      << "pixel (" << x << ", " << y << ") is 0x" << std::hex << pixel(x, y) << ", not 0x" << value;
      return ::testing::AssertionSuccess();
   }

   std::vector<U8> mapBytes() const
   {
      const U8* p = mBlock->getLightMap()->getAddress(0, 0);
      return std::vector<U8>(p, p + TerrainBlock::LightMapSize * TerrainBlock::LightMapSize * 2);
   }

   std::unique_ptr<TerrainBlock> mBlock;
};
} // namespace

TEST(TerrainLightmapPixelTest, PacksClampedChannelsAboveTheAlphaBit)
{
   EXPECT_EQ(packLightmapPixel(1.0f, 0.5f, 0.0f, 1.0f), 0x03FF);
   EXPECT_EQ(packLightmapPixel(0.75f, 0.75f, 0.75f, 0.0f), 0xBDEF);
   EXPECT_EQ(packLightmapPixel(1.15f, 1.15f, 1.15f, 9.0f), 0xFFFF);
   EXPECT_EQ(packLightmapPixel(-1.0f, 2.0f, 0.5f, 0.0f), U16(1 | 31 << 6 | 15 << 11));
   EXPECT_EQ(packLightmapPixel(std::nanf(""), 0.0f, 0.0f, 0.0f), 0x0001);
}

namespace
{
struct FlatCase
{
   const char* name;
   ColorF color;
   ColorF ambient;
   Point3F direction; // used as given, not normalised
   U16 pixel;
};

void PrintTo(const FlatCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainFlatLightTest : public TerrainLightingTest, public ::testing::WithParamInterface<FlatCase>
{
};
} // namespace

// On flat ground every lexel takes colour x -(n . d) + ambient, the same in every pixel.
TEST_P(TerrainFlatLightTest, LightsEveryPixelAlike)
{
   const FlatCase& c = GetParam();
   block(flat())->relight(c.color, c.ambient, c.direction);
   EXPECT_TRUE(allPixels(c.pixel));
}

INSTANTIATE_TEST_SUITE_P(
   Lights, TerrainFlatLightTest,
   ::testing::Values(FlatCase{"terraformer", Grey, Ambient, Point3F(0.5f, 0.5f, -0.5f), 0xBDEF},
                     FlatCase{"saturated", Grey, Ambient, Point3F(1, 0, -1), 0xFFFF},
                     FlatCase{"colour", ColorF(1, 0.5f, 0, 1), ColorF(0, 0, 0, 1), Point3F(0, -1, -1), 0x03FF},
                     FlatCase{"fromBelow", Grey, Ambient, Point3F(-1, 0, 1), AmbientPixel}),
   [](const ::testing::TestParamInfo<FlatCase>& info) { return std::string(info.param.name); });

TEST_F(TerrainLightingTest, ALightStraightDownOrUpChangesNothing)
{
   TerrainBlock* terrain = block(ridge(100, true));
   U8* bits = terrain->getLightMap()->getAddress(0, 0);
   for (U32 i = 0; i < TerrainBlock::LightMapSize * TerrainBlock::LightMapSize * 2; i++)
      bits[i] = U8(i * 13);
   const std::vector<U8> before = mapBytes();
   terrain->relight(Grey, Ambient, Point3F(0, 0, -1));
   terrain->relight(Grey, Ambient, Point3F(0, 0, 1));
   EXPECT_EQ(mapBytes(), before);
}

TEST_F(TerrainLightingTest, AServerBlockHasNoLightMapToLight)
{
   std::unique_ptr<TerrainBlock> server(new TerrainBlock);
   setTestTerrainHeights(server.get(), flat());
   EXPECT_EQ(server->getLightMap(), nullptr);
   server->relight(Grey, Ambient, Point3F(1, 0, -1));
}

namespace
{
struct RidgeCase
{
   const char* name;
   U32 line;          // the ridge's grid column (or row)
   bool alongY;       // the ridge runs along y (a column), lit along x
   Point3F direction;
   S32 firstShadow;   // pixels along the sweep from firstShadow to firstLit - step are in shadow
   S32 firstLit;
};

void PrintTo(const RidgeCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainRidgeShadowTest : public TerrainLightingTest, public ::testing::WithParamInterface<RidgeCase>
{
};
} // namespace

// A ridge 50 high casts its shadow down-light: zStep is -4 per lexel (4 units of 8 / 2 per lexel
// at level 0), so the shadow line falls below the ground ceil(50 / 4) = 13 lexels from the ridge
// top; shadowed pixels hold the ambient colour alone, the flat ground past them full light. Every
// line across the sweep sees the same.
TEST_P(TerrainRidgeShadowTest, CastsAShadowOfTheHeightOverZStep)
{
   const RidgeCase& c = GetParam();
   block(ridge(c.line, c.alongY))->relight(Grey, Ambient, c.direction);
   const S32 step = c.firstLit > c.firstShadow ? 1 : -1;
   const S32 length = S32(TerrainBlock::LightMapSize);
   for (const U32 across : {0u, 77u, 511u})
   {
      SCOPED_TRACE(across);
      auto at = [&](S32 along) {
         const U32 a = U32((along % length + length) % length);
         return c.alongY ? pixel(a, across) : pixel(across, a);
      };
      for (S32 p = c.firstShadow; p != c.firstLit; p += step)
         EXPECT_EQ(at(p), AmbientPixel) << "pixel " << p;
      EXPECT_EQ(at(c.firstLit), 0xFFFF) << "pixel " << c.firstLit;
      EXPECT_EQ(at(c.firstLit + 20 * step), 0xFFFF);
   }
}

INSTANTIATE_TEST_SUITE_P(
   Sweeps, TerrainRidgeShadowTest,
   ::testing::Values(RidgeCase{"east", 128, true, Point3F(1, 0, -1), 257, 269},
                     RidgeCase{"west", 128, true, Point3F(-1, 0, -1), 255, 243},
                     RidgeCase{"north", 128, false, Point3F(0, 1, -1), 257, 269},
                     RidgeCase{"south", 128, false, Point3F(0, -1, -1), 255, 243},
                     RidgeCase{"slantedEast", 128, true, Point3F(1, 0.5f, -1), 257, 269},
                     // The sweep is primed over a whole wrap: a ridge near the block's east edge
                     // shadows its west edge.
                     RidgeCase{"acrossTheWrap", 254, true, Point3F(1, 0, -1), 509, 521}),
   [](const ::testing::TestParamInfo<RidgeCase>& info) { return std::string(info.param.name); });

// The normal at a grid point is that of the triangle of its square touching it, straight up when
// the square is empty: on a slope of 45 degrees, a square with empty squares all around its
// corners is lit as flat ground, its neighbours as the slope.
TEST_F(TerrainLightingTest, GridPointsOfEmptySquaresFacePlainlyUp)
{
   std::vector<U16> slope(Side * Side);
   for (U32 i = 0; i < Side * Side; i++)
      slope[i] = U16((i % Side) * 8 * 32);
   TerrainBlock* terrain = block(slope);
   TerrainFile* file = terrain->getTerrainFile();
   for (S32 y = 99; y <= 101; y++)
      for (S32 x = 99; x <= 101; x++)
         file->mMaterialMap[TerrainFile::squareIndex(x, y)].flags |= TerrainFile::EmptySquare;
   file->updateGridEmptyFlags();
   terrain->relight(ColorF(1, 1, 1, 1), ColorF(0, 0, 0, 1), Point3F(0, 1, -1));
   // Square (100, 100) holds pixels 200 and 201 on each axis: normal (0, 0, 1), k = -1.
   EXPECT_EQ(pixel(200, 200), 0xFFFF);
   EXPECT_EQ(pixel(201, 201), 0xFFFF);
   // Far from the holes the slope's normal (-1, 0, 1) / sqrt(2) gives k = -0.707: 21 of 31.
   EXPECT_EQ(pixel(40, 200), U16(1 | 21 << 1 | 21 << 6 | 21 << 11));
}

// With the lexels of one pixel averaged, flat ground gives the same pixel at finer levels.
TEST_F(TerrainLightingTest, FinerLevelsAverageToTheSameFlatPixel)
{
   for (const S32 level : {0, 1, 2})
   {
      Con::setIntVariable("$pref::sceneLighting::terrainGenerateLevel", level);
      block(flat())->relight(Grey, Ambient, Point3F(0.5f, 0.5f, -0.5f));
      EXPECT_TRUE(allPixels(0xBDEF)) << "level " << level;
   }
}

namespace
{
class TerrainLightingSlowTest : public TerrainLightingTest
{
protected:
   std::vector<U8> ridgeAtLevel(S32 level)
   {
      Con::setIntVariable("$pref::sceneLighting::terrainGenerateLevel", level);
      block(ridge(128, true))->relight(Grey, Ambient, Point3F(1, 0.25f, -0.5f));
      return mapBytes();
   }
};
} // namespace

// The generate level is read as 0 to 4: 7 lights as 4 does, -3 as 0 does, and 4 is finer than 3;
// flat ground keeps its pixel at level 3 too.
TEST_F(TerrainLightingSlowTest, GenerateLevelsAreClampedTo0To4)
{
   const std::vector<U8> four = ridgeAtLevel(4);
   EXPECT_EQ(ridgeAtLevel(7), four);
   EXPECT_NE(ridgeAtLevel(3), four);
   EXPECT_EQ(ridgeAtLevel(-3), ridgeAtLevel(0));
   Con::setIntVariable("$pref::sceneLighting::terrainGenerateLevel", 3);
   block(flat())->relight(Grey, Ambient, Point3F(0.5f, 0.5f, -0.5f));
   EXPECT_TRUE(allPixels(0xBDEF));
}

namespace
{
/// A light of the renderer's frame array.
void setLight(U32 index, const Point3F& position, F32 radius)
{
   TerrainRender::TerrainDynamicLight& light = TerrainRender::gDynamicLights[index];
   light.position = position;
   light.radius = radius;
   light.radiusSquared = radius * radius;
}
} // namespace

// A square of level 2 at (8, 4) with squareSize 8 in the tile at x offset 2048 spans x 2112 to
// 2144, y 32 to 64 and its height range on z: the lights of the mask whose sphere reaches that
// box stay in it, the others and the lights outside the mask do not.
TEST(TerrainSquareLightsTest, KeepsTheMasksLightsThatReachTheSquaresBox)
{
   TerrainRender::gSquareSize = 8;
   TerrainRender::gBlockOffset.set(2048, 0);
   QuadSquare square = {};
   square.minHeight = 10 * 32;
   square.maxHeight = 20 * 32;
   setLight(0, Point3F(2120, 40, 15), 1);      // inside the box
   setLight(1, Point3F(2100, 40, 15), 12.5f);  // 12 to the west: reaches
   setLight(2, Point3F(2100, 40, 15), 12);     // the same, radius not greater than the distance
   setLight(3, Point3F(2150, 70, 26), 10);     // 6 away on each axis: 10.39 away
   setLight(4, Point3F(2150, 70, 26), 10.5f);
   setLight(5, Point3F(2120, 40, 15), 100);    // not in the mask
   setLight(31, Point3F(2120, 40, 5), 5.5f);   // 5 below
   TerrainRender::gDynamicLightCount = 32;
   const U32 mask = 0x1F | 1u << 31;
   EXPECT_EQ(TerrainRender::testSquareLights(square, 2, 8, 4, mask), 0x13u | 1u << 31);
   EXPECT_EQ(TerrainRender::testSquareLights(square, 2, 8, 4, 0), 0u);
   TerrainRender::gBlockOffset.set(0, 0);
   EXPECT_EQ(TerrainRender::testSquareLights(square, 2, 8, 4, mask), 0u);
   TerrainRender::gDynamicLightCount = 0;
}
