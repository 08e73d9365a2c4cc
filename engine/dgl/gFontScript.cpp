// The font cache's script functions: fill fonts with glyphs ahead of time, report on every
// cached font, write them out, copy one under another face, and move glyph images to and from
// strip pictures. The cache directory is $GUI::fontCacheDirectory; fonts use character set 0.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/findMatch.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "dgl/gFont.h"

namespace
{
/// At most this many cache files are visited by the functions over every font.
const U32 MaxCachedFonts = 4096;

// Reads the script variable on every call, so a directory changed by script applies from the next
// call on. Only the functions that name one face use it; those over every font go by resource
// names.
const char* cacheDirectory()
{
   return Con::getVariable("$GUI::fontCacheDirectory");
}

/// The names of every ".uft" file the resource manager knows.
Vector<StringTableEntry> findCachedFonts()
{
   // Stays empty without a resource manager, so the callers report 0 fonts and their loops do
   // nothing.
   Vector<StringTableEntry> names;
   if (!ResourceManager)
      return names;
   FindMatch match("*.uft", MaxCachedFonts);
   ResourceManager->findMatches(&match);
   // Interning the names lets the returned list outlive the local FindMatch that produced them.
   for (char* name : match.matchList)
      names.push_back(StringTable->insert(name, true));
   return names;
}

void printRule()
{
   Con::printf("--------------------------------------------------------------------------");
}

/// Loads the code points first <= c < last (UTF-16 units only) the font can have; the others
/// get the warning, prefixed with the calling function's name.
void populateRange(GFont& font, U32 first, U32 last, const char* function)
{
   // The clamp keeps the cast below exact: without it, code 0x10041 would wrap to 0x0041 and load
   // the wrong glyph. As last is excluded, 0x20 to 0x7F loads the 95 codes 0x20 to 0x7E, and equal
   // bounds load nothing.
   last = getMin(last, U32(GFont::CodePointCount));
   for (U32 c = first; c < last; c++)
   {
      // Called only for its side effect: looking up an unmapped code rasterises and packs its
      // glyph, while a code already mapped costs just the lookup. The record returned is not
      // needed.
      if (font.isValidChar(UTF16(c)))
         font.getCharInfo(UTF16(c));
      else
         Con::warnf("%s - skipping invalid char 0x%x", function, c);
   }
}
} // namespace

// Arguments: face, size, text. The counts in the macro include the function's own name, which is
// why the face is argv[1].
ConsoleFunction(populateFontCacheString, void, 4, 4)
{
   const U32 size = U32(Platform::atoi(argv[2]));
   ResourceHandle<GFont> font = GFont::create(argv[1], size, cacheDirectory());
   if (font.isNull())
   {
      Con::errorf("populateFontCacheString - could not load font '%s %d'!", argv[1], S32(size));
      return;
   }
   // A font can load from its cache file without its face. It then draws the glyphs it has but
   // can't rasterise new ones, so a valid handle alone is not enough here.
   if (!font->hasPlatformFont())
   {
      Con::errorf("populateFontCacheString - font '%s %d' has no platform font! Cannot generate more characters.",
                  argv[1], S32(size));
      return;
   }
   // The width is dropped; measuring the text is what loads a glyph for each of its characters.
   font->getStrWidthPrecise(argv[3]);
}

// Arguments: face, size, first code, last code, with the last one excluded.
ConsoleFunction(populateFontCacheRange, void, 5, 5)
{
   const U32 size = U32(Platform::atoi(argv[2]));
   const U32 first = U32(Platform::atoi(argv[3]));
   const U32 last = U32(Platform::atoi(argv[4]));
   // Compared as unsigned numbers before any font is loaded. Equal bounds pass and load nothing.
   if (last < first)
   {
      Con::errorf("populateFontCacheRange - range start is after end!");
      return;
   }
   ResourceHandle<GFont> font = GFont::create(argv[1], size, cacheDirectory());
   if (font.isNull())
   {
      Con::errorf("populateFontCacheRange - could not load font '%s %d'!", argv[1], S32(size));
      return;
   }
   if (!font->hasPlatformFont())
   {
      Con::errorf("populateFontCacheRange - font '%s %d' has no platform font! Cannot generate more characters.",
                  argv[1], S32(size));
      return;
   }
   populateRange(*font, first, last, "populateFontCacheRange");
}

ConsoleFunction(populateAllFontCacheString, void, 2, 2)
{
   const Vector<StringTableEntry> names = findCachedFonts();
   Con::printf("Populating font cache with string '%s' (%d fonts found)", argv[1], S32(names.size()));
   for (StringTableEntry name : names)
   {
      // The handle lives for one pass of the loop, so its lock on the font is released before the
      // next font is loaded.
      ResourceHandle<GFont> font(name);
      if (font.isNull())
         Con::errorf(" o Couldn't load font : %s", name);
      else if (!font->hasPlatformFont())
         Con::errorf("populateAllFontCacheString - font '%s' has no platform font! Cannot generate more characters.",
                     name);
      else
         font->getStrWidthPrecise(argv[1]);
   }
}

// Takes the bounds as populateFontCacheRange does. A font that can't be loaded or extended is
// reported and skipped, and the rest are still filled.
ConsoleFunction(populateAllFontCacheRange, void, 3, 3)
{
   const U32 first = U32(Platform::atoi(argv[1]));
   const U32 last = U32(Platform::atoi(argv[2]));
   if (last < first)
   {
      Con::errorf("populateAllFontCacheRange - range start is after end!");
      return;
   }
   const Vector<StringTableEntry> names = findCachedFonts();
   Con::printf("Populating font cache with range 0x%x to 0x%x (%d fonts found)", first, last, S32(names.size()));
   for (StringTableEntry name : names)
   {
      ResourceHandle<GFont> font(name);
      if (font.isNull())
      {
         Con::errorf(" o Couldn't load font : %s", name);
         continue;
      }
      if (!font->hasPlatformFont())
      {
         Con::errorf("populateAllFontCacheRange - font '%s' has no platform font! Cannot generate more characters.",
                     name);
         continue;
      }
      Con::printf("   o Populating font '%s'", name);
      populateRange(*font, first, last, "populateAllFontCacheRange");
   }
}

// Each font is loaded if need be just to be reported, so the fonts listed are not only those
// already in use.
ConsoleFunction(dumpFontCacheStatus, void, 1, 1)
{
   const Vector<StringTableEntry> names = findCachedFonts();
   printRule();
   Con::printf("   Font Cache Usage Report (%d fonts found)", S32(names.size()));
   for (StringTableEntry name : names)
   {
      ResourceHandle<GFont> font(name);
      if (font.isNull())
         Con::errorf(" o Couldn't load font : %s", name);
      else
         font->dumpInfo();
   }
}

ConsoleFunction(writeFontCache, void, 1, 1)
{
   const Vector<StringTableEntry> names = findCachedFonts();
   printRule();
   Con::printf("   Writing font cache to disk (%d fonts found)", S32(names.size()));
   for (StringTableEntry name : names)
   {
      ResourceHandle<GFont> font(name);
      if (font.isNull())
      {
         Con::errorf(" o Couldn't find font : %s", name);
         continue;
      }
      Con::printf("      o Writing '%s' to disk...", name);
      // The resource name doubles as the path written to. isDirty() is not asked, so fonts without
      // new glyphs are rewritten too.
      if (!font->writeToFile(name))
         Con::errorf("      o Could not open '%s' for write!", name);
   }
}

// Arguments: face, size, new face. The copy keeps the size and differs in file name: with "Title"
// and 18 it goes to "Title 18 (<charset name>).uft" in the cache directory, where GFont::create
// looks for that face and size.
ConsoleFunction(duplicateCachedFont, void, 4, 4)
{
   const U32 size = U32(Platform::atoi(argv[2]));
   ResourceHandle<GFont> font = GFont::create(argv[1], size, cacheDirectory());
   if (font.isNull())
   {
      Con::errorf(" o Couldn't find font : %s", argv[1]);
      return;
   }
   char fileName[Platform::MaxPathLength];
   // On failure there is no usable path, so the message shows the requested face instead.
   if (!GFont::getCacheFileName(fileName, sizeof(fileName), cacheDirectory(), argv[3], size, 0))
   {
      Con::errorf("      o Could not open '%s' for write!", argv[3]);
      return;
   }
   Con::printf("      o Writing duplicate font '%s' to disk...", fileName);
   if (!font->writeToFile(fileName))
      Con::errorf("      o Could not open '%s' for write!", fileName);
}

// Arguments: face, size, picture file, padding, kerning. No platform font is asked for, as the
// strip is made from glyph images the font already holds.
ConsoleFunction(exportCachedFont, void, 6, 6)
{
   const U32 size = U32(Platform::atoi(argv[2]));
   ResourceHandle<GFont> font = GFont::create(argv[1], size, cacheDirectory());
   if (font.isNull())
   {
      Con::errorf("populateFontCacheString - could not load font '%s %d'!", argv[1], S32(size));
      return;
   }
   // Negative numbers are raised to 0 before the cast; otherwise -1 would turn into 4294967295
   // pixels.
   font->exportStrip(argv[3], U32(getMax(0, Platform::atoi(argv[4]))), U32(getMax(0, Platform::atoi(argv[5]))));
}

// Takes the same arguments as exportCachedFont. Padding and kerning describe the strip's layout,
// so they must be the numbers it was exported with for the glyphs to be found in their places.
ConsoleFunction(importCachedFont, void, 6, 6)
{
   const U32 size = U32(Platform::atoi(argv[2]));
   ResourceHandle<GFont> font = GFont::create(argv[1], size, cacheDirectory());
   if (font.isNull())
   {
      Con::errorf("populateFontCacheString - could not load font '%s %d'!", argv[1], S32(size));
      return;
   }
   font->importStrip(argv[3], U32(getMax(0, Platform::atoi(argv[4]))), U32(getMax(0, Platform::atoi(argv[5]))));
}
