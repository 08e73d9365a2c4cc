// The interned names of the variable names that array accesses build: "$list" and the index
// "7" join to "$list7", which is interned before the variable is looked up by it. Interning
// hashes and compares the whole text without regard to case every time; this cache maps the
// exact bytes of a joined text to its interned name in a direct-mapped table, so an access
// repeated with the same spelling costs one hash of a few words and one compare. A slot of a
// global's name also keeps the global's entry, valid while the globals' removal count is the
// one recorded with it, so the variable itself is not looked up again either.
//
// Interned names live as long as the string table. The cache notes which table it filled
// from and empties itself when another one has been made; texts longer than a slot holds are
// interned every time.
#pragma once

#include "console/textKey.h"
#include "console/variableDictionary.h"
#include "core/stringTable.h"
#include "platform/types.h"

class JoinedNameCache
{
public:
   enum
   {
      SlotBits = 9,
      Slots = 1 << SlotBits,
      Words = 6,      ///< 8-byte words of a slot's text
      MaxLength = Words * 8 - 1, ///< characters of the longest cached text
   };

   struct Slot
   {
      StringTableEntry name = nullptr; ///< null for an empty slot
      VariableDictionary::Entry* global = nullptr; ///< the global of that name, or null
      U32 removals = 0; ///< the globals' removal count when global was found
      U32 len = 0;
      U64 key[Words] = {}; ///< the text's key words
   };

   /// The slot of the text of len characters, its name interned; null for a text longer than
   /// a slot holds.
   Slot* find(const char* text, U32 len)
   {
      if (len <= MaxLength && mTable == StringTableImpl::getCreations())
      {
         U64 key[Words];
         const U32 count = TextKey::make(text, len, key);
         Slot& slot = slotOf(key, count, len);
         if (slot.name && slot.len == len && TextKey::same(slot.key, key, count))
            return &slot;
      }
      return findAgain(text, len);
   }

private:
   Slot& slotOf(const U64* key, U32 count, U32 len)
   {
      // The top bits: only they depend on every bit of every word.
      return mSlots[TextKey::hash(key, count, len) >> (64 - SlotBits)];
   }
   /// find the long way: empties a table of another string table's names, and fills the
   /// text's slot when it does not hold the text.
   Slot* findAgain(const char* text, U32 len);

   Slot mSlots[Slots];
   U32 mTable = 0; ///< the string table's creation number the slots came from
};
