// Text layout without GL: quads on the baseline, colour codes, tabs, sheet batches and turned
// text, as the text drawer hands them to GL.
#include "dgl/dgl.h"
#include "core/unicode.h"
#include "dgl/dglText.h"
#include "platform/platform.h"
#include "fontFixture.h"
#include <cmath>
#include <vector>

namespace
{
// Each test sends a short UTF-8 string through layout, which converts it to UTF-16, runs
// dglLayoutTextN over it and gathers what the callback receives into a list of batches. The
// assertions compare corners, texture coordinates, colours and the returned advance with the
// metrics of the same font. Four consecutive vertices form one glyph quad throughout. The
// modulation and anchor colours are global and outlive a test, so SetUp makes them white and a
// test that needs others sets them before laying out.
struct Batch
{
   S32 sheet;
   std::vector<DglTextVertex> vertices;
};

// Copies the vertices during the call, because the array belongs to layout and is gone once that
// returns. With first 8 and count 4 it takes vertices 8 to 11.
void recordBatch(GFont&, S32 sheet, const DglTextVertex* vertices, U32 first, U32 count, void* user)
{
   // The cast is unchecked: user has to be the address of the batch list that layout passes as the
   // last argument.
   static_cast<std::vector<Batch>*>(user)->push_back({sheet, {vertices + first, vertices + first + count}});
}

class DglTextTest : public FontFixture
{
protected:
   void SetUp() override
   {
      FontFixture::SetUp();
      mFont = makeFont("DejaVu Sans", 20);
      // A fatal failure in SetUp keeps the test body from running, so no test dereferences a null
      // font.
      ASSERT_FALSE(mFont.isNull());
      dglSetBitmapModulation(ColorF(1, 1, 1, 1));
   }

   /// Lays the UTF-8 text out at the point; the batches in order.
   std::vector<Batch> layout(const char* text, const Point2I& at = Point2I(0, 0), const ColorI* table = nullptr,
                             U32 maxIndex = 9, F32 angle = 0.0f, U32* advance = nullptr)
   {
      // UTF-8 never needs more UTF-16 units than it has bytes; the extra unit leaves room for the
      // terminator.
      std::vector<UTF16> units(Platform::strlen(text) + 1);
      const U32 n = convertUTF8toUTF16(text, units.data(), U32(units.size()));
      // Four vertices for each unit cover the case where every one draws a quad. The spare four
      // keep the buffer non-empty when n is zero.
      std::vector<DglTextVertex> vertices(4 * n + 4);
      std::vector<Batch> batches;
      const U32 pen =
         dglLayoutTextN(*mFont, at, units.data(), n, table, maxIndex, angle, vertices.data(), recordBatch, &batches);
      if (advance)
         *advance = pen;
      return batches;
   }

   /// The colour of every glyph quad, in order.
   static std::vector<ColorI> quadColors(const std::vector<Batch>& batches)
   {
      std::vector<ColorI> colors;
      for (const Batch& batch : batches)
         for (size_t i = 0; i < batch.vertices.size(); i += 4)
         {
            // The first corner stands for its quad, so a batch of 8 vertices yields two colours.
            const U8* c = batch.vertices[i].color;
            colors.push_back(ColorI(c[0], c[1], c[2], c[3]));
         }
      return colors;
   }

   ResourceHandle<GFont> mFont;
};
} // namespace

TEST_F(DglTextTest, QuadsStandOnTheBaselineAndThePenAdvancesByTheGlyphs)
{
   U32 advance = 0;
   const std::vector<Batch> batches = layout("AV", Point2I(10, 20), nullptr, 9, 0.0f, &advance);
   const GlyphInfo& a = mFont->getCharInfo('A');
   const GlyphInfo& v = mFont->getCharInfo('V');
   EXPECT_EQ(advance, mFont->getStrWidth("AV"));
   ASSERT_EQ(batches.size(), 1u);
   ASSERT_EQ(batches[0].vertices.size(), 8u);
   EXPECT_EQ(batches[0].sheet, 0);

   const DglTextVertex* q = batches[0].vertices.data();
   // Screen y grows downward and the given point is the top of the line. With a baseline of 19 and
   // a yOrigin of 15, the quad would start at 20 + 19 - 15 = 24.
   const F32 top = F32(20 + S32(mFont->getBaseline()) - a.yOrigin);
   EXPECT_EQ(q[0].x, F32(10 + a.xOrigin));
   EXPECT_EQ(q[0].y, top);
   EXPECT_EQ(q[2].x, F32(10 + a.xOrigin + S32(a.width)));
   EXPECT_EQ(q[2].y, top + F32(a.height));
   // Texel offsets are divided by 256, the sheet's side, so an xOffset of 64 would give 0.25.
   EXPECT_EQ(q[0].u, F32(a.xOffset) / 256.0f);
   EXPECT_EQ(q[0].v, F32(a.yOffset) / 256.0f);
   EXPECT_EQ(q[2].u, F32(a.xOffset + a.width) / 256.0f);
   EXPECT_EQ(q[2].v, F32(a.yOffset + a.height) / 256.0f);
   // 'V' starts one advance of 'A' further on.
   EXPECT_EQ(q[4].x, F32(10 + a.xIncrement + v.xOrigin));
}

TEST_F(DglTextTest, ColourCodesPickTableEntriesAnchorSaveAndRestore)
{
   const ColorI white(255, 255, 255, 255);
   const ColorI red(255, 0, 0, 255);
   const ColorI green(0, 255, 0, 255);
   const ColorI anchor(0, 0, 255, 255);
   ColorI table[10];
   // Gives the entries distinct colours, such as (140, 140, 7) for entry 7 and (180, 180, 7) for
   // entry 9, so a wrong index shows up. Entries 0 and 1 are then replaced.
   for (U32 i = 0; i < 10; i++)
      table[i] = ColorI(U8(i * 20), U8(i * 20), 7, 255);
   table[0] = red;
   table[1] = green;

   struct Case
   {
      const char* name;
      // The literals are split after a code because 'A', 'B' and 'C' are hex digits: "\x02A" would
      // be read as a single escape.
      const char* text;
      U32 maxIndex;
      bool withTable;
      // One colour for each quad. It must not be empty, since the last one is also compared with
      // the final modulation colour.
      std::vector<ColorI> expected;
   } cases[] = {
      {"code 2 takes entry 1", "\x02" "A", 1, true, {green}},
      {"code 12 is above the highest index", "\x0c" "A", 1, true, {white}},
      {"code 14 takes entry 9", "\x0e" "A", 9, true, {table[9]}},
      {"code 11 takes entry 7", "\x0b" "A", 9, true, {table[7]}},
      {"without a table codes change nothing", "\x02" "A", 9, false, {white}},
      {"code 15 returns to the anchor", "\x01" "A\x0f" "B", 9, true, {red, anchor}},
      {"codes 16 and 17 save and restore", "\x01" "A\x10\x02" "B\x11" "C", 9, true, {red, green, red}},
   };
   for (const Case& c : cases)
   {
      dglSetBitmapModulation(ColorF(1, 1, 1, 1));
      // The order matters: setting the modulation also sets the anchor, so the other way round the
      // anchor would be white and the code 15 case would fail.
      dglSetTextAnchorColor(anchor.toColorF());
      const std::vector<Batch> batches = layout(c.text, Point2I(0, 0), c.withTable ? table : nullptr, c.maxIndex);
      EXPECT_EQ(quadColors(batches), c.expected) << c.name;
      // The colour the text ended in stays the modulation colour.
      ColorI after;
      dglGetBitmapModulation(&after);
      EXPECT_EQ(after, c.expected.back()) << c.name;
   }
}

TEST_F(DglTextTest, TabAdvancesThreeSpacesAndUnknownCharactersNothing)
{
   const GlyphInfo& a = mFont->getCharInfo('A');
   const S32 space = mFont->getCharInfo(' ').xIncrement;
   U32 advance = 0;
   std::vector<Batch> batches = layout("\tA", Point2I(0, 0), nullptr, 9, 0.0f, &advance);
   ASSERT_EQ(batches.size(), 1u);
   // With a space of 6 and an xOrigin of 1, the quad would start at 3 * 6 + 1 = 19.
   EXPECT_EQ(batches[0].vertices[0].x, F32(3 * space + a.xOrigin));
   EXPECT_EQ(advance, U32(3 * space + a.xIncrement));
   EXPECT_EQ(advance, mFont->getStrWidth("\tA"));

   // A private-use character has no glyph in the face: no quad, no advance.
   batches = layout("\xEE\x80\x80" "A", Point2I(0, 0), nullptr, 9, 0.0f, &advance);
   // The three bytes decode to the single unit U+E000, so the four vertices all belong to 'A'.
   ASSERT_EQ(batches.size(), 1u);
   EXPECT_EQ(batches[0].vertices.size(), 4u);
   EXPECT_EQ(advance, U32(a.xIncrement));
}

TEST_F(DglTextTest, EachSheetChangeDrawsTheBatchSoFar)
{
   ResourceHandle<GFont> big = makeFont("DejaVu Sans", 64);
   ASSERT_FALSE(big.isNull());
   // Requesting the letters in order loads them before the layout, enough at this size to spill
   // past the first sheet. The assertions below confirm that 'A' and 'Z' are on different sheets.
   for (UTF16 c = 'A'; c <= 'Z'; c++)
      big->getCharInfo(c);
   ASSERT_EQ(big->getCharInfo('A').bitmapIndex, 0);
   const S32 zSheet = big->getCharInfo('Z').bitmapIndex;
   ASSERT_GT(zSheet, 0);

   // layout draws with mFont, so the large font has to take its place first.
   mFont = big;
   const std::vector<Batch> batches = layout("AAZA");
   // The quads split 2, 1, 1. The last 'A' is not merged into the first batch, although both use
   // sheet 0, so text order is kept.
   ASSERT_EQ(batches.size(), 3u);
   EXPECT_EQ(batches[0].sheet, 0);
   EXPECT_EQ(batches[0].vertices.size(), 8u);
   EXPECT_EQ(batches[1].sheet, zSheet);
   EXPECT_EQ(batches[1].vertices.size(), 4u);
   EXPECT_EQ(batches[2].sheet, 0);
}

TEST_F(DglTextTest, TurnedTextRotatesTheCornersAboutThePoint)
{
   const std::vector<Batch> straight = layout("A", Point2I(100, 100));
   const std::vector<Batch> turned = layout("A", Point2I(100, 100), nullptr, 9, 90.0f);
   ASSERT_EQ(turned.size(), 1u);
   for (size_t i = 0; i < 4; i++)
   {
      // A quarter turn takes the offset (x, y) to (-y, x).
      const F32 x = straight[0].vertices[i].x - 100;
      // A corner at offset (2, 5) goes to (-5, 2), that is to (95, 102). The tolerance covers
      // rounding in the sine and cosine.
      const F32 y = straight[0].vertices[i].y - 100;
      EXPECT_NEAR(turned[0].vertices[i].x, 100 - y, 1e-3f) << "corner " << i;
      EXPECT_NEAR(turned[0].vertices[i].y, 100 + x, 1e-3f) << "corner " << i;
   }
}

TEST_F(DglTextTest, ModulationCallsSetTheAnchorAndClamp)
{
   dglSetBitmapModulation(ColorF(2.0f, -1.0f, 0.5f, 1.0f));
   ColorI modulation;
   dglGetBitmapModulation(&modulation);
   // 2.0 clamps to 255 and -1.0 to 0, while 0.5 * 255 = 127.5 rounds up to 128.
   EXPECT_EQ(modulation, ColorI(255, 0, 128, 255));
   EXPECT_EQ(gDglTextColors.anchor, modulation);
   // Clearing turns the modulation white but leaves the anchor at the colour last set.
   dglClearBitmapModulation();
   dglGetBitmapModulation(&modulation);
   EXPECT_EQ(modulation, ColorI(255, 255, 255, 255));
   EXPECT_EQ(gDglTextColors.anchor, ColorI(255, 0, 128, 255));
}
