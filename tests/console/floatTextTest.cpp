// A float's text and what it reads back as, against the C library's "%g", atod and atoi: the
// same bytes and the same numbers, on the quick paths and on the library's, at the edges of
// the notations, at ties and over a spread of magnitudes; what a plain text reads as and its F32,
// worked out in line, likewise.
#include "console/floatText.h"
#include "platform/platform.h"
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <string>

namespace
{
std::string printed(F64 value)
{
   char text[64];
   std::snprintf(text, sizeof(text), "%g", value);
   return text;
}

bool sameBits(F64 a, F64 b)
{
   return std::memcmp(&a, &b, sizeof(a)) == 0;
}

/// Every property of the text of value: its bytes, what it reads as, and for a text without an
/// exponent, that the F32 of its number prints it again and truncates to its integer.
void expectLikeTheLibrary(F64 value)
{
   const std::string expected = printed(value);
   char text[FloatText::Room];
   const U32 len = FloatText::format(value, text);
   ASSERT_EQ(std::string(text), expected) << "%.17g of " << value;
   EXPECT_EQ(len, expected.size());
   const FloatText::Reading reading = FloatText::read(value);
   EXPECT_TRUE(sameBits(reading.value, Platform::atod(expected.c_str()))) << expected;
   EXPECT_EQ(reading.integer, Platform::atoi(expected.c_str())) << expected;
   if (reading.plain)
   {
      EXPECT_EQ(expected.find('e'), std::string::npos) << expected;
      const F32 kept = F32(reading.value);
      EXPECT_EQ(printed(F64(kept)), expected);
      EXPECT_EQ(S32(kept), reading.integer) << expected;
   }
   EXPECT_TRUE(sameBits(FloatText::parse(expected.c_str()), Platform::atod(expected.c_str()))) << expected;
   // The text and its reading from one rounding are the same.
   FloatText::Reading both;
   char bothText[FloatText::Room];
   EXPECT_EQ(std::string(bothText, FloatText::formatRead(value, bothText, &both)), expected);
   EXPECT_TRUE(sameBits(both.value, reading.value) && both.integer == reading.integer && both.plain == reading.plain)
      << expected;
   // readBack, quick or not, is what the text reads as.
   EXPECT_TRUE(sameBits(FloatText::readBack(value), Platform::atod(expected.c_str()))) << expected;
   // The in-line reading, where it answers, is what the plain text reads as, and its F32.
   F64 quickReading;
   if (FloatText::plainReading(value, &quickReading))
   {
      EXPECT_TRUE(reading.plain) << expected;
      EXPECT_TRUE(sameBits(quickReading, Platform::atod(expected.c_str()))) << expected;
   }
   F32 quick;
   if (FloatText::plainFloat(value, &quick))
   {
      EXPECT_TRUE(reading.plain) << expected;
      const F32 library = F32(Platform::atod(expected.c_str()));
      EXPECT_EQ(std::memcmp(&quick, &library, sizeof(quick)), 0) << expected;
   }
}
} // namespace

TEST(FloatTextTest, EdgesOfTheNotationsTiesAndSpecials)
{
   const F64 inf = std::numeric_limits<F64>::infinity();
   const F64 values[] = {0.0,       -0.0,       0.37,         1e6,        999999.5,   999999.4999,   1e-4,
                         9.999995e-5, 0.0001234565, 1e-5,      123456.5,   -123457.5,  99999.95,      1234567.891,
                         0.5,       2.5,        1e21,         1e22,       1e23,       1e-17,         9.9999e-18,
                         1e27,      9.99999e26, 1e300,        -1e-300,    5e-324,     inf,           -inf,
                         std::nan(""), -std::nan(""), 36978.8125, 3.4028234663852886e38, 1.17549435e-38,
                         123457.5,  4567.125,   -4567.375,    12345.65,   0.1234565,  1234565.0,     98765.25e10};
   for (const F64 value : values)
      expectLikeTheLibrary(value);
}

TEST(FloatTextTest, DecimalsOfFewDigitsAndTheirNeighbours)
{
   for (S32 power = -20; power < 30; power++)
      for (S32 step = 0; step < 2000; step++)
      {
         const F64 value = F64(step * 497 % 1000000) * std::pow(10.0, power - 5);
         expectLikeTheLibrary(value);
         expectLikeTheLibrary(std::nextafter(value, 0.0));
         expectLikeTheLibrary(value + 0.5 * std::pow(10.0, power - 5));
      }
}

TEST(FloatTextTest, ASpreadOfMagnitudesAndBitPatterns)
{
   std::mt19937_64 random(12345);
   for (int i = 0; i < 100000; i++)
   {
      const F64 value = std::ldexp(F64(random() >> 11) / 9007199254740992.0, int(random() % 160) - 80) *
                        ((random() & 1) ? -1.0 : 1.0);
      expectLikeTheLibrary(value);
      expectLikeTheLibrary(F64(F32(value)));
      U64 bits = random();
      F64 any;
      std::memcpy(&any, &bits, sizeof(any));
      expectLikeTheLibrary(any);
   }
}

// Values on and beside a tie of the sixth digit (seven digits ending in 5, and their double
// neighbours): the in-line reading decides every plain one, and all round as the library does.
TEST(FloatTextTest, NearTiesAreDecidedInLineAsTheLibraryRoundsThem)
{
   std::mt19937 random(777);
   for (S32 power = -11; power <= 20; power++)
      for (int i = 0; i < 400; i++)
      {
         char text[32];
         std::snprintf(text, sizeof(text), "%u5e%d", 100000 + U32(random() % 900000), power);
         const F64 tie = Platform::atod(text);
         for (const F64 value : {tie, std::nextafter(tie, 0.0), std::nextafter(tie, 1e300), -tie})
         {
            expectLikeTheLibrary(value);
            F64 quick;
            const std::string expected = printed(value);
            if (expected.find('e') == std::string::npos && std::fabs(value) >= 1e-4)
            {
               EXPECT_TRUE(FloatText::plainReading(value, &quick)) << expected;
            }
         }
      }
}

// plainFloat multiplies by a power's reciprocal where the reading divides by the power: for
// every six digits and power the product's F32 is the quotient's.
TEST(FloatTextTest, EverySixDigitDecimalsF32ComesFromTheReciprocal)
{
   U32 differing = 0;
   for (U32 power = 0; power < sizeof(FloatText::kPlainPowers) / sizeof(F64); power++)
      for (U32 digits = 100000; digits < 1000000; digits++)
      {
         const F32 quotient = F32(F64(digits) / FloatText::kPlainPowers[power]);
         const F32 product = F32(F64(digits) * FloatText::kPlainInversePowers[power]);
         differing += std::memcmp(&quotient, &product, sizeof(quotient)) != 0;
      }
   EXPECT_EQ(differing, 0u);
}

TEST(FloatTextTest, TextsReadAsTheLibraryReadsThem)
{
   const char* const texts[] = {"1e5",  "1.5e-3", "-0",    "0.000123457", "12.", ".5",   "1e",   "1e+",
                                "0x10", " 5",     "+5",    "123456789012345678901", "1e400", "1e-400", "7.",
                                "-.5e2", "5abc",  "",      "-",           ".",   "1.08409e+06", "9007199254740993",
                                "1e22", "1e23",   "4.5e-22", "1E5",      "--1", "0.0000000000000000000001"};
   for (const char* text : texts)
      EXPECT_TRUE(sameBits(FloatText::parse(text), Platform::atod(text))) << "[" << text << "]";
}
