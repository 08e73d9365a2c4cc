// The light map's lexel grid: the 3 x 3 smoothing and the quick profiles' block fill.
#include "lightingSystem/qfLightMap.h"
#include <gtest/gtest.h>

namespace
{
class GridMap : public qfLightMap
{
public:
   GridMap(U32 width, U32 height) : qfLightMap(width, height) {}
   void processLight(const LightRecord&) override {}
};
} // namespace

TEST(LightMapTest, SmoothingWeighsTheNeighbourhoodAndKeepsTheBorderAndAlpha)
{
   GridMap map(4, 3);
   map.lexel(1, 1).red = 1.0f;   // centre of (1, 1), edge neighbour of (2, 1)
   map.lexel(0, 0).green = 1.0f; // corner neighbour of (1, 1)
   map.lexel(3, 1).blue = 1.0f;  // border: keeps its value, edge neighbour of (2, 1)
   map.lexel(1, 1).alpha = 0.5f;
   map.filterLexels();
   EXPECT_FLOAT_EQ(map.lexel(1, 1).red, 0.1f);
   EXPECT_FLOAT_EQ(map.lexel(2, 1).red, 0.125f);
   EXPECT_FLOAT_EQ(map.lexel(1, 1).green, 0.1f);
   EXPECT_FLOAT_EQ(map.lexel(0, 0).green, 1.0f);
   EXPECT_FLOAT_EQ(map.lexel(2, 1).blue, 0.125f);
   EXPECT_FLOAT_EQ(map.lexel(3, 1).blue, 1.0f);
   EXPECT_FLOAT_EQ(map.lexel(1, 1).alpha, 0.5f);

   // A uniform grid stays uniform: the weights sum to 1.
   GridMap flat(5, 5);
   for (U32 r = 0; r < 5; r++)
      for (U32 c = 0; c < 5; c++)
         flat.lexel(c, r).red = 0.75f;
   flat.filterLexels();
   EXPECT_NEAR(flat.lexel(2, 2).red, 0.75f, 1e-6f);
}

TEST(LightMapTest, QuickProfilesCopyEachComputedLexelIntoItsBlock)
{
   EXPECT_EQ(qfLightMap::lexelMask(0), 0u);
   EXPECT_EQ(qfLightMap::lexelMask(1), 1u);
   EXPECT_EQ(qfLightMap::lexelMask(2), 3u);
   EXPECT_EQ(qfLightMap::lexelMask(3), 0u);

   // Quality 2 on 16 x 16: the 16 computed lexels (rows and columns 0, 4, 8, 12) fill their
   // 4 x 4 blocks.
   GridMap map(16, 16);
   for (U32 r = 0; r < 16; r += 4)
      for (U32 c = 0; c < 16; c += 4)
         map.lexel(c, r).red = F32(r * 16 + c);
   map.fillSkippedLexels(qfLightMap::lexelMask(2));
   for (U32 r = 0; r < 16; r++)
      for (U32 c = 0; c < 16; c++)
         ASSERT_EQ(map.lexel(c, r).red, F32((r & ~3u) * 16 + (c & ~3u))) << c << "," << r;

   GridMap untouched(4, 4);
   untouched.lexel(1, 1).red = 2.0f;
   untouched.fillSkippedLexels(0);
   EXPECT_EQ(untouched.lexel(1, 1).red, 2.0f);
}
