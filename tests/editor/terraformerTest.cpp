// The terraformer on small registers: its noise tables, seeds, settings and words, the
// generators' pinned cases, every register operation and mask on 8 x 8 fields, and the preview
// pictures.
#include "editorTestFixture.h"

#include "editor/filterCurve.h"
#include "editor/gradientNoise.h"
#include "editor/terraformer.h"
#include "math/mMathFn.h"

#include <cmath>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace
{
// Pins the start of both tables, since every generator's output for a given seed depends on them.
TEST(GradientNoiseTest, SeedOneGivesItsTables)
{
   GradientNoise noise;
   noise.setSeed(1);
   const S32 expected[8] = {0, 53, 109, 48, 74, 252, 7, 235};
   for (U32 i = 0; i < 8; i++)
      EXPECT_EQ(noise.getPermutation()[i], expected[i]) << i;
   // From seed 1 the generator's first two numbers are 16807 and 282475249. Divided by 2^31 and
   // spread over -1 to 1 they give (-0.99998, -0.73692), and dividing by the length 1.24219 gives
   // this unit vector.
   EXPECT_NEAR(noise.getGradients()[0].x, -0.8050197f, 1e-7);
   EXPECT_NEAR(noise.getGradients()[0].y, -0.5932480f, 1e-7);
   // The tables repeat from 256 on.
   EXPECT_EQ(noise.getPermutation()[256 + 5], expected[5]);
   EXPECT_EQ(noise.getGradients()[257].x, noise.getGradients()[1].x);
}

TEST(GradientNoiseTest, ANewNoiseIsBuiltAtItsFirstSeedingEvenWithSeedZero)
{
   GradientNoise noise;
   // Before the first seeding the gradients are zero, so the noise is too.
   EXPECT_EQ(noise.noise(0.25f, 0.5f, 256), 0.0f);
   // A noise that took 0 to mean "already seeded with 0" would skip the build here and keep its
   // empty tables.
   noise.setSeed(0);
   // Seed 0 keeps the generator at 0: every swap is with entry 0, which shifts the ramp down.
   for (S32 i = 0; i < 8; i++)
      EXPECT_EQ(noise.getPermutation()[i], i + 1);
   // The swaps run from entry 255 down to 1. The first puts entry 0's 0 at 255, and each later one
   // hands the previous entry's old value down by one place.
   EXPECT_EQ(noise.getPermutation()[255], 0);
   // All gradients point the same way with seed 0, yet the point lies off the lattice, so the
   // blend of the corners comes to about -0.066.
   EXPECT_NE(noise.noise(0.25f, 0.5f, 256), 0.0f);
}

TEST(GradientNoiseTest, TheNoiseIsZeroOnTheLatticeAndRepeatsWithItsPeriod)
{
   GradientNoise noise;
   noise.setSeed(7);
   // At whole coordinates the offset from the nearest corner is zero, so its gradient contributes
   // nothing and the other corners have no weight.
   EXPECT_EQ(noise.noise(3.0f, 5.0f, 16), 0.0f);
   // Both coordinates move by 4, one whole period. The fractions are exact in F32, so the values
   // must be equal to the last bit; with period 8 the same step leads to other gradients.
   EXPECT_EQ(noise.noise(1.25f, 2.5f, 4), noise.noise(5.25f, 6.5f, 4));
   EXPECT_NE(noise.noise(1.25f, 2.5f, 8), noise.noise(5.25f, 6.5f, 8));
}

// A clock reading and the seed pinned for it. The reading is unsigned, so the cases can include
// its highest value.
struct SeedCase
{
   U32 milliseconds;
   S32 seed;
};

TEST(TerraformerSeedTest, GenerateSeedHashesInWrappingArithmetic)
{
   for (const SeedCase& c : {SeedCase{0, 1376312589}, SeedCase{1, 854329141}, SeedCase{1000, 550340437},
                             SeedCase{0xFFFFFFFFu, 1246048997}})
   {
      EXPECT_EQ(Terraformer::generateSeed(c.milliseconds), c.seed) << c.milliseconds;
      // A seed has to stay non-negative even where the hash wraps around.
      EXPECT_GE(Terraformer::generateSeed(c.milliseconds), 0);
   }
}

TEST(TerraformerWordsTest, DetailAndBlendWordsAreReadWithoutCase)
{
   EXPECT_EQ(Terraformer::detailLevel("Very Low"), 1);
   EXPECT_EQ(Terraformer::detailLevel("low"), 2);
   EXPECT_EQ(Terraformer::detailLevel("NORMAL"), 3);
   EXPECT_EQ(Terraformer::detailLevel("High"), 4);
   EXPECT_EQ(Terraformer::detailLevel("vErY hIgH"), 5);
   // An unknown word falls back to the level of "Normal", and an unknown blend word below falls
   // back to adding; neither is an error.
   EXPECT_EQ(Terraformer::detailLevel("extreme"), 3);
   EXPECT_EQ(Terraformer::blendOperation("MULTIPLY"), Terraformer::BlendMultiply);
   EXPECT_EQ(Terraformer::blendOperation("Min"), Terraformer::BlendMin);
   EXPECT_EQ(Terraformer::blendOperation("foo"), Terraformer::BlendAdd);
}

// Gives each test a terraformer named Tf with registers of 8 x 8 cells, 8 metres per square, base
// height 100, height range 300 and the water level at 0. Fields this small let single cells be
// worked out by hand.
class TerraformerTest : public EditorTest
{
protected:
   void SetUp() override
   {
      EditorTest::SetUp();
      run("new Terraformer(Tf); Tf.setTerrainInfo(8, 8, 100, 300, 0);");
      mTf = find<Terraformer>("Tf");
      // A fatal failure here keeps the test's body from running, so the tests can use mTf without
      // checking it.
      ASSERT_NE(mTf, nullptr);
   }

   // Looks the register up on every call. Setting another block size discards the registers, so a
   // reference kept across such a call can't be relied on.
   HeightRegister& reg(S32 number) { return *mTf->getRegister(number); }

   // The total height of a field, for checking that an operation moves height about without adding
   // or losing any.
   static F32 sum(const HeightRegister& r)
   {
      F32 total = 0.0f;
      for (U32 i = 0; i < r.getCellCount(); i++)
         total += r.values()[i];
      return total;
   }

   // Only borrowed: the object is created by script, and the tests don't delete it.
   Terraformer* mTf = nullptr;
};

TEST_F(TerraformerTest, DefaultsAndSettings)
{
   run("new Terraformer(Fresh);");
   const Terraformer* fresh = find<Terraformer>("Fresh");
   EXPECT_EQ(fresh->getBlockSize(), 256u);
   EXPECT_EQ(fresh->getMetresPerSquare(), 8.0f);
   EXPECT_EQ(fresh->getBaseHeight(), 100.0f);
   EXPECT_EQ(fresh->getHeightRange(), 300.0f);
   EXPECT_EQ(fresh->getWaterLevel(), 0.0f);
   // 200 is not a power of two, and the size becomes 256. The remaining arguments are taken as
   // they are, and a shift may be negative.
   run("Fresh.setTerrainInfo(200, 4, 20, 40, 0.25); Fresh.setShift(3, -2);");
   EXPECT_EQ(fresh->getBlockSize(), 256u);
   EXPECT_EQ(fresh->getMetresPerSquare(), 4.0f);
   EXPECT_EQ(fresh->getWaterLevel(), 0.25f);
   EXPECT_EQ(fresh->getShift(), Point2F(3, -2));
}

TEST_F(TerraformerTest, ASizeOutsideTwoTo4096KeepsTheSettings)
{
   for (const char* size : {"1", "0", "-8", "4097", "100000"})
   {
      // The log is emptied for each size; otherwise the first refusal's text would satisfy the
      // check for the later sizes.
      Con::clearLogBuffer();
      run(std::string("Tf.setTerrainInfo(") + size + ", 2, 3, 4, 0.5);");
      EXPECT_TRUE(logContains("Terraformer::setTerrainInfo - invalid size")) << size;
      EXPECT_EQ(mTf->getBlockSize(), 8u) << size;
      // The call is refused as a whole: the valid 2 metres per square given with the bad size is
      // not taken either.
      EXPECT_EQ(mTf->getMetresPerSquare(), 8.0f) << size;
   }
   // Both ends of the range are allowed themselves.
   run("Tf.setTerrainInfo(4096, 8, 100, 300, 0);");
   EXPECT_EQ(mTf->getBlockSize(), 4096u);
   run("Tf.setTerrainInfo(2, 8, 100, 300, 0);");
   EXPECT_EQ(mTf->getBlockSize(), 2u);
}

TEST_F(TerraformerTest, ANewSizeDiscardsTheRegistersAndTheSameSizeKeepsThem)
{
   reg(1).at(2, 3) = 5.0f;
   // Other settings change here while the size stays at 8, and that alone must not touch the
   // registers.
   run("Tf.setTerrainInfo(8, 4, 0, 10, 0);");
   EXPECT_EQ(reg(1).at(2, 3), 5.0f);
   run("Tf.setTerrainInfo(16, 4, 0, 10, 0);");
   EXPECT_EQ(reg(1).getSide(), 16u);
   EXPECT_EQ(reg(1).at(2, 3), 0.0f);
   // The neighbour table follows the new side: (15, 0)'s left neighbour is (14, 0).
   reg(2).at(14, 0) = 7.0f;
   F32 n[9];
   mTf->getNeighbours().read(reg(2), 15, 0, n);
   // The nine values are read row by row from the upper left, so index 3 is the left neighbour and
   // index 4 the cell itself.
   EXPECT_EQ(n[3], 7.0f);
}

TEST_F(TerraformerTest, NonFiniteArgumentsAreRefused)
{
   // The source holds a height, so that a scale carried out in spite of the bad argument would
   // show in register 1.
   reg(0).at(1, 1) = 4.0f;
   // Script numbers beyond the F32 range read as infinities.
   EXPECT_EQ(eval("Tf.scale(0, 1, \"1e39\", 1)"), "0");
   EXPECT_TRUE(logContains("Terraformer::scale - '1e39' is not a finite number."));
   EXPECT_EQ(reg(1).at(1, 1), 0.0f);
   run("Tf.setTerrainInfo(16, \"-1e39\", 1, 1, 0);");
   // Size 16 is valid by itself, yet one argument that is not finite keeps the whole call from
   // taking effect.
   EXPECT_EQ(mTf->getBlockSize(), 8u);
}

TEST_F(TerraformerTest, NeighboursWrapAtEveryEdge)
{
   // x + 10 y differs for every cell of the field, so a neighbour read from the wrong place can't
   // pass by chance.
   for (S32 y = 0; y < 8; y++)
      for (S32 x = 0; x < 8; x++)
         reg(0).at(x, y) = F32(x + 10 * y);
   const RegisterNeighbours& neighbours = mTf->getNeighbours();
   // The chosen rows and columns cover the corners, the edges and the middle.
   for (U32 y : {0u, 3u, 7u})
      for (U32 x : {0u, 4u, 7u})
      {
         F32 n[9];
         neighbours.read(reg(0), x, y, n);
         U32 k = 0;
         // The reference side leans on at() wrapping coordinates outside the field: for x = 0 the
         // left neighbour is column 7, for x = 7 the right one is column 0.
         for (S32 dy = -1; dy <= 1; dy++)
            for (S32 dx = -1; dx <= 1; dx++)
               EXPECT_EQ(n[k++], reg(0).at(S32(x) + dx, S32(y) + dy)) << x << " " << y << " " << k;
      }
}

TEST_F(TerraformerTest, FrequencyIsClampedToOneTo128)
{
   // Seed, roughness and octaves are the same in all four, so a difference could only come from
   // the frequency: 0 must act as 1, and 500 as 128.
   mTf->fBm(0, 0.0f, 0.5f, 3, 9);
   mTf->fBm(1, 1.0f, 0.5f, 3, 9);
   mTf->fBm(2, 500.0f, 0.5f, 3, 9);
   mTf->fBm(3, 128.0f, 0.5f, 3, 9);
   for (U32 i = 0; i < 64; i++)
   {
      EXPECT_EQ(reg(0).values()[i], reg(1).values()[i]);
      EXPECT_EQ(reg(2).values()[i], reg(3).values()[i]);
   }
}

TEST_F(TerraformerTest, RigidFractalOfOneOctaveIsTheFirstOctaveRescaled)
{
   mTf->rigidMultiFractal(0, 2.5f, 0.3f, 1, 11);
   GradientNoise noise;
   noise.setSeed(11);
   // The step in noise units from cell to cell: frequency 2.5 spread over the 8 cells of a side.
   // The period passed to the noise is the frequency cut to a whole number, 2.
   const F32 f = 2.5f / 8.0f;
   for (S32 y = 0; y < 8; y++)
      for (S32 x = 0; x < 8; x++)
      {
         // The noise is folded so that its zero lines become ridges. On a lattice point the noise
         // is 0, g is 1, and the result is (1.1 - 1) x 0.5 = 0.05.
         const F32 g = 1.0f - mFabs(noise.noise(F32(x) * f, F32(y) * f, 2));
         EXPECT_EQ(reg(0).at(x, y), (g * (g + 0.1f) - 1.0f) * 0.5f) << x << " " << y;
      }
}

TEST_F(TerraformerTest, CanyonWithoutTurbulenceIsACosineAlongX)
{
   // Turbulence 0 removes the noise term, so the seed has no influence. Frequency 3 puts three
   // full waves across the field, the same in every row.
   mTf->canyon(0, 3.0f, 0.0f, 5);
   for (S32 y = 0; y < 8; y++)
      for (S32 x = 0; x < 8; x++)
         EXPECT_EQ(reg(0).at(x, y), mCos(F32(x) / 8.0f * M_2PI_F * 3.0f)) << x << " " << y;
}

TEST_F(TerraformerTest, ScaleSpreadsOntoTheNewRange)
{
   // The values run from 0 to 10. Cell (5, 0) holds 5, half of the range, and becomes 150; cell
   // (2, 1) is number 10 in the field, holds the maximum and becomes 200.
   for (U32 i = 0; i < 64; i++)
      reg(0).values()[i] = F32(i % 11);
   mTf->scale(0, 1, 100.0f, 200.0f);
   EXPECT_EQ(reg(1).at(5, 0), 150.0f);
   EXPECT_EQ(reg(1).at(0, 0), 100.0f);
   EXPECT_EQ(reg(1).at(2, 1), 200.0f);
   // In place, and a flat source gives the new minimum.
   mTf->scale(0, 0, 0.0f, 1.0f);
   EXPECT_EQ(reg(0).at(5, 0), 0.5f);
   // Register 7 is still all zeros, so its range is 0 and there is nothing to divide by.
   mTf->scale(7, 7, 3.0f, 4.0f);
   EXPECT_EQ(reg(7).at(1, 1), 3.0f);
}

TEST_F(TerraformerTest, SmoothingWithFactorOneTakesOnlyTheNeighbours)
{
   reg(0).at(3, 3) = 1.0f;
   // The four side neighbours weigh 1/6 each and the four corners 1/12 each, together 1, which is
   // why the total stays the same.
   mTf->smooth(0, 1, 1.0f, 1);
   EXPECT_EQ(reg(1).at(3, 3), 0.0f);
   EXPECT_EQ(reg(1).at(3, 2), 1.0f / 6.0f);
   EXPECT_EQ(reg(1).at(4, 3), 1.0f / 6.0f);
   EXPECT_EQ(reg(1).at(2, 2), 1.0f / 12.0f);
   EXPECT_EQ(reg(1).at(5, 3), 0.0f);
   EXPECT_NEAR(sum(reg(1)), 1.0f, 1e-6);
   // Factor 0 or no iterations copy; in place, the source is read whole first.
   mTf->smooth(0, 2, 0.0f, 3);
   mTf->smooth(0, 3, 1.0f, 0);
   EXPECT_EQ(reg(2).at(3, 3), 1.0f);
   EXPECT_EQ(reg(3).at(3, 3), 1.0f);
   // After one pass the sides hold 1/6 and the corners 1/12. The second pass brings them back to
   // the centre with the same weights: 4/36 + 4/144 = 5/36.
   mTf->smooth(0, 0, 1.0f, 2);
   EXPECT_NEAR(reg(0).at(3, 3), 1.0f / 6.0f * 4.0f / 6.0f + 1.0f / 12.0f * 4.0f / 12.0f, 1e-7);
}

TEST_F(TerraformerTest, SmoothWaterSmoothsOnlyCellsUnderTheWater)
{
   run("Tf.setTerrainInfo(8, 8, 100, 300, 0.5);");
   reg(0).at(3, 3) = 1.0f;
   mTf->smoothWater(0, 1, 1.0f, 1);
   // The spike is the field's top and stands above the water at half height, so it keeps its
   // value, while the zeros around it lie under water and take up their share.
   EXPECT_EQ(reg(1).at(3, 3), 1.0f);
   EXPECT_EQ(reg(1).at(3, 2), 1.0f / 6.0f);
}

TEST_F(TerraformerTest, SmoothRidgesLeavesEvenGround)
{
   // A slope along x is even everywhere but at the wrap, where its ends meet.
   for (S32 y = 0; y < 8; y++)
      for (S32 x = 0; x < 8; x++)
         reg(0).at(x, y) = F32(x);
   mTf->smoothRidges(0, 1, 1.0f, 1);
   // Columns 2 and 4 average to 3, so column 3 is level with its surroundings. Column 7 lies
   // between 6 and, across the wrap, 0, which makes it a ridge.
   EXPECT_EQ(reg(1).at(3, 4), 3.0f);
   EXPECT_NE(reg(1).at(7, 4), 7.0f);
}

TEST_F(TerraformerTest, BlendSpreadsBothSourcesAndAppliesTheWord)
{
   reg(0).at(1, 1) = 2.0f;
   reg(1).at(1, 1) = 4.0f;
   // Each source spread over 0..8, weighted by 0.5: A gives 2 A, B gives B.
   run("Tf.blend(0, 1, 2, 0.5, \"MULTIPLY\"); Tf.blend(0, 1, 3, 0.5, \"foo\");"
       "Tf.blend(0, 1, 4, 0.5, \"Subtract\"); Tf.blend(0, 1, 5, 1, \"add\");");
   // At (1, 1) both sources are at their maximum, so each becomes 8 and, halved, 4. The operations
   // then give 4 x 4 = 16, 4 + 4 = 8 for the unknown word, and 4 - 4 = 0.
   EXPECT_EQ(reg(2).at(1, 1), 16.0f);
   EXPECT_EQ(reg(3).at(1, 1), 8.0f);
   EXPECT_EQ(reg(4).at(1, 1), 0.0f);
   // Factor 1: A spread over 0..size, B nothing.
   EXPECT_EQ(reg(5).at(1, 1), 8.0f);
   EXPECT_EQ(reg(5).at(2, 2), 0.0f);
}

TEST_F(TerraformerTest, FilterMapsThroughTheCurveWithinTheSourceRange)
{
   for (U32 i = 0; i < 64; i++)
      reg(0).values()[i] = 10.0f + F32(i % 5);
   // The falling curve turns the range 10 to 14 upside down: 10 becomes 14, 14 becomes 10, and 11
   // becomes 13.
   mTf->filter(0, 1, FilterCurve("1 0"));
   EXPECT_EQ(reg(1).at(0, 0), 14.0f);
   EXPECT_EQ(reg(1).at(4, 0), 10.0f);
   EXPECT_NEAR(reg(1).at(1, 0), 13.0f, 1e-5);
}

TEST_F(TerraformerTest, TurbulenceOfRadiusOrFactorZeroCopies)
{
   mTf->fBm(0, 2.0f, 0.5f, 3, 4);
   mTf->turbulence(0, 1, 1.0f, 0.0f);
   mTf->turbulence(0, 2, 0.0f, 3.0f);
   mTf->turbulence(0, 3, 1.0f, 2.0f);
   U32 moved = 0;
   for (U32 i = 0; i < 64; i++)
   {
      EXPECT_EQ(reg(1).values()[i], reg(0).values()[i]);
      EXPECT_EQ(reg(2).values()[i], reg(0).values()[i]);
      moved += reg(3).values()[i] != reg(0).values()[i];
   }
   // Guards the two copies above: they would also pass if turbulence never did anything, so the
   // third call, with both values set, has to change some cell.
   EXPECT_GT(moved, 0u);
}

TEST_F(TerraformerTest, ThermalErosionMovesATenthOfEachStepToTheDiagonals)
{
   reg(0).at(3, 3) = 1.0f;
   mTf->erodeThermal(0, 1, 0.0f, 0.0f, 1);
   // Each of the four diagonal neighbours takes 0.1 of the height difference 1, leaving 0.6; the
   // side neighbours get nothing.
   EXPECT_NEAR(reg(1).at(3, 3), 0.6f, 1e-6);
   for (const Point2I& p : {Point2I(2, 2), Point2I(4, 2), Point2I(2, 4), Point2I(4, 4)})
      EXPECT_NEAR(reg(1).at(p.x, p.y), 0.1f, 1e-7) << p.x << " " << p.y;
   EXPECT_EQ(reg(1).at(3, 2), 0.0f);
   EXPECT_NEAR(sum(reg(1)), 1.0f, 1e-6);
   // Loss 100: what leaves the spike is lost.
   mTf->erodeThermal(0, 2, 0.0f, 100.0f, 1);
   EXPECT_NEAR(sum(reg(2)), 0.6f, 1e-6);
   EXPECT_EQ(reg(2).at(2, 2), 0.0f);
   // A talus of 89 degrees over 8 metres per square holds the step.
   mTf->erodeThermal(0, 3, 89.0f, 0.0f, 5);
   // tan 89° times 8 metres allows a step of about 458, far more than the spike's 1, so even five
   // passes leave it alone.
   EXPECT_EQ(reg(3).at(3, 3), 1.0f);
}

TEST_F(TerraformerTest, HydraulicErosionFlowsToTheRowBelowAndNeverMovesTheTop)
{
   reg(0).at(3, 3) = 1.0f;
   // This second, higher cell is the field's maximum. It puts the spike of 1 at half height, which
   // the expected flow depends on.
   reg(0).at(7, 0) = 2.0f;
   mTf->erodeHydraulic(0, 1, 1);
   // The cell halfway up loses (1 - 0) (1 - 0.5) 0.1 to its lower diagonal on the left.
   EXPECT_NEAR(reg(1).at(3, 3), 0.95f, 1e-6);
   EXPECT_NEAR(reg(1).at(2, 4), 0.05f, 1e-6);
   EXPECT_EQ(reg(1).at(4, 4), 0.0f);
   EXPECT_EQ(reg(1).at(2, 2), 0.0f);
   EXPECT_EQ(reg(1).at(4, 2), 0.0f);
   // The factor for height is 1 - 1 = 0 at the top, so nothing leaves it, whatever lies below.
   EXPECT_EQ(reg(1).at(7, 0), 2.0f);
   EXPECT_NEAR(sum(reg(1)), 3.0f, 1e-5);
   mTf->erodeHydraulic(0, 2, 0);
   EXPECT_EQ(reg(2).at(3, 3), 1.0f);
}

TEST_F(TerraformerTest, EveryOperationOnClearedRegistersGivesFiniteValues)
{
   // Each entry writes register 1; sources are register 0 and, for blend, register 2 as well.
   const std::vector<std::pair<const char*, std::function<void()>>> operations = {
      {"fBm", [&] { mTf->fBm(1, 3, 0.5f, 5, 2); }},
      {"rigid", [&] { mTf->rigidMultiFractal(1, 3, 0.5f, 5, 2); }},
      {"sinus", [&] { mTf->sinus(1, FilterCurve("1 0.5 0"), 2); }},
      {"canyon", [&] { mTf->canyon(1, 2, 1, 2); }},
      {"scale", [&] { mTf->scale(0, 1, 0, 1); }},
      {"smooth", [&] { mTf->smooth(0, 1, 0.5f, 3); }},
      {"smoothWater", [&] { mTf->smoothWater(0, 1, 0.5f, 3); }},
      {"smoothRidges", [&] { mTf->smoothRidges(0, 1, 0.5f, 3); }},
      {"filter", [&] { mTf->filter(0, 1, FilterCurve("0 1")); }},
      {"blend", [&] { mTf->blend(0, 2, 1, 0.5f, Terraformer::BlendMultiply); }},
      {"turbulence", [&] { mTf->turbulence(0, 1, 1, 2); }},
      {"thermal", [&] { mTf->erodeThermal(0, 1, 30, 50, 3); }},
      {"hydraulic", [&] { mTf->erodeHydraulic(0, 1, 3); }},
      {"maskFBm", [&] { mTf->maskFBm(1, 2, 0.5f, 3, FilterCurve("0 1"), false, 0); }},
      {"maskHeight", [&] { mTf->maskHeight(0, 1, FilterCurve("0 1"), true, 2); }},
      {"maskSlope", [&] { mTf->maskSlope(0, 1, FilterCurve("0 1"), false, 0); }},
      {"maskWater", [&] { mTf->maskWater(0, 1, false, 0); }},
      {"mergeMasks", [&] { mTf->mergeMasks(Vector<S32>(), 1); }},
   };
   for (const auto& [name, operation] : operations)
   {
      // A cleared source is flat: its maximum equals its minimum, so an operation that divides by
      // the range unguarded would produce a NaN here.
      reg(0).clear();
      reg(2).clear();
      operation();
      for (U32 i = 0; i < 64; i++)
         ASSERT_TRUE(std::isfinite(reg(1).values()[i])) << name << " cell " << i;
   }
}

TEST_F(TerraformerTest, SlopeWeighsCornerNeighboursByTheirDistance)
{
   run("Tf.setTerrainInfo(8, 1, 0, 1, 0);");
   for (U32 i = 0; i < 64; i++)
      reg(0).values()[i] = 1.0f;
   reg(0).at(3, 3) = 0.0f;
   // The slope's angle is taken as a share of a right angle and raised to the power 1.5. A step of
   // 1 over one metre is 45 degrees, so 0.5 becomes about 0.354; the corner's 0.70711 gives about
   // 0.245.
   mTf->maskSlope(0, 1, FilterCurve("0 1"), false, 0);
   // (4, 4) sees the hole only at its corner: a step of 0.70711 over one metre.
   EXPECT_NEAR(reg(1).at(4, 4), std::pow(std::atan2(0.70711, 1.0) / (M_PI / 2.0), 1.5), 1e-6);
   // (4, 3) sees it beside itself: a step of 1.
   EXPECT_NEAR(reg(1).at(4, 3), std::pow(0.5, 1.5), 1e-6);
   // The neighbours of (6, 6) end at column and row 5, so the hole is out of reach and the ground
   // counts as flat.
   EXPECT_EQ(reg(1).at(6, 6), 0.0f);
}

TEST_F(TerraformerTest, WaterMaskAndDistortion)
{
   for (U32 i = 0; i < 64; i++)
      reg(0).values()[i] = F32(i);
   mTf->maskWater(0, 1, false, 0);
   EXPECT_EQ(reg(1).at(0, 0), 1.0f);
   // With the water level at 0 the lowest cell alone counts as under water, so the whole mask adds
   // up to 1.
   EXPECT_EQ(sum(reg(1)), 1.0f);
   for (U32 i = 0; i < 64; i++)
      reg(2).values()[i] = 0.5f;
   mTf->maskHeight(0, 3, FilterCurve("0 1"), true, 2);
   // Cell (7, 7) is the highest, where the rising curve ends at 1; the distortion register's 0.5
   // brings it down to half.
   EXPECT_NEAR(reg(3).at(7, 7), 0.5f, 1e-6);
}

TEST_F(TerraformerTest, MergeMasksMultipliesAndAnEmptyListClears)
{
   reg(0).at(1, 1) = 0.5f;
   reg(1).at(1, 1) = 0.25f;
   reg(2).at(1, 1) = 8.0f;
   Vector<S32> masks;
   masks.push_back(0);
   masks.push_back(1);
   masks.push_back(2);
   // The target is one of the sources too, so its old 8 must go into the product before it is
   // overwritten: 0.5 x 0.25 x 8 = 1.
   mTf->mergeMasks(masks, 2);
   EXPECT_EQ(reg(2).at(1, 1), 1.0f);
   run("Tf.mergeMasks(\"1\", 3);");
   EXPECT_EQ(reg(3).at(1, 1), 0.25f);
   // Register 3 still holds 0.25 from the merge before, so the 0 shows that it was cleared, not
   // just left alone.
   run("Tf.mergeMasks(\"\", 3);");
   EXPECT_EQ(reg(3).at(1, 1), 0.0f);
}

TEST_F(TerraformerTest, PreviewsFlipTheRowsAndColourByHeight)
{
   reg(0).at(0, 7) = 0.5f;
   reg(0).at(1, 7) = 2.0f;
   reg(0).at(2, 7) = -1.0f;
   // makePreview hands over a new bitmap that the caller has to delete, hence the unique_ptr.
   std::unique_ptr<GBitmap> grey(mTf->makePreview(0, false));
   ASSERT_EQ(grey->getWidth(), 8u);
   EXPECT_EQ(grey->getFormat(), GBitmap::RGB);
   // The register's last row is the picture's first.
   EXPECT_EQ(grey->getAddress(0, 0)[0], 127);
   // Values outside 0 to 1 are clamped: 2 gives 255 and -1 gives 0. The 0.5 above becomes 127.5
   // and is cut to 127.
   EXPECT_EQ(grey->getAddress(1, 0)[1], 255);
   EXPECT_EQ(grey->getAddress(2, 0)[2], 0);

   run("Tf.setTerrainInfo(8, 8, 100, 300, 0.5);");
   reg(1).at(0, 0) = 1.0f;
   reg(1).at(1, 0) = 0.25f;
   std::unique_ptr<GBitmap> coloured(mTf->makePreview(1, true));
   const U8* land = coloured->getAddress(0, 7);
   EXPECT_EQ((std::vector<U8>{land[0], land[1], land[2]}), (std::vector<U8>{20, 255, 20}));
   // Half way down to the water's floor: half the water colour, rounded.
   const U8* water = coloured->getAddress(1, 7);
   // 0.25 is half of the water level 0.5, so the water colour (20, 20, 255) is halved; unlike the
   // grey values, 127.5 is rounded up to 128.
   EXPECT_EQ((std::vector<U8>{water[0], water[1], water[2]}), (std::vector<U8>{10, 10, 128}));
   run("Tf.setTerrainInfo(8, 8, 100, 300, 0);");
   std::unique_ptr<GBitmap> flat(mTf->makePreview(5, true));
   // An untouched register is flat at 0. With the water level also 0 it is neither land, whose
   // blue is 20, nor water, whose green is at most 20, but white.
   EXPECT_EQ(flat->getAddress(3, 3)[1], 255);
   EXPECT_EQ(flat->getAddress(3, 3)[2], 255);
}
} // namespace
