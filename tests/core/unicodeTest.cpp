/*
 * Checks the conversions between UTF-8, UTF-16 and single codepoints, first for one character and
 * then for whole strings. Input that is malformed or lies outside the Basic Multilingual Plane is
 * expected as U+FFFD, together with a length that tells the caller how far to step. The string
 * tests cover buffer limits, terminators and the frame allocator's watermark.
 */
#include "core/unicode.h"
#include "core/frameAllocator.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
struct Utf8Case
{
   const char* bytes;
   U32 codepoint;
   // Bytes the decoder reports as used. For a sequence cut short this is 1, not the count of good
   // bytes: E2 82 followed by A steps over E2 alone.
   U32 length;
};

TEST(Unicode, DecodesOneUTF8Character)
{
   const Utf8Case cases[] = {
      {"A", 'A', 1},
      {"\xC3\xA9", 0xE9, 2},
      {"\xE2\x82\xAC", 0x20AC, 3},
      {"\xF0\x9F\x98\x80", 0xFFFD, 4},  // above the BMP
      {"\x80", 0xFFFD, 1},              // a continuation cannot lead
      {"\xFE", 0xFFFD, 1},
      {"\xED\xA0\x80", 0xFFFD, 3},      // U+D800, a surrogate
      {"\xC3", 0xFFFD, 1},              // cut short by the terminator
      {"\xE2\x82" "A", 0xFFFD, 1},      // cut short by a lead byte
      {"\xC1\x81", 0x41, 2},            // overlong forms count as their value
      {"\xC3\xFF", 0xFF, 2},            // 0xFF is taken as a continuation
      {"\xFD\xBF\xBF\xBF\xBF\xBF", 0xFFFD, 6},
      {"\xFC\x80\x80\x80\x80\x80", 0, 6},   // an overlong zero is a zero
   };
   for (const Utf8Case& c : cases)
   {
      // No case expects 99, so a decoder that leaves the length unset fails.
      U32 length = 99;
      EXPECT_EQ(oneUTF8toUTF32(c.bytes, &length), c.codepoint) << c.bytes;
      EXPECT_EQ(length, c.length) << c.bytes;
   }
}

TEST(Unicode, DecodesOneUTF16Character)
{
   // This pair encodes U+1F600, which becomes U+FFFD but still uses up both units. A lone
   // surrogate uses one, so the letter after it is not swallowed.
   const UTF16 pair[] = {0xD83D, 0xDE00, 0};
   const UTF16 lowAlone[] = {0xDC00, 'a', 0};
   const UTF16 highAlone[] = {0xD800, 'a', 0};
   const UTF16 plain[] = {0x20AC, 0};
   U32 count = 0;
   EXPECT_EQ(oneUTF16toUTF32(pair, &count), 0xFFFDu);
   EXPECT_EQ(count, 2u);
   EXPECT_EQ(oneUTF16toUTF32(lowAlone, &count), 0xFFFDu);
   EXPECT_EQ(count, 1u);
   EXPECT_EQ(oneUTF16toUTF32(highAlone, &count), 0xFFFDu);
   EXPECT_EQ(count, 1u);
   EXPECT_EQ(oneUTF16toUTF32(plain, &count), 0x20ACu);
   EXPECT_EQ(count, 1u);
}

TEST(Unicode, EncodesWithinTheBMP)
{
   // 0x7FF and 0x800 lie on either side of the step from two to three bytes. EF BF BD is U+FFFD in
   // UTF-8, the result for a codepoint past the BMP and for a surrogate.
   const struct
   {
      U32 codepoint;
      const char* bytes;
   } cases[] = {{0x41, "A"}, {0xE9, "\xC3\xA9"}, {0x7FF, "\xDF\xBF"}, {0x800, "\xE0\xA0\x80"},
                {0x20AC, "\xE2\x82\xAC"}, {0x10000, "\xEF\xBF\xBD"}, {0xDC00, "\xEF\xBF\xBD"}};
   for (const auto& c : cases)
   {
      char out[4] = {};
      const U32 n = oneUTF32toUTF8(c.codepoint, out);
      EXPECT_EQ(std::string(out, n), c.bytes) << std::hex << c.codepoint;
   }
   EXPECT_EQ(sanitizeCodepoint(0xD7FF), 0xD7FFu);
   EXPECT_EQ(sanitizeCodepoint(0x110000), 0xFFFDu);
}

TEST(Unicode, ConvertsWholeTextsWithinTheirBuffers)
{
   UTF16 wide[8];
   // The result counts units without the terminator: six bytes give five units, as C3 A9 is one
   // character.
   EXPECT_EQ(convertUTF8toUTF16("h\xC3\xA9llo", wide, 8), 5u);
   EXPECT_EQ(wide[1], 0xE9);
   EXPECT_EQ(wide[5], 0);
   EXPECT_EQ(convertUTF8toUTF16("abcdef", wide, 4), 3u); // length - 1 units, then the terminator
   EXPECT_EQ(wide[3], 0);
   EXPECT_EQ(convertUTF8toUTF16("", wide, 8), 0u);
   EXPECT_EQ(wide[0], 0);

   const UTF16 euros[] = {0x20AC, 0x20AC, 0};
   char narrow[5];
   // One euro and the terminator take four of the five bytes; a second euro would need seven, so
   // output stops at a whole character.
   EXPECT_EQ(convertUTF16toUTF8(euros, narrow, 5), 3u); // the second one might not fit
   EXPECT_STREQ(narrow, "\xE2\x82\xAC");
   char exact[7];
   EXPECT_EQ(convertUTF16toUTF8(euros, exact, 7), 6u);
}

TEST(Unicode, FindsTheNthCharacter)
{
   const char* text = "\xC3\xA9x";
   EXPECT_EQ(getNthCodepoint(text, 0), text);
   EXPECT_EQ(getNthCodepoint(text, 1), text + 2);
   // An index past the end stops at the terminator instead of running beyond the text.
   EXPECT_EQ(*getNthCodepoint(text, 5), 0);
   const UTF16 units[] = {1, 2, 3, 0};
   EXPECT_EQ(utf16StrLen(units), 3u);
}

TEST(Unicode, CreatedCopiesRoundTripAndRestoreTheWatermark)
{
   const U32 mark = FrameAllocator::getWaterMark();
   const char* text = "Gr\xC3\xBC\xC3\x9F\x65 \xE2\x82\xAC";
   UTF16* wide = createUTF16string(text);
   // Eleven bytes of UTF-8 make seven units: two letters take two bytes each and the euro three.
   EXPECT_EQ(utf16StrLen(wide), 7u);
   UTF8* back = createUTF8string(wide);
   EXPECT_STREQ(back, text);
   // The copies are heap arrays that the caller deletes; any frame memory used on the way must
   // have been given back by now.
   EXPECT_EQ(FrameAllocator::getWaterMark(), mark);
   delete[] wide;
   delete[] back;
}

TEST(Unicode, TextLargerThanTheFrameAllocatorStillConverts)
{
   // As many characters as the frame allocator's default size in bytes, and twice that once
   // widened, so the conversion cannot depend on finding room there.
   const std::string big(FrameAllocator::DefaultSize, 'z');
   UTF16* wide = createUTF16string(big.c_str());
   EXPECT_EQ(utf16StrLen(wide), big.size());
   delete[] wide;
}
} // namespace
