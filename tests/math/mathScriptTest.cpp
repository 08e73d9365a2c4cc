/*
 * Checks the math functions that take their arguments as text and either return a number or write
 * text into the caller's buffer. Results are compared as whole strings where the printed form is
 * exact; otherwise values() parses them back for a comparison with a tolerance. A transform is
 * seven numbers: position, axis and angle. The random functions share one generator state, which
 * the tests set and read through the seed.
 */
#include "math/mathScript.h"
#include "math/mMatrix.h"
#include "math/mRandom.h"
#include <gtest/gtest.h>
#include <cstdio>

namespace
{
struct MathScriptText : ::testing::Test
{
   // One buffer serves all the calls of a test, each result replacing the one before, so it must
   // be checked or parsed before the next call.
   char out[MathScript::TextSize];
};

/// Parses n floats from a result.
std::vector<F32> values(const char* text)
{
   std::vector<F32> v;
   const char* p = text;
   char* end;
   // When strtof finds no number it sets end to where it began, which ends the loop at the end of
   // the text or at the first word that is not a number.
   for (F32 f = std::strtof(p, &end); end != p; f = std::strtof(p, &end))
   {
      v.push_back(f);
      p = end;
   }
   return v;
}
} // namespace

TEST_F(MathScriptText, Vectors)
{
   // A zero vector stays zero here, while mPoint3FNormalize turns it into (0, 0, 1).
   MathScript::vectorNormalize("0 0 0", out);
   EXPECT_STREQ(out, "0 0 0");
   MathScript::vectorNormalize("3 0 4", out);
   EXPECT_STREQ(out, "0.6 0 0.8");
   MathScript::vectorCross("1 0 0", "0 1 0", out);
   EXPECT_STREQ(out, "0 0 1");
   MathScript::vectorAdd("1 2 3", "1", out); // missing components read as 0
   EXPECT_STREQ(out, "2 2 3");
   MathScript::vectorSub("1 2 3", "1 1 1", out);
   EXPECT_STREQ(out, "0 1 2");
   MathScript::vectorScale("1 2 3", "0.5", out);
   EXPECT_STREQ(out, "0.5 1 1.5");
   EXPECT_EQ(MathScript::vectorDot("1 2 3", "4 5 6"), 32.0f);
   EXPECT_EQ(MathScript::vectorDist("1 1 1", "4 5 1"), 5.0f);
   EXPECT_EQ(MathScript::vectorLen("3 4 0"), 5.0f);
   MathScript::getBoxCenter("0 0 0 2 4 6", out);
   EXPECT_STREQ(out, "1 2 3");
   // The input is an axis and an angle. With angle 0 the nine numbers are the three axes
   // unchanged.
   MathScript::vectorOrthoBasis("0 0 1 0", out);
   EXPECT_STREQ(out, "1 0 0 0 1 0 0 0 1");
}

TEST_F(MathScriptText, Transforms)
{
   // The angle goes in as degrees and comes out as radians, 180 as 3.14159. The transforms passed
   // to matrixMultiply below hold radians.
   MathScript::matrixCreate("1 2 3", "0 0 1 180", out);
   EXPECT_STREQ(out, "1 2 3 0 0 1 3.14159");

   MathScript::matrixCreateFromEuler("0 0 1", out);
   const std::vector<F32> e = values(out);
   ASSERT_EQ(e.size(), 7u);
   EXPECT_EQ(e[0], 0.0f);
   // A turn of 1 radian given as an Euler angle about z reads back as the same angle about the
   // opposite axis.
   EXPECT_NEAR(e[5], -1.0f, 1e-6f);
   EXPECT_NEAR(e[6], 1.0f, 1e-6f);

   MathScript::matrixMultiply("1 2 3 0 0 2 0.5", "0 0 0 1 0 0 0", out);
   const std::vector<F32> m = values(out);
   ASSERT_EQ(m.size(), 7u);
   EXPECT_EQ(m[0], 1.0f);
   EXPECT_EQ(m[2], 3.0f);
   EXPECT_NEAR(m[5], 1.0f, 1e-6f); // the axis normalised
   EXPECT_NEAR(m[6], 0.5f, 1e-6f);

   // Two quarter turns about z compose to a half turn; positions go through the first.
   MathScript::matrixMultiply("1 0 0 0 0 1 1.5707964", "1 0 0 0 0 1 1.5707964", out);
   const std::vector<F32> h = values(out);
   EXPECT_NEAR(h[0], 1.0f, 1e-6f);
   // The first transform turns the second position (1, 0, 0) into (0, -1, 0), then adds its own
   // (1, 0, 0), giving (1, -1, 0).
   EXPECT_NEAR(h[1], -1.0f, 1e-6f);
   EXPECT_NEAR(h[6], 3.1415927f, 1e-3f);

   MathScript::matrixMulPoint("10 0 0 0 0 1 0", "1 2 3", out);
   EXPECT_STREQ(out, "11 2 3");
   // A vector has no place, so the 10 that moved the point above is not added.
   MathScript::matrixMulVector("10 0 0 0 0 1 0", "1 2 3", out);
   EXPECT_STREQ(out, "1 2 3");
}

TEST_F(MathScriptText, RandomFunctions)
{
   MathScript::setRandomSeed("5");
   EXPECT_EQ(MathScript::getRandomSeed(), 5);
   MathScript::getRandom(0, nullptr, out);
   // A draw without arguments still advances the generator, by a factor of 16807: 5 * 16807 =
   // 84035.
   EXPECT_EQ(MathScript::getRandomSeed(), 84035);

   for (U32 i = 0; i < 100; i++)
   {
      // Bounds in the wrong order are swapped, and both ends can be drawn.
      const char* swapped[] = {"3", "1"};
      MathScript::getRandom(2, swapped, out);
      const int v = std::atoi(out);
      EXPECT_GE(v, 1);
      EXPECT_LE(v, 3);
      // A single argument is the upper bound, with 0 as the lower, so "0" leaves one possible
      // value.
      const char* zero[] = {"0"};
      MathScript::getRandom(1, zero, out);
      EXPECT_STREQ(out, "0");
   }
   // Ranges whose size is 2^32 would make the modulus 0: they draw without one.
   const char* minusOne[] = {"-1"};
   MathScript::getRandom(1, minusOne, out);
   const char* whole[] = {"-2147483648", "2147483647"};
   MathScript::getRandom(2, whole, out);

   MathScript::setRandomSeed(nullptr); // from the clock: any value
}

TEST_F(MathScriptText, Solvers)
{
   // The text starts with the number of distinct real roots, then lists them in rising order, with
   // 0 in unused places. A double root counts once, and a leading 0 makes the equation linear: 2x
   // + 4 = 0 gives -2.
   MathScript::solveQuadratic("1", "-2", "-3", out);
   EXPECT_STREQ(out, "2 -1 3");
   MathScript::solveQuadratic("1", "-4", "4", out);
   EXPECT_STREQ(out, "1 2 0");
   MathScript::solveQuadratic("0", "2", "4", out);
   EXPECT_STREQ(out, "1 -2 0");
   MathScript::solveQuadratic("1", "0", "1", out);
   EXPECT_STREQ(out, "0 0 0");
   MathScript::solveCubic("1", "-6", "11", "-6", out);
   EXPECT_STREQ(out, "3 1 2 3");
   // The polynomial is (x - 1)(x - 2)(x - 3)(x - 5), so the last of the four roots is 5.
   MathScript::solveQuartic("1", "-11", "41", "-61", "30", out);
   const std::vector<F32> r = values(out);
   ASSERT_EQ(r.size(), 5u);
   EXPECT_EQ(r[0], 4.0f);
   EXPECT_NEAR(r[4], 5.0f, 1e-3f);
}

TEST_F(MathScriptText, FloatLength)
{
   MathScript::floatLength("3.14159", "2", out);
   EXPECT_STREQ(out, "3.14");
   // Nine decimals is the limit: 12 is cut down to it, and a negative count also gives nine.
   MathScript::floatLength("2.5", "12", out);
   EXPECT_STREQ(out, "2.500000000");
   MathScript::floatLength("2.5", "-1", out);
   EXPECT_STREQ(out, "2.500000000");
   MathScript::floatLength("2.5", "0", out);
   // 2.5 lies exactly halfway, and the formatting rounds such a tie to the even digit.
   EXPECT_STREQ(out, "2");
}
