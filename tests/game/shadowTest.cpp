// Projected shadows: the detail level, the quality and distance tables, the generic texture,
// the frame's decision, the receivers' partition over flat ground, the mask and the draw.
#include "shadowTestFixture.h"

#include "dgl/gBitmap.h"

namespace
{
// One detail level and the values it must lead to.
struct LevelCase
{
   // Ends the test's name, so it must be unique and hold only letters, digits or underscores.
   const char* name;
   F32 level;
   S32 maxShapeDetail;
   F32 minPixelSize;
};

// googletest finds this by the argument's namespace, so it must stay beside LevelCase; without it
// a failure prints the struct's raw bytes.
void PrintTo(const LevelCase& c, std::ostream* out) { *out << c.name; }

const LevelCase sLevelCases[] = {
   {"Full", 1.0f, 2, 6.0f},        {"AtSeventyPercent", 0.7f, 2, 7.0f}, {"Half", 0.5f, 2, 7.0f},
   {"JustBelowHalf", 0.49f, 3, 7.0f}, {"AtFortyPercent", 0.4f, 3, 8.0f},  {"AboveAFifth", 0.21f, 3, 9.0f},
   {"AFifth", 0.2f, 3, 10.0f},     {"None", 0.0f, 3, 10.0f},
};

class ShadowLevelTest : public ::testing::TestWithParam<LevelCase>
{
protected:
   // The level is static and outlives a test, so it goes back to full for the tests that follow.
   void TearDown() override { Shadow::setGlobalShadowDetailLevel(1.0f); }
};
} // namespace

TEST_P(ShadowLevelTest, TheLevelSetsTheShapeDetailPixelSizeAndReductions)
{
   const LevelCase& c = GetParam();
   Shadow::setGlobalShadowDetailLevel(c.level);
   EXPECT_EQ(Shadow::getMaxShadowShapeDetail(), c.maxShapeDetail);
   EXPECT_EQ(Shadow::getMinShadowPixelSize(), c.minPixelSize);
   // These three are linear in the level and compared exactly: level 0.5 gives a size scale of
   // 0.75, a flattening of 0.425 and a length reduction of 0.25.
   EXPECT_EQ(Shadow::getSizeScale(), 0.5f + 0.5f * c.level);
   EXPECT_EQ(Shadow::getDirectionFlattening(), 0.85f * (1.0f - c.level));
   EXPECT_EQ(Shadow::getLengthReduction(), 0.5f * (1.0f - c.level));
}

INSTANTIATE_TEST_SUITE_P(Levels, ShadowLevelTest, ::testing::ValuesIn(sLevelCases),
                         [](const ::testing::TestParamInfo<LevelCase>& info) { return std::string(info.param.name); });

TEST_F(ShadowTest, TheScriptLevelChangesOnlyByAThousandthOrMoreAndIsClamped)
{
   // A change of 0.0005 is under the thousandth, so neither the level nor the preference is
   // written.
   run("setShadowDetailLevel(0.9995);");
   EXPECT_EQ(Shadow::getGlobalShadowDetailLevel(), 1.0f);
   EXPECT_EQ(eval("$pref::Shadows"), "");
   run("setShadowDetailLevel(0.5);");
   EXPECT_EQ(Shadow::getGlobalShadowDetailLevel(), 0.5f);
   run("setShadowDetailLevel(5);");
   EXPECT_EQ(Shadow::getGlobalShadowDetailLevel(), 1.0f);
   // The preference takes the clamped 1, not the 5 that was asked for.
   EXPECT_EQ(eval("$pref::Shadows"), "1");
   // Text that is no number changes nothing.
   for (const char* text : {"nan", "inf", "abc", ""})
   {
      // The level is 1 here, so text read as the number 0 would show as a change.
      run(std::string("setShadowDetailLevel(\"") + text + "\");");
      EXPECT_EQ(Shadow::getGlobalShadowDetailLevel(), 1.0f) << text;
   }
   run("setShadowDetailLevel(-3);");
   EXPECT_EQ(Shadow::getGlobalShadowDetailLevel(), 0.0f);
}

TEST_F(ShadowTest, AQualityBeyondTheTablesUsesTheLastAndIsWrittenBack)
{
   // Set before the shadow is built, because construction picks the quality: 9 becomes 6, the last
   // table.
   Con::setIntVariable("$pref::LightManager::qfDynamicShadowQuality", 9);
   Shadow shadow;
   EXPECT_EQ(shadow.getQualityIndex(), 6);
   EXPECT_EQ(eval("$pref::LightManager::qfDynamicShadowQuality"), "6");
   for (F32 size : {500.0f, 50.0f, 12.0f, 1.0f})
      EXPECT_TRUE(shadow.getDetailRow(size).generic) << size;
}

TEST_F(ShadowTest, TheRowOfAPixelSizeIsTheFirstItReaches)
{
   Shadow shadow;
   EXPECT_EQ(shadow.getDetailRow(130.0f).bitmapSize, 256);
   // One pixel short of the 130 above falls through to the next row; likewise 5 still has a mask
   // of its own and 4.9 gets the generic texture.
   EXPECT_EQ(shadow.getDetailRow(129.0f).bitmapSize, 128);
   EXPECT_EQ(shadow.getDetailRow(25.0f).refreshMs, 10);
   EXPECT_EQ(shadow.getDetailRow(5.0f).bitmapSize, 64);
   EXPECT_TRUE(shadow.getDetailRow(4.9f).generic);
   Con::setIntVariable("$pref::LightManager::qfDynamicShadowQuality", 1);
   // The preference changed after the shadow was built, so the tables must be set again before a
   // row is read.
   shadow.setDefaultTables();
   EXPECT_EQ(shadow.getDetailRow(8.0f).filtered, 0);
}

TEST_F(ShadowTest, TheDistanceTableInterpolatesBetweenItsRows)
{
   Shadow shadow;
   const struct
   {
      F32 distance, y, z;
   } rows[] = {{0, 0, 0}, {50, 0, 0}, {100, 0, 0}, {300, 0.5f, 0.25f}, {500, 1, 0.5f}, {750, 1, 0.6f}, {2000, 1, 0.7f}};
   // 300 lies midway between 100 (0, 0) and 500 (1, 0.5), which gives (0.5, 0.25). Beyond 500 y
   // stays at 1 while z still climbs.
   for (const auto& row : rows)
   {
      // Starting at -1 shows that both results are written even where 0 is expected.
      F32 y = -1, z = -1;
      shadow.getDistanceParams(row.distance, &y, &z);
      EXPECT_FLOAT_EQ(y, row.y) << row.distance;
      EXPECT_FLOAT_EQ(z, row.z) << row.distance;
   }
}

TEST_F(ShadowTest, TheGenericTextureIsARoundFalloff)
{
   // Keeps the generic bitmap alive: it is shared by the shadows and goes with the last one.
   Shadow shadow;
   const GBitmap* bitmap = Shadow::getGenericBitmap();
   ASSERT_NE(bitmap, nullptr);
   EXPECT_EQ(bitmap->getWidth(), 32u);
   // The texels checked here fit 180 x (1 - d² / 256), cut to a whole number, with d the distance
   // from texel (16, 16). (1, 16) has d² = 225 and gives 21, (8, 8) has 128 and gives 90, and the
   // corner with 512 is held at 0.
   EXPECT_EQ(*bitmap->getAddress(16, 16), 180);
   EXPECT_EQ(*bitmap->getAddress(1, 16), 21);
   EXPECT_EQ(*bitmap->getAddress(8, 8), 90);
   EXPECT_EQ(*bitmap->getAddress(0, 0), 0);
   U32 sum = 0, texels = 0;
   for (S32 i = 0; i < 32; i++)
      for (S32 j = 0; j < 32; j++)
         if (const U8 v = *bitmap->getAddress(j, i))
         {
            sum += v;
            texels++;
         }
   // Sum and count pin the texels not checked one by one; 793 is the number of texels less than 16
   // from the middle.
   EXPECT_EQ(sum, 71960u);
   EXPECT_EQ(texels, 793u);
   EXPECT_FALSE(Shadow::getGenericTexture().isNull());
}

TEST_F(ShadowTest, TheLastShadowReleasesTheGenericTexture)
{
   {
      Shadow first;
      Shadow second;
   }
   EXPECT_EQ(Shadow::getGenericBitmap(), nullptr);
   EXPECT_TRUE(Shadow::getGenericTexture().isNull());
}

// ---- the frame's decision ----

TEST_F(ShadowTest, AShadowOfNoSizeOrTooSmallOnScreenIsNotDrawn)
{
   Shadow shadow;
   // Fails because no radius has been computed yet; the next call fails because a zero scale makes
   // the radius 0.
   EXPECT_FALSE(shadow.prepare(Point3F(0, 0, 3), Point3F(0, 0, -1), 50, Point3F(1, 1, 1), 20, 0, instance));
   shadow.computeRadius(instance, Point3F(0, 0, 0));
   EXPECT_FALSE(shadow.prepare(Point3F(0, 0, 3), Point3F(0, 0, -1), 50, Point3F(0, 0, 0), 20, 0, instance));
   shadow.computeRadius(instance, Point3F(1, 1, 1));
   EXPECT_GT(shadow.getRadius(), 0.0f);
   // The radius is valid now, but from a million units away the shape covers far less than a
   // pixel.
   EXPECT_FALSE(shadow.prepare(Point3F(0, 0, 3), Point3F(0, 0, -1), 50, Point3F(1, 1, 1), 1e6f, 0, instance));
   EXPECT_TRUE(shadow.getPartition().empty());
}

TEST_F(ShadowTest, ANearShadowTakesTheLargestMaskAndRedrawsItOnlyWhenDue)
{
   Shadow shadow;
   shadow.computeRadius(instance, Point3F(1, 1, 1));
   const Point3F centre(0, 0, 3);
   ASSERT_TRUE(shadow.prepare(centre, Point3F(0, 0, -1), 50, Point3F(1, 1, 1), 10, 0, instance));
   EXPECT_EQ(shadow.getBitmapSize(), 256);
   EXPECT_TRUE(shadow.hasOwnBitmap());
   EXPECT_TRUE(shadow.mBitmapStale);
   // The clock has not moved since the last call, so the mask just made is not due again.
   ASSERT_TRUE(shadow.prepare(centre, Point3F(0, 0, -1), 50, Point3F(1, 1, 1), 10, 0, instance));
   EXPECT_FALSE(shadow.mBitmapStale);
   Platform::advanceTime(6);
   ASSERT_TRUE(shadow.prepare(centre, Point3F(0, 0, -1), 50, Point3F(1, 1, 1), 10, 0, instance));
   EXPECT_TRUE(shadow.mBitmapStale);
   // A shadow that cannot animate keeps its mask: the same 6 ms that made it due above now change
   // nothing.
   shadow.mCannotAnimate = true;
   Platform::advanceTime(6);
   ASSERT_TRUE(shadow.prepare(centre, Point3F(0, 0, -1), 50, Point3F(1, 1, 1), 10, 0, instance));
   EXPECT_FALSE(shadow.mBitmapStale);
   // A simple shadow drops its mask for the generic texture.
   shadow.mSimple = true;
   ASSERT_TRUE(shadow.prepare(centre, Point3F(0, 0, -1), 50, Point3F(1, 1, 1), 10, 0, instance));
   EXPECT_FALSE(shadow.hasOwnBitmap());
}

TEST_F(ShadowTest, FarAwayTheLightIsFlattenedStraightDown)
{
   Shadow shadow;
   shadow.computeRadius(instance, Point3F(1, 1, 1));
   // At 600 units the parts shape still covers enough pixels with a large radius scale.
   ASSERT_TRUE(shadow.prepare(Point3F(0, 0, 3), Point3F(0.6f, 0.0f, -0.8f), 50, Point3F(40, 40, 40), 600, 0, instance));
   // The light's z has gone from -0.8 all the way to -1 while x is kept; normalised, that is about
   // (0.51, 0, -0.86).
   Point3F expected(0.6f, 0.0f, -1.0f);
   expected.normalize();
   EXPECT_EQ(shadow.getLightToWorld().getColumn(1), expected);
}

TEST_F(ShadowTest, TheSizeFadeStartsAtHalfTheSmallestSizeAndEndsTheShadowNearlyThere)
{
   Shadow shadow;
   shadow.computeRadius(instance, Point3F(1, 1, 1));
   const F32 radius = instance->getShape()->radius;
   // pixel size = 320 x radius / distance; the smallest size is the shape's (16 pixels), above
   // the 6 of level 1.
   const F32 smallest = getMax(instance->getShape()->smallestVisibleSize, 6.0f);
   // Solves the pixel size formula for twice the smallest size: with 16 pixels the shadow covers
   // 32, and r = 16 / 32.
   const F32 halfWay = 320.0f * radius / (2.0f * smallest); // r = 0.5: no fade
   ASSERT_TRUE(shadow.prepare(Point3F(0, 0, 3), Point3F(0, 0, -1), 50, Point3F(1, 1, 1), halfWay, 0, instance));
   const F32 full = shadow.getPartitionColors()[0].red;
   // The size is still just above the smallest, about 16.06 pixels for 16, yet the fade of (0.996
   // - 0.5) x 2 leaves under a hundredth of the strength, so prepare already refuses.
   const F32 nearEnd = 320.0f * radius / (smallest / 0.996f); // r = 0.996: a fade of 0.992
   EXPECT_FALSE(shadow.prepare(Point3F(0, 0, 3), Point3F(0, 0, -1), 50, Point3F(1, 1, 1), nearEnd, 0, instance));
   EXPECT_GT(full, 0.0f);
}

// ---- the partition ----

TEST_F(ShadowTest, TheSquareLaysItsTextureOverTheGroundAndFadesAlongTheLight)
{
   Shadow shadow;
   // The strength is static and scales the colours, so it is fixed before values are compared and
   // put back to 1 at the end.
   Shadow::setShadowStrength(1.0f);
   // Half width 1, length 4, half a unit above the ground: every vertex is 0.5 along the light.
   shadow.buildPartition(Point3F(0, 0, 0.5f), Point3F(0, 0, -1), 1.0f, 4.0f);
   // The argument is the amount of fade, so 0 leaves the full strength.
   shadow.setAlpha(0.0f);
   ASSERT_EQ(shadow.getPartition().size(), 1u);
   ASSERT_EQ(shadow.getPartitionVerts().size(), 4u);
   std::vector<std::pair<F32, F32>> coordinates;
   for (U32 i = 0; i < 4; i++)
   {
      const Point2F& t = shadow.getPartitionTVerts()[i];
      coordinates.push_back({t.x, t.y});
      // The vertices are in the light's space, where y runs along the light.
      EXPECT_EQ(shadow.getPartitionVerts()[i].y, 0.5f);
      EXPECT_EQ(shadow.getPartitionColors()[i].alpha, 0.4375f); // 0.5 x (1 - 0.5 / 4)
   }
   // Sorted so that the check holds whichever corner the polygon starts from.
   std::sort(coordinates.begin(), coordinates.end());
   EXPECT_EQ(coordinates, (std::vector<std::pair<F32, F32>>{{0, 0}, {0, 1}, {1, 0}, {1, 1}}));
   // At the shadow's origin the full half strength, faded.
   shadow.buildPartition(Point3F(0, 0, 0.0f), Point3F(0, 0, -1), 1.0f, 4.0f);
   // Changed after the partition is built and still effective, since setAlpha computes the
   // colours: 0.5 x 0.8 x (1 - 0.5) = 0.2.
   Shadow::setShadowStrength(0.8f);
   shadow.setAlpha(0.5f);
   for (const ColorF& c : shadow.getPartitionColors())
      EXPECT_EQ(c.red, 0.2f);
   Shadow::setShadowStrength(1.0f);
}

TEST_F(ShadowTest, WithoutReceiversInTheVolumeThereIsNoShadow)
{
   Shadow shadow;
   shadow.computeRadius(instance, Point3F(1, 1, 1));
   // The light points up, away from the ground.
   EXPECT_FALSE(shadow.prepare(Point3F(0, 0, 3), Point3F(0, 0, 1), 50, Point3F(1, 1, 1), 10, 0, instance));
   // The call below succeeds in other tests; only the ground's type differs, so it is no longer
   // found as a receiver.
   ground->setTypeMask(1);
   EXPECT_FALSE(shadow.prepare(Point3F(0, 0, 3), Point3F(0, 0, -1), 50, Point3F(1, 1, 1), 10, 0, instance));
   ground->setTypeMask(1 << 2);
}

// ---- the mask and the draw ----

TEST_F(ShadowTest, TheMaskHoldsTheShapeSeenFromTheLightAndTheDrawDarkensTheGround)
{
   Shadow shadow;
   shadow.computeRadius(instance, Point3F(1, 1, 1));
   const Point3F centre(0, 0, 3);
   ASSERT_TRUE(shadow.prepare(centre, Point3F(0, 0, -1), 50, Point3F(1, 1, 1), 10, 0, instance));
   ASSERT_TRUE(shadow.mBitmapStale);
   // The steps depend on their order: clear the buffer, choose the detail, draw the shape's
   // outline, then upload, after which the mask can be read.
   shadow.clearBitBuffer();
   EXPECT_EQ(shadow.selectShapeDetail(instance, 10, 1.0f), 0);
   MatrixF placement(true);
   placement.setPosition(centre);
   shadow.renderToBitmap(instance, placement, centre, Point3F(1, 1, 1));
   shadow.uploadBitmap();
   const GBitmap* mask = shadow.getBitmap();
   ASSERT_NE(mask, nullptr);
   U32 lit = 0;
   // Walks the texels in one run from the first; the mask is 256 wide at this distance.
   for (U32 i = 0; i < 256 * 256; i++)
      lit += mask->getAddress(0, 0)[i] != 0;
   EXPECT_GT(lit, 1000u);
   // With the lower bound this rejects an empty, a filled and an inverted mask: the shape must
   // cover less than half, 32768 texels.
   EXPECT_LT(lit, 256u * 256u / 2);

   // Taken before the draw, to show at the end that render puts back the GL state it changes.
   const TSGLRecorder::State before = gl.s;
   shadow.render();
   ASSERT_EQ(gl.draws.size(), 1u);
   EXPECT_EQ(gl.draws[0].mode, GLenum(GL_POLYGON));
   // This blend multiplies the ground by one minus the shadow's colour: a colour of 0.2 leaves 0.8
   // of the ground's brightness, and black texels leave it alone.
   EXPECT_EQ(gl.draws[0].blendSrc, GLenum(GL_ZERO));
   EXPECT_EQ(gl.draws[0].blendDst, GLenum(GL_ONE_MINUS_SRC_COLOR));
   // The shadow lies on the ground's own surface and must not write depth over it.
   EXPECT_FALSE(gl.draws[0].depthMask);
   EXPECT_TRUE(gl.s == before);
}
