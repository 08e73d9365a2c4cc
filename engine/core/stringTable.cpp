#include "core/stringTable.h"
#include "platform/platform.h"

_StringTable* StringTable = nullptr;

namespace
{
// (lower(b) * lower(b)) mod 256: folding 'A'-'Z' onto 'a'-'z' makes texts that differ only in
// letter case hash alike, so one chain serves case-sensitive and case-insensitive searches.
struct HashTable
{
   U8 table[256];
   HashTable()
   {
      for (U32 b = 0; b < 256; b++)
      {
         U32 lower = (b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b;
         table[b] = U8((lower * lower) & 0xFF);
      }
   }
};

const U8* charHashTable()
{
   static const HashTable sTable;
   return sTable.table;
}

bool namesMatch(const char* stored, const char* text, bool caseSensitive)
{
   return caseSensitive ? Platform::strcmp(stored, text) == 0 : Platform::stricmp(stored, text) == 0;
}
} // namespace

U32 _StringTable::hashString(const char* text)
{
   const U8* table = charHashTable();
   U32 h = 0;
   for (const U8* p = reinterpret_cast<const U8*>(text); *p; p++)
      h = (h << 1) ^ table[*p];
   return h;
}

U32 _StringTable::hashStringn(const char* text, S32 n)
{
   const U8* table = charHashTable();
   U32 h = 0;
   for (const U8* p = reinterpret_cast<const U8*>(text); *p && n > 0; p++, n--)
      h = (h << 1) ^ table[*p];
   return h;
}

_StringTable::_StringTable() : mMempool(DataChunker::ChunkSize)
{
   mBucketCount = InitialBuckets;
   mBuckets = static_cast<Node**>(Memory::malloc(mBucketCount * sizeof(Node*)));
   for (U32 i = 0; i < mBucketCount; i++)
      mBuckets[i] = nullptr;
}

_StringTable::~_StringTable()
{
   Memory::free(mBuckets);
}

void _StringTable::create()
{
   if (!StringTable)
      StringTable = new _StringTable;
}

void _StringTable::destroy()
{
   delete StringTable;
   StringTable = nullptr;
}

StringTableEntry _StringTable::insert(const char* text, bool caseSensitive)
{
   Node** walk = &mBuckets[hashString(text) % mBucketCount];
   for (; *walk; walk = &(*walk)->next)
      if (namesMatch((*walk)->val, text, caseSensitive))
         return (*walk)->val;

   const size_t len = Platform::strlen(text);
   Node* node = static_cast<Node*>(mMempool.alloc(sizeof(Node)));
   char* copy = static_cast<char*>(mMempool.alloc(S32(len + 1)));
   Platform::memcpy(copy, text, len + 1);
   node->val = copy;
   node->next = nullptr;
   *walk = node;
   mItemCount++;

   if (mItemCount > 2 * mBucketCount)
      resize(4 * mBucketCount - 1);
   return copy;
}

StringTableEntry _StringTable::insertn(const char* text, S32 n, bool caseSensitive)
{
   char buf[256];
   if (n > 255)
      n = 255;
   if (n < 0)
      n = 0;
   Platform::strncpy(buf, text, size_t(n));
   buf[n] = 0;
   return insert(buf, caseSensitive);
}

StringTableEntry _StringTable::lookup(const char* text, bool caseSensitive)
{
   for (Node* walk = mBuckets[hashString(text) % mBucketCount]; walk; walk = walk->next)
      if (namesMatch(walk->val, text, caseSensitive))
         return walk->val;
   return nullptr;
}

StringTableEntry _StringTable::lookupn(const char* text, S32 n, bool caseSensitive)
{
   for (Node* walk = mBuckets[hashStringn(text, n) % mBucketCount]; walk; walk = walk->next)
   {
      const bool prefix = caseSensitive ? Platform::strncmp(walk->val, text, size_t(n)) == 0
                                        : Platform::strnicmp(walk->val, text, size_t(n)) == 0;
      if (prefix && Platform::strlen(walk->val) == size_t(n))
         return walk->val;
   }
   return nullptr;
}

void _StringTable::resize(U32 newBucketCount)
{
   // Unlink everything onto one list (which reverses the order), then push each node onto the
   // head of its new bucket: nodes sharing a bucket keep their order, so the first spelling
   // of a name stays first.
   Node* all = nullptr;
   for (U32 i = 0; i < mBucketCount; i++)
   {
      Node* walk = mBuckets[i];
      while (walk)
      {
         Node* next = walk->next;
         walk->next = all;
         all = walk;
         walk = next;
      }
   }
   mBuckets = static_cast<Node**>(Memory::realloc(mBuckets, newBucketCount * sizeof(Node*)));
   for (U32 i = 0; i < newBucketCount; i++)
      mBuckets[i] = nullptr;
   mBucketCount = newBucketCount;
   while (all)
   {
      Node* next = all->next;
      Node** head = &mBuckets[hashString(all->val) % mBucketCount];
      all->next = *head;
      *head = all;
      all = next;
   }
}
