// GFont without a GL context: glyphs rasterised and packed into the sheets, measuring, the
// face fallbacks and the cache file name.
#include "core/unicode.h"
#include "platform/platform.h"
#include "fontFixture.h"
#include <algorithm>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

namespace
{
using GFontTest = FontFixture;

/// The rasteriser's own image of a character, for comparison with the sheets.
std::vector<U8> rasterise(const char* face, U32 size, UTF16 c)
{
   // The function owns the platform font through the pointer, and the glyph reference below points
   // into that font, so the pixels have to be copied out before the function returns.
   std::unique_ptr<PlatformFont> font(PlatformFont::createInstance(face, size, 0));
   GlyphInfo& glyph = font->getCharInfo(c);
   std::vector<U8> pixels;
   // A character without an image leaves the vector empty, which equals what sheetImage gives for
   // a glyph of height 0.
   if (glyph.bitmapData)
      pixels.assign(glyph.bitmapData, glyph.bitmapData + glyph.width * glyph.height);
   // The image buffer is released apart from the font, once its pixels are copied. For a null
   // pointer delete[] does nothing.
   delete[] glyph.bitmapData;
   return pixels;
}

/// The glyph's rectangle as it stands in its sheet, row after row.
std::vector<U8> sheetImage(GFont& font, const GlyphInfo& glyph)
{
   std::vector<U8> pixels;
   // bitmapIndex is used as the sheet number without a check, so callers pass only glyphs that
   // have been placed in a sheet and not the blank record with index -1.
   GBitmap* sheet = font.getTextureHandle(glyph.bitmapIndex).getBitmap();
   for (U32 y = 0; y < glyph.height; y++)
   {
      // The glyph is narrower than its sheet, so its rows are not adjacent in memory and are
      // copied one by one. A pixel is one byte, the sheets being Alpha bitmaps, so width counts
      // bytes as well.
      const U8* row = sheet->getAddress(S32(glyph.xOffset), S32(glyph.yOffset + y));
      pixels.insert(pixels.end(), row, row + glyph.width);
   }
   return pixels;
}

// Converts UTF-8 text to zero-terminated UTF-16. One unit for each byte plus one for the end is
// always enough, because UTF-8 never takes fewer bytes than UTF-16 takes units: the three bytes C3
// A9 41 become two units in a buffer of four.
std::vector<UTF16> utf16(const char* text)
{
   std::vector<UTF16> units(Platform::strlen(text) + 1);
   convertUTF8toUTF16(text, units.data(), U32(units.size()));
   return units;
}
} // namespace

TEST_F(GFontTest, NewFontTakesThePlatformFontsMetricsAndOneEmptySheet)
{
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 20);
   ASSERT_FALSE(font.isNull());
   // A second platform font of the same face and size supplies the expected metrics, so no pixel
   // numbers of the face are written into the test.
   std::unique_ptr<PlatformFont> platform(PlatformFont::createInstance("DejaVu Sans", 20, 0));
   EXPECT_EQ(font->getHeight(), platform->getFontHeight());
   EXPECT_EQ(font->getBaseline(), platform->getFontBaseline());
   EXPECT_EQ(font->getAscent(), font->getBaseline());
   EXPECT_EQ(font->getDescent(), font->getHeight() - font->getBaseline());
   EXPECT_STREQ(font->getCacheFileName(), cacheFile(20).c_str());
   // The first sheet exists before any character has been loaded.
   ASSERT_EQ(font->getSheetCount(), 1u);
   GBitmap* sheet = font->getTextureHandle(0).getBitmap();
   ASSERT_NE(sheet, nullptr);
   EXPECT_EQ(sheet->getWidth(), 256u);
   EXPECT_EQ(sheet->getHeight(), 256u);
   EXPECT_EQ(sheet->getFormat(), GBitmap::Alpha);
   // Only the new sheet has been made so far. The packing test below expects the font to be dirty
   // once glyphs are loaded.
   EXPECT_FALSE(font->isDirty());

   // The same name gives the same font.
   ResourceHandle<GFont> again = makeFont("DejaVu Sans", 20);
   EXPECT_EQ(again.getObject(), font.getObject());
}

// One font size with the least number of sheets its glyphs must fill. The larger size is there to
// make the packing go past the first sheet.
struct PackingCase
{
   U32 size;
   U32 minimumSheets;
};

class GFontPackingTest : public FontFixture, public ::testing::WithParamInterface<PackingCase>
{
};

TEST_P(GFontPackingTest, EveryGlyphLandsWholeInItsOwnPlaceInTheSheets)
{
   const U32 size = GetParam().size;
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", size);
   ASSERT_FALSE(font.isNull());
   struct Placed
   {
      UTF16 c;
      GlyphInfo glyph;
   };
   std::vector<Placed> placed;
   // Codes 33 to 126 are the printable ASCII characters without the space, so each one has an
   // image and must be given a sheet.
   for (UTF16 c = 33; c < 127; c++)
   {
      ASSERT_TRUE(font->loadCharInfo(c));
      const GlyphInfo& glyph = font->getCharInfo(c);
      ASSERT_GE(glyph.bitmapIndex, 0) << "character " << c;
      EXPECT_LE(glyph.xOffset + glyph.width, 256u) << "character " << c;
      EXPECT_LE(glyph.yOffset + glyph.height, 256u) << "character " << c;
      // The record is stored by value. Loading further characters can move the font's records, so
      // a reference kept from an earlier turn of the loop could dangle.
      placed.push_back({c, glyph});
   }
   EXPECT_GE(font->getSheetCount(), GetParam().minimumSheets);
   EXPECT_TRUE(font->isDirty());

   // The comparison waits until every glyph is packed. Checked right after its own loading, a
   // glyph that a later one overwrites would still look right.
   for (size_t i = 0; i < placed.size(); i++)
   {
      const GlyphInfo& a = placed[i].glyph;
      EXPECT_EQ(sheetImage(*font, a), rasterise("DejaVu Sans", size, placed[i].c)) << "character " << placed[i].c;
      for (size_t j = i + 1; j < placed.size(); j++)
      {
         const GlyphInfo& b = placed[j].glyph;
         // Two glyphs are apart if they are on different sheets or if one ends before the other
         // begins along x or y. Touching is allowed: a glyph at x 0 with width 10 and one at x 10
         // share no pixel.
         const bool apart = a.bitmapIndex != b.bitmapIndex || a.xOffset + a.width <= b.xOffset ||
                            b.xOffset + b.width <= a.xOffset || a.yOffset + a.height <= b.yOffset ||
                            b.yOffset + b.height <= a.yOffset;
         EXPECT_TRUE(apart) << "characters " << placed[i].c << " and " << placed[j].c << " overlap";
      }
   }
}

INSTANTIATE_TEST_SUITE_P(Sizes, GFontPackingTest, ::testing::Values(PackingCase{14, 1}, PackingCase{64, 3}),
                         [](const ::testing::TestParamInfo<PackingCase>& info) {
                            return "Size" + std::to_string(info.param.size);
                         });

// Loads the capitals into a new font in order and follows where each lands. lastSheet and lastY
// hold the place of the letter before, starting from sheet 0, row 0, so the checks depend on
// packing following the order of loading.
TEST_F(GFontTest, RowsFollowTheFontHeightAndANewSheetStartsWhenARowWouldNotFit)
{
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 64);
   ASSERT_FALSE(font.isNull());
   const U32 rowHeight = font->getHeight();
   U32 lastSheet = 0;
   U32 lastY = 0;
   for (UTF16 c = 'A'; c <= 'Z'; c++)
   {
      const GlyphInfo& glyph = font->getCharInfo(c);
      EXPECT_EQ(glyph.yOffset % rowHeight, 0u) << "character " << c;
      // On the same sheet a letter stands in the row of the one before it or in a lower one; the
      // packer does not go back up.
      if (U32(glyph.bitmapIndex) == lastSheet)
         EXPECT_GE(glyph.yOffset, lastY);
      else
      {
         // A new sheet starts at its top-left corner when the next row would reach row 256.
         EXPECT_EQ(U32(glyph.bitmapIndex), lastSheet + 1);
         EXPECT_EQ(glyph.xOffset, 0u);
         EXPECT_EQ(glyph.yOffset, 0u);
         // lastY plus one row height is where the next row would start, and plus two is where it
         // would end. With rows of 75, a letter at y 75 leaves room for a row ending at 225, but
         // after one at y 150 the next would end at 300, past the sheet.
         EXPECT_GE(lastY + 2 * rowHeight, 256u);
      }
      lastSheet = U32(glyph.bitmapIndex);
      lastY = glyph.yOffset;
   }
}

// The space counts as loaded although it has no pixels: it moves the pen by its advance, takes no
// room in a sheet and gives no warning.
TEST_F(GFontTest, SpaceHasAnAdvanceAndNoImage)
{
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 32);
   ASSERT_FALSE(font.isNull());
   const GlyphInfo& space = font->getCharInfo(' ');
   EXPECT_GT(space.xIncrement, 0);
   EXPECT_EQ(space.width, 0u);
   EXPECT_EQ(space.height, 0u);
   EXPECT_EQ(space.bitmapData, nullptr);
   EXPECT_TRUE(texts(ConsoleLogEntry::Warning).empty());
}

TEST_F(GFontTest, UnloadableCharacterGivesTheBlankRecord)
{
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 16);
   ASSERT_FALSE(font.isNull());
   EXPECT_FALSE(font->isValidChar(0));
   // A character that cannot be loaded still gives a usable reference. Its advance and width are
   // zero, so it adds nothing to a measured text, and the index -1 marks it as having no sheet.
   const GlyphInfo& zero = font->getCharInfo(0);
   EXPECT_EQ(zero.bitmapIndex, -1);
   EXPECT_EQ(zero.xIncrement, 0);
   EXPECT_EQ(zero.width, 0u);
}

TEST_F(GFontTest, WidthsAddAdvancesAndTabsAreThreeSpaces)
{
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 20);
   ASSERT_FALSE(font.isNull());
   // The expected widths below are sums of these advances, so the table holds whatever the face's
   // own numbers are.
   const U32 a = U32(font->getCharInfo('A').xIncrement);
   const U32 v = U32(font->getCharInfo('V').xIncrement);
   const U32 space = U32(font->getCharInfo(' ').xIncrement);
   const U32 eAcute = U32(font->getCharInfo(0xE9).xIncrement);

   // n counts characters and not bytes: the text with the accented letter has three bytes but is
   // measured whole with n 2. An n beyond the end of the text is harmless, as the empty text with
   // n 5 shows. The literals are split before the 'A' because a hex escape would otherwise take it
   // as one more digit.
   struct Case
   {
      const char* text;
      U32 n;
      U32 width;
   } cases[] = {
      {"AV", 2, a + v},
      {"AV", 1, a},
      {"AV", 0, 0},
      {"", 5, 0},
      {"A V", 3, a + space + v},
      {"A\tV", 3, a + 3 * space + v},
      {"\xC3\xA9" "A", 2, eAcute + a}, // UTF-8 of U+00E9, then 'A'
      {"\x01" "A", 2, a},             // a colour code has no advance
   };
   for (const Case& c : cases)
   {
      EXPECT_EQ(font->getStrNWidthUTF8(c.text, c.n), c.width) << c.text << " n " << c.n;
      // Each case is measured in both encodings, and the two functions must agree.
      const std::vector<UTF16> units = utf16(c.text);
      EXPECT_EQ(font->getStrNWidth(units.data(), c.n), c.width) << c.text << " n " << c.n;
   }
   EXPECT_EQ(font->getStrWidth("A V"), a + space + v);
   EXPECT_EQ(font->getStrWidth(nullptr), 0u);

   // Measuring stops at a 0 character, whatever n says.
   const UTF16 stopped[] = {'A', 0, 'V', 0};
   // Here n is 3 and would reach the 'V', but only the 'A' is counted.
   EXPECT_EQ(font->getStrNWidth(stopped, 3), a);
}

TEST_F(GFontTest, PreciseWidthAddsWhatTheLastImageReachesPastItsAdvance)
{
   // The slanted face leans its letters past their advance.
   ResourceHandle<GFont> font = makeFont("DejaVu Sans Oblique", 40);
   ASSERT_FALSE(font.isNull());
   const GlyphInfo& f = font->getCharInfo('f');
   // The case means something only if the image is wider than the advance, so this is asserted
   // first.
   ASSERT_GT(S32(f.width), f.xIncrement);
   // Only the last letter's overhang counts, since an earlier one is covered by the advances after
   // it. With an advance of 10 and an image 14 wide, "ff" has a width of 20 and a precise width of
   // 24.
   EXPECT_EQ(font->getStrWidthPrecise("ff"), font->getStrWidth("ff") + f.width - U32(f.xIncrement));
   // A last glyph within its advance adds nothing.
   const GlyphInfo& o = font->getCharInfo('o');
   ASSERT_LE(S32(o.width), o.xIncrement);
   EXPECT_EQ(font->getStrWidthPrecise("fo"), font->getStrWidth("fo"));

   // A tab after the last glyph loads the space, the seventeenth record, which moves the
   // records; the last glyph's overhang still counts.
   ResourceHandle<GFont> fresh = makeFont("DejaVu Sans Oblique", 41);
   ASSERT_FALSE(fresh.isNull());
   const char* text = "abcdeghijklmnopf\t";
   // This must be the first measurement of the new font. Any earlier call with this text would
   // load the space beforehand, and the records would no longer move in the middle of the
   // measuring.
   const U32 precise = fresh->getStrWidthPrecise(text);
   const GlyphInfo& f41 = fresh->getCharInfo('f');
   EXPECT_EQ(precise, fresh->getStrWidth(text) + f41.width - U32(f41.xIncrement));
}

TEST_F(GFontTest, BreakPositionCountsWhatFitsAndBreaksAfterTheLastSpace)
{
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 20);
   ASSERT_FALSE(font.isNull());
   const std::vector<UTF16> text = utf16("ab cd ef");
   const U32 n = 8;
   // The width of the first five characters. One pixel more, as used in the table, is still too
   // little for the space that follows them.
   const U32 upToD = font->getStrNWidth(text.data(), 5); // "ab cd"

   struct Case
   {
      const char* name;
      U32 width;
      bool breakOnWhitespace;
      U32 expected;
   } cases[] = {
      {"everything fits", font->getStrNWidthPrecise(text.data(), n), true, n},
      {"nothing fits", 0, true, 0},
      {"cut inside a word", upToD + 1, false, 5},
      {"cut inside a word, after the last space", upToD + 1, true, 6},
      {"cut in the first word", font->getStrNWidth(text.data(), 1), true, 1},
   };
   // With upToD + 1 five characters fit, so the plain count is 5. Breaking on whitespace gives 6,
   // because the space at index 5 stays with the line it ends even though it does not fit itself.
   // In the first word there is no space to go back to, so the word is cut where the width runs
   // out.
   for (const Case& c : cases)
      EXPECT_EQ(font->getBreakPos(text.data(), n, c.width, c.breakOnWhitespace), c.expected) << c.name;

   // The width of 1000 and the n of 3 leave room for more, yet the count ends at the 0 character.
   const UTF16 stopped[] = {'a', 0, 'b', 0};
   EXPECT_EQ(font->getBreakPos(stopped, 3, 1000, false), 1u);
}

TEST_F(GFontTest, FailedFaceTriesTheFallbacksInTurn)
{
   // No face can be made at size 0, so every fallback fails too.
   const std::string tryNext = "Loading platform font failed, trying font fallbacks...";
   // attempts is how often the message about trying the fallbacks must be printed for that face,
   // which shows how long its chain of fallbacks is. The closing failure message must come exactly
   // once, however long the chain.
   struct Case
   {
      const char* face;
      size_t attempts;
   } cases[] = {{"Helvetica", 1}, {"arial", 2}, {"Some Face", 2}, {"Lucida Console", 4}, {"monaco", 3}};
   for (const Case& c : cases)
   {
      // The printed lines pile up from one case to the next, so they are cleared to let the counts
      // belong to one face.
      sLines.clear();
      EXPECT_EQ(GFont::createPlatformFont(c.face, 0, 0), nullptr) << c.face;
      EXPECT_EQ(countPrinted(tryNext), c.attempts) << c.face;
      EXPECT_EQ(countPrinted("Font fallback utterly failed."), 1u) << c.face;
   }
   EXPECT_TRUE(makeFont("Velmar Nothing", 0).isNull());
}

// Letters, spaces, hyphens and underscores of the face stay in the name, while slashes,
// backslashes, dots, colons and stars are dropped. So "../../etc/passwd" turns into "etcpasswd",
// and the file stays inside the given directory.
TEST_F(GFontTest, CacheFileNameKeepsOnlySafeCharactersOfTheFace)
{
   struct Case
   {
      const char* face;
      const char* expected;
   } cases[] = {
      {"DejaVu Sans", "dir/DejaVu Sans 12 (ansi).uft"},
      {"../../etc/passwd", "dir/etcpasswd 12 (ansi).uft"},
      {"Mono_Font-Bold", "dir/Mono_Font-Bold 12 (ansi).uft"},
      {"a/b\\c:d*e", "dir/abcde 12 (ansi).uft"},
   };
   for (const Case& c : cases)
   {
      char name[256];
      ASSERT_TRUE(GFont::getCacheFileName(name, sizeof(name), "dir", c.face, 12, 0));
      EXPECT_STREQ(name, c.expected) << c.face;
   }
   char small[8];
   // Eight bytes cannot hold the name. The function then reports failure and does not pass a
   // shortened name off as good.
   EXPECT_FALSE(GFont::getCacheFileName(small, sizeof(small), "dir", "DejaVu Sans", 12, 0));
   char name[256];
   EXPECT_FALSE(GFont::getCacheFileName(name, sizeof(name), "dir", "DejaVu Sans", 12, 99)); // no such set
}

TEST_F(GFontTest, GlyphLargerThanASheetIsCutAtTheSheetsEdge)
{
   std::unique_ptr<PlatformFont> platform(PlatformFont::createInstance("DejaVu Sans", 400, 0));
   GlyphInfo whole = platform->getCharInfo(U16('W'));
   // The record was copied together with its image pointer, so this pointer takes over the buffer
   // and frees it at the end of the test.
   std::unique_ptr<U8[]> wholeImage(whole.bitmapData);
   ASSERT_GT(whole.width, 256u);

   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 400);
   ASSERT_FALSE(font.isNull());
   const GlyphInfo& w = font->getCharInfo('W');
   ASSERT_GE(w.bitmapIndex, 0);
   EXPECT_EQ(w.xOffset, 0u);
   EXPECT_EQ(w.yOffset, 0u);
   EXPECT_EQ(w.width, 256u);
   // The height is cut only if the glyph is taller than a sheet; otherwise it stays as rasterised.
   EXPECT_EQ(w.height, std::min(whole.height, 256u));

   // The sheet holds the image's left part.
   GBitmap* sheet = font->getTextureHandle(w.bitmapIndex).getBitmap();
   // Every fiftieth row is compared. The source rows are whole.width bytes apart, not 256, so the
   // offset into the full image uses the uncut width.
   for (U32 y = 0; y < w.height; y += 50)
      EXPECT_EQ(std::memcmp(sheet->getAddress(0, S32(y)), wholeImage.get() + y * whole.width, 256), 0) << "row " << y;

   EXPECT_TRUE(makeFont("DejaVu Sans", GFont::MaxFontSize + 1).isNull());
   EXPECT_TRUE(errorMentions("over the largest"));
}

TEST_F(GFontTest, GlyphsLoadedFromSeveralThreadsEachGetTheirOwnPlace)
{
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 32);
   ASSERT_FALSE(font.isNull());
   // The threads share a plain pointer and do not copy the handle. The handle in this test keeps
   // the font alive until they are joined.
   GFont* shared = font;
   std::vector<std::thread> threads;
   // Four ranges of 24 characters that do not overlap, the last one Greek, so exactly 96 glyphs
   // must exist afterwards. A lost or doubled record would change that count.
   for (UTF16 first : {UTF16(0x21), UTF16(0x41), UTF16(0x61), UTF16(0x3B1)})
      threads.emplace_back([shared, first] {
         for (UTF16 c = first; c < first + 24; c++)
            shared->loadCharInfo(c);
      });
   // Every thread must be finished before the count and the records are read.
   for (std::thread& thread : threads)
      thread.join();

   ASSERT_EQ(font->getGlyphCount(), 96u);
   std::vector<std::pair<UTF16, GlyphInfo>> placed;
   for (UTF16 first : {UTF16(0x21), UTF16(0x41), UTF16(0x61), UTF16(0x3B1)})
      for (UTF16 c = first; c < first + 24; c++)
         placed.push_back({c, font->getCharInfo(c)});
   for (size_t i = 0; i < placed.size(); i++)
   {
      const GlyphInfo& a = placed[i].second;
      EXPECT_EQ(sheetImage(*font, a), rasterise("DejaVu Sans", 32, placed[i].first)) << "character " << placed[i].first;
      for (size_t j = i + 1; j < placed.size(); j++)
      {
         const GlyphInfo& b = placed[j].second;
         // A glyph of zero width covers no pixel, so its position cannot collide with anything.
         const bool apart = a.width == 0 || b.width == 0 || a.bitmapIndex != b.bitmapIndex ||
                            a.xOffset + a.width <= b.xOffset || b.xOffset + b.width <= a.xOffset ||
                            a.yOffset + a.height <= b.yOffset || b.yOffset + b.height <= a.yOffset;
         EXPECT_TRUE(apart) << "characters " << placed[i].first << " and " << placed[j].first << " overlap";
      }
   }
}
