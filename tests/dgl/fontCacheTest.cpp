// The ".uft" font cache: its byte layout, a font written at exit and found again by the next
// run, corrupt files refused whole, and the font cache's script functions.
#include "core/fileStream.h"
#include "core/memStream.h"
#include "fontFixture.h"
#include <algorithm>
#include <cstring>
#include <fstream>
#include <functional>
#include <vector>
#include <zlib.h>

namespace
{
// Runs two or more program runs inside one test. A test makes a font, loads glyphs to make it
// dirty, lets go of the handle and calls restart(), which has the file written and starts managers
// that can find it. It then either inspects the raw bytes through readFile() and the offsets from
// layoutOf(), or asks for the same font again and compares it with what it recorded before. Damage
// is made on a copy of the bytes from validFile(), and goes back either through a memory stream or
// through writeFile() and another restart().
class FontCacheTest : public FontFixture
{
protected:
   /// Ends this run (the dirty fonts write their files) and starts the next, whose resource
   /// manager finds the cache directory as a mod directory.
   void restart()
   {
      // The order matters: stopping the managers is what makes dirty fonts write their files, and
      // the mod path has to be set on the manager that startManagers() has just created, since the
      // earlier one is gone along with its paths.
      stopManagers();
      startManagers();
      ResourceManager->setModPathsFromText(mCacheDirectory.c_str());
   }

   std::string readFile(const std::string& name) const
   {
      // Binary mode keeps the bytes as they are on disk. A file that can't be opened gives an
      // empty string and no failure, so a caller that needs the file has to check for that.
      std::ifstream in(name, std::ios::binary);
      return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }

   void writeFile(const std::string& name, const std::string& bytes) const
   {
      // An ofstream creates the file but not the directories above it. The stream is a temporary,
      // so the file is flushed and closed by the end of the next statement and can be read
      // straight afterwards.
      std::filesystem::create_directories(std::filesystem::path(name).parent_path());
      std::ofstream(name, std::ios::binary) << bytes;
   }

   /// The cache file of a DejaVu Sans 12 with the glyphs of text.
   std::string validFile(const char* text)
   {
      {
         // The inner block ends the handle's life before restart() destroys the manager the font
         // came from. Measuring the text loads its glyphs, which leaves the font dirty and so gets
         // the file written.
         ResourceHandle<GFont> font = makeFont("DejaVu Sans", 12);
         font->getStrWidthPrecise(text);
      }
      restart();
      return readFile(cacheFile(12));
   }
};

U32 u32At(const std::string& bytes, size_t at)
{
   // Copying through memcpy() allows offsets that aren't multiples of four, which the one-byte
   // name length and the 30-byte glyph records make common. The value is taken in the machine's
   // byte order, so it matches the little-endian file on a little-endian machine. The caller must
   // keep at + 4 within the string.
   U32 v = 0;
   std::memcpy(&v, bytes.data() + at, 4);
   return v;
}

void putU32(std::string& bytes, size_t at, U32 v)
{
   // Overwrites four bytes in place and never lengthens the string, so the offsets of all other
   // fields stay valid after the change.
   std::memcpy(&bytes[at], &v, 4);
}

/// Where the fields after the variable parts of a cache file begin.
struct Layout
{
   size_t glyphCount; ///< offset of the glyph count
   size_t glyphs;     ///< first glyph record
   size_t sheetCount;
   size_t packing;    ///< curX, then curY, curSheet, first, last, compressed size, data
};

// Works out the offsets from a well-formed file. With the 11 letters of "DejaVu Sans" the glyph
// count is at 4 + 1 + 11 + 4 + 4 + 16 = 40, the records start at 44, and two records of 30 bytes
// put the sheet count at 104. The sheets have no stored length, so their end is found by searching
// backwards for the last PNG's closing chunk; this also works with more than one sheet.
Layout layoutOf(const std::string& bytes)
{
   Layout l;
   l.glyphCount = 4 + 1 + U8(bytes[4]) + 4 + 4 + 16;
   l.glyphs = l.glyphCount + 4;
   l.sheetCount = l.glyphs + 30 * u32At(bytes, l.glyphCount);
   l.packing = bytes.rfind("IEND") + 8; // chunk type and CRC end the last sheet's PNG
   return l;
}

/// A remap block of the given big-endian entries, compressed as the writer does.
std::string packRemap(const std::vector<S32>& entries)
{
   // The entries are stored high byte first, unlike the file's other numbers: 1 becomes 00 00 00
   // 01 and -1 becomes FF FF FF FF.
   std::vector<U8> raw;
   for (S32 e : entries)
      for (int shift = 24; shift >= 0; shift -= 8)
         raw.push_back(U8(U32(e) >> shift));
   // compressBound() gives the worst case, so the buffer can't be too small. compress2() then sets
   // size to the bytes really used, and the string has to be cut to that, or the block would end
   // in stray zeros.
   uLongf size = compressBound(uLong(raw.size()));
   std::string packed(size, '\0');
   compress2(reinterpret_cast<Bytef*>(&packed[0]), &size, raw.data(), uLong(raw.size()), 9);
   packed.resize(size);
   return packed;
}

/// Replaces everything from the remap's first field with new first, last and packed data.
void replaceRemap(std::string& bytes, U32 first, U32 last, const std::string& packed)
{
   // Skips curX, curY and curSheet, four bytes each. Cutting the string here drops the old block
   // completely, so the new one ends the file just as the old one did and its stored size agrees
   // with its data.
   const size_t at = layoutOf(bytes).packing + 12;
   bytes.resize(at);
   for (U32 v : {first, last, U32(packed.size())})
      bytes.append(reinterpret_cast<const char*>(&v), 4);
   bytes += packed;
}

std::string grey16PNG()
{
   // A sound PNG with one byte per pixel, so that a refusal comes from its 16 x 16 size and not
   // from a broken picture. The stream's position after writing is the length of the PNG within
   // the larger buffer.
   GBitmap small(16, 16, false, GBitmap::Alpha);
   std::vector<U8> buffer(4096);
   MemStream stream(U32(buffer.size()), buffer.data());
   small.writePNG(stream);
   return std::string(reinterpret_cast<char*>(buffer.data()), stream.getPosition());
}
} // namespace

TEST_F(FontCacheTest, FileHoldsTheFieldsInOrderLittleEndian)
{
   std::string bytes = validFile("Hi");
   ASSERT_FALSE(bytes.empty());
   EXPECT_EQ(u32At(bytes, 0), 3u);
   // Stops the test on a mismatch, because the fixed offset 16 below is 4 for the version, 1 for
   // the length and 11 for the name.
   ASSERT_EQ(U8(bytes[4]), 11);
   EXPECT_EQ(bytes.substr(5, 11), "DejaVu Sans");
   size_t at = 16;
   EXPECT_EQ(u32At(bytes, at), 12u); // size
   EXPECT_EQ(u32At(bytes, at + 4), 0u); // charset
   const U32 height = u32At(bytes, at + 8);
   const U32 baseline = u32At(bytes, at + 12);
   // The two fields after the baseline split the cell height: the first repeats the baseline, the
   // second holds what is left below it.
   EXPECT_EQ(u32At(bytes, at + 16), baseline);
   EXPECT_EQ(u32At(bytes, at + 20), height - baseline);
   const Layout l = layoutOf(bytes);
   ASSERT_EQ(u32At(bytes, l.glyphCount), 2u);

   // The remap block maps 'H' and 'i' to their records, everything between to -1.
   EXPECT_EQ(u32At(bytes, l.sheetCount), 1u);
   EXPECT_EQ(bytes.substr(l.sheetCount + 4, 4), "\x89PNG");
   const U32 first = u32At(bytes, l.packing + 12);
   const U32 last = u32At(bytes, l.packing + 16);
   EXPECT_EQ(first, U32('H'));
   EXPECT_EQ(last, U32('i'));
   const U32 packedSize = u32At(bytes, l.packing + 20);
   ASSERT_EQ(bytes.size(), l.packing + 24 + packedSize);
   // One four-byte entry per code point, both ends included: 'H' is 72 and 'i' is 105, so 34
   // entries and 136 bytes.
   std::vector<U8> raw((last - first + 1) * 4);
   uLongf rawSize = uLongf(raw.size());
   // The buffer has exactly the expected size, so a longer block fails here with an error from
   // zlib, and a shorter one fails in the check of rawSize that follows.
   ASSERT_EQ(uncompress(raw.data(), &rawSize, reinterpret_cast<const Bytef*>(bytes.data() + l.packing + 24), packedSize),
             Z_OK);
   ASSERT_EQ(rawSize, raw.size());
   const auto entry = [&](U32 c) {
      const U8* p = &raw[(c - first) * 4];
      return S32(U32(p[0]) << 24 | U32(p[1]) << 16 | U32(p[2]) << 8 | p[3]);
   };
   EXPECT_EQ(entry('H'), 0);
   EXPECT_EQ(entry('i'), 1);
   EXPECT_EQ(entry('J'), -1);

   // The record of 'H': sheet 0 at the sheet's corner, then its size and placement.
   EXPECT_EQ(U8(bytes[l.glyphs]), 0);
   // The sheet index takes two bytes, which puts the x offset at 2, the y offset at 6 and the
   // width at 10 within the record.
   EXPECT_EQ(U8(bytes[l.glyphs + 1]), 0);
   EXPECT_EQ(u32At(bytes, l.glyphs + 2), 0u);
   EXPECT_EQ(u32At(bytes, l.glyphs + 6), 0u);
   EXPECT_GT(u32At(bytes, l.glyphs + 10), 0u);
}

TEST_F(FontCacheTest, FontWrittenAtExitIsFoundAgainWithTheSameGlyphsAndSheets)
{
   const char* text = "Hello, world";
   std::vector<GlyphInfo> records;
   std::vector<U8> sheet(256 * 256);
   U32 width = 0;
   {
      ResourceHandle<GFont> font = makeFont("DejaVu Sans", 24);
      ASSERT_FALSE(font.isNull());
      width = font->getStrWidthPrecise(text);
      // The records are copied by value, since the font that holds them is gone after restart().
      // Repeated letters such as 'l' get an entry each, which keeps records[i] in step with
      // text[i].
      for (const char* c = text; *c; c++)
         records.push_back(font->getCharInfo(UTF16(*c)));
      // A sheet is 256 x 256 with one byte per pixel. Its pixels are saved now for the same reason
      // as the records.
      std::memcpy(sheet.data(), font->getTextureHandle(0).getBitmap()->getAddress(0, 0), sheet.size());
   }
   restart();
   EXPECT_TRUE(std::filesystem::exists(cacheFile(24)));
   EXPECT_FALSE(std::filesystem::exists(cacheFile(24) + ".tmp"));

   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 24);
   ASSERT_FALSE(font.isNull());
   // Checked before any glyph is asked for: a font that came from its file has nothing to write.
   EXPECT_FALSE(font->isDirty());
   EXPECT_TRUE(font->hasPlatformFont());
   ASSERT_EQ(font->getSheetCount(), 1u);
   EXPECT_EQ(std::memcmp(font->getTextureHandle(0).getBitmap()->getAddress(0, 0), sheet.data(), sheet.size()), 0);
   for (size_t i = 0; i < records.size(); i++)
   {
      const GlyphInfo& glyph = font->getCharInfo(UTF16(text[i]));
      EXPECT_EQ(glyph.bitmapIndex, records[i].bitmapIndex) << text[i];
      EXPECT_EQ(glyph.xOffset, records[i].xOffset) << text[i];
      EXPECT_EQ(glyph.yOffset, records[i].yOffset) << text[i];
      EXPECT_EQ(glyph.width, records[i].width) << text[i];
      EXPECT_EQ(glyph.height, records[i].height) << text[i];
      EXPECT_EQ(glyph.xOrigin, records[i].xOrigin) << text[i];
      EXPECT_EQ(glyph.yOrigin, records[i].yOrigin) << text[i];
      EXPECT_EQ(glyph.xIncrement, records[i].xIncrement) << text[i];
      // A glyph from the file has its pixels in the sheet and no separate image of its own.
      EXPECT_EQ(glyph.bitmapData, nullptr);
   }
   EXPECT_EQ(font->getStrWidthPrecise(text), width);
   EXPECT_FALSE(font->isDirty()); // nothing new was rasterised

   // Writing the reloaded font gives the file's bytes again.
   const std::string onDisk = readFile(cacheFile(24));
   // The spare 1024 bytes let an output that is too long be written in full, so that it shows up
   // as a difference in the comparison and not as a failed write.
   std::vector<U8> buffer(onDisk.size() + 1024);
   MemStream out(U32(buffer.size()), buffer.data());
   ASSERT_TRUE(font->write(out));
   EXPECT_EQ(std::string(reinterpret_cast<char*>(buffer.data()), out.getPosition()), onDisk);

   // A new glyph goes where the packing stopped, clear of the cached ones.
   const GlyphInfo added = font->getCharInfo('Q');
   EXPECT_TRUE(font->isDirty());
   for (const GlyphInfo& r : records)
   {
      // Empty glyphs cover no pixels and glyphs on other sheets can't collide, so both are passed
      // over. For the others the new glyph must start at or beyond the right or the bottom edge:
      // with a record at x 10 and width 8, that means x 18 or more, or a row below it.
      const bool sameSheet = r.width && r.height && r.bitmapIndex == added.bitmapIndex;
      EXPECT_TRUE(!sameSheet || added.xOffset >= r.xOffset + r.width || added.yOffset >= r.yOffset + r.height);
   }
}

TEST_F(FontCacheTest, WithoutACacheDirectoryNothingIsWrittenAndNothingSaid)
{
   // An unset $GUI::fontCacheDirectory reaches the font layer as an empty directory.
   {
      ResourceHandle<GFont> font = GFont::create("DejaVu Sans", 13, "");
      ASSERT_FALSE(font.isNull());
      font->getStrWidthPrecise("Hello");
      EXPECT_TRUE(font->isDirty());
      EXPECT_EQ(font->getCacheFileName(), nullptr);
   }
   restart();
   // The path that an empty directory would give if it were simply joined to the file name with a
   // slash, which lies in the root of the file system.
   EXPECT_FALSE(std::filesystem::exists("/DejaVu Sans 13 (ansi).uft"));
   EXPECT_FALSE(errorMentions("could not write the font cache"));
}

TEST_F(FontCacheTest, CorruptFilesAreRefusedWhole)
{
   const std::string valid = validFile("Hi");
   const Layout l = layoutOf(valid);
   ASSERT_EQ(u32At(valid, l.glyphCount), 2u);
   const U32 first = 'H';
   const U32 last = 'i';
   // The same table the writer made for "Hi", built by hand so that single entries can be changed:
   // 34 entries of -1, except 0 for 'H' and 1 for 'i'.
   std::vector<S32> remap(last - first + 1, -1);
   remap[0] = 0;
   remap[last - first] = 1;

   // Each case damages one thing in a copy of the valid file. The fixed offsets rest on the
   // 11-letter name: 16 is the size, 20 the character set, 24 the height and 28 the baseline. Some
   // values sit just past a limit: 0x10001 glyphs is one more than the 65536 code points allow,
   // and an x offset of 250 leaves 6 columns of the 256 for 'H'.
   struct Case
   {
      const char* name;
      std::function<void(std::string&)> corrupt;
   } cases[] = {
      {"version 2", [](std::string& b) { putU32(b, 0, 2); }},
      {"cut in the header", [](std::string& b) { b.resize(10); }},
      {"cut in a glyph record", [&](std::string& b) { b.resize(l.glyphs + 40); }},
      {"cut in the sheet", [&](std::string& b) { b.resize(l.packing - 20); }},
      {"cut in the remap block", [&](std::string& b) { b.resize(b.size() - 3); }},
      {"baseline below the cell", [](std::string& b) { putU32(b, 28, u32At(b, 24) + 1); }},
      {"unknown character set", [](std::string& b) { putU32(b, 20, 77); }},
      {"size over the largest", [](std::string& b) { putU32(b, 16, 54870); }},
      {"more glyphs than code points", [&](std::string& b) { putU32(b, l.glyphCount, 0x10001); }},
      {"glyph on a missing sheet", [&](std::string& b) { b[l.glyphs] = 5; }},
      {"glyph past the sheet's edge", [&](std::string& b) { putU32(b, l.glyphs + 2, 250); }},
      {"glyph wider than a sheet", [&](std::string& b) { putU32(b, l.glyphs + 10, 300); }},
      {"sheet count without its sheets", [&](std::string& b) { putU32(b, l.sheetCount, 2); }},
      {"huge sheet count", [&](std::string& b) { putU32(b, l.sheetCount, 0x7FFFFFFF); }},
      {"sheet of the wrong size",
       [&](std::string& b) { b.replace(l.sheetCount + 4, l.packing - l.sheetCount - 4, grey16PNG()); }},
      {"current sheet missing", [&](std::string& b) { putU32(b, l.packing + 8, 7); }},
      {"last code point beyond UTF-16", [&](std::string& b) { putU32(b, l.packing + 16, 0x10000); }},
      {"compressed size too large", [&](std::string& b) { putU32(b, l.packing + 20, 0x100000); }},
      {"damaged compressed data", [&](std::string& b) { b[l.packing + 26] ^= 0x55; }},
      {"remap entry beyond the glyphs",
       [&](std::string& b) {
          std::vector<S32> bad = remap;
          // Two glyphs allow the indices 0 and 1, so 2 is the first that points past them. The
          // block's length and compression stay correct, which leaves the entry as the sole reason
          // to refuse.
          bad[3] = 2;
          replaceRemap(b, first, last, packRemap(bad));
       }},
      {"remap block too long",
       [&](std::string& b) {
          std::vector<S32> longer = remap;
          // 35 entries for a range of 34, with first and last unchanged, so the block unpacks to
          // four bytes more than the range calls for.
          longer.push_back(-1);
          replaceRemap(b, first, last, packRemap(longer));
       }},
   };
   for (const Case& c : cases)
   {
      std::string bytes = valid;
      c.corrupt(bytes);
      // Clears the lines of the previous case, so that the error counted below was printed for
      // this one.
      sLines.clear();
      MemStream stream(U32(bytes.size()), &bytes[0], true, false);
      // The pointer owns whatever comes back, so a font that is wrongly accepted is still freed
      // after the failure is reported.
      std::unique_ptr<ResourceInstance> font(GFont::createFromStream(stream));
      EXPECT_EQ(font, nullptr) << c.name;
      EXPECT_GE(errorCount(), 1u) << c.name;
   }

   // The unchanged bytes read back.
   std::string bytes = valid;
   MemStream stream(U32(bytes.size()), &bytes[0], true, false);
   std::unique_ptr<ResourceInstance> font(GFont::createFromStream(stream));
   EXPECT_NE(font, nullptr);
}

TEST_F(FontCacheTest, CorruptCacheFileIsReplacedByAFreshFont)
{
   std::string bytes = validFile("Hi");
   putU32(bytes, 0, 9);
   writeFile(cacheFile(12), bytes);
   // Gives the test a manager that starts with the damaged file already in place, as a new run
   // would.
   restart();

   sLines.clear();
   {
      ResourceHandle<GFont> font = makeFont("DejaVu Sans", 12);
      ASSERT_FALSE(font.isNull());
      EXPECT_TRUE(errorMentions("GFont::read"));
      EXPECT_EQ(font->getGlyphCount(), 0u);
      // Loading one glyph makes the fresh font dirty. Without it there would be nothing to write
      // and the damaged file would stay.
      font->getCharInfo('x');
   }
   restart();
   // The fresh font wrote a sound file over the corrupt one.
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 12);
   ASSERT_FALSE(font.isNull());
   // The single glyph is 'x'. Finding 2 here would mean that the glyphs of "Hi" had come through
   // from the old file.
   EXPECT_EQ(font->getGlyphCount(), 1u);
}

TEST_F(FontCacheTest, ScriptFunctionsFillReportAndWriteFonts)
{
   // The script functions take the directory from this variable, and makeFont() passes the same
   // one, so both reach the same font.
   Con::setVariable("$GUI::fontCacheDirectory", mCacheDirectory.c_str());
   // The first argument counts the function name as well: the name and four arguments make 5.
   Con::executef(5, "populateFontCacheRange", "DejaVu Sans", "16", "65", "69");
   {
      ResourceHandle<GFont> font = makeFont("DejaVu Sans", 16);
      ASSERT_FALSE(font.isNull());
      EXPECT_EQ(font->getGlyphCount(), 4u); // 'A' to 'D'; the range's end is not loaded
   }

   sLines.clear();
   Con::executef(5, "populateFontCacheRange", "DejaVu Sans", "16", "5", "4");
   EXPECT_TRUE(printed("populateFontCacheRange - range start is after end!", ConsoleLogEntry::Error));
   // The end is left out, so this range holds just code point 0, which is skipped with a warning
   // and adds no glyph.
   Con::executef(5, "populateFontCacheRange", "DejaVu Sans", "16", "0", "1");
   EXPECT_TRUE(printed("populateFontCacheRange - skipping invalid char 0x0", ConsoleLogEntry::Warning));

   Con::executef(4, "populateFontCacheString", "DejaVu Sans", "16", "xyz");
   Con::executef(1, "writeFontCache");
   EXPECT_TRUE(printed("   Writing font cache to disk (1 fonts found)"));
   EXPECT_TRUE(printed("      o Writing '" + cacheFile(16) + "' to disk..."));

   sLines.clear();
   Con::executef(1, "dumpFontCacheStatus");
   EXPECT_TRUE(printed(std::string(74, '-')));
   EXPECT_TRUE(printed("   Font Cache Usage Report (1 fonts found)"));
   EXPECT_TRUE(printed("   'DejaVu Sans' 16pt"));
   // 'A' to 'D' from the range and "xyz" from the string make 7 characters, from 0x41 to 0x7a.
   EXPECT_TRUE(printed("      - 1 texture sheets, 7 mapped characters."));
   EXPECT_TRUE(printed("      - Codepoints range from 0x41 to 0x7a."));
   EXPECT_TRUE(printed("      - Platform font is present."));

   Con::executef(4, "duplicateCachedFont", "DejaVu Sans", "16", "Copy Face");
   restart();
   // Opened by its file name and not through makeFont(), so the glyphs can come from nowhere but
   // the copied file.
   ResourceHandle<GFont> copy(cacheFile(16, "Copy Face").c_str());
   ASSERT_FALSE(copy.isNull());
   EXPECT_EQ(copy->getGlyphCount(), 7u);
}

TEST_F(FontCacheTest, StripExportAndImportKeepEveryGlyphImageWithItsPadding)
{
   const U32 padding = 1;
   const U32 kerning = 2;
   ResourceHandle<GFont> font = makeFont("DejaVu Sans", 16);
   ASSERT_FALSE(font.isNull());
   font->getStrWidth("Ag");
   // Copies, not references: the import below replaces the font's records, and the checks need the
   // old sizes and origins.
   const GlyphInfo a = font->getCharInfo('A');
   const GlyphInfo g = font->getCharInfo('g');
   // Collects a glyph's pixels row by row without gaps, so pixel (x, y) is at y * width + x. It
   // has to run before the import, which packs the sheets anew.
   const auto imageOf = [&](const GlyphInfo& glyph) {
      std::vector<U8> pixels;
      GBitmap* sheet = font->getTextureHandle(glyph.bitmapIndex).getBitmap();
      for (U32 y = 0; y < glyph.height; y++)
         pixels.insert(pixels.end(), sheet->getAddress(S32(glyph.xOffset), S32(glyph.yOffset + y)),
                       sheet->getAddress(S32(glyph.xOffset), S32(glyph.yOffset + y)) + glyph.width);
      return pixels;
   };
   const std::vector<U8> aImage = imageOf(a);
   const std::vector<U8> gImage = imageOf(g);

   const std::string strip = mCacheDirectory + "/strip.png";
   ASSERT_TRUE(font->exportStrip(strip.c_str(), padding, kerning));
   {
      ResourceHandle<GBitmap> picture = GBitmap::load(strip.c_str());
      ASSERT_FALSE(picture.isNull());
      // Each cell adds the padding on both sides and the kerning once, 2 * 1 + 2 = 4 columns, so
      // the two cells are 8 columns wider than their glyphs.
      EXPECT_EQ(picture->getWidth(), a.width + g.width + 2 * (2 * padding + kerning));
      // A glyph's top row is the baseline less its yOrigin, and is negative if it rises above the
      // cell. The picture then grows by that much: with a bottom of 15 the height is 17 for a top
      // of 0 or more, and 18 for a top of -1.
      const S32 top = S32(font->getBaseline()) - a.yOrigin; // 'A' reaches highest, 'g' lowest
      const S32 bottom = S32(font->getBaseline()) - g.yOrigin + S32(g.height);
      // From the cell's top (or a glyph above it) to the lowest glyph bottom, plus the padding.
      EXPECT_EQ(S32(picture->getHeight()), bottom + S32(2 * padding) - std::min(0, top));
   }

   ASSERT_TRUE(font->importStrip(strip.c_str(), padding, kerning));
   const GlyphInfo& a2 = font->getCharInfo('A');
   const GlyphInfo& g2 = font->getCharInfo('g');
   EXPECT_EQ(a2.width, a.width + 2 * padding + kerning);
   EXPECT_EQ(a2.height, a.height + 2 * padding);
   // The advance grows by the kerning alone. The padding widens the image but not the distance to
   // the next letter.
   EXPECT_EQ(a2.xIncrement, a.xIncrement + S32(kerning));
   // Repacked tallest first: 'g' (taller) at the sheet's corner, 'A' beside it.
   EXPECT_EQ(g2.xOffset, 0u);
   EXPECT_EQ(a2.xOffset, g2.width);
   // Each image sits inside its padded cell, after the padding and kerning on the left.
   const auto cellHolds = [&](const GlyphInfo& cell, const GlyphInfo& original, const std::vector<U8>& image) {
      GBitmap* sheet = font->getTextureHandle(cell.bitmapIndex).getBitmap();
      for (U32 y = 0; y < original.height; y++)
         for (U32 x = 0; x < original.width; x++)
            if (*sheet->getAddress(S32(cell.xOffset + padding + kerning + x), S32(cell.yOffset + padding + y)) !=
                image[y * original.width + x])
               return false;
      return true;
   };
   EXPECT_TRUE(cellHolds(a2, a, aImage));
   EXPECT_TRUE(cellHolds(g2, g, gImage));

   sLines.clear();
   EXPECT_FALSE(font->importStrip((mCacheDirectory + "/missing.png").c_str(), 0, 0));
   EXPECT_TRUE(printed("GFont::importStrip - could not load file '" + mCacheDirectory + "/missing.png'!"));
}
