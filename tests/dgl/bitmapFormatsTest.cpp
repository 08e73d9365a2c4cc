// The bitmap file readers and writers against pictures made by another tool (data/README.md):
// each loads to its source's pixels (JPEG to an independent decode, within 1), every fixture
// cut short and hostile headers are refused with a console error, and what the writers
// produce reads back the same.
#include "bitmapTestUtil.h"
#include <zlib.h>

namespace
{
// ImageMagick's decode of the JPEG fixtures (data/README.md), row after row.
const U8 sJpegRGB[SourceWidth * SourceHeight][3] = {
   {27, 14, 5},    {54, 11, 28},   {85, 5, 92},    {109, 12, 107},  {146, 20, 153},  {173, 9, 191},   {201, 13, 230},
   {10, 57, 49},   {44, 57, 112},  {77, 63, 142},  {103, 62, 182},  {133, 50, 216},  {165, 71, 7},    {197, 66, 22},
   {7, 114, 148},  {47, 113, 191}, {82, 104, 206}, {115, 94, 247},  {140, 119, 40},  {173, 102, 70},  {199, 96, 115},
   {16, 144, 219}, {50, 137, 243}, {78, 159, 41},  {112, 159, 57},  {137, 140, 121}, {175, 148, 129}, {195, 152, 171},
   {27, 200, 32},  {57, 199, 61},  {78, 189, 86},  {107, 197, 135}, {135, 195, 169}, {177, 196, 229}, {200, 193, 255},
};
const U8 sJpegGrey[SourceWidth * SourceHeight] = {
   4,   32,  64,  97,  129, 158, 190, 43,  85,  106, 143, 163, 204, 231, 89,  121, 149, 178,
   218, 244, 18,  131, 163, 196, 227, 0,   37,  53,  180, 204, 246, 9,   46,  68,  110,
};

// An Alpha bitmap has a single channel, which getColor returns in all four parts, so the expected
// alpha is the grey value and not 255.
ColorI grey(U32 x, U32 y)
{
   const U8 g = sourceGrey(x, y);
   return ColorI(g, g, g, g);
}
ColorI greyAlpha(U32 x, U32 y)
{
   const U8 g = sourceGrey(x, y);
   return ColorI(g, g, g, sourceAlpha(x, y));
}
// Only the top left pixel is transparent in this picture, and it keeps its grey value at alpha 0.
ColorI greyTransparentCorner(U32 x, U32 y)
{
   const U8 g = sourceGrey(x, y);
   return ColorI(g, g, g, x == 0 && y == 0 ? 0 : 255);
}
ColorI rgb(U32 x, U32 y)
{
   return sourceRGB(x, y);
}
ColorI rgbTransparentCorner(U32 x, U32 y)
{
   ColorI c = sourceRGB(x, y);
   c.alpha = x == 0 && y == 0 ? 0 : 255;
   return c;
}
ColorI rgba(U32 x, U32 y)
{
   ColorI c = sourceRGB(x, y);
   c.alpha = sourceAlpha(x, y);
   return c;
}
// In contrast to the PNG pictures, the transparent GIF pixel is expected without its colour, as
// four zeros.
ColorI gifTransparentCorner(U32 x, U32 y)
{
   return x == 0 && y == 0 ? ColorI(0, 0, 0, 0) : sourceRGB(x, y);
}
ColorI jpegRGB(U32 x, U32 y)
{
   // Rows of seven lie one after the other: pixel 1,1 is entry 8, which is 44, 57, 112.
   const U8* p = sJpegRGB[y * SourceWidth + x];
   return ColorI(p[0], p[1], p[2], 255);
}
ColorI jpegGrey(U32 x, U32 y)
{
   const U8 g = sJpegGrey[y * SourceWidth + x];
   return ColorI(g, g, g, g);
}

// One picture file, the reader to call, and the format and pixels it must give. Both tests of
// FixtureTest run over the whole table, so a new row is checked for its pixels and for each
// shortened length.
struct FixtureCase
{
   const char* name;
   const char* file;
   BitmapReader reader;
   GBitmap::BitmapFormat format;
   // Gives the expected colour of one pixel. Being a function, it can serve several files that
   // hold the same picture.
   ColorI (*expected)(U32 x, U32 y);
   // Largest difference allowed in each channel, alpha included. It is 0 for files that keep exact
   // 8-bit values and 1 for JPEG and for the 16-bit PNG, where decoding or reducing may round the
   // other way.
   U8 tolerance;
   /// Bytes at the end that the reader never needs (the GIF trailer).
   U32 unreadTail;
};

// The format column is part of what is tested. Grey without transparency becomes Alpha, but
// transparency turns grey and palette PNGs into RGBA. PNG and GIF palettes are resolved to colours
// on loading, and only the 8-bit BMPs stay Palettized.
const FixtureCase sFixtures[] = {
   {"PngGrey", "png-grey.png", &GBitmap::readPNG, GBitmap::Alpha, grey, 0, 0},
   {"PngGreyAlpha", "png-grey-alpha.png", &GBitmap::readPNG, GBitmap::RGBA, greyAlpha, 0, 0},
   {"PngGreyTransparency", "png-grey-trns.png", &GBitmap::readPNG, GBitmap::RGBA, greyTransparentCorner, 0, 0},
   {"PngPalette", "png-palette.png", &GBitmap::readPNG, GBitmap::RGB, rgb, 0, 0},
   {"PngPaletteTransparency", "png-palette-trns.png", &GBitmap::readPNG, GBitmap::RGBA, rgbTransparentCorner, 0, 0},
   {"PngRgb", "png-rgb.png", &GBitmap::readPNG, GBitmap::RGB, rgb, 0, 0},
   {"PngRgba", "png-rgba.png", &GBitmap::readPNG, GBitmap::RGBA, rgba, 0, 0},
   {"Png16Bit", "png-rgb16.png", &GBitmap::readPNG, GBitmap::RGB, rgb, 1, 0},
   {"PngInterlaced", "png-interlaced.png", &GBitmap::readPNG, GBitmap::RGB, rgb, 0, 0},
   {"JpegBaseline", "jpeg-baseline.jpg", &GBitmap::readJPEG, GBitmap::RGB, jpegRGB, 1, 0},
   {"JpegProgressive", "jpeg-progressive.jpg", &GBitmap::readJPEG, GBitmap::RGB, jpegRGB, 1, 0},
   {"JpegGrey", "jpeg-grey.jpg", &GBitmap::readJPEG, GBitmap::Alpha, jpegGrey, 1, 0},
   {"GifTransparency", "gif-trns.gif", &GBitmap::readGIF, GBitmap::RGBA, gifTransparentCorner, 0, 1},
   {"GifInterlaced", "gif-interlaced.gif", &GBitmap::readGIF, GBitmap::RGB, rgb, 0, 1},
   {"Bmp8", "bmp8.bmp", &GBitmap::readMSBmp, GBitmap::Palettized, rgb, 0, 0},
   {"Bmp8TopDown", "bmp8-topdown.bmp", &GBitmap::readMSBmp, GBitmap::Palettized, rgb, 0, 0},
   {"Bmp24", "bmp24.bmp", &GBitmap::readMSBmp, GBitmap::RGB, rgb, 0, 0},
   {"Bmp24TopDown", "bmp24-topdown.bmp", &GBitmap::readMSBmp, GBitmap::RGB, rgb, 0, 0},
   {"Bmp24LongHeader", "bmp24-v5.bmp", &GBitmap::readMSBmp, GBitmap::RGB, rgb, 0, 0},
};

// GoogleTest finds this overload by argument lookup and uses it to print a parameter; without it a
// failure would show the raw bytes of the struct.
void PrintTo(const FixtureCase& c, std::ostream* os)
{
   *os << c.name;
}

class FixtureTest : public BitmapTest, public ::testing::WithParamInterface<FixtureCase>
{
};

std::string fixtureName(const ::testing::TestParamInfo<FixtureCase>& info)
{
   // GoogleTest allows only letters, digits and underscores in such names and needs them to be
   // unique, which binds the name column of the table.
   return info.param.name;
}

bool near(const ColorI& a, const ColorI& b, U8 tolerance)
{
   // The larger value comes first in the subtraction, so the difference is never negative and 3
   // against 5 gives 2 just as 5 against 3 does.
   auto close = [tolerance](U8 x, U8 y) { return (x > y ? x - y : y - x) <= tolerance; };
   return close(a.red, b.red) && close(a.green, b.green) && close(a.blue, b.blue) && close(a.alpha, b.alpha);
}

std::string text(const ColorI& c)
{
   return std::to_string(c.red) + "," + std::to_string(c.green) + "," + std::to_string(c.blue) + "," +
          std::to_string(c.alpha);
}
} // namespace

TEST_P(FixtureTest, LoadsToTheSourcePixels)
{
   const FixtureCase& c = GetParam();
   GBitmap bitmap;
   ASSERT_TRUE(readBytes(bitmap, c.reader, fixtureBytes(c.file)));
   EXPECT_EQ(PrintedLines::errorCount(), 0u);
   ASSERT_EQ(bitmap.getFormat(), c.format);
   ASSERT_EQ(bitmap.getWidth(), SourceWidth);
   ASSERT_EQ(bitmap.getHeight(), SourceHeight);
   EXPECT_EQ(bitmap.getNumMipLevels(), 1u);
   // A palette must be there for Palettized and must be absent for any other format.
   EXPECT_EQ(bitmap.getPalette() != nullptr, c.format == GBitmap::Palettized);
   for (U32 y = 0; y < SourceHeight; y++)
      for (U32 x = 0; x < SourceWidth; x++)
      {
         ColorI got;
         ASSERT_TRUE(bitmap.getColor(x, y, got));
         EXPECT_PRED3(near, got, c.expected(x, y), c.tolerance)
            << x << "," << y << ": " << text(got) << " expected " << text(c.expected(x, y));
      }
}

TEST_P(FixtureTest, EveryCutIsRefusedWithAnError)
{
   const FixtureCase& c = GetParam();
   const std::string bytes = fixtureBytes(c.file);
   // Runs from an empty file up to the last length that must fail. With an unread tail of 1, a
   // file of n bytes is cut down to at most n - 2, because losing the trailer alone would not be
   // noticed. Adding the tail on the left avoids an unsigned subtraction.
   for (size_t length = 0; length + c.unreadTail < bytes.size(); length++)
   {
      // Starts with a picture in it, so the check for emptiness shows that a failed read drops the
      // earlier contents.
      GBitmap bitmap(2, 2, false, GBitmap::RGB);
      // Without this, the error of an earlier cut would satisfy the count for a later one that
      // failed silently.
      PrintedLines::sLines.clear();
      ASSERT_FALSE(readBytes(bitmap, c.reader, bytes.substr(0, length))) << "cut at " << length;
      EXPECT_TRUE(bitmap.isEmpty()) << "cut at " << length;
      EXPECT_GE(PrintedLines::errorCount(), 1u) << "cut at " << length;
   }
}

INSTANTIATE_TEST_SUITE_P(Pictures, FixtureTest, ::testing::ValuesIn(sFixtures), fixtureName);

// ---------------------------------------------------------------------------------------------
// Hostile and unsupported files

namespace
{
std::string u32le(U32 v)
{
   // Each cast keeps the low 8 bits of the shifted value, lowest byte first: 16385 is 0x4001 and
   // gives 01 40 00 00.
   return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)};
}
std::string u32be(U32 v)
{
   // The same value with the highest byte first, the order PNG uses: 16385 gives 00 00 40 01.
   return std::string{char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
}

/// One PNG chunk: length, type, data, CRC.
std::string pngChunk(const std::string& type, const std::string& data)
{
   // The CRC covers the type and the data but not the length, so those two are joined first.
   const std::string body = type + data;
   const U32 crc = U32(crc32(0, reinterpret_cast<const Bytef*>(body.data()), uInt(body.size())));
   return u32be(U32(data.size())) + body + u32be(crc);
}

/// A PNG holding a header, an empty data chunk and the end.
std::string pngHeaderOnly(U32 width, U32 height, U8 colorType)
{
   // The braces after the two sizes make a string of five characters, not a repeated one: bit
   // depth 8, the colour type, then compression, filter and interlace methods of 0. The chunks get
   // correct CRCs, so a refusal cannot come from a wrong checksum.
   return std::string("\x89PNG\r\n\x1a\n", 8) +
          pngChunk("IHDR", u32be(width) + u32be(height) + std::string{8, char(colorType), 0, 0, 0}) +
          pngChunk("IDAT", "") + pngChunk("IEND", "");
}

/// The fixture with bytes replaced at an offset.
std::string patched(const char* file, size_t offset, const std::string& bytes)
{
   std::string data = fixtureBytes(file);
   // As many bytes are taken out as are put in, so the file keeps its length and all later offsets
   // hold. A literal passed as bytes ends at its first zero: for 10 00 only the 10 is replaced,
   // and the next byte keeps the value it has in the file. Values that need their zero bytes
   // written go through u32le.
   data.replace(offset, bytes.size(), bytes);
   return data;
}

/// Offset of the first byte after a JPEG marker (0xFF, code).
size_t afterMarker(const std::string& data, U8 code)
{
   // Takes the first match, and comparing i + 1 with the size keeps the second index inside the
   // data even when it is empty.
   for (size_t i = 0; i + 1 < data.size(); i++)
      if (U8(data[i]) == 0xFF && U8(data[i + 1]) == code)
         return i + 2;
   // Records a failure without stopping the test; the 0 returned afterwards only gives the caller
   // some offset to go on with.
   ADD_FAILURE() << "no marker " << int(code);
   return 0;
}

struct HostileCase
{
   const char* name;
   BitmapReader reader;
   // Builds the input when the test runs, so fixtures are not read while static objects are being
   // set up. Lambdas without captures convert to this pointer type, which is why the cases below
   // must not capture anything.
   std::string (*bytes)();
   const char* errorPart; ///< a part of the expected console error
};

// Most rows change one field of a good fixture, so the refusal can be traced to that field. In the
// BMP rows, 10 is the data offset, 14 the header size, 18 the width, 22 the height, 28 the bit
// depth and 30 the compression. 0xFFFFFFF9 is -7 as a signed width. A negative height is legal and
// means rows from the top, but 0x80000000 has no positive counterpart in 32 bits. In the PNG row,
// 29 is where the header chunk's CRC starts.
const HostileCase sHostile[] = {
   {"PngWiderThanTheLimit", &GBitmap::readPNG, [] { return pngHeaderOnly(16385, 1, 2); }, "Error reading PNG file:"},
   {"PngTallerThan2048", &GBitmap::readPNG, [] { return pngHeaderOnly(4, 2049, 2); },
    "Error, cannot load pngs taller than 2048 pixels!"},
   {"PngNoSignature", &GBitmap::readPNG, [] { return std::string("GIF89a and more bytes"); }, "no PNG signature"},
   {"PngBadCrc", &GBitmap::readPNG, [] { return patched("png-rgb.png", 29, "\x01"); }, "Error reading PNG file:"},
   {"JpegWiderThanTheLimit", &GBitmap::readJPEG,
    [] {
       const std::string data = fixtureBytes("jpeg-baseline.jpg");
       // After the marker come a length of two bytes, one byte of precision and a height of two
       // bytes, so the width starts at 5. JPEG stores the high byte first, hence 40 01.
       return patched("jpeg-baseline.jpg", afterMarker(data, 0xC0) + 5, "\x40\x01"); // width 16385
    },
    "larger than"},
   {"JpegCmyk", &GBitmap::readJPEG, [] { return fixtureBytes("jpeg-cmyk.jpg"); }, "only RGB and grey"},
   {"JpegNotAJpeg", &GBitmap::readJPEG, [] { return fixtureBytes("png-rgb.png"); }, "GBitmap::readJPEG"},
   {"GifScreenOverTheLimit", &GBitmap::readGIF, [] { return patched("gif-trns.gif", 6, "\x01\x50\x01\x50"); },
    "larger than"},
   {"GifNotAGif", &GBitmap::readGIF, [] { return fixtureBytes("bmp24.bmp"); }, "GBitmap::readGIF"},
   {"BmpNoSignature", &GBitmap::readMSBmp, [] { return patched("bmp24.bmp", 0, "XX"); }, "no BMP header"},
   {"BmpCompressed", &GBitmap::readMSBmp, [] { return patched("bmp8.bmp", 30, u32le(1)); }, "compressed"},
   {"Bmp16Bit", &GBitmap::readMSBmp, [] { return patched("bmp24.bmp", 28, "\x10\x00"); }, "8 and 24-bit"},
   {"BmpWiderThanTheLimit", &GBitmap::readMSBmp, [] { return patched("bmp24.bmp", 18, u32le(16385)); },
    "larger than"},
   {"BmpHeightMinimum", &GBitmap::readMSBmp, [] { return patched("bmp24.bmp", 22, u32le(0x80000000)); },
    "size is not valid"},
   {"BmpNegativeWidth", &GBitmap::readMSBmp, [] { return patched("bmp24.bmp", 18, u32le(0xFFFFFFF9)); },
    "size is not valid"},
   {"BmpDataOffsetInsideHeaders", &GBitmap::readMSBmp, [] { return patched("bmp24.bmp", 10, u32le(20)); },
    "inside the headers"},
   {"BmpDataOffsetPastTheEnd", &GBitmap::readMSBmp, [] { return patched("bmp24.bmp", 10, u32le(100)); },
    "before its pixel data"},
   {"BmpHugeHeaderSize", &GBitmap::readMSBmp, [] { return patched("bmp24.bmp", 14, u32le(0xFFFFFF00)); },
    "GBitmap::readMSBmp"},
   {"DbmByteSizeOverTheStream", &GBitmap::read, [] { return patched("dbm-rgb-mips.dbm", 8, u32le(0xFFFFFFF0)); },
    "more than the stream holds"},
   {"DbmLevelPastTheBlock", &GBitmap::read, [] { return patched("dbm-rgb-mips.dbm", 33 + 16, u32le(19)); },
    "do not fit"},
   {"DbmLevelsOverlap", &GBitmap::read, [] { return patched("dbm-rgb-mips.dbm", 33 + 16, u32le(17)); },
    "do not fit"},
   {"Bm8LevelsOutOfOrder", &GBitmap::readBmp8, [] { return patched("bm8-mips.bm8", 28, u32le(9)); },
    "do not fit"},
   {"DbmThirteenLevels", &GBitmap::read, [] { return patched("dbm-rgb-mips.dbm", 33 + 8, u32le(13)); },
    "do not fit"},
   {"DbmSideOverTheLimit", &GBitmap::read, [] { return patched("dbm-rgb-mips.dbm", 33, u32le(70000)); },
    "do not fit"},
   {"Bm8ThirteenLevels", &GBitmap::readBmp8, [] { return patched("bm8-mips.bm8", 16, u32le(13)); }, "13 levels"},
   {"Bm8LevelPastTheBlock", &GBitmap::readBmp8, [] { return patched("bm8-mips.bm8", 28, u32le(11)); },
    "do not fit"},
   {"Bm8ThreeBytesPerPixel", &GBitmap::readBmp8, [] { return patched("bm8-mips.bm8", 12, u32le(3)); },
    "do not fit"},
   {"Bm8ByteSizeOverTheStream", &GBitmap::readBmp8, [] { return patched("bm8-mips.bm8", 0, u32le(100000)); },
    "cut short"},
};

void PrintTo(const HostileCase& c, std::ostream* os)
{
   *os << c.name;
}

class HostileTest : public BitmapTest, public ::testing::WithParamInterface<HostileCase>
{
};
} // namespace

TEST_P(HostileTest, RefusedWithAnError)
{
   const HostileCase& c = GetParam();
   // Filled beforehand, so that an empty bitmap afterwards is the work of the failed read.
   GBitmap bitmap(2, 2, false, GBitmap::RGB);
   EXPECT_FALSE(readBytes(bitmap, c.reader, c.bytes()));
   EXPECT_TRUE(bitmap.isEmpty());
   // Asking for part of the message catches a file that is refused for another reason than the one
   // its row is about. On failure the captured lines are printed.
   EXPECT_TRUE(PrintedLines::errorMentions(c.errorPart)) << ::testing::PrintToString(PrintedLines::texts());
}

INSTANTIATE_TEST_SUITE_P(Files, HostileTest, ::testing::ValuesIn(sHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// The engine's own formats

TEST_F(BitmapTest, Bm8LoadsItsChainAndPalette)
{
   GBitmap bitmap;
   ASSERT_TRUE(readBytes(bitmap, &GBitmap::readBmp8, fixtureBytes("bm8-mips.bm8")));
   EXPECT_EQ(bitmap.getFormat(), GBitmap::Palettized);
   EXPECT_EQ(bitmap.getWidth(), 4u);
   EXPECT_EQ(bitmap.getHeight(), 2u);
   ASSERT_EQ(bitmap.getNumMipLevels(), 3u);
   // The levels lie one after the other without gaps: 4 x 2 takes 8 bytes, 2 x 1 takes 2 and 1 x 1
   // takes 1, which makes the 11 bytes compared below.
   EXPECT_EQ(bitmap.getMipLevelOffset(1), 8u);
   EXPECT_EQ(bitmap.getMipLevelOffset(2), 10u);
   // Three levels are numbered 0 to 2, so asking for level 3 gives the marker for a missing level
   // and not the end of the data.
   EXPECT_EQ(bitmap.getMipLevelOffset(3), GBitmap::NoLevel);
   const U8 pixels[] = {3, 1, 4, 1, 5, 9, 2, 6, 200, 100, 42};
   ASSERT_EQ(bitmap.getByteSize(), sizeof(pixels));
   EXPECT_EQ(memcmp(bitmap.getBits(), pixels, sizeof(pixels)), 0);
   EXPECT_EQ(*bitmap.getAddress(0, 0, 2), 42);
   ASSERT_NE(bitmap.getPalette(), nullptr);
   EXPECT_EQ(bitmap.getPalette()->getPaletteType(), 7u);
   ColorI colour;
   // Pixel 1,1 in rows of four is byte 5 of the list above, which holds 9.
   ASSERT_TRUE(bitmap.getColor(1, 1, colour)); // index 9
   EXPECT_EQ(colour, ColorI(9, 246, 27, 254));
}

TEST_F(BitmapTest, DbmFilesWriteBackByteForByte)
{
   for (const char* file : {"dbm-rgb-mips.dbm", "dbm-palettized.dbm"})
   {
      SCOPED_TRACE(file);
      const std::string bytes = fixtureBytes(file);
      GBitmap bitmap;
      ASSERT_TRUE(readBytes(bitmap, &GBitmap::read, bytes));
      // Comparing the whole file means that reading must keep all that writing needs: header
      // fields, level offsets, pixels and any palette.
      EXPECT_EQ(writtenBytes([&](Stream& s) { return bitmap.write(s); }), bytes);
   }
   GBitmap bitmap;
   ASSERT_TRUE(readBytes(bitmap, &GBitmap::read, fixtureBytes("dbm-rgb-mips.dbm")));
   EXPECT_EQ(bitmap.getFormat(), GBitmap::RGB);
   EXPECT_EQ(bitmap.getNumMipLevels(), 2u);
   EXPECT_EQ(*bitmap.getAddress(0, 0, 1), 28);
}

TEST_F(BitmapTest, DbmRoundTripOfEveryFormat)
{
   // Stepping through the formats as numbers relies on the enumerators from Palettized to
   // Luminance having consecutive values.
   for (U32 format = GBitmap::Palettized; format <= GBitmap::Luminance; format++)
   {
      SCOPED_TRACE(format);
      // Odd sides make the halved levels round, which even ones would not show.
      GBitmap bitmap(5, 3, false, GBitmap::BitmapFormat(format));
      // The pattern goes in before the smaller levels are made, since they are derived from it.
      // Values wrap at 256: byte 20 gets 260 - 256 = 4.
      for (U32 i = 0; i < bitmap.getByteSize(); i++)
         bitmap.getWritableBits()[i] = U8(i * 13);
      bitmap.extrudeMipLevels();
      if (format == GBitmap::Palettized)
      {
         GPalette* palette = new GPalette;
         palette->setPaletteType(2);
         // One marked entry and a type other than a new palette's would show whether both travel
         // with the file.
         palette->getColor(77) = ColorI(1, 2, 3, 4);
         bitmap.setPalette(palette);
      }
      const std::string bytes = writtenBytes([&](Stream& s) { return bitmap.write(s); });
      GBitmap read;
      ASSERT_TRUE(readBytes(read, &GBitmap::read, bytes));
      EXPECT_EQ(read.getFormat(), bitmap.getFormat());
      EXPECT_EQ(read.getWidth(), 5u);
      EXPECT_EQ(read.getHeight(), 3u);
      EXPECT_EQ(read.getBytesPerPixel(), bitmap.getBytesPerPixel());
      ASSERT_EQ(read.getNumMipLevels(), bitmap.getNumMipLevels());
      // The slots past the last level are compared as well, so the reader has to leave them as the
      // bitmap that was written has them.
      for (U32 i = 0; i < GBitmap::MaxMipLevels; i++)
         EXPECT_EQ(read.getMipLevelOffset(i), bitmap.getMipLevelOffset(i));
      ASSERT_EQ(read.getByteSize(), bitmap.getByteSize());
      EXPECT_EQ(memcmp(read.getBits(), bitmap.getBits(), bitmap.getByteSize()), 0);
      EXPECT_EQ(read.getPalette() != nullptr, format == GBitmap::Palettized);
      if (format == GBitmap::Palettized)
      {
         EXPECT_EQ(read.getPalette()->getPaletteType(), 2u);
         EXPECT_EQ(read.getPalette()->getColor(77), ColorI(1, 2, 3, 4));
      }
   }
}

TEST_F(BitmapTest, PalettizedBitmapWithoutPaletteWritesABlankOne)
{
   GBitmap bitmap(2, 1, false, GBitmap::Palettized);
   const std::string bytes = writtenBytes([&](Stream& s) { return bitmap.write(s); });
   // The lone 2 is the pixel data, two pixels of one byte, and 1024 is a full palette of 256
   // colours at four bytes. It is written although the bitmap has none, which brings the file to
   // 1106 bytes.
   EXPECT_EQ(bytes.size(), 4u * 3 + 2 + 4u * 3 + 4u * 12 + 8 + 1024);
   GBitmap read;
   ASSERT_TRUE(readBytes(read, &GBitmap::read, bytes));
   ASSERT_NE(read.getPalette(), nullptr);
   // The blank palette is opaque black up to its last entry.
   EXPECT_EQ(read.getPalette()->getColor(0xFF), ColorI(0, 0, 0, 255));
}

// ---------------------------------------------------------------------------------------------
// Writers

namespace
{
/// A 7 x 5 bitmap of the sources' pixels in one of the written formats.
GBitmap sourceBitmap(GBitmap::BitmapFormat format)
{
   // For Alpha the grey value goes in as alpha with the colour left black, as that is the channel
   // such a bitmap keeps. The other formats get the full colour; an RGB bitmap has no room for its
   // alpha.
   GBitmap bitmap(SourceWidth, SourceHeight, false, format);
   for (U32 y = 0; y < SourceHeight; y++)
      for (U32 x = 0; x < SourceWidth; x++)
         bitmap.setColor(x, y, format == GBitmap::Alpha ? ColorI(0, 0, 0, sourceGrey(x, y)) : rgba(x, y));
   return bitmap;
}

void expectSameLevel0(const GBitmap& a, const GBitmap& b)
{
   // Format and size are settled first, because memcmp reads as many bytes from b as level 0 of a
   // has. A failed ASSERT ends this helper, not the calling test.
   ASSERT_EQ(a.getFormat(), b.getFormat());
   ASSERT_EQ(a.getWidth(), b.getWidth());
   ASSERT_EQ(a.getHeight(), b.getHeight());
   EXPECT_EQ(memcmp(a.getBits(), b.getBits(), a.getLevelSize(0)), 0);
}
} // namespace

TEST_F(BitmapTest, PngWrittenReadsBackTheSame)
{
   for (GBitmap::BitmapFormat format : {GBitmap::RGB, GBitmap::RGBA, GBitmap::Alpha})
   {
      SCOPED_TRACE(format);
      const GBitmap bitmap = sourceBitmap(format);
      for (bool hard : {false, true})
      {
         // Both settings must give the same pixels back; they may differ only in the size of the
         // file.
         const std::string bytes = writtenBytes([&](Stream& s) { return bitmap.writePNG(s, hard); });
         GBitmap read;
         ASSERT_TRUE(readBytes(read, &GBitmap::readPNG, bytes)) << hard;
         expectSameLevel0(read, bitmap);
      }
   }
}

TEST_F(BitmapTest, PngCompressedHardIsNoLargerThanTheDefault)
{
   // A picture with runs and noise, so levels and filters make a difference.
   GBitmap bitmap(64, 32, false, GBitmap::RGB);
   // Every seventh byte is scrambled and the rest rise by one every 48 bytes. A row is 64 pixels
   // of three bytes, 192 in all, so the slow part steps four times in a row and reaches 127 at the
   // end.
   for (U32 i = 0; i < bitmap.getByteSize(); i++)
      bitmap.getWritableBits()[i] = U8(i % 7 == 0 ? (i * 2654435761u) >> 24 : i / 48);
   const std::string normal = writtenBytes([&](Stream& s) { return bitmap.writePNG(s, false); });
   const std::string hard = writtenBytes([&](Stream& s) { return bitmap.writePNG(s, true); });
   // A failed write comes back as an empty string. Without these checks an empty hard result would
   // pass the size comparison.
   ASSERT_FALSE(normal.empty());
   ASSERT_FALSE(hard.empty());
   // Equal sizes are accepted, since the extra effort need not find anything better.
   EXPECT_LE(hard.size(), normal.size());
   GBitmap read;
   ASSERT_TRUE(readBytes(read, &GBitmap::readPNG, hard));
   expectSameLevel0(read, bitmap);
}

TEST_F(BitmapTest, PngWriterSettingsAreUsed)
{
   const GBitmap bitmap = sourceBitmap(GBitmap::RGB);
   const std::string stored = writtenBytes([&](Stream& s) { return bitmap.writePNGWithSettings(s, 0, 0, 8); });
   // Level 0 stores the deflate data: each row (filter byte "none" and 21 bytes) appears as is.
   std::string firstRow(1, '\0');
   for (U32 x = 0; x < SourceWidth; x++)
   {
      const ColorI c = sourceRGB(x, 0);
      firstRow += std::string{char(c.red), char(c.green), char(c.blue)};
   }
   // Finding all 22 bytes in one run shows that both settings took effect: compression would break
   // up the run, and another filter would change its first byte.
   EXPECT_NE(stored.find(firstRow), std::string::npos);
   GBitmap read;
   ASSERT_TRUE(readBytes(read, &GBitmap::readPNG, stored));
   expectSameLevel0(read, bitmap);
}

TEST_F(BitmapTest, JpegWrittenReadsBackClose)
{
   for (GBitmap::BitmapFormat format : {GBitmap::RGB, GBitmap::Alpha})
   {
      SCOPED_TRACE(format);
      // A smooth picture, which JPEG keeps closely.
      GBitmap bitmap(16, 8, false, format);
      // The gradients stay inside a byte, with red at most 160, green 95 and alpha 149. A wrap
      // from 255 to 0 would be a hard edge, which JPEG blurs.
      for (U32 y = 0; y < 8; y++)
         for (U32 x = 0; x < 16; x++)
            bitmap.setColor(x, y, ColorI(U8(100 + 4 * x), U8(60 + 5 * y), U8(150), U8(90 + 3 * x + 2 * y)));
      const std::string bytes = writtenBytes([&](Stream& s) { return bitmap.writeJPEG(s); });
      GBitmap read;
      ASSERT_TRUE(readBytes(read, &GBitmap::readJPEG, bytes));
      ASSERT_EQ(read.getFormat(), format);
      ASSERT_EQ(read.getWidth(), 16u);
      ASSERT_EQ(read.getHeight(), 8u);
      // The comparison is on raw bytes, so it serves three channels and one alike. JPEG loses
      // detail, hence the margin of 6.
      for (U32 i = 0; i < read.getLevelSize(0); i++)
         EXPECT_NEAR(read.getBits()[i], bitmap.getBits()[i], 6) << i;
   }
}

TEST_F(BitmapTest, WritersRefuseFormatsAndSizesTheyDoNotTake)
{
   struct Case
   {
      const char* what;
      GBitmap::BitmapFormat format;
      U32 height;
      // Whether each writer accepts the bitmap. The rows differ only in format, apart from the
      // last two, which stand on either side of the height limit.
      bool png, jpeg;
   };
   const Case cases[] = {
      {"Palettized", GBitmap::Palettized, 2, false, false},
      {"RGB5551", GBitmap::RGB5551, 2, false, false},
      {"Luminance", GBitmap::Luminance, 2, false, false},
      {"RGBA", GBitmap::RGBA, 2, true, false},
      {"RGB of 4095 rows", GBitmap::RGB, 4095, true, true},
      {"RGB of 4096 rows", GBitmap::RGB, 4096, false, false},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.what);
      // A width of one pixel keeps the bitmaps of 4095 and 4096 rows small.
      const GBitmap bitmap(1, c.height, false, c.format);
      PrintedLines::sLines.clear();
      EXPECT_EQ(!writtenBytes([&](Stream& s) { return bitmap.writePNG(s); }).empty(), c.png);
      // The last argument of writtenBytes is the room the stream offers, here 4 MB, so that a lack
      // of space cannot be mistaken for a refusal.
      EXPECT_EQ(!writtenBytes([&](Stream& s) { return bitmap.writeJPEG(s); }, 4 << 20).empty(), c.jpeg);
      // Each refusal prints one error: Palettized gives two, RGBA only the one from the JPEG
      // writer, and RGB of 4095 rows none.
      EXPECT_EQ(PrintedLines::errorCount(), U32(!c.png) + U32(!c.jpeg));
   }
   // A bitmap without pixels must be refused too, before any file is produced from it.
   const GBitmap empty;
   EXPECT_TRUE(writtenBytes([&](Stream& s) { return empty.writePNG(s); }).empty());
   EXPECT_TRUE(writtenBytes([&](Stream& s) { return empty.writeJPEG(s); }).empty());
}

TEST_F(BitmapTest, WritersFailOnAFullStream)
{
   const GBitmap bitmap = sourceBitmap(GBitmap::RGB);
   // Forty bytes hold the PNG signature and header chunk, 33 bytes, but not the picture. The
   // failure thus comes after writing has begun, and the writer has to pass it on.
   EXPECT_TRUE(writtenBytes([&](Stream& s) { return bitmap.writePNG(s); }, 40).empty());
   EXPECT_TRUE(writtenBytes([&](Stream& s) { return bitmap.writeJPEG(s); }, 40).empty());
   EXPECT_TRUE(writtenBytes([&](Stream& s) { return bitmap.write(s); }, 40).empty());
}

// ---------------------------------------------------------------------------------------------
// Reader details

TEST_F(BitmapTest, BmpPaletteOfColoursUsedThenThePixelDataAtItsOffset)
{
   // 35 palette entries are read; the pixel data still starts at the stored offset (1078).
   GBitmap bitmap;
   // Offset 46 holds the number of colours used. 35 entries of four bytes end at 54 + 140 = 194,
   // so a reader that took the pixels from where the palette stops would start 884 bytes too
   // early.
   ASSERT_TRUE(readBytes(bitmap, &GBitmap::readMSBmp, patched("bmp8.bmp", 46, u32le(35))));
   for (U32 y = 0; y < SourceHeight; y++)
      for (U32 x = 0; x < SourceWidth; x++)
      {
         ColorI colour;
         ASSERT_TRUE(bitmap.getColor(x, y, colour));
         EXPECT_EQ(colour, sourceRGB(x, y)) << x << "," << y;
      }
   EXPECT_EQ(bitmap.getPalette()->getColor(35), ColorI(0, 0, 0, 255)) << "entries past the count stay black";
}

TEST_F(BitmapTest, GifImageReachingPastTheScreenIsClipped)
{
   // The 7 x 5 image placed at left 5 on the 7 x 5 screen: its first two columns show at x 5
   // and 6; the screen outside the image keeps the bitmap's fill.
   GBitmap bitmap;
   // Offset 214 is the image's left position, low byte first.
   ASSERT_TRUE(readBytes(bitmap, &GBitmap::readGIF, patched("gif-interlaced.gif", 214, "\x05\x00")));
   ASSERT_EQ(bitmap.getWidth(), SourceWidth);
   for (U32 y = 0; y < SourceHeight; y++)
      for (U32 x = 0; x < SourceWidth; x++)
      {
         ColorI colour;
         ASSERT_TRUE(bitmap.getColor(x, y, colour));
         // Screen column 5 shows image column 0 and column 6 shows column 1. Image columns 2 to 6
         // fall outside, yet their pixels must still be decoded and dropped, or the rows after
         // them would shift.
         EXPECT_EQ(colour, x >= 5 ? sourceRGB(x - 5, y) : ColorI(255, 255, 255, 255)) << x << "," << y;
      }
}
