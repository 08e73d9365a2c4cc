// GFont: a font of one face, size and character set as the renderer uses it. A table maps every
// UTF-16 code point to a glyph record; glyph images live in 256x256 one-byte coverage sheets
// held as textures. Glyphs are rasterised by the platform font the first time a character is
// measured or drawn, packed row by row into the current sheet, and the whole font is kept in a
// ".uft" cache file, so later runs (or machines without the face) load the glyphs without
// rasterising. A font read from a cache file without its face still draws every cached glyph.
//
// Fonts are resources: GFont::create finds "<cache dir>/<face> <size> (<charset>).uft" through
// the resource manager or makes the font and registers it under that name. A font that gained
// glyphs writes itself back to that file when it is destroyed. Adding a glyph holds the font's
// own mutex; everything else runs on the main thread.
#pragma once

#include "core/resManager.h"
#include "core/vector.h"
#include "dgl/gTexManager.h"
#include "platform/platformFont.h"

class Stream;

class GFont : public ResourceInstance
{
public:
   enum
   {
      SheetSize = 256,      ///< glyph sheets are square, this many pixels a side
      CodePointCount = 65536, ///< the remap table covers every UTF-16 unit
      TabSpaces = 3,        ///< a tab advances by this many space advances
      CacheFileVersion = 3,
      /// Largest size a font is made or read at: four sheets high, which keeps every glyph's
      /// placement far inside what the cache file accepts.
      MaxFontSize = 1024,
   };

   GFont();
   ~GFont() override;
   GFont(const GFont&) = delete;
   GFont& operator=(const GFont&) = delete;

   /// The font of that face and size, from its cache file or made new; empty when neither the
   /// file nor any face (fallbacks included) can be had. The handle holds a lock.
   static ResourceHandle<GFont> create(const char* faceName, U32 size, const char* cacheDirectory,
                                       U32 charset = 0);
   /// The platform font of the face, trying the fallback faces in turn; null when all fail.
   static PlatformFont* createPlatformFont(const char* faceName, U32 size, U32 charset);
   /// "<dir>/<face> <size> (<charset name>).uft" into buffer, the face reduced to letters,
   /// digits, spaces, '-' and '_'; false when it does not fit.
   static bool getCacheFileName(char* buffer, U32 bufferSize, const char* cacheDirectory, const char* faceName,
                                U32 size, U32 charset);
   /// The ".uft" resource create function: the font read from the stream with its platform
   /// font (which may be missing), or null with a console error.
   static ResourceInstance* createFromStream(Stream& stream);

   // Glyphs.
   bool isValidChar(UTF16 code) const;
   /// The record of the code, loaded first when unmapped; a shared blank record (no image, no
   /// advance) when it cannot be loaded. Valid until the next glyph is loaded.
   const GlyphInfo& getCharInfo(UTF16 code);
   /// Rasterises and packs the glyph of the code; true when it is (now) mapped.
   bool loadCharInfo(UTF16 code);
   TextureHandle getTextureHandle(S32 index) const;
   U32 getSheetCount() const { return mTextureSheets.size(); }
   U32 getGlyphCount() const { return mCharInfoList.size(); }

   // Metrics, in pixels.
   U32 getHeight() const { return U32(mHeight); }
   U32 getBaseline() const { return U32(mBaseline); }
   U32 getAscent() const { return U32(mAscent); }
   U32 getDescent() const { return U32(mDescent); }

   // Measuring. The N forms take at most n characters and stop at a 0 character.
   U32 getStrWidth(const UTF8* text);
   U32 getStrWidthPrecise(const UTF8* text);
   U32 getStrNWidth(const UTF16* text, U32 n);
   /// getStrNWidth plus the part of the last glyph's image that reaches past its advance.
   U32 getStrNWidthPrecise(const UTF16* text, U32 n);
   U32 getStrNWidthUTF8(const UTF8* text, U32 n);
   U32 getStrNWidthPreciseUTF8(const UTF8* text, U32 n);
   /// The number of the first n characters that fit into width; with breakOnWhitespace a cut
   /// text ends just after its last space, when it has one.
   U32 getBreakPos(const UTF16* text, U32 n, U32 width, bool breakOnWhitespace);

   // The ".uft" cache file; both report whether the stream stayed sound.
   bool read(Stream& stream);
   bool write(Stream& stream);
   /// Writes the font to a file through a temporary file renamed into place.
   bool writeToFile(const char* fileName);

   /// All glyph images in one strip picture, padding pixels around each and kerning pixels
   /// between, written as PNG; importStrip reads such a strip back and repacks the sheets.
   bool exportStrip(const char* fileName, U32 padding, U32 kerning);
   bool importStrip(const char* fileName, U32 padding, U32 kerning);
   void dumpInfo() const;

   StringTableEntry getFaceName() const { return mFaceName; }
   U32 getSize() const { return U32(mSize); }
   U32 getCharSet() const { return mCharSet; }
   /// The cache file written when the font goes; null without a cache directory.
   StringTableEntry getCacheFileName() const { return mCacheFileName; }
   bool hasPlatformFont() const { return mPlatformFont != nullptr; }
   bool isDirty() const { return mDirty; }

private:
   /// Starts a cleared sheet and makes it the current one.
   void addSheet();
   /// Places the record's image in a sheet and copies it there.
   void addBitmap(GlyphInfo& glyph);
   /// The width of the first n characters; lastCode (optional) receives the code of the last
   /// glyph measured, 0 when none.
   U32 measure(const UTF16* text, U32 n, UTF16* lastCode);
   /// The sheet's bitmap as the texture manager keeps it, or null.
   GBitmap* getSheetBitmap(S32 index) const;
   /// Drops the glyph images the records own.
   void freeGlyphImages();

   bool readGlyphs(Stream& stream, U32 count);
   bool readSheets(Stream& stream, U32 count);
   bool readRemapTable(Stream& stream);
   bool checkRecords() const;
   bool writeRemapTable(Stream& stream);

   PlatformFont* mPlatformFont = nullptr;
   Vector<TextureHandle> mTextureSheets;
   S32 mCurX = 0;
   S32 mCurY = 0;
   S32 mCurSheet = -1;
   bool mDirty = false;
   StringTableEntry mCacheFileName = nullptr;
   StringTableEntry mFaceName = nullptr;
   S32 mSize = 0;
   U32 mCharSet = 0;
   S32 mHeight = 0;
   S32 mBaseline = 0;
   S32 mAscent = 0;
   S32 mDescent = 0;
   Vector<GlyphInfo> mCharInfoList;
   S32* mRemapTable; ///< CodePointCount indices into mCharInfoList, -1 when unmapped
   void* mMutex;
};
