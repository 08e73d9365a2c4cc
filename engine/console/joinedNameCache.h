// The interned names of the variable names that array accesses build: "$list" and the index
// "7" join to "$list7", which is interned before the variable is looked up by it. Interning
// hashes and compares the whole text without regard to case every time; this cache maps the
// exact bytes of a joined text to its interned name in a table of four-way sets (a set's newer
// text first), so an access repeated with the same spelling costs one hash of a few words and
// a compare or a few, and texts of one set do not push each other out. A slot of a
// global's name also keeps the global's entry, valid while the globals' removal count is the
// one recorded with it, so the variable itself is not looked up again either.
//
// Interned names live as long as the string table. The cache notes which table it filled
// from and empties itself when another one has been made; texts longer than a slot holds are
// interned every time.
//
// ElementCache goes one step further for the common access of a global array by an integer
// index: its slots map the interned base name and the index itself to the element's entry,
// on the same terms, so the joined name is not even built. BaseTextElementCache does the same
// where the base is known only as the text the code built on the string stack (an index
// written as an expression: the base's bytes and the index's value are the key).
#pragma once

#include "console/textKey.h"
#include "console/variableDictionary.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/types.h"

class JoinedNameCache
{
public:
   enum
   {
      SetBits = 9,
      Sets = 1 << SetBits,
      Ways = 4,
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
         Slot* const set = setOf(key, count, len);
         for (U32 way = 0; way < Ways; way++)
            if (set[way].name && set[way].len == len && TextKey::same(set[way].key, key, count))
               return &set[way];
      }
      return findAgain(text, len);
   }

private:
   Slot* setOf(const U64* key, U32 count, U32 len)
   {
      // The top bits: only they depend on every bit of every word.
      return mSlots + (TextKey::hash(key, count, len) >> (64 - SetBits)) * Ways;
   }
   /// find the long way: empties a table of another string table's names, and fills the
   /// text's set when it does not hold the text: the newer text first, the older one out.
   Slot* findAgain(const char* text, U32 len);

   Slot mSlots[Sets * Ways];
   U32 mTable = 0; ///< the string table's creation number the slots came from
};

class ElementCache
{
public:
   enum
   {
      SetBits = 8,
      Sets = 1 << SetBits,
      Ways = 2,
   };

   /// The entry of the global array element base joined with the decimal text of index, when
   /// a slot holds it and no global was removed since; else null.
   VariableDictionary::Entry* find(StringTableEntry base, S32 index) const
   {
      const Slot* const set = setOf(base, index);
      for (U32 way = 0; way < Ways; way++)
         if (set[way].base == base && set[way].index == index)
            return set[way].removals == gEvalState.globalVars.getRemovals() &&
                         set[way].table == StringTableImpl::getCreations()
                      ? set[way].global
                      : nullptr;
      return nullptr;
   }
   /// Keeps the element's entry global, just found by its joined name: in the slot of its key
   /// when the set has one, else first in the set, the oldest slot out.
   void remember(StringTableEntry base, S32 index, VariableDictionary::Entry* global)
   {
      Slot* const set = setOf(base, index);
      U32 way = 0;
      while (way < Ways - 1 && !(set[way].base == base && set[way].index == index))
         way++;
      for (; way > 0; way--)
         set[way] = set[way - 1];
      set[0] = {base, index, gEvalState.globalVars.getRemovals(), StringTableImpl::getCreations(), global};
   }

private:
   struct Slot
   {
      StringTableEntry base = nullptr; ///< null for an empty slot
      S32 index = 0;
      U32 removals = 0; ///< the globals' removal count when global was found
      U32 table = 0;    ///< the string table's creation number base came from
      VariableDictionary::Entry* global = nullptr;
   };
   Slot* setOf(StringTableEntry base, S32 index)
   {
      return mSlots + setIndex(base, index) * Ways;
   }
   const Slot* setOf(StringTableEntry base, S32 index) const
   {
      return mSlots + setIndex(base, index) * Ways;
   }
   /// The base's hash plus the index: the elements of one array at up to Sets consecutive
   /// indices go to sets of their own, and those of two arrays share a set at most by two.
   static U32 setIndex(StringTableEntry base, S32 index)
   {
      const U32 hash = U32((U64(uintptr_t(base)) * 0x9E3779B97F4A7C15ull) >> (64 - SetBits));
      return (hash + U32(index)) & (Sets - 1);
   }

   Slot mSlots[Sets * Ways];
};

class BaseTextElementCache
{
public:
   enum
   {
      SetBits = 7,
      Sets = 1 << SetBits,
      Ways = 2,
      MaxBaseLength = 15, ///< characters of the longest base kept: its key is two words
   };

   /// The key of a base of len characters (1 to MaxBaseLength) whose storage holds 16
   /// readable bytes: its bytes, those behind it cleared.
   static void keyOf(const char* base, U32 len, U64 key[2])
   {
      Platform::memcpy(key, base, sizeof(U64) * 2);
      if (len < 8)
      {
         key[0] &= (U64(1) << (8 * len)) - 1;
         key[1] = 0;
      }
      else
         key[1] &= len == 8 ? 0 : (U64(1) << (8 * (len - 8))) - 1;
   }
   /// The entry of the global array element whose base has the key and len characters,
   /// joined with the decimal text of index, when a slot holds it and no global was removed
   /// since; else null.
   VariableDictionary::Entry* find(const U64 key[2], U32 len, S32 index) const
   {
      const Slot* const set = mSlots + setIndex(key, len, index) * Ways;
      for (U32 way = 0; way < Ways; way++)
         if (set[way].holds(key, len, index))
            return set[way].removals == gEvalState.globalVars.getRemovals() &&
                         set[way].table == StringTableImpl::getCreations()
                      ? set[way].global
                      : nullptr;
      return nullptr;
   }
   /// Keeps the element's entry global, just found by its joined name, as ElementCache keeps
   /// one.
   void remember(const U64 key[2], U32 len, S32 index, VariableDictionary::Entry* global)
   {
      Slot* const set = mSlots + setIndex(key, len, index) * Ways;
      U32 way = 0;
      while (way < Ways - 1 && !set[way].holds(key, len, index))
         way++;
      for (; way > 0; way--)
         set[way] = set[way - 1];
      set[0] = {{key[0], key[1]}, len, index, gEvalState.globalVars.getRemovals(), StringTableImpl::getCreations(), global};
   }

private:
   struct Slot
   {
      U64 key[2] = {};
      U32 len = 0; ///< 0 for an empty slot
      S32 index = 0;
      U32 removals = 0; ///< the globals' removal count when global was found
      U32 table = 0;    ///< the string table's creation number when global was found
      VariableDictionary::Entry* global = nullptr;

      bool holds(const U64 other[2], U32 otherLen, S32 otherIndex) const
      {
         return key[0] == other[0] && key[1] == other[1] && len == otherLen && index == otherIndex;
      }
   };
   /// As ElementCache's: the base's hash plus the index.
   static U32 setIndex(const U64 key[2], U32 len, S32 index)
   {
      const U64 hash = (key[0] * 0x9E3779B97F4A7C15ull) ^ (key[1] * 0xC2B2AE3D27D4EB4Full) ^ (U64(len) * 0x165667B19E3779F9ull);
      return (U32(hash >> (64 - SetBits)) + U32(index)) & (Sets - 1);
   }

   Slot mSlots[Sets * Ways];
};
