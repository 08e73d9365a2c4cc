// The tables through which array accesses find their variables. An element is the variable
// whose name is the base joined with the index text: "$list" and the index "7" join to
// "$list7", which is interned before the variable is looked up by it. Interning hashes and
// compares the whole text without regard to case, and the look-up hashes again; these tables
// keep what that found under a key of the exact bytes or values the access had, so an access
// repeated with the same spelling costs one hash of a few words and a compare.
//
// Each table keeps every key it meets: it is open-addressed and doubles when half full, up to
// MaxSlots, where it is emptied and fills again. A game's working set of thousands of item
// names, grid cells or queued event ids so never pushes its own keys out.
//
// JoinedNameCache maps the exact bytes of a joined text to its interned name; a slot of a
// global's name also keeps the global's entry, valid while the globals' removal count is the
// one recorded with it, so the variable itself is not looked up again either. Texts longer
// than a slot holds are interned every time.
//
// ElementTable goes one step further for a global array indexed by one or two locals: its
// slots map the interned base name and each local's value itself (a short text's bytes, an
// integer) to the element's entry, on the same terms, so the joined name is not even built.
// IntegerElementCache sits in front of ElementTable for the commonest access, an element by
// one integer index (a local holding an integer or a float that prints as one, a local with a
// constant added): a fixed set of slots keyed by the base and the integer alone, one multiply
// and two compares, that holds the elements of a few arrays at up to Sets consecutive indices
// (a queue of a few thousand events) and forgets the oldest of a set.
// BaseTextElementTable does the same where the base is known only as the text the code built
// on the string stack (an index written as an expression: the base's bytes and the index's
// value are the key).
//
// Interned names live as long as the string table. A table notes which string table it filled
// from and empties itself when another one has been made.
#pragma once

#include "console/stringStack.h"
#include "console/textKey.h"
#include "console/variableDictionary.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/platformMemory.h"
#include "platform/types.h"

/// The open-addressed slots of one table: linear probing from the top MaxBits bits of a key's
/// hash (the low ones of those in a smaller table). Slot is plain data whose zero bytes are an
/// empty slot (empty() says so).
template <class Slot>
class GrowingSlots
{
public:
   enum
   {
      InitialBits = 8,
      MaxBits = 17,
   };

   GrowingSlots() = default;
   GrowingSlots(const GrowingSlots&) = delete;
   GrowingSlots& operator=(const GrowingSlots&) = delete;
   ~GrowingSlots()
   {
      if (mSlots != &mNone)
         Memory::free(mSlots);
   }

   /// The slot holding a key that match accepts, or the empty slot where the key would go.
   /// The table holds an empty slot always: it is never more than half full.
   template <class Match>
   __attribute__((always_inline)) Slot* probe(U64 hash, Match match) const
   {
      U32 i = U32(hash >> (64 - MaxBits)) & mMask;
      for (;;)
      {
         Slot* const slot = mSlots + i;
         if (slot->empty() || match(*slot))
            return slot;
         i = (i + 1) & mMask;
      }
   }

   /// True while the slots came from the current string table.
   bool current() const { return mTable == StringTableImpl::getCreations(); }

   /// Before a slot is filled: empties the table of another string table's names, and makes
   /// room for one key more (the table doubles when half full; at its largest it is emptied).
   /// Any slot found before is gone after it.
   template <class HashOf>
   void makeRoom(HashOf hashOf)
   {
      if (!current() || mSlots == &mNone)
      {
         reset(InitialBits);
         mTable = StringTableImpl::getCreations();
      }
      if ((mCount + 1) * 2 <= mMask + 1)
         return;
      if (mBits == MaxBits)
      {
         reset(MaxBits);
         return;
      }
      Slot* const old = mSlots;
      const U32 oldSize = mMask + 1;
      mSlots = allocate(mBits + 1);
      mBits++;
      mMask = (U32(1) << mBits) - 1;
      for (U32 i = 0; i < oldSize; i++)
         if (!old[i].empty())
            *probe(hashOf(old[i]), [](const Slot&) { return false; }) = old[i];
      Memory::free(old);
   }

   /// Counts the empty slot just filled.
   void added() { mCount++; }

private:
   static Slot* allocate(U32 bits)
   {
      const size_t bytes = sizeof(Slot) << bits;
      Slot* const slots = static_cast<Slot*>(Memory::malloc(bytes));
      Platform::memset(slots, 0, bytes);
      return slots;
   }
   void reset(U32 bits)
   {
      if (mSlots != &mNone)
         Memory::free(mSlots);
      mSlots = allocate(bits);
      mBits = bits;
      mMask = (U32(1) << bits) - 1;
      mCount = 0;
   }

   Slot mNone = {}; ///< the one empty slot of a table not used yet
   Slot* mSlots = &mNone;
   U32 mBits = 0; ///< 0 before the first slots are made
   U32 mMask = 0;
   U32 mCount = 0;
   U32 mTable = 0; ///< the string table's creation number the slots came from
};

class JoinedNameCache
{
public:
   enum
   {
      Words = 6,                 ///< 8-byte words of a slot's text
      MaxLength = Words * 8 - 1, ///< characters of the longest cached text
   };

   struct Slot
   {
      StringTableEntry name; ///< null for an empty slot
      VariableDictionary::Entry* global; ///< the global of that name, or null
      U32 removals; ///< the globals' removal count when global was found
      U32 len;
      U64 key[Words]; ///< the text's key words

      bool empty() const { return !name; }
   };

   /// The slot of the text of len characters, its name interned; null for a text longer than
   /// a slot holds.
   Slot* find(const char* text, U32 len)
   {
      if (len <= MaxLength && mSlots.current())
      {
         U64 key[Words];
         const U32 count = TextKey::make(text, len, key);
         Slot* const slot = mSlots.probe(TextKey::hash(key, count, len), [&](const Slot& s) {
            return s.len == len && TextKey::same(s.key, key, count);
         });
         if (!slot->empty())
            return slot;
      }
      return findAgain(text, len);
   }

private:
   /// find the long way: empties a table of another string table's names, and fills a slot
   /// for a text the table does not hold.
   Slot* findAgain(const char* text, U32 len);

   GrowingSlots<Slot> mSlots;
};

/// The key of a global array's element whose index is one or two locals' values: the base's
/// interned name and each local's key words (partKeyOf) with its length. One index has a
/// second part of no words and the length NoPart.
struct ElementKey
{
   enum
   {
      IntegerPart = 16, ///< the length of an integer's part, past every text's
      NoPart = 255,
   };

   StringTableEntry base; ///< null for an empty slot
   U64 first[2];
   U64 second[2];
   U32 lengths; ///< the first part's length, the second's in the next 8 bits

   bool operator==(const ElementKey& other) const
   {
      return base == other.base && first[0] == other.first[0] && first[1] == other.first[1] &&
             second[0] == other.second[0] && second[1] == other.second[1] && lengths == other.lengths;
   }
   /// Products of the words, side by side rather than one after another: the table's slot
   /// comes from the top bits, which each product's high half sets.
   U64 hash() const
   {
      const U64 h = (U64(uintptr_t(base)) + lengths) * 0x9E3779B97F4A7C15ull ^ (first[0] + first[1]) * 0xC2B2AE3D27D4EB4Full ^
                    (first[1] ^ second[0]) * 0x165667B19E3779F9ull ^ (second[1] + (first[0] >> 17)) * 0xD6E8FEB86659FD93ull;
      return h ^ (h << 23);
   }

   /// The key words and length of a local's value as an index part, when its text is known by
   /// them: an integer (or a float that prints as one) by its value, a text kept in the entry
   /// (at most 15 characters) by its bytes, those behind its end cleared. False for any other
   /// value, whose access builds its joined name.
   static bool partKeyOf(const VariableDictionary::Entry* entry, U64 key[2], U32* len)
   {
      if (entry->type == VariableDictionary::Entry::TypeInternalInt ||
          (entry->type == VariableDictionary::Entry::TypeInternalFloat && StringStack::printsAsInteger(entry->fval)))
      {
         key[0] = U32(entry->type == VariableDictionary::Entry::TypeInternalInt ? S32(entry->ival) : S32(entry->fval));
         key[1] = 0;
         *len = IntegerPart;
         return true;
      }
      if (entry->type != VariableDictionary::Entry::TypeInternalString || entry->sval != entry->inlineText)
         return false;
      const U32 textLen = entry->textLen;
      Platform::memcpy(key, entry->inlineText, sizeof(U64) * 2);
      if (textLen < 8)
      {
         key[0] &= (U64(1) << (8 * textLen)) - 1;
         key[1] = 0;
      }
      else
         key[1] &= textLen == 8 ? 0 : (U64(1) << (8 * (textLen - 8))) - 1;
      *len = textLen;
      return true;
   }
};
static_assert(sizeof(VariableDictionary::Entry::inlineText) == sizeof(U64) * 2, "an in-line text is two key words");

class ElementTable
{
public:
   /// The entry of the global array element of the key, when a slot holds it and no global was
   /// removed since; else null.
   VariableDictionary::Entry* find(const ElementKey& key) const
   {
      if (!mSlots.current())
         return nullptr;
      const Slot* const slot = mSlots.probe(key.hash(), [&](const Slot& s) { return s.key == key; });
      return !slot->empty() && slot->removals == gEvalState.globalVars.getRemovals() ? slot->global : nullptr;
   }
   /// Keeps the element's entry global, just found by its joined name.
   void remember(const ElementKey& key, VariableDictionary::Entry* global)
   {
      mSlots.makeRoom([](const Slot& s) { return s.key.hash(); });
      Slot* const slot = mSlots.probe(key.hash(), [&](const Slot& s) { return s.key == key; });
      if (slot->empty())
         mSlots.added();
      *slot = {key, gEvalState.globalVars.getRemovals(), global};
   }

private:
   struct Slot
   {
      ElementKey key;
      U32 removals; ///< the globals' removal count when global was found
      VariableDictionary::Entry* global;

      bool empty() const { return !key.base; }
   };

   GrowingSlots<Slot> mSlots;
};

/// The elements most recently found by a base and an integer index (an element of a global
/// array by a local holding an integer), in sets of Ways slots, filled from ElementTable.
class IntegerElementCache
{
public:
   enum
   {
      SetBits = 13,
      Sets = 1 << SetBits,
      Ways = 2,
   };
   /// The second index of an element of one index. An element whose second index is this
   /// integer is not kept (its key would be the one-index element's).
   static constexpr S32 NoSecond = S32(-0x7FFFFFFF - 1);

   /// The entry of the global array element base joined with the decimal text of index (and
   /// "_" and that of second, unless NoSecond), when a slot holds it and no global was removed
   /// since; else null.
   __attribute__((always_inline)) VariableDictionary::Entry* find(StringTableEntry base, S32 index,
                                                                  S32 second = NoSecond) const
   {
      const Slot* const set = mSlots + setIndex(base, index, second) * Ways;
      const U64 indices = indicesOf(index, second);
      for (U32 way = 0; way < Ways; way++)
         if (set[way].base == base && set[way].indices == indices)
            return set[way].stamp == stampNow() ? set[way].global : nullptr;
      return nullptr;
   }
   /// Keeps the element's entry global, just found by the element table or its joined name: in
   /// the slot of its key when the set has one, else first in the set, the oldest slot out.
   void remember(StringTableEntry base, S32 index, VariableDictionary::Entry* global, S32 second = NoSecond)
   {
      Slot* const set = mSlots + setIndex(base, index, second) * Ways;
      const U64 indices = indicesOf(index, second);
      U32 way = 0;
      while (way < Ways - 1 && !(set[way].base == base && set[way].indices == indices))
         way++;
      for (; way > 0; way--)
         set[way] = set[way - 1];
      set[0] = {base, indices, stampNow(), global};
   }

private:
   struct Slot
   {
      StringTableEntry base = nullptr; ///< null for an empty slot, which matches no base
      U64 indices = 0; ///< the index, and the second index in the high half (zero in an empty slot)
      /// The globals' removal count when global was found, and in the high half the string
      /// table's creation number base came from (stampNow).
      U64 stamp = 0;
      VariableDictionary::Entry* global = nullptr;
   };
   static_assert(sizeof(Slot) == 32, "a slot is half a cache line");
   /// Both indices as one word, compared at once.
   static U64 indicesOf(S32 index, S32 second) { return U64(U32(index)) | U64(U32(second)) << 32; }
   /// A slot holds its element while no global was removed and the string table was not made
   /// anew since it was filled: both counts as one word, compared at once.
   static U64 stampNow()
   {
      return U64(gEvalState.globalVars.getRemovals()) | U64(StringTableImpl::getCreations()) << 32;
   }
   /// The base's hash plus the index (and the second index times a prime past a grid's row):
   /// the elements of one array at up to Sets consecutive indices go to sets of their own, and
   /// those of two arrays share a set at most by two.
   static U32 setIndex(StringTableEntry base, S32 index, S32 second)
   {
      const U32 hash = U32((U64(uintptr_t(base)) * 0x9E3779B97F4A7C15ull) >> (64 - SetBits));
      return (hash + U32(index) + U32(second) * 1031u) & (Sets - 1);
   }

   Slot mSlots[Sets * Ways];
};

class BaseTextElementTable
{
public:
   enum
   {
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
      if (!mSlots.current())
         return nullptr;
      const Slot* const slot =
         mSlots.probe(hashOf(key, len, index), [&](const Slot& s) { return s.holds(key, len, index); });
      return !slot->empty() && slot->removals == gEvalState.globalVars.getRemovals() ? slot->global : nullptr;
   }
   /// Keeps the element's entry global, just found by its joined name.
   void remember(const U64 key[2], U32 len, S32 index, VariableDictionary::Entry* global)
   {
      mSlots.makeRoom([](const Slot& s) { return hashOf(s.key, s.len, s.index); });
      Slot* const slot =
         mSlots.probe(hashOf(key, len, index), [&](const Slot& s) { return s.holds(key, len, index); });
      if (slot->empty())
         mSlots.added();
      *slot = {{key[0], key[1]}, len, index, gEvalState.globalVars.getRemovals(), global};
   }

private:
   struct Slot
   {
      U64 key[2];
      U32 len; ///< 0 for an empty slot
      S32 index;
      U32 removals; ///< the globals' removal count when global was found
      VariableDictionary::Entry* global;

      bool empty() const { return len == 0; }
      bool holds(const U64 other[2], U32 otherLen, S32 otherIndex) const
      {
         return key[0] == other[0] && key[1] == other[1] && len == otherLen && index == otherIndex;
      }
   };
   static U64 hashOf(const U64 key[2], U32 len, S32 index)
   {
      const U64 h = (key[0] * 0x9E3779B97F4A7C15ull) ^ (key[1] * 0xC2B2AE3D27D4EB4Full) ^ (U64(len) * 0x165667B19E3779F9ull);
      return (h ^ U32(index)) * 0x9E3779B97F4A7C15ull;
   }

   GrowingSlots<Slot> mSlots;
};
