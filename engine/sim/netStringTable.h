// The process-wide table of tagged strings. A tagged string travels in script as the tag byte
// (value 1) followed by its id in decimal; the table gives each distinct text (compared with
// case) one small positive id and counts who holds it: code through handles, and scripts.
// Ids are slot numbers of the entry array, which starts with 16 entries and doubles when its
// free list runs out; id 0 never names a string. Texts live in 64 KB blocks and are only freed
// with the whole table, so a text pointer stays valid while its entry is in use.
//
// NetStringHandle holds one code reference to an id; expandString formats a tagged string with
// its "%1".."%9" arguments, as remote commands deliver it.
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

   /// Writes the tag byte, the id in decimal and a space, then the text of id with "%1".."%9"
   /// replaced by the arguments (an argument that is itself a tagged string contributes the
   /// text after its first space); a reference to a missing argument is dropped, '%' before
   /// any other character is dropped and the character kept. "<NULL>" stands for an id
   /// without a text. Cut at size - 1 characters, always terminated (size > 0).
   void expandString(U32 id, char* buffer, U32 size, U32 argc, const char** argv) const;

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

/// One code reference to a tagged string id (0 = none): copying adds a reference, destroying
/// or reassigning drops one. A handle outliving the table lets go of nothing.
class NetStringHandle
{
public:
   NetStringHandle() = default;
   /// Adds the text to the table and holds the reference addString took.
   explicit NetStringHandle(const char* text);
   /// Takes one more reference to id (an id nobody holds gives the empty handle).
   static NetStringHandle fromId(U32 id);
   NetStringHandle(const NetStringHandle& other);
   NetStringHandle& operator=(const NetStringHandle& other);
   ~NetStringHandle();

   U32 getIndex() const { return mIndex; }
   bool isNull() const { return mIndex == 0; }
   /// The text, or "" for the empty handle.
   const char* getString() const;
   bool operator==(const NetStringHandle& other) const { return mIndex == other.mIndex; }
   bool operator!=(const NetStringHandle& other) const { return mIndex != other.mIndex; }

private:
   void release();
   U32 mIndex = 0;
};

/// The tag byte that starts a tagged string in script.
const char StringTagPrefixByte = 1;
