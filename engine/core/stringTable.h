// StringTable: the global table of interned strings. Names, field names, paths and file names
// are interned once (without regard to case unless asked; the first spelling stays) and then
// compared by pointer. Entries live until the table is destroyed at shutdown.
#pragma once

#include "platform/types.h"
#include "core/dataChunker.h"

/// The pointer to one interned string; equal pointers mean equal names.
typedef const char* StringTableEntry;

class StringTableImpl
{
public:
   enum
   {
      InitialBuckets = 29,
   };

   StringTableImpl();
   ~StringTableImpl();

   static void create();
   static void destroy();
   /// Advances with every table made: a cache of entries that notes it can tell when the table
   /// it took them from is gone.
   static U32 getCreations() { return smCreations; }

   /// The entry of the text, added when no entry matches.
   StringTableEntry insert(const char* text, bool caseSensitive = false);
   /// insert of the first n characters (n at most 255).
   StringTableEntry insertn(const char* text, S32 n, bool caseSensitive = false);
   /// The entry or null; never adds.
   StringTableEntry lookup(const char* text, bool caseSensitive = false);
   /// The entry whose text is exactly the first n characters of text, or null.
   StringTableEntry lookupn(const char* text, S32 n, bool caseSensitive = false);

   static U32 hashString(const char* text);
   static U32 hashStringn(const char* text, S32 n);

   void resize(U32 newBucketCount);

   U32 getBucketCount() const { return mBucketCount; }
   U32 getItemCount() const { return mItemCount; }
   /// Bytes of the entries' texts, terminators included.
   U64 getByteCount() const { return mByteCount; }

private:
   struct Node
   {
      const char* val;
      Node* next;
      U32 hash; // hashString of val: names sharing a bucket are mostly told apart by it alone
      U32 len;  // characters of val: a match of the same spelling is one block compare
   };

   static U32 smCreations;

   Node** mBuckets = nullptr;
   U32 mBucketCount = 0;
   U32 mItemCount = 0;
   U64 mByteCount = 0;
   DataChunker mMempool;

   /// Whether the node's text is the len characters of text (without regard to case unless asked).
   static bool nodeMatches(const Node& node, const char* text, U32 len, U32 hash, bool caseSensitive);
};

/// The global table, made by StringTableImpl::create at start-up (and on first use by tests).
extern StringTableImpl* StringTable;
