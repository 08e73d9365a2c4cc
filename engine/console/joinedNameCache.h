// The interned names of the variable names that array accesses build: "$list" and the index
// "7" join to "$list7", which is interned before the variable is looked up by it. Interning
// hashes and compares the whole text without regard to case every time; this cache maps the
// exact bytes of a joined text to its interned name in a direct-mapped table, so an access
// repeated with the same spelling costs one hash of the bytes and one compare.
//
// Interned names live as long as the string table. The cache notes which table it filled
// from and empties itself when another one has been made; texts longer than a slot holds are
// interned every time.
#pragma once

#include "core/stringTable.h"
#include "platform/types.h"

class JoinedNameCache
{
public:
   enum
   {
      Slots = 512,    ///< a power of two
      Words = 6,      ///< 8-byte words of a slot's text
      MaxLength = Words * 8 - 1, ///< characters of the longest cached text
   };

   /// StringTable->insert(text), from the cache when it holds the text.
   StringTableEntry intern(const char* text);

private:
   struct Slot
   {
      StringTableEntry name = nullptr; ///< null for an empty slot
      U64 len = 0;
      U64 text[Words] = {}; ///< the text and its NUL, zero-filled behind it
   };

   Slot mSlots[Slots];
   U32 mTable = 0; ///< the string table's creation number the slots came from
};
