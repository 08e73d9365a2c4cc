// The string and memory wrappers' result conventions, long copies, the bounded sscanf, the
// character set names and the excluded-directory list.
#include "platform/platform.h"
#include "platform/platformAssert.h"
#include "platform/platformCopy.h"
#include <gtest/gtest.h>
#include <cstring>
#include <string>
#include <vector>

// A text counts as true when the whole of it is the word or when it reads as a number other than
// zero, so "truex" and "abc" are both false.
TEST(PlatformString, AtobReadsTrueInAnyCaseOrANonZeroNumber)
{
   // "0.5" is the case that rules out an integer parse, which would stop at 0 and answer false.
   const struct
   {
      const char* text;
      bool expected;
   } cases[] = {
      {"TRUE", true}, {"true", true}, {"tRuE", true}, {"1", true},  {"0.5", true}, {"-2", true},
      {"false", false}, {"0", false}, {"", false},    {"abc", false}, {"0.0", false}, {"truex", false},
   };
   // The quotes in the failure message keep the empty text visible.
   for (const auto& c : cases)
      EXPECT_EQ(Platform::atob(c.text), c.expected) << '"' << c.text << '"';
}

TEST(PlatformString, CompareResultsAreSignsOfTheFirstUnsignedDifference)
{
   // The arrays first differ at index 1, where 0x80 is 128 as an unsigned byte but -128 as a
   // signed one, so a signed compare would answer -1. The last bytes, 0 and 9, differ the other
   // way and would turn the sign if the compare ran past the first difference.
   const U8 high[] = {1, 0x80, 0};
   const U8 low[] = {1, 0x7f, 9};
   EXPECT_EQ(Platform::memcmp(high, low, 3), 1);
   EXPECT_EQ(Platform::memcmp(low, high, 3), -1);
   EXPECT_EQ(Platform::memcmp(low, low, 3), 0);
   // A length of 1 covers just the equal first bytes, so the difference at index 1 must not count.
   EXPECT_EQ(Platform::memcmp(high, low, 1), 0);

   EXPECT_EQ(Platform::strcmp("\xc3\xa9", "z"), 1); // a UTF-8 lead byte sorts above ASCII
   EXPECT_EQ(Platform::strcmp("abc", "abd"), -1);
   EXPECT_EQ(Platform::strcmp("abc", "abc"), 0);
   // The longer text sorts above its own prefix because 'd' meets the terminator, which is 0.
   EXPECT_EQ(Platform::strcmp("abcd", "abc"), 1);
   // The 16-bit compare goes by unit value: 0xe9 is 233 and 'z' is 122.
   EXPECT_EQ(Platform::strcmp16(u"ab\u00e9", u"abz"), 1);
   EXPECT_EQ(Platform::strcmp16(u"ab", u"abz"), -1);
   EXPECT_EQ(Platform::strcmp16(u"", u""), 0);
}

// Long copies go by pieces: every byte arrives as the C library's memmove places it, for blocks
// that overlap from above and from below and for blocks apart, just past the source modulo a
// page and elsewhere, at lengths around the piece size.
TEST(PlatformString, LongCopiesByPiecesMoveEveryByte)
{
   const size_t piece = size_t(Platform::LongCopy);
   // The room covers the furthest target: 8197 + 8208 = 16405, and a copy of 2 * piece + 1 bytes
   // from there ends at 16406 + 2 * piece, inside 24576 + 2 * piece.
   const size_t size = 6 * 4096 + 2 * piece;
   std::vector<U8> pattern(size);
   // i * 7 alone repeats every 256 bytes, so data from a wrong page would look right. The i / 251
   // term makes bytes 4096 apart differ by 16 or 17.
   for (size_t i = 0; i < size; i++)
      pattern[i] = U8(i * 7 + i / 251);
   // Two pages lie below the source so that the largest downward shift, -8129, still lands inside
   // the buffer, at 68.
   const size_t from = 2 * 4096 + 5;
   // The lengths are one exact piece, two pieces with a single byte left over, and 8229 bytes. Of
   // the shifts, 1, 31, 63, 8208, -4095 and -8129 put the target 1 to 63 bytes past the source
   // modulo a page; 100, -100 and 5096 do not.
   for (const size_t n : {piece, piece * 2 + 1, size_t(4096) * 2 + 37})
      for (const ptrdiff_t shift : {ptrdiff_t(1), ptrdiff_t(31), ptrdiff_t(63), ptrdiff_t(2 * 4096 + 16), ptrdiff_t(-4096 + 1),
                                    ptrdiff_t(-2 * 4096 + 63), ptrdiff_t(100), ptrdiff_t(-100), ptrdiff_t(4096 + 1000)})
      {
         SCOPED_TRACE(testing::Message() << n << " bytes moved by " << shift);
         // The sum is made in signed arithmetic because a shift can be negative.
         const size_t to = size_t(ptrdiff_t(from) + shift);
         // Both buffers start as the same pattern and are compared whole, so a byte written
         // outside the target fails the test as well.
         std::vector<U8> expected = pattern, moved = pattern;
         std::memmove(expected.data() + to, expected.data() + from, n);
         Platform::moveBlock(moved.data() + to, moved.data() + from, n);
         EXPECT_TRUE(moved == expected);
      }
}

TEST(PlatformString, SprintfCutsTerminatesAndAnswersMinusOneWhenCut)
{
   // "value 12345" has 11 characters, so 12 is the smallest size that holds it with its
   // terminator. Size 11 keeps 10 characters and answers -1, and size 1 has room for the
   // terminator alone.
   const struct
   {
      size_t size;
      const char* expectedText;
      S32 expectedResult;
   } cases[] = {
      {16, "value 12345", 11}, {12, "value 12345", 11}, {11, "value 1234", -1},
      {6, "value", -1},        {1, "", -1},
   };
   for (const auto& c : cases)
   {
      // The buffer is larger than the largest size in the table, 16, so buf[c.size] can be read in
      // each case.
      char buf[20];
      // The fill exposes both a missing terminator and a write beyond the given size.
      memset(buf, 'x', sizeof(buf));
      EXPECT_EQ(Platform::sprintf(buf, c.size, "value %d", 12345), c.expectedResult) << c.size;
      EXPECT_STREQ(buf, c.expectedText) << c.size;
      EXPECT_EQ(buf[c.size], 'x') << "wrote past the size " << c.size;
   }
}

TEST(PlatformString, StrcatListStopsAtSizeMinusOneAndTerminates)
{
   char buf[8];
   // With no terminator in the buffer beforehand, the call has to start at its first byte and not
   // append to what is there.
   memset(buf, 'x', sizeof(buf));
   // Seven characters fit beside the terminator: "ab", "cd" and the first three of "efgh"; "ij"
   // finds no room.
   Platform::strcatList(buf, sizeof(buf), "ab", "cd", "efgh", "ij", nullptr);
   EXPECT_STREQ(buf, "abcdefg");

   // An empty text in the middle does not end the list; the null pointer does. The earlier
   // contents are replaced.
   Platform::strcatList(buf, sizeof(buf), "a", "", "b", nullptr);
   EXPECT_STREQ(buf, "ab");
   // A list without texts still writes the terminator, which clears the "ab" left by the call
   // before.
   Platform::strcatList(buf, sizeof(buf), nullptr);
   EXPECT_STREQ(buf, "");
}

TEST(PlatformString, FormatTempCutsTo4095Characters)
{
   const std::string longText(5000, 'q');
   const char* out = Platform::formatTemp("%s", longText.c_str());
   EXPECT_EQ(strlen(out), 4095u);
   EXPECT_STREQ(Platform::formatTemp("%d-%s", 7, "x"), "7-x");
}

TEST(PlatformString, ClassTestsPutNonByteValuesInNoClass)
{
   EXPECT_TRUE(Platform::isalpha('q'));
   EXPECT_TRUE(Platform::isdigit('7'));
   EXPECT_TRUE(Platform::isspace('\t'));
   EXPECT_FALSE(Platform::isalpha(-23)); // a signed char's UTF-8 byte
   EXPECT_FALSE(Platform::isprint(-1));
   // The low byte of 0x1234 is 0x34, the digit '4', so a value cut down to a byte would wrongly
   // pass.
   EXPECT_FALSE(Platform::isalnum(0x1234));
}

TEST(PlatformSscanf, PassesExactlyThePointersOfTheFormat)
{
   S32 a = 0, b = 0;
   EXPECT_EQ(Platform::sscanf("12 34", "%d %d", &a, &b), 2);
   EXPECT_EQ(a, 12);
   EXPECT_EQ(b, 34);

   // A doubled percent sign is a literal and takes no pointer: no conversions, result 0.
   EXPECT_EQ(Platform::sscanf("50%", "50%%"), 0);
   S32 c = 0;
   EXPECT_EQ(Platform::sscanf("50% 7", "50%% %d", &c), 1);
   EXPECT_EQ(c, 7);

   // A skipped conversion takes no pointer either.
   S32 d = 0;
   // The result counts stored values, so the skipped 1 is not part of it.
   EXPECT_EQ(Platform::sscanf("1 2", "%*d %d", &d), 1);
   EXPECT_EQ(d, 2);

   F32 f = 0;
   char word[8] = {};
   // The width 7 leaves the eighth byte of word for the terminator.
   EXPECT_EQ(Platform::sscanf("2.5 abc", "%f %7s", &f, word), 2);
   EXPECT_EQ(f, 2.5f);
   EXPECT_STREQ(word, "abc");
}

TEST(PlatformSscanf, MoreThanTwentyConversionsReadNothing)
{
   S32 v[21];
   // The text holds 0 to 20, so a -1 that remains proves that its element was not written.
   for (S32& x : v)
      x = -1;
   std::string text;
   std::string format;
   for (int i = 0; i < 21; i++)
   {
      text += std::to_string(i) + " ";
      format += "%d ";
   }
   // One conversion over the limit refuses the whole call: not even the first twenty values are
   // stored.
   EXPECT_EQ(Platform::sscanf(text.c_str(), format.c_str(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                              &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14],
                              &v[15], &v[16], &v[17], &v[18], &v[19], &v[20]),
             0);
   for (S32 x : v)
      EXPECT_EQ(x, -1);

   // Each conversion takes three characters, "%d ", so this drops exactly the last one.
   format.resize(format.size() - 3); // 20 conversions
   EXPECT_EQ(Platform::sscanf(text.c_str(), format.c_str(), &v[0], &v[1], &v[2], &v[3], &v[4], &v[5],
                              &v[6], &v[7], &v[8], &v[9], &v[10], &v[11], &v[12], &v[13], &v[14],
                              &v[15], &v[16], &v[17], &v[18], &v[19]),
             20);
   EXPECT_EQ(v[19], 19);
   EXPECT_EQ(v[20], -1);
}

TEST(CharSetName, NamesTheNineteenSets)
{
   // 0 and 18 are the ends of the known range, which makes 19 the first unknown id in the tests
   // below.
   EXPECT_STREQ(getCharSetName(0), "ansi");
   EXPECT_STREQ(getCharSetName(7), "oem");
   EXPECT_STREQ(getCharSetName(17), "mac");
   EXPECT_STREQ(getCharSetName(18), "baltic");
}

TEST(CharSetNameDeathTest, AnUnknownIdIsAFatalAssertionThatExitsWithCode1)
{
   // In this style the child process runs the test binary anew up to the statement, instead of
   // continuing from a fork of a process that may have threads.
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   // The assertion handler is created inside the statement, so it exists in the child process and
   // not in the test program, where the next test needs it absent.
   EXPECT_EXIT(
      {
         PlatformAssert::create();
         getCharSetName(19);
      },
      testing::ExitedWithCode(1), "Fatal-ISV: \\(.*platformString.cpp @ [0-9]+\\): getCharSetName - unknown charset! Update table in platformString.cc!");
}

TEST(CharSetName, WithoutAHandlerAnUnknownIdAnswersEmpty)
{
   // With no handler the call returns to its caller, and the fatal message is looked for on
   // standard output.
   testing::internal::CaptureStdout();
   EXPECT_STREQ(getCharSetName(19), "");
   EXPECT_NE(testing::internal::GetCapturedStdout().find("Fatal-ISV: "), std::string::npos);
}

TEST(ExcludedDirectories, MatchExactlyWithCase)
{
   // The list outlives a test, so it is emptied before use and again at the end.
   Platform::clearExcludedDirectories();
   char name[] = ".svn";
   Platform::addExcludedDirectory(name);
   Platform::addExcludedDirectory("CVS");
   name[1] = 'x'; // the list keeps its own copy
   EXPECT_TRUE(Platform::isExcludedDirectory(".svn"));
   EXPECT_TRUE(Platform::isExcludedDirectory("CVS"));
   EXPECT_FALSE(Platform::isExcludedDirectory("cvs"));
   EXPECT_FALSE(Platform::isExcludedDirectory(".SVN"));
   EXPECT_FALSE(Platform::isExcludedDirectory("CVS2"));
   Platform::clearExcludedDirectories();
   EXPECT_FALSE(Platform::isExcludedDirectory("CVS"));
}
