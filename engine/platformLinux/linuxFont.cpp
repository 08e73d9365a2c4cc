// The platform font on fontconfig and FreeType. fontconfig chooses the face file for a name
// (its configuration decides which faces exist; FONTCONFIG_FILE points tests at their own),
// FreeType renders each glyph as 256-level coverage. The size is the cell height: the face is
// scaled so that ascent plus descent equals it. One FreeType library and one fontconfig
// configuration serve every font, made on first use and kept for the process.
#include "platform/platformFont.h"

#include "console/console.h"
#include "platform/platform.h"
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

namespace
{
// Finds a face for a requested name, opens it at a cell height and turns single characters into
// coverage bitmaps. createInstance builds a LinuxFont and hands it out only if create succeeded,
// so the glyph and metric methods can rely on an open face. create asks openFace for the name as
// given and, when another family comes back, asks again with the weight and slant read from the
// name. What the file found cannot supply is imitated: openFace sets a shear on the face, and
// getCharInfo thickens each outline before rendering.
const U32 MaxFaceName = 512;
const FT_Fixed ItalicShear = 0x3333; // 0.2 in 16.16: the slant given to an upright face

FT_Library sLibrary = nullptr;
FcConfig* sConfig = nullptr;
// Remembers a failed start, so later fonts fail at once without another attempt or another
// message.
bool sSharedFailed = false;

bool startShared()
{
   if (sLibrary && sConfig)
      return true;
   if (sSharedFailed)
      return false;
   if (!sLibrary && FT_Init_FreeType(&sLibrary) != 0)
      sLibrary = nullptr;
   if (!sConfig)
      sConfig = FcInitLoadConfigAndFonts();
   if (!sLibrary || !sConfig)
   {
      Con::errorf("PlatformFont::create - the font system could not start");
      sSharedFailed = true;
      return false;
   }
   return true;
}

/// Text of the face name as the system chose it, cut to the buffer.
void copyFaceName(char* out, const char* name)
{
   Platform::strncpy(out, name, MaxFaceName - 1);
   out[MaxFaceName - 1] = 0;
}

// Used with isWhiteSpace only to decide whether a missing bitmap deserves a warning.
bool isPrintable(U16 c) { return c >= 0x20 && c != 0x7F && !(c >= 0x80 && c < 0xA0); }

bool isWhiteSpace(U16 c)
{
   return c == ' ' || (c >= 0x09 && c <= 0x0D) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
          (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
          c == 0x3000;
}

class LinuxFont : public PlatformFont
{
public:
   using PlatformFont::getCharInfo;
   using PlatformFont::isValidChar;

   ~LinuxFont() override
   {
      if (mFace)
         FT_Done_Face(mFace);
   }

   // Says nothing about the face's coverage; getCharInfo answers for a character the face lacks
   // with an empty glyph.
   bool isValidChar(U16 character) const override { return character != 0; }
   U32 getFontHeight() const override { return mHeight; }
   U32 getFontBaseline() const override { return mAscent; }
   GlyphInfo& getCharInfo(U16 character) const override;
   bool create(const char* name, U32 size, U32 charset) override;

private:
   /// Matches the pattern and opens the face file at the size; the family found goes to
   /// chosenName. weight and slant are fontconfig values (-1 for no preference).
   bool openFace(const char* family, U32 size, S32 weight, S32 slant, char* chosenName);

   // Owned by the font, and null until openFace first succeeds.
   FT_Face mFace = nullptr;
   // The height asked for; mHeight is what the scaled face reports after rounding.
   U32 mSize = 0;
   U32 mHeight = 0;
   U32 mAscent = 0;
   bool mEmbolden = false; ///< the face file is lighter than the weight asked for
   char mFaceName[MaxFaceName] = {};
};

// Replaces mFace only when every step has succeeded, releasing the previous face then; on failure
// the font keeps the one it had.
bool LinuxFont::openFace(const char* family, U32 size, S32 weight, S32 slant, char* chosenName)
{
   FcPattern* pattern = FcPatternCreate();
   FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
   FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
   if (weight >= 0)
      FcPatternAddInteger(pattern, FC_WEIGHT, weight);
   if (slant >= 0)
      FcPatternAddInteger(pattern, FC_SLANT, slant);
   // Both substitutions must come before FcFontMatch, which expects a completed pattern. The match
   // is the nearest font, not necessarily the family asked for.
   FcConfigSubstitute(sConfig, pattern, FcMatchPattern);
   FcDefaultSubstitute(pattern);
   FcResult result = FcResultNoMatch;
   FcPattern* match = FcFontMatch(sConfig, pattern, &result);
   FcPatternDestroy(pattern);
   if (!match)
      return false;

   // These strings belong to match, so the family is copied out before match is destroyed.
   FcChar8* file = nullptr;
   FcChar8* chosen = nullptr;
   int index = 0;
   int matchWeight = FC_WEIGHT_REGULAR;
   int matchSlant = FC_SLANT_ROMAN;
   bool ok = FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch &&
             FcPatternGetString(match, FC_FAMILY, 0, &chosen) == FcResultMatch;
   FcPatternGetInteger(match, FC_INDEX, 0, &index);
   FcPatternGetInteger(match, FC_WEIGHT, 0, &matchWeight);
   FcPatternGetInteger(match, FC_SLANT, 0, &matchSlant);

   FT_Face face = nullptr;
   if (ok)
      ok = FT_New_Face(sLibrary, reinterpret_cast<const char*>(file), index, &face) == 0;
   if (ok)
   {
      // The height is in 1/64 pixel, so size 16 is passed as 1024. A width of 0 scales both
      // directions alike.
      FT_Size_RequestRec request = {FT_SIZE_REQUEST_TYPE_CELL, 0, FT_Long(size) << 6, 0, 0};
      ok = FT_Request_Size(face, &request) == 0;
   }
   if (ok)
   {
      copyFaceName(chosenName, reinterpret_cast<const char*>(chosen));
      if (mFace)
         FT_Done_Face(mFace);
      mFace = face;
      mEmbolden = weight >= 0 && matchWeight < weight;
      if (slant == FC_SLANT_ITALIC && matchSlant == FC_SLANT_ROMAN)
      {
         // Moves each point right by a fifth of its height: 10 pixels above the baseline shifts 2.
         // FreeType applies it whenever a glyph of this face is loaded.
         FT_Matrix shear = {0x10000, ItalicShear, 0, 0x10000};
         FT_Set_Transform(mFace, &shear, nullptr);
      }
   }
   else if (face)
      FT_Done_Face(face);
   FcPatternDestroy(match);
   return ok;
}

bool LinuxFont::create(const char* name, U32 size, U32)
{
   if (!name || size == 0 || !startShared())
      return false;
   char chosen[MaxFaceName];
   if (!openFace(name, size, -1, -1, chosen))
      return false;

   // For example, if "Foo Bold" is answered with "Bar", the second call asks for "Bar" at bold
   // weight. A style word already in the family found is not asked for again.
   if (Platform::strcmp(chosen, name) != 0)
   {
      Con::warnf("%s %d is not availabe in your System. Used %s %d instead.", name, size, chosen, size);
      S32 weight = -1;
      if (Platform::strstr(name, "Black") && !Platform::strstr(chosen, "Black"))
         weight = FC_WEIGHT_BLACK;
      else if (Platform::strstr(name, "Bold") && !Platform::strstr(chosen, "Bold"))
         weight = FC_WEIGHT_BOLD;
      const S32 slant =
         Platform::strstr(name, "Italic") && !Platform::strstr(chosen, "Italic") ? FC_SLANT_ITALIC : -1;
      // chosen is the output of the second call, so its input is a separate copy.
      char family[MaxFaceName];
      copyFaceName(family, chosen);
      if (!openFace(family, size, weight, slant, chosen))
         return false;
   }

   copyFaceName(mFaceName, chosen);
   mSize = size;
   const FT_Size_Metrics& metrics = mFace->size->metrics;
   // Metrics are in 1/64 pixel and the descender is negative. Ascender 800 and descender -224 give
   // ascent 13 and height 16; rounding the two parts separately would add up to 17.
   mAscent = U32((metrics.ascender + 32) >> 6);
   mHeight = U32((metrics.ascender - metrics.descender + 32) >> 6);
   return true;
}

// Returns one static object that the next call on any font overwrites. The bitmap is allocated
// with new[] and not released here, so the caller must take it over before asking again.
GlyphInfo& LinuxFont::getCharInfo(U16 character) const
{
   static GlyphInfo glyph;
   Platform::memset(&glyph, 0, sizeof(glyph));
   glyph.bitmapIndex = -1;

   const FT_UInt index = FT_Get_Char_Index(mFace, character);
   // Index 0 means the face has no such character. Nothing is loaded then, and the slot may still
   // hold an earlier glyph, so it is read only when loaded is true.
   const bool loaded = index != 0 && FT_Load_Glyph(mFace, index, FT_LOAD_DEFAULT) == 0;
   FT_GlyphSlot slot = mFace->glyph;
   const bool outlined = loaded && slot->format == FT_GLYPH_FORMAT_OUTLINE && slot->outline.n_contours > 0;
   // Must happen before rendering, which replaces the outline with a bitmap.
   if (outlined && mEmbolden)
      FT_Outline_Embolden(&slot->outline, FT_Pos(mSize) * 2); // size/32 px, in 26.6
   const bool rendered = outlined && FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0 &&
                         slot->bitmap.pixel_mode == FT_PIXEL_MODE_GRAY && slot->bitmap.width > 0 &&
                         slot->bitmap.rows > 0;
   if (rendered)
   {
      const FT_Bitmap& bitmap = slot->bitmap;
      glyph.width = bitmap.width;
      glyph.height = bitmap.rows;
      glyph.xOrigin = slot->bitmap_left;
      glyph.yOrigin = slot->bitmap_top;
      glyph.xIncrement = S32((slot->advance.x + 32) >> 6);
      glyph.bitmapData = new U8[glyph.width * glyph.height];
      // Copied row by row because the source rows may be padded. The cast keeps the offset signed,
      // as pitch can be negative.
      for (U32 row = 0; row < glyph.height; row++)
         Platform::memcpy(glyph.bitmapData + row * glyph.width, bitmap.buffer + S32(row) * bitmap.pitch, glyph.width);
      return glyph;
   }

   if (isPrintable(character) && !isWhiteSpace(character))
      Con::warnf("Couldn't create a bitmap for character #%d of font '%s %d'.", character, mFaceName, mHeight);
   // A blank such as a space has no contours but still moves the pen; index 0 instead of -1 sets
   // it apart from a character that is missing.
   if (loaded && slot->advance.x != 0)
   {
      glyph.xIncrement = S32((slot->advance.x + 32) >> 6);
      glyph.bitmapIndex = 0;
   }
   return glyph;
}
} // namespace

// The caller owns the font returned; null means no face could be opened.
PlatformFont* PlatformFont::createInstance(const char* name, U32 size, U32 charset)
{
   PlatformFont* font = new LinuxFont;
   if (!font->create(name, size, charset))
   {
      delete font;
      return nullptr;
   }
   return font;
}
