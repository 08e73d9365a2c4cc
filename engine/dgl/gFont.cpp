/*
 * Loads characters on first use, packs their images into glyph sheets and measures text with the
 * resulting records. A remap table leads from a code point to an index in the record list, or -1
 * when the character is not loaded; a record names its sheet and its place there. Loading a
 * character marks the font dirty, and the destructor then writes records, sheets, packing position
 * and remap table to the cache file, from which a later create restores them. Characters absent
 * from the cache come from the platform font. Strips export the glyph images as one picture and
 * bring an edited one back.
 */
#include "dgl/gFont.h"

#include "console/console.h"
#include "core/fileStream.h"
#include "core/frameAllocator.h"
#include "core/stream.h"
#include "core/stringTable.h"
#include "core/unicode.h"
#include "dgl/gBitmap.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformMutex.h"
#include <algorithm>
#include <zlib.h>

namespace
{
/// Numbers the glyph sheets' texture names ("newfont_%d", "font_%d") across all fonts.
U32 sSheetCounter = 0;

/// The record of a character that cannot be loaded: blank, no image, no advance.
const GlyphInfo sBlankGlyph = {-1, 0, 0, 0, 0, 0, 0, 0, nullptr};

/// Cache file limits beyond which a field is taken as corrupt.
const U32 MaxMetric = 0xFFFF;           // heights and baselines, pixels
const S32 MaxPlacement = 0x7FFF;        // origins and advances, pixels either way
const U32 MaxCompressedRemap = 512 << 10; // the writer compresses into this much
const U32 MaxStripSpacing = 64;         // padding and kerning of strips, pixels
const U16 NoSheet = 0xFFFF;             // bitmap index of a glyph without image in the file
// Larger than any code point, so getMin replaces it at the first mapped one. If none is mapped,
// last stays 0 and is below first, which the reader takes as an empty table.
const U32 NoneMapped = 0x7FFFFFFF;      // "first" of a font without mapped code points
const U32 CharSetCount = 19;            // the character-set ids getCharSetName names

U32 swapBytes(U32 v)
{
   // 0x11223344 becomes 0x44332211. The swap undoes itself, so writing and reading the remap table
   // share it, and -1 stays -1.
   return (v >> 24) | ((v >> 8) & 0xFF00) | ((v << 8) & 0xFF0000) | (v << 24);
}

/// The face with every character other than letters, digits, spaces, '-' and '_' left out,
/// so that no face name can steer the cache file's path.
void reduceFaceName(const char* face, char* out, U32 size)
{
   // Characters are dropped, not replaced: "Arial/../x" becomes "Arialx". The test on n + 1 keeps
   // room for the terminator, and a longer name is cut.
   U32 n = 0;
   for (; *face && n + 1 < size; face++)
   {
      const char c = *face;
      if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == ' ' || c == '-' ||
          c == '_')
         out[n++] = c;
   }
   out[n] = 0;
}

/// The UTF-16 form of at most n characters of a UTF-8 text, in frame memory while in scope.
class UTF16Scratch
{
public:
   // A UTF-8 character never yields more UTF-16 units than it has bytes, so the byte length is a
   // sufficient bound, plus one unit for the terminator. The pointer from get() dies with this
   // object.
   UTF16Scratch(const UTF8* text, U32 n)
      : mLength(getMin(n, U32(Platform::strlen(text)))), mScratch((mLength + 1) * sizeof(UTF16))
   {
      mUnits = static_cast<UTF16*>(mScratch.get());
      convertUTF8toUTF16(text, mUnits, mLength + 1);
   }
   const UTF16* get() const { return mUnits; }

private:
   // Must stay declared before mScratch: members are initialised in declaration order, and the
   // scratch size is computed from this one.
   U32 mLength; ///< units converted: at most one per byte
   FrameScratch mScratch;
   UTF16* mUnits;
};
} // namespace

// The table starts with -1 everywhere, which stands for "not loaded"; any other entry must be a
// valid index into mCharInfoList.
GFont::GFont() : mRemapTable(new S32[CodePointCount]), mMutex(Mutex::create())
{
   for (U32 i = 0; i < CodePointCount; i++)
      mRemapTable[i] = -1;
}

GFont::~GFont()
{
   // Saving comes first, while the records and sheets it writes still exist. A font without a
   // cache file name is not saved.
   if (mDirty && mCacheFileName && !writeToFile(mCacheFileName))
      Con::errorf("GFont::~GFont - could not write the font cache '%s'", mCacheFileName);
   freeGlyphImages();
   delete mPlatformFont;
   delete[] mRemapTable;
   Mutex::destroy(mMutex);
}

void GFont::freeGlyphImages()
{
   for (GlyphInfo& glyph : mCharInfoList)
   {
      // The font owns the pixel arrays its records point to. They are null for records read from a
      // cache file, whose pixels are on the sheets.
      delete[] glyph.bitmapData;
      glyph.bitmapData = nullptr;
   }
}

// ---------------------------------------------------------------------------------------------
// Making fonts

bool GFont::getCacheFileName(char* buffer, U32 bufferSize, const char* cacheDirectory, const char* faceName,
                             U32 size, U32 charset)
{
   // The read side applies the same bound to the stored id.
   if (charset >= CharSetCount)
      return false;
   char face[256];
   reduceFaceName(faceName ? faceName : "", face, sizeof(face));
   const S32 n = Platform::sprintf(buffer, bufferSize, "%s/%s %d (%s).uft", cacheDirectory ? cacheDirectory : "",
                                   face, S32(size), getCharSetName(charset));
   // A name that does not fit the buffer is refused, since a cut one could stand for several
   // fonts.
   return n > 0 && U32(n) < bufferSize;
}

// Tries the face, then substitutes until one loads: Lucida Console leads to Monaco, Courier and
// Helvetica, Arial straight to Helvetica. Every path reaches Helvetica, whose failure ends the
// loop, and a null face gets a single try.
PlatformFont* GFont::createPlatformFont(const char* faceName, U32 size, U32 charset)
{
   const char* face = faceName;
   for (;;)
   {
      if (PlatformFont* font = PlatformFont::createInstance(face, size, charset))
         return font;
      Con::errorf("Loading platform font failed, trying font fallbacks...");
      if (!face || Platform::stricmp(face, "Helvetica") == 0)
      {
         Con::errorf("Font fallback utterly failed.");
         return nullptr;
      }
      if (Platform::stricmp(face, "arial") == 0)
         face = "Helvetica";
      else if (Platform::stricmp(face, "lucida console") == 0)
         face = "Monaco";
      else if (Platform::stricmp(face, "monaco") == 0)
         face = "Courier";
      else
         face = "Helvetica";
   }
}

ResourceHandle<GFont> GFont::create(const char* faceName, U32 size, const char* cacheDirectory, U32 charset)
{
   if (size > MaxFontSize)
   {
      Con::errorf("GFont::create - size %u of '%s' is over the largest, %d", size, faceName ? faceName : "",
                  S32(MaxFontSize));
      return ResourceHandle<GFont>();
   }
   char fileName[Platform::MaxPathLength];
   if (!faceName || !ResourceManager ||
       !getCacheFileName(fileName, sizeof(fileName), cacheDirectory, faceName, size, charset))
      return ResourceHandle<GFont>();

   // Without a cache directory the font still goes by that name among the resources, but no
   // cache file is written for it.
   const StringTableEntry cacheFile = cacheDirectory && *cacheDirectory ? StringTable->insert(fileName) : nullptr;
   // The cache file name is also the resource name, so asking again for the same face, size and
   // character set finds the existing font instead of making another.
   ResourceHandle<GFont> cached(fileName);
   if (!cached.isNull())
   {
      // The name is not part of the file's contents, so read leaves it unset. Without it the
      // destructor would not save characters loaded later.
      cached->mCacheFileName = cacheFile;
      return cached;
   }

   PlatformFont* platformFont = createPlatformFont(faceName, size, charset);
   if (!platformFont)
      return ResourceHandle<GFont>();

   GFont* font = new GFont;
   font->mPlatformFont = platformFont;
   font->addSheet();
   font->mCacheFileName = cacheFile;
   font->mFaceName = StringTable->insert(faceName, true);
   font->mSize = S32(size);
   font->mCharSet = charset;
   font->mHeight = S32(platformFont->getFontHeight());
   font->mBaseline = S32(platformFont->getFontBaseline());
   font->mAscent = font->mBaseline;
   // With height 18 and baseline 14 the ascent is 14 and the descent 4. The reader rejects a cache
   // file in which these relations do not hold.
   font->mDescent = font->mHeight - font->mBaseline;
   // The font becomes the manager's only when this succeeds; until then it has to be deleted here.
   if (!ResourceManager->addNewResource(fileName, font, false))
   {
      delete font;
      return ResourceHandle<GFont>();
   }
   return ResourceHandle<GFont>(fileName);
}

ResourceInstance* GFont::createFromStream(Stream& stream)
{
   GFont* font = new GFont;
   if (!font->read(stream))
   {
      delete font;
      return nullptr;
   }
   // This may come back null when no face loads. The font then still serves the characters from
   // its cache, and the others count as invalid.
   font->mPlatformFont = createPlatformFont(font->mFaceName, U32(font->mSize), font->mCharSet);
   return font;
}

// ---------------------------------------------------------------------------------------------
// Glyphs and sheets

bool GFont::isValidChar(UTF16 code) const
{
   return mRemapTable[code] != -1 || (mPlatformFont && mPlatformFont->isValidChar(code));
}

// Loads the character if needed and returns its record, or the blank one if it cannot be loaded.
// The reference points into a growing list, so it holds only until another character is loaded.
const GlyphInfo& GFont::getCharInfo(UTF16 code)
{
   if (mRemapTable[code] == -1 && !loadCharInfo(code))
      return sBlankGlyph;
   return mCharInfoList[U32(mRemapTable[code])];
}

bool GFont::loadCharInfo(UTF16 code)
{
   if (mRemapTable[code] != -1)
      return true;
   if (!mPlatformFont || !mPlatformFont->isValidChar(code))
      return false;

   MutexHandle lock(mMutex);
   if (mRemapTable[code] != -1) // another caller loaded it while we waited
      return true;
   GlyphInfo glyph = mPlatformFont->getCharInfo(code);
   // A character without pixels, such as a space may be, takes no room on a sheet but still gets a
   // record for its advance.
   if (glyph.bitmapData)
      addBitmap(glyph);
   mCharInfoList.push_back(glyph);
   // The entry is set after the record is in the list, as its index is the new size minus one.
   mRemapTable[code] = S32(mCharInfoList.size() - 1);
   // Makes the destructor write the cache file again, now with this character.
   mDirty = true;
   return true;
}

// An index outside the list, including the -1 of a glyph without image, gives an empty handle.
TextureHandle GFont::getTextureHandle(S32 index) const
{
   if (index < 0 || U32(index) >= mTextureSheets.size())
      return TextureHandle();
   return mTextureSheets[U32(index)];
}

GBitmap* GFont::getSheetBitmap(S32 index) const
{
   if (index < 0 || U32(index) >= mTextureSheets.size())
      return nullptr;
   return mTextureSheets[U32(index)].getBitmap();
}

namespace
{
/// Registers a sheet bitmap under "<prefix>_<n>" with nearest filtering; the manager keeps it
/// (or frees it and gives an empty handle when there is no manager).
TextureHandle registerSheet(const char* prefix, GBitmap* bitmap)
{
   char name[64];
   Platform::sprintf(name, sizeof(name), "%s_%d", prefix, S32(sSheetCounter++));
   TextureHandle handle(TextureManager::registerTexture(name, bitmap, false));
   // Glyphs lie side by side without a gap, so smoother filtering would blend in pixels of the
   // neighbours.
   handle.setFilterNearest();
   return handle;
}
} // namespace

void GFont::addSheet()
{
   GBitmap* bitmap = new GBitmap(SheetSize, SheetSize, false, GBitmap::Alpha);
   // A new bitmap is filled with 0xFF, which is opaque in the Alpha format, so the sheet must be
   // cleared.
   Platform::memset(bitmap->getWritableBits(), 0, SheetSize * SheetSize);
   mTextureSheets.push_back(registerSheet("newfont", bitmap));
   // Packing restarts at the top left corner; the sheet just added is the one addBitmap fills from
   // now on.
   mCurX = 0;
   mCurY = 0;
   mCurSheet = S32(mTextureSheets.size() - 1);
}

// Places the image at the packing position, moving to a new row or sheet when it does not fit, and
// stores the place in the record. Rows have the platform font's height. On a 256-pixel sheet with
// rows of 20, a glyph 10 wide at (250, 220) overruns the right edge; the next row at 240 would end
// at 260, so it goes to (0, 0) of a new sheet.
void GFont::addBitmap(GlyphInfo& glyph)
{
   const S32 width = S32(getMin(glyph.width, U32(SheetSize)));
   const S32 rowHeight = mPlatformFont ? S32(getMin(mPlatformFont->getFontHeight(), U32(SheetSize))) : mHeight;

   S32 nextX = mCurX + width;
   S32 nextY = mCurY + rowHeight;
   // Also taken when there is no sheet at all, the state importStrip leaves when it cuts no glyph.
   if (mCurSheet == -1 || nextY >= SheetSize)
   {
      addSheet();
      nextX = width;
      nextY = rowHeight;
   }
   if (nextX > SheetSize - 1)
   {
      mCurX = 0;
      mCurY = nextY;
      nextX = width;
      nextY = mCurY + rowHeight;
      if (nextY >= SheetSize)
      {
         addSheet();
         nextX = width;
      }
   }

   glyph.bitmapIndex = S16(mCurSheet);
   glyph.xOffset = U32(mCurX);
   glyph.yOffset = U32(mCurY);
   mCurX = nextX;

   // An image taller than the rows of this font (or larger than a sheet) is cut at the sheet's
   // edge; the record keeps the size that was copied, so nothing is drawn from outside it.
   const U32 copyWidth = getMin(glyph.width, SheetSize - glyph.xOffset);
   const U32 copyHeight = getMin(glyph.height, SheetSize - glyph.yOffset);
   if (GBitmap* sheet = getSheetBitmap(mCurSheet))
   {
      U8* bits = sheet->getWritableBits();
      // Sheets hold one byte per pixel, so SheetSize is their row length. The source advances by
      // the glyph's full width even when fewer bytes are copied.
      for (U32 row = 0; row < copyHeight; row++)
         Platform::memcpy(bits + (glyph.yOffset + row) * SheetSize + glyph.xOffset,
                          glyph.bitmapData + row * glyph.width, copyWidth);
   }
   if (copyWidth != glyph.width || copyHeight != glyph.height)
   {
      delete[] glyph.bitmapData; // no longer the image of the record's size
      glyph.bitmapData = nullptr;
      glyph.width = copyWidth;
      glyph.height = copyHeight;
   }
   // Comes after the copy, so that the texture is refreshed from a bitmap that already holds the
   // glyph.
   TextureManager::refresh(mTextureSheets[U32(mCurSheet)]);
}

// ---------------------------------------------------------------------------------------------
// Measuring

U32 GFont::measure(const UTF16* text, U32 n, UTF16* lastCode)
{
   // Adds up the advances until n units or the terminator. Characters the font lacks add nothing.
   // lastCode gets the last character measured as a glyph; a tab does not change it, and it keeps
   // the caller's value if there was none.
   U32 width = 0;
   if (!text)
      return 0;
   for (U32 i = 0; i < n && text[i]; i++)
   {
      // A tab is always three spaces wide, as the text drawer advances it.
      if (text[i] == '\t')
      {
         width += U32(TabSpaces * getCharInfo(' ').xIncrement);
         continue;
      }
      if (!isValidChar(text[i]))
         continue;
      width += U32(getCharInfo(text[i]).xIncrement);
      if (lastCode)
         *lastCode = text[i];
   }
   return width;
}

U32 GFont::getStrNWidth(const UTF16* text, U32 n)
{
   return measure(text, n, nullptr);
}

U32 GFont::getStrNWidthPrecise(const UTF16* text, U32 n)
{
   // The last glyph is looked up again after the walk: loading later glyphs (a tab's space)
   // may have moved the records.
   UTF16 lastCode = 0;
   U32 width = measure(text, n, &lastCode);
   if (lastCode)
   {
      const GlyphInfo& last = getCharInfo(lastCode);
      // An image wider than its advance sticks out at the end of the text: width 12 with advance 9
      // adds 3 pixels. Inside the text the next glyph's advance covers this.
      if (S32(last.width) > last.xIncrement)
         width += last.width - U32(last.xIncrement);
   }
   return width;
}

U32 GFont::getStrNWidthUTF8(const UTF8* text, U32 n)
{
   if (!text || !*text || n == 0)
      return 0;
   const UTF16Scratch units(text, n);
   // n may exceed the number of converted units; measuring then stops at the terminator.
   return getStrNWidth(units.get(), n);
}

U32 GFont::getStrNWidthPreciseUTF8(const UTF8* text, U32 n)
{
   if (!text || !*text || n == 0)
      return 0;
   const UTF16Scratch units(text, n);
   return getStrNWidthPrecise(units.get(), n);
}

U32 GFont::getStrWidth(const UTF8* text)
{
   // The byte length serves as the character limit, as a text never has more characters than
   // bytes.
   return text ? getStrNWidthUTF8(text, U32(Platform::strlen(text))) : 0;
}

U32 GFont::getStrWidthPrecise(const UTF8* text)
{
   return text ? getStrNWidthPreciseUTF8(text, U32(Platform::strlen(text))) : 0;
}

U32 GFont::getBreakPos(const UTF16* text, U32 n, U32 width, bool breakOnWhitespace)
{
   if (!text)
      return 0;
   // A signed 64-bit value holds any U32 width and compares correctly with a negative advance.
   S64 remaining = width;
   U32 afterLastSpace = 0;
   bool spaceSeen = false;
   U32 count = 0;
   for (; count < n; count++)
   {
      UTF16 c = text[count];
      if (c == 0)
         return count;
      if (c == '\t')
         c = ' ';
      if (!isValidChar(c))
         continue;
      if (c == ' ')
      {
         // Recorded before the fit test, so a space that itself runs over the edge still belongs
         // to the line it ends.
         afterLastSpace = count + 1;
         spaceSeen = true;
      }
      const GlyphInfo& glyph = getCharInfo(c);
      // Both the image and the advance must fit. With width 25 and glyphs 8 wide that advance by
      // 10, two fit and the third meets a remainder of 5.
      if (remaining < S64(glyph.width) || remaining < S64(glyph.xIncrement))
         break;
      remaining -= glyph.xIncrement;
   }
   // Taken when the text was cut, not when it all fitted. For "ab cd" with advances of 10 and
   // width 45, the loop stops at 4, but the result is 3, just after the space. A text without a
   // space breaks between characters.
   if (count < n && breakOnWhitespace && spaceSeen)
      return afterLastSpace;
   return count;
}

// ---------------------------------------------------------------------------------------------
// The cache file

bool GFont::write(Stream& stream)
{
   // The fields go out in the order in which read takes them back, so both must change together,
   // along with the version number that read checks.
   stream.write(U32(CacheFileVersion));
   stream.writeString(mFaceName ? mFaceName : "");
   stream.write(U32(mSize));
   stream.write(mCharSet);
   stream.write(U32(mHeight));
   stream.write(U32(mBaseline));
   stream.write(U32(mAscent));
   stream.write(U32(mDescent));

   stream.write(U32(mCharInfoList.size()));
   for (const GlyphInfo& glyph : mCharInfoList)
   {
      stream.write(glyph.bitmapIndex < 0 ? NoSheet : U16(glyph.bitmapIndex));
      stream.write(glyph.xOffset);
      stream.write(glyph.yOffset);
      stream.write(glyph.width);
      stream.write(glyph.height);
      // Signed values travel as U32 with their bits unchanged, and readGlyphs turns them back: -3
      // is stored as 0xFFFFFFFD.
      stream.write(U32(glyph.xOrigin));
      stream.write(U32(glyph.yOrigin));
      stream.write(U32(glyph.xIncrement));
   }

   stream.write(U32(mTextureSheets.size()));
   for (U32 i = 0; i < mTextureSheets.size(); i++)
   {
      GBitmap* sheet = getSheetBitmap(S32(i));
      if (!sheet || !sheet->writePNG(stream))
      {
         Con::errorf("GFont::write - could not write glyph sheet %d of '%s'", S32(i), mFaceName);
         // A sheet that cannot be written fails the whole file, since the records refer to sheets
         // by position.
         return false;
      }
   }

   stream.write(U32(mCurX));
   stream.write(U32(mCurY));
   // Without a sheet this is -1, stored as 0xFFFFFFFF; read accepts that value only when the sheet
   // count is 0.
   stream.write(U32(mCurSheet));
   return writeRemapTable(stream) && stream.getStatus() == StreamOk;
}

// Stores the span from the lowest to the highest mapped code point, with -1 in the gaps. If 32 to
// 126 are the outermost ones, that is 95 entries, or 380 bytes before compression. For an empty
// table just the two bounds are written.
bool GFont::writeRemapTable(Stream& stream)
{
   U32 first = NoneMapped;
   U32 last = 0;
   for (U32 i = 0; i < CodePointCount; i++)
      if (mRemapTable[i] != -1)
      {
         first = getMin(first, i);
         last = i;
      }
   stream.write(first);
   stream.write(last);
   if (last < first)
      return true;

   const U32 count = last - first + 1;
   // Gives the frame memory taken below back on every way out of the function.
   const FrameAllocatorMarker mark;
   U32* entries = static_cast<U32*>(FrameAllocator::alloc(count * 4));
   U8* packed = static_cast<U8*>(FrameAllocator::alloc(MaxCompressedRemap));
   if (!entries || !packed)
      return false;
   for (U32 i = 0; i < count; i++)
      entries[i] = swapBytes(U32(mRemapTable[first + i])); // stored big-endian
   // Holds the room available going into compress2 and the size used coming out.
   uLongf packedSize = MaxCompressedRemap;
   if (compress2(packed, &packedSize, reinterpret_cast<const Bytef*>(entries), count * 4, 9) != Z_OK)
   {
      Con::errorf("GFont::write - could not compress the remap table of '%s'", mFaceName);
      return false;
   }
   stream.write(U32(packedSize));
   return stream.write(U32(packedSize), packed);
}

// Restores a font from its cache file, checking each group of fields before relying on it. After a
// failure the font may be partly filled, so the caller must discard it, as createFromStream does.
bool GFont::read(Stream& stream)
{
   U32 version = 0;
   if (!stream.read(&version) || version != CacheFileVersion)
   {
      Con::errorf("GFont::read - not a version %d font cache", S32(CacheFileVersion));
      return false;
   }
   char face[256];
   stream.readString(face);
   mFaceName = StringTable->insert(face, true);

   U32 size = 0, charset = 0, height = 0, baseline = 0, ascent = 0, descent = 0, glyphCount = 0;
   stream.read(&size);
   stream.read(&charset);
   stream.read(&height);
   stream.read(&baseline);
   stream.read(&ascent);
   stream.read(&descent);
   stream.read(&glyphCount);
   // The status is tested once for the whole group of reads. The test of baseline against height
   // has to precede the subtraction, which is unsigned and would wrap.
   if (stream.getStatus() != StreamOk || size > MaxFontSize || charset >= CharSetCount || height > MaxMetric || baseline > height ||
       ascent != baseline || descent != height - baseline || glyphCount > CodePointCount)
   {
      Con::errorf("GFont::read - invalid font header in '%s'", face);
      return false;
   }
   mSize = S32(size);
   mCharSet = charset;
   mHeight = S32(height);
   mBaseline = S32(baseline);
   mAscent = S32(ascent);
   mDescent = S32(descent);

   U32 sheetCount = 0;
   if (!readGlyphs(stream, glyphCount) || !stream.read(&sheetCount) || sheetCount > CodePointCount ||
       !readSheets(stream, sheetCount))
   {
      Con::errorf("GFont::read - invalid glyph data in '%s'", face);
      return false;
   }

   U32 curX = 0, curY = 0, curSheet = 0;
   stream.read(&curX);
   stream.read(&curY);
   stream.read(&curSheet);
   const bool packingSound = curX <= SheetSize && curY <= SheetSize &&
                             (S32(curSheet) == -1 ? sheetCount == 0 : curSheet < sheetCount);
   // The records precede the sheets in the file, so their sheet indices can be checked only now
   // that both are loaded.
   if (stream.getStatus() != StreamOk || !packingSound || !checkRecords())
   {
      Con::errorf("GFont::read - invalid glyph placement in '%s'", face);
      return false;
   }
   mCurX = S32(curX);
   mCurY = S32(curY);
   mCurSheet = S32(curSheet);
   return readRemapTable(stream);
}

bool GFont::readGlyphs(Stream& stream, U32 count)
{
   // The caller has already limited count to CodePointCount, which bounds this allocation.
   mCharInfoList.reserve(count);
   for (U32 i = 0; i < count; i++)
   {
      U16 index = 0;
      U32 fields[7] = {};
      stream.read(&index);
      for (U32& field : fields)
         stream.read(&field);
      if (stream.getStatus() != StreamOk)
         return false;
      GlyphInfo glyph;
      glyph.bitmapIndex = index == NoSheet ? S16(-1) : S16(index);
      glyph.xOffset = fields[0];
      glyph.yOffset = fields[1];
      glyph.width = fields[2];
      glyph.height = fields[3];
      glyph.xOrigin = S32(fields[4]);
      glyph.yOrigin = S32(fields[5]);
      glyph.xIncrement = S32(fields[6]);
      glyph.bitmapData = nullptr;
      // Apart from the marker for no image, an index above 0x7FFF would turn negative in the
      // 16-bit signed field.
      if (index != NoSheet && index > 0x7FFF)
         return false;
      mCharInfoList.push_back(glyph);
   }
   return true;
}

bool GFont::checkRecords() const
{
   for (const GlyphInfo& glyph : mCharInfoList)
   {
      const auto placement = [](S32 v) { return v >= -MaxPlacement && v <= MaxPlacement; };
      // The sizes are limited here first, so that SheetSize minus a width or height cannot drop
      // below zero further down.
      if (!placement(glyph.xOrigin) || !placement(glyph.yOrigin) || !placement(glyph.xIncrement) ||
          glyph.width > SheetSize || glyph.height > SheetSize)
         return false;
      // Only an image is read from its sheet; a blank glyph's index is never looked up there.
      if (glyph.bitmapIndex < 0 || glyph.width == 0 || glyph.height == 0)
         continue;
      // Comparing the offset with the room left avoids a sum that could overflow. For a glyph 20
      // wide on a 256-pixel sheet, the offset may be at most 236.
      if (U32(glyph.bitmapIndex) >= mTextureSheets.size() || glyph.xOffset > SheetSize - glyph.width ||
          glyph.yOffset > SheetSize - glyph.height)
         return false;
   }
   return true;
}

bool GFont::readSheets(Stream& stream, U32 count)
{
   for (U32 i = 0; i < count; i++)
   {
      GBitmap* sheet = new GBitmap;
      // Format and size must match exactly, because addBitmap later writes into the sheet with one
      // byte per pixel and SheetSize bytes per row.
      if (!sheet->readPNG(stream) || sheet->getFormat() != GBitmap::Alpha || sheet->getWidth() != SheetSize ||
          sheet->getHeight() != SheetSize)
      {
         delete sheet;
         return false;
      }
      mTextureSheets.push_back(registerSheet("font", sheet));
      // Without a texture manager the handle is empty and the bitmap already freed, so reading
      // stops and nothing is deleted here.
      if (!mTextureSheets.last().getBitmap())
         return false;
   }
   return true;
}

bool GFont::readRemapTable(Stream& stream)
{
   U32 first = 0, last = 0;
   stream.read(&first);
   stream.read(&last);
   if (stream.getStatus() != StreamOk)
   {
      Con::errorf("GFont::read - invalid remap table data!");
      return false;
   }
   // An empty table ends here: the writer stores no packed size and no block after such bounds.
   if (last < first)
      return true;

   U32 packedSize = 0;
   stream.read(&packedSize);
   // The upper bound is checked before the entry count is derived from it, which keeps both the
   // allocation and the table writes in range.
   if (last >= CodePointCount || packedSize > MaxCompressedRemap || stream.getStatus() != StreamOk)
   {
      Con::errorf("GFont::read - invalid remap table data!");
      return false;
   }
   const U32 count = last - first + 1;
   const FrameAllocatorMarker mark;
   U8* packed = static_cast<U8*>(FrameAllocator::alloc(packedSize + 1));
   U32* entries = static_cast<U32*>(FrameAllocator::alloc(count * 4 + 1));
   if (!packed || !entries || !stream.read(packedSize, packed) || stream.getStatus() != StreamOk)
   {
      Con::errorf("GFont::read - invalid remap table data!");
      return false;
   }
   // One byte more room than expected shows a block that inflates to too much.
   uLongf inflated = count * 4 + 1;
   if (uncompress(reinterpret_cast<Bytef*>(entries), &inflated, packed, packedSize) != Z_OK ||
       inflated != count * 4)
   {
      Con::errorf("GFont::read - invalid remap table data!");
      return false;
   }
   for (U32 i = 0; i < count; i++)
   {
      const S32 index = S32(swapBytes(entries[i]));
      // Every entry must be -1 or point at a record already read, since getCharInfo uses it as an
      // index without a further check.
      if (index < -1 || index >= S32(mCharInfoList.size()))
      {
         Con::errorf("GFont::read - invalid remap table data!");
         return false;
      }
      mRemapTable[first + i] = index;
   }
   return true;
}

// Writes to a temporary file beside the target and renames it when complete, so a failed write
// leaves an existing cache file as it was.
bool GFont::writeToFile(const char* fileName)
{
   char tempName[Platform::MaxPathLength];
   if (!ResourceManagerImpl::isValidWriteFileName(fileName) ||
       Platform::sprintf(tempName, sizeof(tempName), "%s.tmp", fileName) >= S32(sizeof(tempName)) - 1 ||
       !Platform::createPath(tempName))
      return false;
   FileStream stream;
   if (!stream.open(tempName, FileStream::Write))
      return false;
   bool ok = write(stream) && stream.flush() && stream.getStatus() != StreamIOError;
   // Closed before the rename, because some platforms refuse to rename an open file.
   stream.close();
   ok = ok && Platform::fileRename(tempName, fileName);
   if (!ok)
   {
      Platform::fileDelete(tempName);
      return false;
   }
   // Cleared only once the new file is in place; after a failure the font still counts as unsaved.
   mDirty = false;
   // Known to the resource manager from now on, as a write through it would make it.
   FileStream registered;
   ResourceManager->openFileForWrite(registered, fileName, FileStream::ReadWrite);
   return true;
}

// ---------------------------------------------------------------------------------------------
// Strips

bool GFont::exportStrip(const char* fileName, U32 padding, U32 kerning)
{
   // Lays the glyph images side by side in record order, each at its height relative to the
   // baseline, and writes the picture as a PNG. importStrip needs the same padding and kerning to
   // find them again.
   const S32 pad = S32(getMin(padding, MaxStripSpacing));
   const S32 kern = S32(getMin(kerning, MaxStripSpacing));
   S32 stripWidth = 0;
   S32 top = 0;
   S32 bottom = 0;
   for (const GlyphInfo& glyph : mCharInfoList)
   {
      stripWidth += S32(glyph.width) + 2 * pad + kern;
      // Negative when a glyph reaches above the cell: baseline 14 and origin 16 give -2. If that
      // glyph is 18 high its bottom is 16, and with padding 1 the strip is 16 + 2 + 2 = 20 high.
      top = getMin(top, mBaseline - glyph.yOrigin);
      bottom = getMax(bottom, mBaseline - glyph.yOrigin + S32(glyph.height));
   }
   const S32 stripHeight = bottom + 2 * pad - top;
   GBitmap* first = getSheetBitmap(0);
   // The height limit is that of writePNG, the width limit that of a bitmap.
   if (!first || stripWidth <= 0 || stripHeight <= 0 || stripWidth > 16384 || stripHeight > 4095)
   {
      Con::errorf("GFont::exportStrip - nothing to export from '%s'", mFaceName);
      return false;
   }

   GBitmap strip(U32(stripWidth), U32(stripHeight), false, first->getFormat());
   Platform::memset(strip.getWritableBits(), 0, strip.getByteSize());
   // Kerning and left padding come before the first image. With padding 2 and kerning 1, a glyph
   // 10 wide starts at x 3 and the next cell begins at 15, exactly where importStrip makes its
   // next cut.
   S32 pen = pad + kern;
   for (const GlyphInfo& glyph : mCharInfoList)
   {
      if (glyph.bitmapIndex < 0 || glyph.width == 0 || glyph.height == 0)
         continue;
      const RectI source(S32(glyph.xOffset), S32(glyph.yOffset), S32(glyph.width), S32(glyph.height));
      strip.copyRect(getSheetBitmap(glyph.bitmapIndex), source,
                     Point2I(pen, mBaseline + pad - glyph.yOrigin - top));
      pen += S32(glyph.width) + 2 * pad + kern;
   }

   FileStream stream;
   if (!ResourceManager->openFileForWrite(stream, fileName, FileStream::Write))
   {
      Con::errorf("GFont::exportStrip - failed to open '%s' for writing.", fileName);
      return false;
   }
   return strip.writePNG(stream);
}

// Replaces the glyph sheets with images cut from a strip. The records supply the sizes and the
// order, so the font must hold the same records as when the strip was exported, and the spacing
// arguments must match too.
bool GFont::importStrip(const char* fileName, U32 padding, U32 kerning)
{
   const S32 pad = S32(getMin(padding, MaxStripSpacing));
   const S32 kern = S32(getMin(kerning, MaxStripSpacing));
   mTextureSheets.clear();
   mCurX = 0;
   mCurY = 0;
   mCurSheet = -1;

   ResourceHandle<GBitmap> strip = GBitmap::load(fileName);
   if (strip.isNull())
   {
      Con::errorf("GFont::importStrip - could not load file '%s'!", fileName);
      return false;
   }

   // The strip's rows start at the highest glyph top (above the cell when a glyph reaches
   // over it), as exportStrip lays them out.
   S32 top = 0;
   for (const GlyphInfo& glyph : mCharInfoList)
      top = getMin(top, mBaseline - glyph.yOrigin);

   // Cut each glyph with its padding out of the strip, left to right.
   struct Cut
   {
      // The record is kept by index, so the cuts can be sorted while the records stay in the order
      // the remap table refers to.
      U32 record;
      GBitmap* image;
   };
   Vector<Cut> cuts;
   S32 stripX = 0;
   for (U32 i = 0; i < mCharInfoList.size(); i++)
   {
      GlyphInfo& glyph = mCharInfoList[i];
      // Skips the same records as exportStrip; otherwise every later cut would be shifted.
      if (glyph.bitmapIndex < 0 || glyph.width == 0 || glyph.height == 0)
         continue;
      const S32 width = S32(glyph.width) + 2 * pad + kern;
      const S32 height = S32(glyph.height) + 2 * pad;
      GBitmap* image = new GBitmap(U32(width), U32(height), false, strip->getFormat());
      Platform::memset(image->getWritableBits(), 0, image->getByteSize());
      image->copyRect(strip, RectI(stripX, mBaseline - glyph.yOrigin - top, width, height), Point2I(0, 0));
      // The record takes the size of the cut, padding and kerning included: a glyph 10 wide with
      // padding 2 and kerning 1 becomes 15. The advance grows by the kerning alone.
      glyph.width = U32(width);
      glyph.height = U32(height);
      glyph.xIncrement += kern;
      stripX += width;
      cuts.push_back({i, image});
   }

   // Tallest first, in rows 256 wide, a new sheet when a row would run off the bottom.
   std::stable_sort(cuts.begin(), cuts.end(),
                    [](const Cut& a, const Cut& b) { return a.image->getHeight() > b.image->getHeight(); });
   S32 sheet = 0, rowX = 0, rowY = 0, rowHeight = 0;
   for (Cut& cut : cuts)
   {
      GlyphInfo& glyph = mCharInfoList[cut.record];
      const S32 width = S32(getMin(glyph.width, U32(SheetSize)));
      const S32 height = S32(getMin(glyph.height, U32(SheetSize)));
      if (rowX + width > SheetSize)
      {
         rowX = 0;
         // The row moves down by its tallest image, which is the first one placed in it because of
         // the sorting.
         rowY += rowHeight;
         rowHeight = 0;
      }
      if (rowY + height > SheetSize)
      {
         sheet++;
         rowX = 0;
         rowY = 0;
         rowHeight = 0;
      }
      // Sheets are numbered from 0, which matches the list because it was cleared at the start.
      glyph.bitmapIndex = S16(sheet);
      glyph.xOffset = U32(rowX);
      glyph.yOffset = U32(rowY);
      glyph.width = U32(width);
      glyph.height = U32(height);
      rowX += width;
      rowHeight = getMax(rowHeight, height);
   }

   // Without any cut no sheet is made and the current sheet stays -1, so the next loaded glyph
   // adds one.
   const S32 sheetCount = cuts.empty() ? 0 : sheet + 1;
   for (S32 i = 0; i < sheetCount; i++)
      addSheet();
   for (Cut& cut : cuts)
   {
      const GlyphInfo& glyph = mCharInfoList[cut.record];
      // copyRect copies nothing between different formats, so the strip has to load as Alpha, like
      // the sheets; a grey PNG does.
      getSheetBitmap(glyph.bitmapIndex)
         ->copyRect(cut.image, RectI(0, 0, S32(glyph.width), S32(glyph.height)),
                    Point2I(S32(glyph.xOffset), S32(glyph.yOffset)));
      delete cut.image;
   }
   // Done after the last copy, so a sheet is refreshed once rather than for every glyph on it.
   for (TextureHandle& handle : mTextureSheets)
      TextureManager::refresh(handle);
   mDirty = true;
   return true;
}

void GFont::dumpInfo() const
{
   U32 mapped = 0;
   U32 first = NoneMapped;
   U32 last = 0;
   // Finds the bounds as writeRemapTable does, and also counts the mapped characters, which can be
   // fewer than the range suggests because of gaps.
   for (U32 i = 0; i < CodePointCount; i++)
      if (mRemapTable[i] != -1)
      {
         mapped++;
         first = getMin(first, i);
         last = i;
      }
   Con::printf("   '%s' %dpt", mFaceName, mSize);
   Con::printf("      - %d texture sheets, %d mapped characters.", S32(mTextureSheets.size()), S32(mapped));
   if (mapped)
      Con::printf("      - Codepoints range from 0x%x to 0x%x.", first, last);
   else
      Con::printf("      - No mapped codepoints.");
   Con::printf("      - Platform font is %s.", mPlatformFont ? "present" : "not present");
}
