// The process-wide table of tagged strings. A tagged string travels in script as the tag byte
// (value 1) followed by its id in decimal; the table gives each distinct text (compared with
// case) one small positive id and counts who holds it: code through handles, and scripts.
// Ids are slot numbers of the entry array, which starts with 16 entries and doubles when its
// free list runs out; id 0 never names a string. Texts live in 64 KB blocks and are only freed
// with the whole table, so a text pointer stays valid while its entry is in use.
#pragma once

#include "platform/types.h"

class DataChunker;

class NetStringTable
{
public:
   enum
   {
      InitialSize = 16,
      HashTableSize = 2128,
      StorageBlockSize = 65536,
   };

   NetStringTable();
   ~NetStringTable();
   NetStringTable(const NetStringTable&) = delete;
   NetStringTable& operator=(const NetStringTable&) = delete;

   /// The id of text, holding one more code reference: an equal text already present keeps its
   /// id, a new one takes the first free entry.
   U32 addString(const char* text);
   /// The text of id, or null when nobody holds it (or the id is out of range).
   const char* lookupString(U32 id) const;
   void incStringRef(U32 id);
   void incScriptRef(U32 id);
   /// Drops a code reference, or with script set a script reference; the entry is freed when
   /// both counts reach 0. Dropping a script reference that is not held prints an error.
   void removeString(U32 id, bool script = false);

   /// Ids in the entry array, entry 0 included (grows by doubling).
   U32 getCapacity() const { return mSize; }

   static void create();
   static void destroy();

private:
   struct Entry
   {
      const char* string;
      U32 refCount;       // held by code
      U32 scriptRefCount; // held by scripts
      S32 next;           // hash chain, or the free list; -1 ends the free list, 0 a hash chain
      U32 prevValid;      // valid list; 0 ends it
      U32 nextValid;
   };

   Entry* mTable;
   U32 mSize;
   S32 mFirstFree;
   U32 mFirstValid;
   U32 mHashTable[HashTableSize]; // chain heads of ids; 0 = empty
   DataChunker* mStorage;

   bool isUsed(U32 id) const;
   void grow();
   void unlink(U32 id);
};

/// The one global table; null outside create/destroy.
extern NetStringTable* gNetStringTable;
