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

   struct Entry
   {
      StringTableEntry slotName;
      char* value; // heap copy, never empty
      U32 room;    // bytes value's buffer holds: a value shorter than that is written in place
      U32 len;     // characters of value
      Entry* next;
      /// The number value reads as (an integer's text its integer, a float's text the double
      /// it reads back as), kept by the interpreter once it knows it (it stored the text of a
      /// number, or read the text as one), so that the next read as a number takes it without
      /// reading the text: valid while numberKnown, which every write of value clears.
      F64 number;
      bool numberKnown;
   };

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
   /// The field's entry, or null when the field is not set.
   Entry* findEntry(StringTableEntry slotName) const;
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
         Platform::memmove(entry.value, value, RoomStep);
      else
         Platform::memmove(entry.value, value, len);
      // The value ends at len whatever byte stands there in value.
      entry.value[len] = 0;
      entry.len = len;
      entry.numberKnown = false;
      return true;
   }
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
   static U32 bucketOf(StringTableEntry name) { return U32((uintptr_t(name) >> 2) % HashTableSize); }
   static Entry* allocEntry();
   static void freeEntry(Entry* entry);

   static U64 smLayoutSequence;

   Entry* mHashTable[HashTableSize] = {};
   U32 mCount = 0;
   U32 mVersion = 0;
};
