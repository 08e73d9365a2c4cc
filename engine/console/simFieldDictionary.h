// SimFieldDictionary: the dynamic fields of one object, text values under interned names.
// 19 buckets by the name's address; a new entry goes to the tail of its chain, and the
// iteration order (bucket 0 to 18, each chain head to tail) is the order in which fields are
// counted, listed and saved. An element of a dynamic array is an ordinary entry whose name is
// the field name with the index text appended. Entries are recycled through one global free
// list over a block allocator; only the value texts use the general allocator.
//
// The interpreter keeps entries it found at its field sites and reads and writes their texts in
// place (ScriptObjectSystem::findFieldEntry). It may do so while the layout sequence is the one
// it saw: the sequence advances whenever an entry is added or removed, a dictionary is
// destroyed, or an object's field access changes, so a kept entry is never one that was freed
// or that getDataField would no longer reach.
#pragma once

#include "core/stringTable.h"
#include "platform/platform.h"
#include "platform/types.h"

class SimFieldDictionary
{
public:
   enum
   {
      HashTableSize = 19,
      RoomStep = 16, ///< rooms are whole multiples of this: a value that grows by a digit or two stays put
   };

   /// What an entry's text is while it is not written: the text of a number the interpreter
   /// stored, made only when something reads the text.
   enum Pending : U8
   {
      PendingNone,    ///< rawValue holds the text
      /// rawValue holds the text, which the interpreter found to be the decimal form of
      /// pendingInteger (one to eight digits without a leading zero): its next read as an
      /// integer takes pendingInteger. Every write of the value sets pending anew.
      WrittenInteger,
      PendingInteger, ///< the text is "%d" of pendingInteger
      PendingFloat,   ///< the text is the interpreter's text of the double pendingFloat ("%g", or "%d" of a whole one)
   };

   struct Entry
   {
      StringTableEntry slotName;
      /// The value's heap buffer, never empty; its text is stale while pending says so: read
      /// it through text() and length(), which write it first.
      char* rawValue;
      U32 room;    // bytes rawValue's buffer holds: a value shorter than that is written in place
      mutable U32 rawLen; // characters of rawValue's text
      Entry* next;
      /// The number value reads as (an integer's text its integer, a float's text the double
      /// it reads back as), kept by the interpreter once it knows it (it stored the text of a
      /// number, or read the text as one), so that the next read as a number takes it without
      /// reading the text: valid while numberKnown, which every write of value clears.
      F64 number;
      bool numberKnown;
      mutable Pending pending;
      S32 pendingInteger;
      F64 pendingFloat;

      /// True while rawValue's text is stale: a number's text is pending.
      bool textPending() const { return pending >= PendingInteger; }
      /// The value's text, written first when a number's text is pending.
      const char* text() const
      {
         if (textPending())
            writePendingText(*this);
         return rawValue;
      }
      U32 length() const
      {
         if (textPending())
            writePendingText(*this);
         return rawLen;
      }
   };
   /// Rooms hold the longest text of a pending number and its NUL.
   enum
   {
      NumberTextRoom = 16,
   };
   static_assert(int(RoomStep) >= int(NumberTextRoom), "every room holds a number's text");

   SimFieldDictionary() = default;
   ~SimFieldDictionary();
   SimFieldDictionary(const SimFieldDictionary&) = delete;
   SimFieldDictionary& operator=(const SimFieldDictionary&) = delete;

   /// Sets the field; an empty value removes it.
   void setFieldValue(StringTableEntry slotName, const char* value);
   /// The same for a value of len characters.
   void setFieldValue(StringTableEntry slotName, const char* value, U32 len);
   /// The value or null when the field is not set.
   const char* getFieldValue(StringTableEntry slotName) const;
   /// The field's entry, or null when the field is not set. In line: the interpreter's field
   /// sites look a name up in each member of a set they walk.
   Entry* findEntry(StringTableEntry slotName) const { return findEntryIn(bucketOf(slotName), slotName); }
   /// findEntry of a name whose bucket is known.
   Entry* findEntryIn(U32 bucket, StringTableEntry slotName) const
   {
      for (Entry* entry = mHashTable[bucket]; entry; entry = entry->next)
         if (entry->slotName == slotName)
            return entry;
      return nullptr;
   }
   /// The bucket a name's entry lies in, in every dictionary.
   static U32 bucketOf(StringTableEntry name) { return U32((uintptr_t(name) >> 2) % HashTableSize); }
   /// Writes a value of len characters (at least one) over an entry's when its buffer has the
   /// room, and forgets the old value's number; false, and nothing written, when it has not.
   /// The value may be part of the old one. A short value whose storage holds RoomStep
   /// readable bytes (padded) moves as one block, which every room has space for. Always in
   /// line: the interpreter's field stores call it on every write.
   __attribute__((always_inline)) static bool overwrite(Entry& entry, const char* value, U32 len, bool padded = false)
   {
      if (len >= entry.room)
         return false;
      if (padded && len < U32(RoomStep))
         Platform::memmove(entry.rawValue, value, RoomStep);
      else
         Platform::memmove(entry.rawValue, value, len);
      // The value ends at len whatever byte stands there in value.
      entry.rawValue[len] = 0;
      entry.rawLen = len;
      entry.numberKnown = false;
      entry.pending = PendingNone;
      return true;
   }
   /// Gives the entry the value of an integer, its text left unwritten until read; number is
   /// what that text reads as.
   __attribute__((always_inline)) static void setPendingInteger(Entry& entry, S32 value)
   {
      entry.pendingInteger = value;
      entry.pending = PendingInteger;
      entry.number = F64(value);
      entry.numberKnown = true;
   }
   /// The same for a double whose text is the interpreter's text of it. What that text reads
   /// as is worked out by the first read as a number (numberKnown is false until then), so a
   /// field written again and again but not read costs no rounding.
   __attribute__((always_inline)) static void setPendingFloat(Entry& entry, F64 value)
   {
      entry.pendingFloat = value;
      entry.pending = PendingFloat;
      entry.numberKnown = false;
   }
   /// Writes the text of the entry's pending number into its buffer.
   static void writePendingText(const Entry& entry);
   /// Copies every field of the other dictionary over this one's.
   void assignFrom(const SimFieldDictionary& other);

   U32 getCount() const { return mCount; }
   /// The entry at that position of the iteration order, or null.
   const Entry* getEntry(U32 index) const;
   U32 getVersion() const { return mVersion; }
   void bumpVersion() { mVersion++; }

   /// Advances whenever any dictionary's entries may have been freed or moved out of reach.
   static U64 getLayoutSequence() { return smLayoutSequence; }
   static void noteLayoutChange() { smLayoutSequence++; }

   /// Walks the entries in iteration order.
   class Iterator
   {
   public:
      explicit Iterator(const SimFieldDictionary& dictionary);
      const Entry* operator*() const { return mEntry; }
      const Entry* operator->() const { return mEntry; }
      Iterator& operator++();

   private:
      void skipEmptyBuckets();
      const SimFieldDictionary& mDictionary;
      S32 mBucket;
      const Entry* mEntry;
   };

private:
   static Entry* allocEntry();
   static void freeEntry(Entry* entry);

   static U64 smLayoutSequence;

   Entry* mHashTable[HashTableSize] = {};
   U32 mCount = 0;
   U32 mVersion = 0;
};
