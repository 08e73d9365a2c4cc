// The terrain texture blender: the light table and the alpha sums as fixed integers, the tiled
// material layout, wrapping at the block's last row and column, the mip chain of each level,
// squares without material, and the SSE2 kernels against the plain ones on random input.
#include "terrain/terrBlender.h"
#include "terrain/terrFile.h"

#include <algorithm>
#include <array>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace
{
const U32 Side = TerrainFile::BlockSize;
const U32 LightSide = TerrainBlender::LightMapSide;

U16 pack(U32 r, U32 g, U32 b, U32 bit0)
{
   return U16((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3) << 1 | bit0);
}

/// A light-map texel with the same value c in all three channels.
U16 greyLight(U32 c)
{
   return U16(1 | c << 1 | c << 6 | c << 11);
}

/// Every kernel table the build has, by name.
std::vector<std::pair<std::string, const TerrainBlender::Kernels*>> kernelTables()
{
   std::vector<std::pair<std::string, const TerrainBlender::Kernels*>> tables = {{"scalar", &TerrainBlender::ScalarKernels}};
   if (TerrainBlender::sse2Kernels())
      tables.push_back({"sse2", TerrainBlender::sse2Kernels()});
   return tables;
}

/// Materials, alpha maps, grid flags and a light map for one blender, with its output chain.
class BlenderFixture
{
public:
   explicit BlenderFixture(U32 count) : mAlpha(count, std::vector<U8>(Side * Side, 0)), mGrid(Side * Side)
   {
      for (QuadSquare& square : mGrid)
         square = QuadSquare{0, 0, 0, 0};
      mLight.assign(LightSide * LightSide, greyLight(16));
      for (U32 level = 0; level < TerrainBlender::OutputLevels; level++)
      {
         const U32 side = TerrainBlender::OutputSide >> level;
         mOutput.emplace_back(side * side, 0);
      }
   }

   /// Material m present on every grid square.
   void presentEverywhere(U32 m)
   {
      for (QuadSquare& square : mGrid)
         square.flags = U16(square.flags | (8u << m));
   }

   /// Uniform material textures of the given colours, every level.
   void uniformMaterials(std::unique_ptr<TerrainBlender>& blender, const std::vector<std::array<U8, 3>>& colours)
   {
      for (U32 m = 0; m < colours.size(); m++)
         setMaterial(blender, m, [&](U32, U32) { return colours[m]; });
   }

   /// Material m's texels from a function of the level-0 texel (x, y); lower levels sample it.
   template <class F> void setMaterial(std::unique_ptr<TerrainBlender>& blender, U32 m, F texel)
   {
      std::vector<std::vector<U8>> levels(TerrainBlender::SourceLevels);
      const U8* pointers[TerrainBlender::SourceLevels];
      for (U32 level = 0; level < TerrainBlender::SourceLevels; level++)
      {
         const U32 side = TerrainBlender::MaterialSide >> level;
         levels[level].resize(side * side * 3);
         for (U32 y = 0; y < side; y++)
            for (U32 x = 0; x < side; x++)
            {
               const std::array<U8, 3> c = texel(x << level, y << level);
               std::copy(c.begin(), c.end(), levels[level].begin() + (y * side + x) * 3);
            }
         pointers[level] = levels[level].data();
      }
      blender->setMaterialTexture(m, pointers);
   }

   std::unique_ptr<TerrainBlender> make(U32 count)
   {
      std::vector<const U8*> maps;
      for (U32 m = 0; m < count && m < mAlpha.size(); m++)
         maps.push_back(mAlpha[m].data());
      return std::make_unique<TerrainBlender>(count, TerrainBlender::SourceLevels, maps.data(), mGrid.data());
   }

   void build(const TerrainBlender& blender, S32 x, S32 y, U32 level)
   {
      U16* levels[TerrainBlender::OutputLevels];
      for (U32 i = 0; i < TerrainBlender::OutputLevels; i++)
         levels[i] = mOutput[i].data();
      blender.buildTexture(x, y, level, mLight.data(), levels);
   }

   U16 out(U32 level, U32 x, U32 y) const { return mOutput[level][y * (TerrainBlender::OutputSide >> level) + x]; }

   std::vector<std::vector<U8>> mAlpha;
   std::vector<QuadSquare> mGrid;
   std::vector<U16> mLight;
   std::vector<std::vector<U16>> mOutput;
};

// ---- Light ---------------------------------------------------------------------------------------

struct LightCase
{
   const char* name;
   U8 byte;
   U32 light;
   U32 output;
};

void PrintTo(const LightCase& c, std::ostream* out)
{
   *out << c.name;
}

class TerrainBlenderLightTest : public ::testing::TestWithParam<LightCase>
{
};

// A uniformly lit quarter scales each byte to min(255, 4 x ((b x c x 1024) >> 16)): level 0
// packs it with bit 0 set, level 1 (the mean of four equal texels) with bit 0 clear; a level-6
// texel lit by one light-map texel gives the same byte.
TEST_P(TerrainBlenderLightTest, ScalesEachByteByTheLightValue)
{
   const LightCase& c = GetParam();
   for (const auto& [name, kernels] : kernelTables())
   {
      SCOPED_TRACE(name);
      std::vector<U8> source(16 * 16 * 4);
      for (U32 i = 0; i < 16 * 16; i++)
         source[i * 4] = source[i * 4 + 1] = source[i * 4 + 2] = c.byte;
      std::vector<U16> level0(16 * 16, 0), level1(8 * 8, 0);
      TerrainBlender::LightQuarterArgs args;
      for (U16& light : args.light)
         light = greyLight(c.light);
      args.log2Side = 4;
      args.sourceStride = 16;
      args.level0Stride = 16;
      args.level1Stride = 8;
      kernels->lightQuarter(level0.data(), level1.data(), source.data(), args);
      for (U16 texel : level0)
         ASSERT_EQ(texel, pack(c.output, c.output, c.output, 1));
      for (U16 texel : level1)
         ASSERT_EQ(texel, pack(c.output, c.output, c.output, 0));
   }
   EXPECT_EQ(TerrainBlender::lightTexel(std::array<U8, 4>{c.byte, c.byte, c.byte, 0}.data(), greyLight(c.light)),
             pack(c.output, c.output, c.output, 0));
}

INSTANTIATE_TEST_SUITE_P(Table, TerrainBlenderLightTest,
                         ::testing::Values(LightCase{"nearlyDoubled", 100, 31, 192}, LightCase{"neutral", 100, 16, 100},
                                           LightCase{"greyBitmap", 100, 15, 92}, LightCase{"saturated", 255, 31, 255},
                                           LightCase{"black", 180, 0, 0}, LightCase{"blackFromWhite", 255, 0, 0}),
                         [](const ::testing::TestParamInfo<LightCase>& info) { return std::string(info.param.name); });

// Each light channel scales its own byte: bits 1-5 the first (red), 6-10 the second, 11-15 the
// third, and the output packs red high.
TEST(TerrainBlenderTest, LightChannelsScaleTheirOwnBytes)
{
   const U8 texel[4] = {200, 200, 200, 0};
   const U16 light = U16(31 << 1 | 16 << 6 | 0 << 11);
   // 200 x 31 x 1024 >> 16 = 96 -> 255 (saturated); 200 at 16 -> 200; blue at 0 -> 0.
   EXPECT_EQ(TerrainBlender::lightTexel(texel, light), pack(255, 200, 0, 0));
}

// The light weights are bilinear over the quarter: the top-left texel takes the top-left light
// alone, and a quarter lit 0 on the left and 31 on the right darkens to the left.
TEST(TerrainBlenderTest, LightIsInterpolatedAcrossTheQuarter)
{
   for (const auto& [name, kernels] : kernelTables())
   {
      SCOPED_TRACE(name);
      std::vector<U8> source(4 * 4 * 4, 0);
      for (U32 i = 0; i < 16; i++)
         source[i * 4] = source[i * 4 + 1] = source[i * 4 + 2] = 255;
      std::vector<U16> level0(16), level1(4);
      TerrainBlender::LightQuarterArgs args = {{greyLight(0), greyLight(31), greyLight(0), greyLight(31)}, 2, 4, 4, 2};
      kernels->lightQuarter(level0.data(), level1.data(), source.data(), args);
      // Column c weighs c x ((31744 - 0) >> 2) = 7936 c: v = 255 x 7936 c >> 16 = 30, 61, 92.
      const U32 bytes[4] = {0, 120, 244, 255};
      for (U32 row = 0; row < 4; row++)
         for (U32 column = 0; column < 4; column++)
            EXPECT_EQ(level0[row * 4 + column], pack(bytes[column], bytes[column], bytes[column], 1)) << row << column;
   }
}

// ---- Blending ------------------------------------------------------------------------------------

/// The bytes a blend kernel writes for T = 4 from uniform tiles and per-material corner alphas.
std::vector<U8> blendUniform(const TerrainBlender::Kernels& kernels, const std::vector<U8>& bytes,
                             const std::vector<std::array<U8, 4>>& alphas)
{
   const U32 count = U32(bytes.size());
   std::vector<std::vector<U8>> tiles(count, std::vector<U8>(16 * 4, 0));
   std::vector<std::vector<U8>> maps(count, std::vector<U8>(4));
   std::vector<const U8*> tilePointers, mapPointers;
   for (U32 k = 0; k < count; k++)
   {
      for (U32 i = 0; i < 16; i++)
         tiles[k][i * 4] = tiles[k][i * 4 + 1] = tiles[k][i * 4 + 2] = bytes[k];
      std::copy(alphas[k].begin(), alphas[k].end(), maps[k].begin());
      tilePointers.push_back(tiles[k].data());
      mapPointers.push_back(maps[k].data());
   }
   const U32 corners[4] = {0, 1, 2, 3};
   std::vector<U8> scratch(16 * 4, 0xEE);
   auto kernel = count == 4 ? kernels.blendFour : count == 3 ? kernels.blendThree : kernels.blendTwo;
   kernel(scratch.data(), 2, corners, tilePointers.data(), mapPointers.data());
   return scratch;
}

// A material of alpha 255 at every corner beside one of alpha 0 gives 2 x ((b x 32640) >> 16),
// just below b; two materials at 255 each sum past 255 and wrap modulo 256 (the sums are taken
// as bytes on purpose); the fourth byte of every texel stays 0.
TEST(TerrainBlenderTest, ContributionsAreHighHalvesSummedAsBytesAndDoubled)
{
   const std::array<U8, 4> full = {255, 255, 255, 255}, none = {0, 0, 0, 0};
   for (const auto& [name, kernels] : kernelTables())
   {
      SCOPED_TRACE(name);
      std::vector<U8> one = blendUniform(*kernels, {255, 77}, {full, none});
      std::vector<U8> hundred = blendUniform(*kernels, {100, 77}, {full, none});
      std::vector<U8> wrapped = blendUniform(*kernels, {255, 255}, {full, full});
      std::vector<U8> three = blendUniform(*kernels, {200, 100, 50}, {full, full, full});
      for (U32 i = 0; i < 16; i++)
      {
         EXPECT_EQ(one[i * 4], 254);
         EXPECT_EQ(hundred[i * 4 + 1], 98); // (100 x 32640) >> 16 = 49
         EXPECT_EQ(wrapped[i * 4 + 2], 252); // (127 + 127) x 2 = 508, modulo 256
         EXPECT_EQ(three[i * 4], U8((99 + 49 + 24) * 2)); // 344 modulo 256 = 88
         EXPECT_EQ(one[i * 4 + 3], 0);
      }
   }
}

// The weights run bilinearly from the corners: texel (row r, column c) of a T x T square takes
// L + c x ((R - L) >> log2 T), with L and R stepping down the left and right sides.
TEST(TerrainBlenderTest, WeightsStepFromTheCornersAcrossTheSquare)
{
   for (const auto& [name, kernels] : kernelTables())
   {
      SCOPED_TRACE(name);
      // Alpha 0 at (x, y), 255 at (x + 1, y), 0 at (x, y + 1), 255 at (x + 1, y + 1).
      std::vector<U8> out = blendUniform(*kernels, {255, 0}, {{0, 255, 0, 255}, {0, 0, 0, 0}});
      // Weights 0, 8160, 16320, 24480 along each row: 2 x (255 w >> 16) = 0, 62, 126, 190.
      const U8 expected[4] = {0, 62, 126, 190};
      for (U32 row = 0; row < 4; row++)
         for (U32 column = 0; column < 4; column++)
            EXPECT_EQ(out[(row * 4 + column) * 4], expected[column]) << row << column;
   }
}

// ---- The texture build ---------------------------------------------------------------------------

// One material shows its own texels unchanged (lit at 16): texel (x, y) of the material lands in
// grid square (x / 32, y / 32) modulo 8 at texel (x mod 32, y mod 32), red packed high; grid
// squares eight apart repeat it.
TEST(TerrainBlenderTest, OneMaterialShowsItsTiledTexelsExactly)
{
   BlenderFixture f(1);
   f.presentEverywhere(0);
   std::unique_ptr<TerrainBlender> blender = f.make(1);
   // Red from x, green from y: every texel of level 0 says where it came from.
   f.setMaterial(blender, 0, [](U32 x, U32 y) { return std::array<U8, 3>{U8(x), U8(y), U8(x < 128 ? 200 : 8)}; });
   f.build(*blender, 8, 16, 2);
   for (U32 i = 0; i < 4; i++)
      for (U32 j = 0; j < 4; j++)
         for (U32 r = 0; r < 32; r += 7)
            for (U32 c = 0; c < 32; c += 5)
            {
               const U32 sx = j * 32 + c, sy = i * 32 + r; // grid squares 8 + j, 16 + i: tiles j, i
               EXPECT_EQ(f.out(0, j * 32 + c, i * 32 + r), pack(sx, sy, sx < 128 ? 200 : 8, 1)) << i << j << r << c;
            }
   f.build(*blender, 12, 16, 2);
   EXPECT_EQ(f.out(0, 0, 0), pack(128, 0, 8, 1)); // tile 4: the material's right half
}

// Squares on the block's last column and row take their far corner alphas and light-map texels
// from column and row 0: square 255 blends exactly like square 103 with the same corners.
TEST(TerrainBlenderTest, TheLastRowAndColumnWrapToTheFirst)
{
   BlenderFixture f(2);
   for (U32 y = 0; y < Side; y++)
      for (U32 x = 0; x < Side; x++)
      {
         const U8 a = (x == 0 || x == 104 || y == 0 || y == 44) ? 255 : 0;
         f.mAlpha[0][y * Side + x] = a;
         f.mAlpha[1][y * Side + x] = U8(255 - a);
      }
   f.presentEverywhere(0);
   f.presentEverywhere(1);
   // The light map's column 0 and row 0 dark, and the matching column and row at 104 and 44.
   for (U32 y = 0; y < LightSide; y++)
      for (U32 x = 0; x < LightSide; x++)
         f.mLight[y * LightSide + x] = greyLight((x == 0 || x == 208 || y == 0 || y == 88) ? 4 : 20);
   std::unique_ptr<TerrainBlender> blender = f.make(2);
   f.uniformMaterials(blender, {{200, 40, 0}, {0, 90, 220}});
   f.build(*blender, 252, 252, 2);
   const std::vector<U16> wrapped = f.mOutput[0];
   f.build(*blender, 100, 40, 2);
   // Square (255, 255) is the last of the first texture, square (103, 43) the last of the second.
   for (U32 r = 0; r < 32; r++)
      for (U32 c = 0; c < 32; c++)
         ASSERT_EQ(wrapped[(96 + r) * 128 + 96 + c], f.out(0, 96 + c, 96 + r)) << r << " " << c;
}

// Levels 2 to 5 set bit 0 at level 0 only and fill the chain by decimation; level 6 clears it
// everywhere and box-filters every level from level 0.
TEST(TerrainBlenderTest, MipChainsByDecimationAndByBoxFilter)
{
   BlenderFixture f(1);
   f.presentEverywhere(0);
   std::unique_ptr<TerrainBlender> blender = f.make(1);
   f.setMaterial(blender, 0, [](U32 x, U32 y) { return std::array<U8, 3>{U8(x * 7), U8(y * 5), U8(x ^ y)}; });
   for (U32 level = 2; level <= 6; level++)
   {
      SCOPED_TRACE(level);
      f.build(*blender, 0, 0, level);
      for (U32 i = 0; i < TerrainBlender::OutputLevels; i++)
      {
         const bool set = level < 6 && i == 0;
         for (U16 texel : f.mOutput[i])
            ASSERT_EQ(texel & 1, set ? 1 : 0) << "level " << i;
      }
      for (U32 i = 1; i < TerrainBlender::OutputLevels; i++)
      {
         const U32 side = TerrainBlender::OutputSide >> i;
         for (U32 y = 0; y < side; y++)
            for (U32 x = 0; x < side; x++)
            {
               U16 expected;
               if (level == 6 || i == 1)
               {
                  // Level 1 of levels 2-5 is the lighting's own average; level 6 box-filters.
                  if (level < 6)
                     continue;
                  U32 sums[3] = {0, 0, 0};
                  for (U32 k = 0; k < 4; k++)
                  {
                     const U16 p = f.out(i - 1, 2 * x + (k & 1), 2 * y + (k >> 1));
                     sums[0] += p >> 11 & 31;
                     sums[1] += p >> 6 & 31;
                     sums[2] += p >> 1 & 31;
                  }
                  expected = U16((sums[0] / 4) << 11 | (sums[1] / 4) << 6 | (sums[2] / 4) << 1);
               }
               else if (i == 7)
                  expected = f.out(5, 0, 0) & ~1;
               else
                  expected = f.out(i - 1, 2 * x, 2 * y) & ~1;
               ASSERT_EQ(f.out(i, x, y), expected) << i << " " << x << " " << y;
            }
      }
   }
}

// Level 1 of a lit texture is the average of the lighting values v of each 2 x 2 block:
// min(255, 2 x floor(S / 2)) with S their sum.
TEST(TerrainBlenderTest, LevelOneAveragesTheLightValuesOfEachBlock)
{
   BlenderFixture f(1);
   f.presentEverywhere(0);
   std::unique_ptr<TerrainBlender> blender = f.make(1);
   // Alternating 100 and 101 in x: v = 25 each at light 16, so S = 100.
   f.setMaterial(blender, 0, [](U32 x, U32) { return std::array<U8, 3>{U8(100 + (x & 1)), 13, 255}; });
   f.build(*blender, 0, 0, 2);
   // Blue: 255 -> v = 63, S = 252.
   EXPECT_EQ(f.out(1, 5, 5), pack(100, 12, 252, 0));
}

// A grid square whose flags name no material of the block (none set, or only one past the
// material count) shows mid-grey; a fifth present material is not blended.
TEST(TerrainBlenderTest, SquaresWithoutMaterialShowGreyAndAtMostFourMaterialsBlend)
{
   BlenderFixture f(5);
   for (U32 m = 0; m < 5; m++)
      std::fill(f.mAlpha[m].begin(), f.mAlpha[m].end(), 255);
   std::unique_ptr<TerrainBlender> two = f.make(2);
   f.uniformMaterials(two, {{10, 10, 10}, {20, 20, 20}});
   f.mGrid[0].flags = U16(8u << 3); // material 3 of a two-material block
   f.build(*two, 0, 0, 2);
   EXPECT_EQ(f.out(0, 0, 0), pack(128, 128, 128, 1));
   EXPECT_EQ(f.out(0, 31, 31), pack(128, 128, 128, 1));

   for (U32 m = 0; m < 5; m++)
      f.presentEverywhere(m);
   std::unique_ptr<TerrainBlender> five = f.make(5);
   f.uniformMaterials(five, {{40, 0, 0}, {40, 0, 0}, {40, 0, 0}, {40, 0, 0}, {250, 250, 250}});
   f.build(*five, 0, 0, 2);
   // Four at 40: 19 each, 76 doubled 152; the fifth would have changed every channel.
   EXPECT_EQ(f.out(0, 3, 3), pack(152, 0, 0, 1));
}

// ---- SSE2 against the plain kernels ----------------------------------------------------------------

TEST(TerrainBlenderSse2Test, KernelsEqualThePlainOnesOnRandomInput)
{
   const TerrainBlender::Kernels* sse2 = TerrainBlender::sse2Kernels();
   if (!sse2)
      GTEST_SKIP() << "built without SSE2";
   const TerrainBlender::Kernels& plain = TerrainBlender::ScalarKernels;
   // A cheap generator: the kernels, not the random numbers, should take the time.
   U32 state = 20240613;
   auto random = [&] {
      state ^= state << 13;
      state ^= state >> 17;
      state ^= state << 5;
      return state;
   };
   auto byte = [&] { return U8(random() >> 24); };
   std::vector<U8> tiles(4 * 32 * 32 * 4), maps(4 * 4);
   std::vector<U8> a(32 * 32 * 4), b(32 * 32 * 4);
   std::vector<U16> a0(16 * 16), a1(8 * 8), b0(16 * 16), b1(8 * 8);
   for (U32 trial = 0; trial < 100000; trial++)
   {
      const U32 log2T = 1 + random() % 5;
      const U32 count = 2 + random() % 3;
      const U32 texels = 1u << (2 * log2T);
      const U8* tilePointers[4];
      const U8* mapPointers[4];
      for (U32 k = 0; k < count; k++)
      {
         U8* tile = tiles.data() + k * 32 * 32 * 4;
         for (U32 i = 0; i < texels; i++)
         {
            tile[i * 4] = byte();
            tile[i * 4 + 1] = byte();
            tile[i * 4 + 2] = byte();
            tile[i * 4 + 3] = 0;
         }
         for (U32 c = 0; c < 4; c++)
            maps[k * 4 + c] = byte();
         tilePointers[k] = tile;
         mapPointers[k] = maps.data() + k * 4;
      }
      const U32 corners[4] = {0, 1, 2, 3};
      auto pick = [&](const TerrainBlender::Kernels& k) {
         return count == 4 ? k.blendFour : count == 3 ? k.blendThree : k.blendTwo;
      };
      pick(plain)(a.data(), log2T, corners, tilePointers, mapPointers);
      pick(*sse2)(b.data(), log2T, corners, tilePointers, mapPointers);
      ASSERT_TRUE(std::equal(a.begin(), a.begin() + texels * 4, b.begin())) << "blend trial " << trial;

      const U32 log2Side = 1 + random() % 4, side = 1u << log2Side;
      TerrainBlender::LightQuarterArgs args;
      for (U16& light : args.light)
         light = U16(random());
      args.log2Side = log2Side;
      args.sourceStride = 32;
      args.level0Stride = 16;
      args.level1Stride = 8;
      plain.lightQuarter(a0.data(), a1.data(), tiles.data(), args);
      sse2->lightQuarter(b0.data(), b1.data(), tiles.data(), args);
      for (U32 r = 0; r < side; r++)
         ASSERT_TRUE(std::equal(a0.begin() + r * 16, a0.begin() + r * 16 + side, b0.begin() + r * 16))
            << "light trial " << trial << " row " << r;
      for (U32 r = 0; r < side / 2; r++)
         ASSERT_TRUE(std::equal(a1.begin() + r * 8, a1.begin() + r * 8 + side / 2, b1.begin() + r * 8))
            << "light trial " << trial << " half row " << r;
   }
}

// Whole textures of every level agree too, over random alphas, flags and light.
TEST(TerrainBlenderSse2Test, TexturesEqualThePlainOnes)
{
   const TerrainBlender::Kernels* sse2 = TerrainBlender::sse2Kernels();
   if (!sse2)
      GTEST_SKIP() << "built without SSE2";
   std::mt19937 random(7);
   BlenderFixture f(5);
   for (std::vector<U8>& map : f.mAlpha)
      for (U8& a : map)
         a = U8(random());
   for (QuadSquare& square : f.mGrid)
      square.flags = U16((random() & 0x1F) << 3);
   for (U16& light : f.mLight)
      light = U16(random());
   std::unique_ptr<TerrainBlender> blender = f.make(5);
   for (U32 m = 0; m < 5; m++)
      f.setMaterial(blender, m, [&](U32, U32) { return std::array<U8, 3>{U8(random()), U8(random()), U8(random())}; });
   for (U32 level = 2; level <= 6; level++)
   {
      const S32 x = S32(random() % 256), y = S32(random() % 256);
      blender->setKernels(TerrainBlender::ScalarKernels);
      f.build(*blender, x, y, level);
      const std::vector<std::vector<U16>> plain = f.mOutput;
      blender->setKernels(*sse2);
      f.build(*blender, x, y, level);
      EXPECT_EQ(plain, f.mOutput) << "level " << level;
   }
}
} // namespace
