#include "math/mRandom.h"
#include <gtest/gtest.h>
#include <vector>

TEST(MRandomLCG, ParkMillerSequenceFromSeedOne)
{
   MRandomLCG lcg(1);
   EXPECT_EQ(lcg.randI(), 16807);
   EXPECT_EQ(lcg.randI(), 282475249);
   EXPECT_EQ(lcg.randI(), 1622650073);
}

TEST(MRandomLCG, ParkMillerTenThousandthValue)
{
   // The generator's published check value: from seed 1 the 10000th draw is 1043618065.
   MRandomLCG lcg(1);
   S32 v = 0;
   for (U32 i = 0; i < 10000; i++)
      v = lcg.randI();
   EXPECT_EQ(v, 1043618065);
}

TEST(MRandomLCG, ZeroSeedStaysZero)
{
   MRandomLCG lcg(0);
   for (U32 i = 0; i < 3; i++)
      EXPECT_EQ(lcg.randI(), 0);
   EXPECT_EQ(lcg.randF(), 0.0f);
}

TEST(MRandomLCG, DirectionGeneratorSequence)
{
   MRandomLCG lcg(S32(0xDEADBEEFu));
   EXPECT_EQ(lcg.randI(), 1624390889);
   EXPECT_EQ(lcg.randI(), 178067112);
   EXPECT_EQ(lcg.randI(), 1329231113);
}

TEST(MRandomLCG, SeedFiveAsTheScriptSeedDoes)
{
   MRandomLCG lcg(5);
   EXPECT_EQ(lcg.randI(), 84035);
   EXPECT_EQ(lcg.getState(), 84035);
}

TEST(MRandomGenerator, RandFScalesByTwoToTheMinus31)
{
   struct Fixed : MRandomGenerator
   {
      S32 value = 0;
      void setSeed(S32 seed) override { value = seed; }
      S32 randI() override { return value; }
   } g;
   g.setSeed(1 << 30);
   EXPECT_EQ(g.randF(), 0.5f);
   g.setSeed(S32_MAX - 63); // 2^31 - 64 rounds up to exactly 1.0 in F32
   EXPECT_EQ(g.randF(), 1.0f);
   g.setSeed(1 << 29);
   EXPECT_EQ(g.randFRange(2.0f, 6.0f), 3.0f);
}

TEST(MRandomR250, SequenceFromSeedOne)
{
   // Worked from the seeding rule: words are the first 250 LCG values from seed 1, the next
   // 250 values set bit 31 when above 0x40000000, then words 3 + 7k get their top bits.
   MRandomLCG lcg(1);
   U32 words[250];
   for (U32& w : words)
      w = U32(lcg.randI());
   for (U32& w : words)
      if (U32(lcg.randI()) > 0x40000000u)
         w |= 0x80000000u;
   for (U32 k = 0; k < 32; k++)
      words[3 + 7 * k] = (words[3 + 7 * k] & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);

   MRandomR250 r250(1);
   // The first draw is words[103] ^ words[0], shifted right by one.
   EXPECT_EQ(U32(r250.randI()), (words[103] ^ words[0]) >> 1);
   // Run a full model for 1000 draws, crossing the ring's wrap at 147 and 250.
   words[0] ^= words[103];
   for (U32 n = 1; n < 1000; n++)
   {
      const U32 i = n % 250;
      const U32 j = (i < 147) ? i + 103 : i - 147;
      words[i] ^= words[j];
      ASSERT_EQ(U32(r250.randI()), words[i] >> 1) << "draw " << n;
   }
}

TEST(MRandomR250, FirstValuesFromSeedOne)
{
   // The values the model above yields, pinned so that a change of the seeding shows here.
   MRandomR250 r250(1);
   EXPECT_EQ(r250.randI(), 1265211465);
   EXPECT_EQ(r250.randI(), 1102942504);
   EXPECT_EQ(r250.randI(), 1422796899);
}

TEST(MRandom, SeedSequenceAndScriptGenerator)
{
   // The script generator is the first generator built without a seed: its seed is the first
   // value of the sequence ((1376312589 * 22695477 + 1) >> 16) & 0x7FFF.
   const S32 first = S32(((1376312589u * 22695477u + 1u) >> 16) & 0x7FFFu);
   MRandomLCG expected(first);
   MRandomLCG& script = MRandom::scriptGenerator();
   if (script.getState() == first)
   {
      EXPECT_EQ(script.randI(), expected.randI());
   }

   const S32 s = MRandom::nextGeneratedSeed();
   EXPECT_GE(s, 0);
   EXPECT_LE(s, 32767);
   const S32 next = MRandom::nextGeneratedSeed();
   EXPECT_EQ(next, S32(((U32(s) * 22695477u + 1u) >> 16) & 0x7FFFu));
}

TEST(MRandom, ScriptSeedResetsTheGenerator)
{
   MRandom::setScriptSeed(5);
   EXPECT_EQ(MRandom::getScriptSeed(), 5);
   EXPECT_EQ(MRandom::scriptGenerator().getState(), 5);
   MRandom::scriptGenerator().randF();
   EXPECT_EQ(MRandom::scriptGenerator().getState(), 84035);
}

TEST(MRandom, RangesNeverDivideByZero)
{
   MRandom::setScriptSeed(77);
   for (U32 i = 0; i < 200; i++)
   {
      const S32 v = mRandI(1, 3);
      EXPECT_GE(v, 1);
      EXPECT_LE(v, 3);
      EXPECT_EQ(mRandI(4, 4), 4);
   }
   // The whole S32 range has 2^32 values: its unsigned modulus would be 0.
   mRandI(S32_MIN, S32_MAX);
   const F32 f = mRandF(-2.0f, 2.0f);
   EXPECT_GE(f, -2.0f);
   EXPECT_LE(f, 2.0f);
}
