/*
 * Keeps script-given material properties in a flat vector and finds them by interned name. The
 * console function locates the map object and hands its arguments to addMapping, which takes an
 * entry from entryForMapping and fills in one property for each prefix it recognises. Look-ups run
 * from name to index to entry, and a miss passes through as index -1 and comes out as null.
 * Entries are not removed here, so an index stays valid, but an entry pointer may dangle once a
 * new name grows the vector.
 */
#include "dgl/materialPropertyMap.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(MaterialPropertyMap);

namespace
{
/// Numbers of a "color:" argument: red, green, blue, then the alphas of the two colours.
const U32 ColorValueCount = 5;
/// Each number of a "color:" argument keeps at most this many characters.
const U32 ColorValueLength = 255;

const char* skipBlanks(const char* text)
{
   while (*text == ' ' || *text == '\t')
      text++;
   return text;
}

/// The text after the prefix (blanks skipped) when the argument starts with it, without case.
const char* valueAfter(const char* argument, const char* prefix)
{
   const size_t length = Platform::strlen(prefix);
   // A match with nothing after the prefix yields a pointer to the terminator, not null, so null
   // means only that the prefix differs.
   return Platform::strnicmp(argument, prefix, length) == 0 ? skipBlanks(argument + length) : nullptr;
}

/// The text up to the next blank (or the end), interned; *rest points past that blank or at the end.
StringTableEntry firstWord(const char* text, const char** rest)
{
   // Only a space ends the word: "env/sky 0.3" gives env/sky and leaves rest at "0.3".
   const char* blank = Platform::strchr(text, ' ');
   if (!blank)
   {
      *rest = text + Platform::strlen(text);
      return StringTable->insert(text);
   }
   *rest = blank + 1;
   // Interning takes at most 255 characters at a time.
   const size_t length = size_t(blank - text);
   if (length <= 255)
      return StringTable->insertn(text, S32(length));
   // insert needs a terminated string, so a longer word goes through a heap copy. The copy can be
   // freed at once because the entry is the table's own string.
   char* copy = static_cast<char*>(Memory::malloc(length + 1));
   Platform::memcpy(copy, text, length);
   copy[length] = 0;
   StringTableEntry entry = StringTable->insert(copy);
   Memory::free(copy);
   return entry;
}

// Both colours share red, green and blue: "1 0 0 0.5 0.2" gives (1, 0, 0, 0.5) and (1, 0, 0, 0.2).
// Numbers left out count as 0, alphas included.
void readColors(const char* text, ColorF color[2])
{
   F32 values[ColorValueCount] = {};
   for (U32 i = 0; i < ColorValueCount && *text; i++)
   {
      char number[ColorValueLength + 1];
      U32 length = 0;
      while (text[length] && text[length] != ' ')
         length++;
      const U32 kept = length < ColorValueLength ? length : ColorValueLength;
      Platform::memcpy(number, text, kept);
      number[kept] = 0;
      values[i] = Platform::atof(number);
      // Moves past the whole number even when only part of it was kept, so the next one starts in
      // the right place.
      text += length;
      while (*text == ' ')
         text++;
   }
   color[0].set(values[0], values[1], values[2], values[3]);
   color[1].set(values[0], values[1], values[2], values[4]);
}
} // namespace

MaterialPropertyMap::MaterialPropertyMap() {}

const MaterialPropertyMap::MapEntry* MaterialPropertyMap::getMapEntry(const char* name) const
{
   return getMapEntryFromIndex(getIndexFromName(name));
}

S32 MaterialPropertyMap::getIndexFromName(const char* name) const
{
   // Names are interned without case, so one look-up gives the pointer every entry compares by.
   StringTableEntry entry = name ? StringTable->lookup(name) : nullptr;
   // A name the string table lacks cannot belong to an entry, so the scan is skipped.
   if (!entry)
      return -1;
   for (U32 i = 0; i < mMapEntries.size(); i++)
      if (mMapEntries[i].name == entry)
         return S32(i);
   return -1;
}

const MaterialPropertyMap::MapEntry* MaterialPropertyMap::getMapEntryFromIndex(S32 index) const
{
   // The sign is tested before the cast, which would turn -1 into a huge index.
   return index >= 0 && U32(index) < mMapEntries.size() ? &mMapEntries[U32(index)] : nullptr;
}

// An existing entry loses only its two map names here; its strength, sound and colours stay until
// an argument replaces them.
MaterialPropertyMap::MapEntry& MaterialPropertyMap::entryForMapping(const char* name)
{
   StringTableEntry entry = StringTable->insert(name);
   const S32 index = getIndexFromName(entry);
   MapEntry* mapEntry;
   if (index >= 0)
   {
      Con::warnf("Warning, overwriting material properties for: %s", name);
      mapEntry = &mMapEntries[U32(index)];
   }
   else
   {
      MapEntry fresh = {};
      fresh.environMapFactor = 0.0f;
      fresh.sound = -1;
      fresh.color[0].set(0.0f, 0.0f, 0.0f, 1.0f);
      fresh.color[1].set(0.0f, 0.0f, 0.0f, 1.0f);
      mMapEntries.push_back(fresh);
      mapEntry = &mMapEntries.last();
   }
   mapEntry->name = entry;
   mapEntry->detailMapName = nullptr;
   mapEntry->environMapName = nullptr;
   return *mapEntry;
}

bool MaterialPropertyMap::addMapping(S32 argc, const char** argv)
{
   if (argc < 1)
      return true;
   MapEntry& entry = entryForMapping(argv[0]);
   for (S32 i = 1; i < argc; i++)
   {
      const char* argument = argv[i];
      const char* value;
      if (!argument[0])
         continue;
      if ((value = valueAfter(argument, "detail:")) != nullptr)
         entry.detailMapName = StringTable->insert(value);
      else if ((value = valueAfter(argument, "environment:")) != nullptr)
      {
         const char* rest;
         entry.environMapName = firstWord(value, &rest);
         // Without a second word the strength keeps its earlier value, 0 for a new entry.
         if (*rest)
            entry.environMapFactor = Platform::atof(rest);
      }
      else if ((value = valueAfter(argument, "color:")) != nullptr)
         readColors(value, entry.color);
      else if ((value = valueAfter(argument, "sound:")) != nullptr)
         entry.sound = Platform::atoi(value);
      else
         Con::warnf("Warning, misunderstood material parameter: %s in materialEntry %s", argument, argv[0]);
   }
   return true;
}

ConsoleFunction(addMaterialMapping, bool, 2, 99)
{
   // The cast also gives null when the object of that name has another class.
   MaterialPropertyMap* map = dynamic_cast<MaterialPropertyMap*>(Sim::findObject("MaterialPropertyMap"));
   if (!map)
   {
      Con::errorf("Error, cannot find the global material map object");
      return false;
   }
   // argv[0] is the function's own name, so the material name becomes the first argument of
   // addMapping.
   return map->addMapping(argc - 1, argv + 1);
}
