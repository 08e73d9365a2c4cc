// GBitmap in memory: the level layout, re-allocation, size limits, mip chains per format (odd
// sizes included, which ASan checks for reads past the level), cleared borders, pixel access
// per format, rectangle copies, deep copies and the palette's stream form.
#include "bitmapTestUtil.h"

namespace
{
/// Writes value into every byte of level 0.
void fillLevel0(GBitmap& bitmap, U8 value)
{
   // The length of level 0 ends the fill before any lower level, so the tests fill first and build
   // the chain afterwards.
   memset(bitmap.getWritableBits(0), value, bitmap.getLevelSize(0));
}
} // namespace

TEST_F(BitmapTest, MipLayoutOf256x64RGBA)
{
   GBitmap bitmap(256, 64, true, GBitmap::RGBA);
   // The levels follow each other without gaps: 256 * 64 * 4 = 65536 bytes, then 128 * 32 * 4 =
   // 16384 more up to 81920, and so on. The last level is one pixel at 87384, which gives the
   // total of 87388.
   const U32 offsets[] = {0, 65536, 81920, 86016, 87040, 87296, 87360, 87376, 87384};
   // Both sides are halved at each step, and the shorter one stays at 1 until the longer one gets
   // there too.
   const U32 sides[][2] = {{256, 64}, {128, 32}, {64, 16}, {32, 8}, {16, 4}, {8, 2}, {4, 1}, {2, 1}, {1, 1}};
   ASSERT_EQ(bitmap.getNumMipLevels(), 9u);
   for (U32 i = 0; i < 9; i++)
   {
      EXPECT_EQ(bitmap.getMipLevelOffset(i), offsets[i]) << i;
      EXPECT_EQ(bitmap.getWidth(i), sides[i][0]) << i;
      EXPECT_EQ(bitmap.getHeight(i), sides[i][1]) << i;
   }
   // Slots beyond the last level hold NoLevel, so an unused one can't be taken for an offset.
   for (U32 i = 9; i < GBitmap::MaxMipLevels; i++)
      EXPECT_EQ(bitmap.getMipLevelOffset(i), GBitmap::NoLevel);
   EXPECT_EQ(bitmap.getByteSize(), 87388u);
   const U8* bits = bitmap.getBits();
   // A newly allocated bitmap is filled with 0xFF in all its levels; other tests below rely on
   // this fill.
   EXPECT_TRUE(std::all_of(bits, bits + bitmap.getByteSize(), [](U8 b) { return b == 0xFF; }));
   // The row length is that of the level, 128 pixels here and not 256, so the pixel is (3 + 256) *
   // 4 = 1036 bytes into level 1.
   EXPECT_EQ(bitmap.getAddress(3, 2, 1), bits + 65536 + (3 + 2 * 128) * 4);
}

TEST_F(BitmapTest, ReallocationKeepsTheOldBytesThatFit)
{
   GBitmap bitmap(2, 2, false, GBitmap::RGB);
   for (U32 i = 0; i < 12; i++)
      bitmap.getWritableBits()[i] = U8(i + 1);
   // The bytes are kept as one flat run and not row by row: the old pixel (0, 1) at byte 6 becomes
   // pixel (2, 0) of the wider bitmap. From byte 12 on, the new memory has the usual fill.
   ASSERT_TRUE(bitmap.allocateBitmap(4, 4, false, GBitmap::RGB));
   ASSERT_EQ(bitmap.getByteSize(), 48u);
   for (U32 i = 0; i < 12; i++)
      EXPECT_EQ(bitmap.getBits()[i], i + 1);
   EXPECT_EQ(bitmap.getBits()[12], 0xFF);

   // Shrinking keeps the front of the run, here the single byte 1, even though the format changes
   // as well.
   ASSERT_TRUE(bitmap.allocateBitmap(1, 1, false, GBitmap::Alpha));
   EXPECT_EQ(bitmap.getByteSize(), 1u);
   EXPECT_EQ(bitmap.getBits()[0], 1);
}

TEST_F(BitmapTest, LongChainIsCutAtTwelveLevels)
{
   // 4096 is 2 to the 12th, so a chain down to 1 x 1 would take 13 levels. The last one kept,
   // level 11, is 2 x 1 and so 2 bytes long.
   GBitmap bitmap(4096, 16, true, GBitmap::Alpha);
   ASSERT_EQ(bitmap.getNumMipLevels(), 12u);
   EXPECT_EQ(bitmap.getWidth(11), 2u);
   EXPECT_EQ(bitmap.getHeight(11), 1u);
   EXPECT_EQ(bitmap.getByteSize(), bitmap.getMipLevelOffset(11) + 2);
   // Building the chain again must stop at the same limit and not add the thirteenth level.
   bitmap.extrudeMipLevels();
   EXPECT_EQ(bitmap.getNumMipLevels(), 12u);
}

TEST_F(BitmapTest, SidesOfZeroHoldOnePixel)
{
   GBitmap bitmap(0, 0, false, GBitmap::RGBA);
   EXPECT_EQ(bitmap.getWidth(), 1u);
   EXPECT_EQ(bitmap.getHeight(), 1u);
   EXPECT_EQ(bitmap.getByteSize(), 4u);
}

TEST_F(BitmapTest, OversizedBitmapsAreRefusedAndTheOldOneKept)
{
   struct Case
   {
      U32 width, height;
      bool mips;
      GBitmap::BitmapFormat format;
   };
   // The first two exceed the limit on a side by one. The third has sides within that limit, but
   // its 8192 * 8193 * 4 bytes are 32768 over 256 MiB, so the total has to be checked as well.
   const Case cases[] = {
      {16385, 1, false, GBitmap::Alpha},
      {1, 16385, false, GBitmap::Alpha},
      {8192, 8193, false, GBitmap::RGBA},         // just over 256 MiB
      {0xFFFFFFFF, 0xFFFFFFFF, false, GBitmap::RGB}, // would wrap in 32 bits
   };
   for (const Case& c : cases)
   {
      GBitmap bitmap(3, 3, false, GBitmap::RGB);
      // Cleared after the small bitmap is made, so that the count below covers the refusal alone:
      // one message for each refused call.
      PrintedLines::sLines.clear();
      EXPECT_FALSE(bitmap.allocateBitmap(c.width, c.height, c.mips, c.format)) << c.width << "x" << c.height;
      EXPECT_EQ(PrintedLines::errorCount(), 1u);
      EXPECT_EQ(bitmap.getWidth(), 3u);
      EXPECT_EQ(bitmap.getFormat(), GBitmap::RGB);
      // 3 x 3 pixels of 3 bytes: a refusal comes before anything of the old bitmap is changed.
      EXPECT_EQ(bitmap.getByteSize(), 27u);
   }
}

TEST_F(BitmapTest, MipOf2x2RGBRoundsTheAverage)
{
   GBitmap bitmap(2, 2, false, GBitmap::RGB);
   fillLevel0(bitmap, 0);
   const U8 reds[] = {10, 11, 12, 13};
   for (U32 i = 0; i < 4; i++)
      bitmap.getWritableBits()[3 * i] = reds[i];
   bitmap.extrudeMipLevels();
   ASSERT_EQ(bitmap.getNumMipLevels(), 2u);
   // Without the added 2 the result would be 46 >> 2 = 11.
   EXPECT_EQ(bitmap.getBits(1)[0], 12); // (46 + 2) >> 2
}

/// One mip step per format: level 0 bytes in, level 1 bytes out.
struct MipCase
{
   const char* name;
   GBitmap::BitmapFormat format;
   U32 width, height;
   std::vector<U8> level0;
   std::vector<U8> level1;
};

// GoogleTest finds this function through the namespace of MipCase, so it has to stay beside the
// type. It makes a failure show the case's name in place of its raw contents.
void PrintTo(const MipCase& c, std::ostream* os)
{
   *os << c.name;
}

class MipKernelTest : public BitmapTest, public ::testing::WithParamInterface<MipCase>
{
};

TEST_P(MipKernelTest, NextLevelFromTheFormatsKernel)
{
   const MipCase& c = GetParam();
   GBitmap bitmap(c.width, c.height, false, c.format);
   // Stops on a table entry whose byte count doesn't match its size and format, before memcpy()
   // could write past the level.
   ASSERT_EQ(bitmap.getLevelSize(0), c.level0.size());
   memcpy(bitmap.getWritableBits(), c.level0.data(), c.level0.size());
   bitmap.extrudeMipLevels();
   // At least two and not exactly two, since the chain runs on to 1 x 1: 5 x 3 gives 2 x 1 and
   // then 1 x 1.
   ASSERT_GE(bitmap.getNumMipLevels(), 2u);
   ASSERT_EQ(bitmap.getLevelSize(1), c.level1.size());
   EXPECT_EQ(std::vector<U8>(bitmap.getBits(1), bitmap.getBits(1) + c.level1.size()), c.level1);
}

U16 rgb5551(U32 r, U32 g, U32 b, U32 a)
{
   // Red is in the top five bits and alpha in the lowest one. Nothing is masked, so colours must
   // be below 32 and alpha 0 or 1: (31, 1, 0, 1) gives 0xF841.
   return U16(r << 11 | g << 6 | b << 1 | a);
}

std::vector<U8> words(std::initializer_list<U16> values)
{
   std::vector<U8> bytes;
   for (U16 v : values)
   {
      // Low byte first, the order in which a little-endian machine keeps a 16-bit pixel: 0xF841
      // becomes 41 F8.
      bytes.push_back(U8(v));
      bytes.push_back(U8(v >> 8));
   }
   return bytes;
}

// Byte formats round: a pair gives (a + b + 1) >> 1, so 10 and 11 make 11, and a block gives (sum
// + 2) >> 2, so 0 and three times 255 make 767 >> 2 = 191. RGB5551 doesn't round: reds of 31, 30,
// 30 and 30 make 121 >> 2 = 30, and three greens of 1 make 0. Palette indices can't be averaged,
// so the result is index 0. The RGB565 level keeps the 0xFF it was allocated with.
INSTANTIATE_TEST_SUITE_P(
   Formats, MipKernelTest,
   ::testing::Values(
      MipCase{"RGBA_row", GBitmap::RGBA, 2, 1, {0, 10, 255, 7, 1, 11, 254, 8}, {1, 11, 255, 8}},
      MipCase{"RGBA_block", GBitmap::RGBA, 2, 2, {0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 1}, {1, 1, 1, 1}},
      // 5 x 3 RGB: the last column and the last row have no partner and are left out.
      MipCase{"RGB_odd",
              GBitmap::RGB,
              5,
              3,
              {0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, 99, 99, 99,
               0, 0, 0, 4, 4, 4, 8, 8, 8, 12, 12, 12, 99, 99, 99,
               99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99},
              {2, 2, 2, 10, 10, 10}},
      MipCase{"RGB_column", GBitmap::RGB, 1, 3, {10, 20, 30, 11, 21, 31, 99, 99, 99}, {11, 21, 31}},
      MipCase{"RGB5551_truncates_and_clears_alpha",
              GBitmap::RGB5551,
              2,
              2,
              words({rgb5551(31, 1, 0, 1), rgb5551(30, 1, 0, 1), rgb5551(30, 1, 3, 1), rgb5551(30, 0, 0, 1)}),
              words({rgb5551(30, 0, 0, 0)})},
      MipCase{"Palettized_index_zero", GBitmap::Palettized, 2, 2, {5, 6, 7, 8}, {0}},
      MipCase{"Alpha_averaged", GBitmap::Alpha, 2, 2, {0, 255, 255, 255}, {191}},
      MipCase{"Luminance_averaged", GBitmap::Luminance, 2, 1, {100, 201}, {151}},
      MipCase{"RGB565_keeps_fill", GBitmap::RGB565, 2, 1, {1, 2, 3, 4}, {0xFF, 0xFF}}),
   [](const ::testing::TestParamInfo<MipCase>& info) { return std::string(info.param.name); });

TEST_F(BitmapTest, ClearBordersZeroesEveryLowerLevelsEdge)
{
   GBitmap bitmap(16, 16, false, GBitmap::RGBA);
   fillLevel0(bitmap, 200);
   // Passing true asks for the cleared borders. The five levels have sides of 16, 8, 4, 2 and 1.
   bitmap.extrudeMipLevels(true);
   ASSERT_EQ(bitmap.getNumMipLevels(), 5u);
   for (U32 y = 0; y < 16; y++)
      EXPECT_EQ(bitmap.getAddress(0, S32(y), 0)[0], 200) << "level 0 keeps its border";
   for (U32 y = 0; y < 8; y++)
      for (U32 x = 0; x < 8; x++)
      {
         // On the 8 x 8 level the outer ring is zero in all four channels, alpha included, while
         // the inner 6 x 6 pixels keep the average of 200.
         const bool border = x == 0 || y == 0 || x == 7 || y == 7;
         const U8* p = bitmap.getAddress(S32(x), S32(y), 1);
         for (U32 c = 0; c < 4; c++)
            EXPECT_EQ(p[c], border ? 0 : 200) << x << "," << y;
      }
   // At these sizes every pixel lies on an edge, so nothing but zeros is left.
   for (U32 level = 3; level < 5; level++) // 2x2 and 1x1
   {
      const U8* bits = bitmap.getBits(level);
      EXPECT_TRUE(std::all_of(bits, bits + bitmap.getLevelSize(level), [](U8 b) { return b == 0; })) << level;
   }
}

TEST_F(BitmapTest, ColourAccessPerFormat)
{
   struct Case
   {
      GBitmap::BitmapFormat format;
      std::vector<U8> pixel;
      bool readable;
      ColorI colour;
   };
   // One-byte formats give their byte for all four channels, and RGB gets an alpha of 255. RGB5551
   // returns its five-bit values unscaled, so full red reads as 31, while its alpha bit becomes 0
   // or 255.
   const Case cases[] = {
      {GBitmap::Intensity, {77}, true, ColorI(77, 77, 77, 77)},
      {GBitmap::Alpha, {78}, true, ColorI(78, 78, 78, 78)},
      {GBitmap::Luminance, {79}, true, ColorI(79, 79, 79, 79)},
      {GBitmap::RGB, {1, 2, 3}, true, ColorI(1, 2, 3, 255)},
      {GBitmap::RGBA, {1, 2, 3, 4}, true, ColorI(1, 2, 3, 4)},
      {GBitmap::RGB5551, words({rgb5551(31, 16, 1, 1)}), true, ColorI(31, 16, 1, 255)},
      {GBitmap::RGB5551, words({rgb5551(2, 3, 4, 0)}), true, ColorI(2, 3, 4, 0)},
      {GBitmap::RGB565, {1, 2}, false, ColorI()},
      {GBitmap::Palettized, {1}, false, ColorI()}, // no palette
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.format);
      GBitmap bitmap(2, 1, false, c.format);
      // The pixel goes to x = 1, so a read that ignored x would find the 0xFF fill of the first
      // pixel instead.
      memcpy(bitmap.getAddress(1, 0), c.pixel.data(), c.pixel.size());
      ColorI got;
      ASSERT_EQ(bitmap.getColor(1, 0, got), c.readable);
      if (!c.readable)
         continue;
      EXPECT_EQ(got, c.colour);
      ColorI bgr;
      ASSERT_TRUE(bitmap.getColorBGR(1, 0, bgr));
      // The BGR form swaps red and blue and leaves green and alpha where they are.
      EXPECT_EQ(bgr, ColorI(c.colour.blue, c.colour.green, c.colour.red, c.colour.alpha));

      // setColor stores what getColor reads back (one-byte formats store the alpha byte).
      ASSERT_TRUE(bitmap.setColor(0, 0, c.colour));
      ASSERT_TRUE(bitmap.getColor(0, 0, got));
      EXPECT_EQ(got, c.colour);
      EXPECT_FALSE(bitmap.getColor(2, 0, got)) << "x equal to the width";
      EXPECT_FALSE(bitmap.getColor(0, 1, got)) << "y equal to the height";
      EXPECT_FALSE(bitmap.setColor(2, 0, c.colour));
   }
}

TEST_F(BitmapTest, PalettizedColoursComeFromThePalette)
{
   GBitmap bitmap(1, 1, false, GBitmap::Palettized);
   GPalette* palette = new GPalette;
   palette->getColor(9) = ColorI(10, 20, 30, 40);
   // The bitmap takes the palette over, so the test doesn't delete it. The local pointer is not
   // used after this.
   bitmap.setPalette(palette);
   bitmap.getWritableBits()[0] = 9;
   ColorI colour;
   ASSERT_TRUE(bitmap.getColor(0, 0, colour));
   EXPECT_EQ(colour, ColorI(10, 20, 30, 40));
   EXPECT_FALSE(bitmap.setColor(0, 0, colour)) << "no colour-to-index mapping";
   // The refused setColor() must leave the stored index alone.
   EXPECT_EQ(bitmap.getBits()[0], 9);
}

TEST_F(BitmapTest, CopyRectCopiesOnlyWhatFits)
{
   struct Case
   {
      const char* what;
      GBitmap::BitmapFormat sourceFormat;
      RectI rect;
      Point2I to;
      bool copies;
   };
   // A rectangle that fits is copied whole; any other leaves the target untouched, with no
   // clipping to the part that would fit. "past the destination" has one column that would fit,
   // since x runs over 4 and 5 in a target 5 wide.
   const Case cases[] = {
      {"inside both", GBitmap::RGB, RectI(1, 1, 2, 3), Point2I(2, 0), true},
      {"whole source into the corner", GBitmap::RGB, RectI(0, 0, 4, 4), Point2I(1, 2), true},
      {"formats differ", GBitmap::RGBA, RectI(0, 0, 2, 2), Point2I(0, 0), false},
      {"past the source", GBitmap::RGB, RectI(3, 0, 2, 1), Point2I(0, 0), false},
      {"past the destination", GBitmap::RGB, RectI(0, 0, 2, 2), Point2I(4, 0), false},
      {"height 0", GBitmap::RGB, RectI(0, 0, 2, 0), Point2I(0, 0), false},
      {"negative point", GBitmap::RGB, RectI(-1, 0, 2, 2), Point2I(0, 0), false},
      {"negative destination", GBitmap::RGB, RectI(0, 0, 2, 2), Point2I(0, -1), false},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      // Source and target differ in width, so a copy that used one row length for both would put
      // the second row in the wrong place.
      GBitmap source(4, 4, false, c.sourceFormat);
      for (U32 i = 0; i < source.getByteSize(); i++)
         source.getWritableBits()[i] = U8(i);
      GBitmap target(5, 6, false, GBitmap::RGB);
      // The source bytes count up from 0 and stay below 64, so 0xEE can't be mistaken for a copied
      // byte.
      fillLevel0(target, 0xEE);
      target.copyRect(&source, c.rect, c.to);
      for (S32 y = 0; y < 6; y++)
         for (S32 x = 0; x < 5; x++)
         {
            // Maps a target pixel back to its source. In the first case (3, 2) comes from (3 - 2 +
            // 1, 2 - 0 + 1) = (2, 3). Outside the copied area the result may lie beyond the
            // source, so it is used only where inside holds.
            const S32 sx = x - c.to.x + c.rect.point.x, sy = y - c.to.y + c.rect.point.y;
            const bool inside = c.copies && x >= c.to.x && y >= c.to.y && x < c.to.x + c.rect.extent.x &&
                                y < c.to.y + c.rect.extent.y;
            const U8 expected = inside ? *source.getAddress(sx, sy) : U8(0xEE);
            EXPECT_EQ(*target.getAddress(x, y), expected) << x << "," << y;
         }
   }
}

TEST_F(BitmapTest, CopyIsDeepPaletteIncluded)
{
   GBitmap* original = new GBitmap(3, 2, true, GBitmap::Palettized);
   GPalette* palette = new GPalette;
   palette->setPaletteType(4);
   palette->getColor(200) = ColorI(1, 2, 3, 4);
   original->setPalette(palette);
   // With one byte per pixel and rows of 3, byte 5 is the pixel (2, 1) that is read back at the
   // end.
   original->getWritableBits()[5] = 200;

   GBitmap* copy = new GBitmap(*original);
   EXPECT_EQ(copy->getFormat(), GBitmap::Palettized);
   EXPECT_EQ(copy->getNumMipLevels(), original->getNumMipLevels());
   for (U32 i = 0; i < GBitmap::MaxMipLevels; i++)
      EXPECT_EQ(copy->getMipLevelOffset(i), original->getMipLevelOffset(i));
   ASSERT_EQ(copy->getByteSize(), original->getByteSize());
   EXPECT_EQ(memcmp(copy->getBits(), original->getBits(), copy->getByteSize()), 0);
   // Equal contents in separate memory; the palette is checked the same way below.
   EXPECT_NE(copy->getBits(), original->getBits());
   ASSERT_NE(copy->getPalette(), nullptr);
   EXPECT_NE(copy->getPalette(), palette);
   EXPECT_EQ(copy->getPalette()->getPaletteType(), 4u);
   // The copy goes first, and the original must still give the right colour afterwards. That read,
   // and the second delete, would go wrong if the two shared pixels or palette.
   delete copy;

   ColorI colour;
   ASSERT_TRUE(original->getColor(2, 1, colour));
   EXPECT_EQ(colour, ColorI(1, 2, 3, 4));
   delete original;
}

TEST_F(BitmapTest, DeleteImageEmptiesTheBitmap)
{
   GBitmap bitmap(4, 4, true, GBitmap::Palettized);
   bitmap.setPalette(new GPalette);
   bitmap.deleteImage();
   EXPECT_TRUE(bitmap.isEmpty());
   EXPECT_EQ(bitmap.getByteSize(), 0u);
   EXPECT_EQ(bitmap.getNumMipLevels(), 0u);
   EXPECT_EQ(bitmap.getMipLevelOffset(1), GBitmap::NoLevel);
   EXPECT_EQ(bitmap.getPalette(), nullptr);
   EXPECT_EQ(bitmap.getBits(), nullptr);
   // An empty bitmap has no level 0 to start from, so the call must return without allocating or
   // reading anything.
   bitmap.extrudeMipLevels(); // nothing to build
   EXPECT_TRUE(bitmap.isEmpty());
}

TEST_F(BitmapTest, PaletteStreamForm)
{
   GPalette palette;
   palette.setPaletteType(3);
   // The four channels follow different formulas, so swapped channels or shifted entries show up
   // as a difference.
   for (U32 i = 0; i < 256; i++)
      palette.getColor(i) = ColorI(U8(i), U8(i ^ 0x55), U8(255 - i), U8(i * 7));
   const std::string bytes = writtenBytes([&](Stream& s) { return palette.write(s); });
   // Four bytes of version, four of type and 256 colours of four bytes: 8 + 1024.
   ASSERT_EQ(bytes.size(), 1032u);
   // The length is passed because the text contains zero bytes, at the first of which a plain C
   // string would end.
   EXPECT_EQ(bytes.substr(0, 8), std::string("\x01\0\0\0\x03\0\0\0", 8));
   // Entry 2 starts at byte 16 and holds 2, 2 ^ 0x55 = 0x57, 255 - 2 = 0xFD and 2 * 7 = 0x0E.
   EXPECT_EQ(bytes.substr(8 + 4 * 2, 4), std::string("\x02\x57\xFD\x0E", 4));

   std::string changed = bytes;
   changed[0] = 9; // the version is not checked
   std::vector<U8> copy(changed.begin(), changed.end());
   MemStream stream(U32(copy.size()), copy.data());
   GPalette read;
   ASSERT_TRUE(read.read(stream));
   EXPECT_EQ(read.getPaletteType(), 3u);
   for (U32 i = 0; i < 256; i++)
      EXPECT_EQ(read.getColor(i), palette.getColor(i));

   // 100 bytes hold the two header fields and 23 of the 256 colours, so the read must report
   // failure when the data runs out.
   MemStream shortStream(100, copy.data());
   EXPECT_FALSE(read.read(shortStream));
}
