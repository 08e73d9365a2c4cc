// The platform font over the pinned DejaVu faces, through the project's own fontconfig file.
#include "../printedLines.h"
#include "core/stringTable.h"
#include "platform/platformFont.h"
#include <gtest/gtest.h>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

namespace
{
class FontTest : public ::testing::Test, protected PrintedLines
{
protected:
   static void SetUpTestSuite() { setenv("FONTCONFIG_FILE", VELMAR_TEST_DATA "/fonts.conf", 1); }
   void SetUp() override
   {
      StringTableImpl::create();
      Con::init();
      start();
   }
   void TearDown() override { stop(); }

   static std::unique_ptr<PlatformFont> open(const char* name, U32 size)
   {
      return std::unique_ptr<PlatformFont>(PlatformFont::createInstance(name, size, 0));
   }
};

/// A copy of the glyph record with its bitmap in a vector.
struct Glyph
{
   GlyphInfo info;
   std::vector<U8> pixels;
};
Glyph take(const GlyphInfo& info)
{
   Glyph glyph{info, {}};
   if (info.bitmapData)
      glyph.pixels.assign(info.bitmapData, info.bitmapData + info.width * info.height);
   delete[] info.bitmapData;
   glyph.info.bitmapData = nullptr;
   return glyph;
}
} // namespace

TEST_F(FontTest, SizeZeroOrNoNameGivesNoFont)
{
   EXPECT_EQ(open("DejaVu Sans", 0), nullptr);
   EXPECT_EQ(open(nullptr, 12), nullptr);
}

TEST_F(FontTest, KnownFaceHasCellHeightAndNoWarning)
{
   auto font = open("DejaVu Sans", 32);
   ASSERT_NE(font, nullptr);
   EXPECT_TRUE(texts(ConsoleLogEntry::Warning).empty());
   // The cell (ascent + descent) is the requested size; DejaVu's ascent is 1901 of 2384 units.
   EXPECT_NEAR(S32(font->getFontHeight()), 32, 1);
   EXPECT_NEAR(S32(font->getFontBaseline()), 32 * 1901 / 2384, 1);
   EXPECT_TRUE(font->isValidChar(U16('A')));
   EXPECT_FALSE(font->isValidChar(U16(0)));
   EXPECT_TRUE(font->isValidChar("\xC3\xA9"));
}

TEST_F(FontTest, GlyphHasOriginAboveBaselineAndAdvance)
{
   auto font = open("DejaVu Sans", 32);
   ASSERT_NE(font, nullptr);
   const Glyph a = take(font->getCharInfo(U16('A')));
   EXPECT_EQ(a.info.bitmapIndex, -1);
   EXPECT_EQ(a.info.xOffset, 0u);
   EXPECT_EQ(a.info.yOffset, 0u);
   // 'A' sits on the baseline: its top is near the cap height (1493 units), its left edge near
   // the pen; the advance is 1401 units at 32 * 2048 / 2384 pixels per em.
   EXPECT_NEAR(a.info.yOrigin, S32(a.info.height), 1);
   EXPECT_NEAR(a.info.yOrigin, 32 * 1493 / 2384, 1);
   EXPECT_GE(a.info.xOrigin, -1);
   EXPECT_LE(a.info.xOrigin, 1);
   EXPECT_NEAR(a.info.xIncrement, 32.0 * 1401 / 2384, 1.0);
   ASSERT_EQ(a.pixels.size(), size_t(a.info.width * a.info.height));
   // Full coverage inside the stroke, none in the corners beside the apex.
   EXPECT_EQ(*std::max_element(a.pixels.begin(), a.pixels.end()), 255);
   EXPECT_EQ(a.pixels[0], 0);
   EXPECT_EQ(a.pixels[a.info.width - 1], 0);

   // 'g' descends below the baseline: its top is less than its height above it.
   const Glyph g = take(font->getCharInfo("g"));
   EXPECT_LT(g.info.yOrigin, S32(g.info.height));
}

TEST_F(FontTest, SpaceHasOnlyAnAdvanceAndNoWarning)
{
   auto font = open("DejaVu Sans", 32);
   ASSERT_NE(font, nullptr);
   const Glyph space = take(font->getCharInfo(U16(' ')));
   EXPECT_EQ(space.info.bitmapIndex, 0);
   EXPECT_EQ(space.info.width, 0u);
   EXPECT_EQ(space.info.height, 0u);
   EXPECT_TRUE(space.pixels.empty());
   EXPECT_NEAR(space.info.xIncrement, 32.0 * 651 / 2384, 1.0);
   EXPECT_TRUE(texts(ConsoleLogEntry::Warning).empty());
}

TEST_F(FontTest, PrintableCharacterWithoutGlyphWarns)
{
   auto font = open("DejaVu Sans", 20);
   ASSERT_NE(font, nullptr);
   const Glyph glyph = take(font->getCharInfo(U16(0xE000))); // private use: no DejaVu glyph
   EXPECT_EQ(glyph.info.bitmapIndex, -1);
   EXPECT_TRUE(glyph.pixels.empty());
   const std::vector<std::string> warnings = texts(ConsoleLogEntry::Warning);
   ASSERT_EQ(warnings.size(), 1u);
   EXPECT_EQ(warnings[0], "Couldn't create a bitmap for character #57344 of font 'DejaVu Sans " +
                              std::to_string(font->getFontHeight()) + "'.");
}

TEST_F(FontTest, MissingBoldFaceWarnsOnceAndEmboldensTheSubstitute)
{
   auto regular = open("DejaVu Sans", 32);
   auto bold = open("Velmar Bold", 32);
   ASSERT_NE(bold, nullptr);
   const std::vector<std::string> warnings = texts(ConsoleLogEntry::Warning);
   ASSERT_EQ(warnings.size(), 1u);
   EXPECT_EQ(warnings[0], "Velmar Bold 32 is not availabe in your System. Used DejaVu Sans 32 instead.");
   // The substitute is heavier: more ink in the same letter.
   const Glyph light = take(regular->getCharInfo(U16('H')));
   const Glyph heavy = take(bold->getCharInfo(U16('H')));
   U32 lightInk = 0, heavyInk = 0;
   for (U8 v : light.pixels)
      lightInk += v;
   for (U8 v : heavy.pixels)
      heavyInk += v;
   EXPECT_GT(heavyInk, lightInk * 5 / 4);
}
