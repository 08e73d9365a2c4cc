#include "core/stringTable.h"
#include "platform/platform.h"

StringTableImpl* StringTable = nullptr;

namespace
{
/// 'A'-'Z' mapped onto 'a'-'z', every other byte unchanged: the comparison ignoring case of
/// the C locale, which the engine never leaves.
constexpr U8 foldByte(U32 b)
{
   return U8((b >= 'A' && b <= 'Z') ? b + ('a' - 'A') : b);
}

/// The fold of every byte, made by the compiler, so no call pays for a first-use check.
struct CharTables
{
   U8 fold[256];
   constexpr CharTables() : fold()
   {
      for (U32 b = 0; b < 256; b++)
         fold[b] = foldByte(b);
   }
};
constexpr CharTables kChars;

/// The hash walks the folded bytes (so texts that differ only in letter case hash alike, and
/// one chain serves case-sensitive and case-insensitive searches): each byte is mixed in by an
/// xor and a multiply, and a last round spreads the high bits over the low ones that pick the
/// bucket. Short names of a few letters take values all over the range. The hash stays in this
/// process: no file or peer sees it.
constexpr U32 HashSeed = 2166136261u;
constexpr U32 HashPrime = 16777619u;

inline U32 hashStep(U32 h, U8 b)
{
   return (h ^ kChars.fold[b]) * HashPrime;
}

inline U32 hashFinish(U32 h)
{
   h ^= h >> 16;
   h *= 0x7FEB352Du;
   h ^= h >> 15;
   return h;
}

/// Whether the stored text is exactly the first n characters of text (which holds no
/// terminator among them).
inline bool prefixMatches(const char* stored, const char* text, S32 n, bool caseSensitive)
{
   const U8* a = reinterpret_cast<const U8*>(stored);
   const U8* b = reinterpret_cast<const U8*>(text);
   for (S32 i = 0; i < n; i++)
      if (a[i] != b[i] && (caseSensitive || kChars.fold[a[i]] != kChars.fold[b[i]]))
         return false; // also where the stored text ends early: its terminator meets a character
   return a[n] == 0;
}

/// hashString of text, its length measured in the same pass.
U32 hashMeasured(const char* text, U32& len)
{
   U32 h = HashSeed;
   const U8* p = reinterpret_cast<const U8*>(text);
   for (; *p; p++)
      h = hashStep(h, *p);
   len = U32(p - reinterpret_cast<const U8*>(text));
   return hashFinish(h);
}
} // namespace

U32 StringTableImpl::hashString(const char* text)
{
   U32 len;
   return hashMeasured(text, len);
}

bool StringTableImpl::nodeMatches(const Node& node, const char* text, U32 len, U32 hash, bool caseSensitive)
{
   if (node.hash != hash || node.len != len)
      return false;
   if (Platform::memcmp(node.val, text, len) == 0)
      return true;
   return !caseSensitive && prefixMatches(node.val, text, S32(len), false);
}

U32 StringTableImpl::hashStringn(const char* text, S32 n)
{
   U32 h = HashSeed;
   for (const U8* p = reinterpret_cast<const U8*>(text); *p && n > 0; p++, n--)
      h = hashStep(h, *p);
   return hashFinish(h);
}

StringTableImpl::StringTableImpl() : mMempool(DataChunker::ChunkSize)
{
   mBucketCount = InitialBuckets;
   mBuckets = static_cast<Node**>(Memory::malloc(mBucketCount * sizeof(Node*)));
   for (U32 i = 0; i < mBucketCount; i++)
      mBuckets[i] = nullptr;
}

StringTableImpl::~StringTableImpl()
{
   Memory::free(mBuckets);
}

U32 StringTableImpl::smCreations = 0;

void StringTableImpl::create()
{
   if (!StringTable)
   {
      StringTable = new StringTableImpl;
      smCreations++;
   }
}

void StringTableImpl::destroy()
{
   delete StringTable;
   StringTable = nullptr;
}

StringTableEntry StringTableImpl::insert(const char* text, bool caseSensitive)
{
   U32 len;
   const U32 hash = hashMeasured(text, len);
   Node** walk = &mBuckets[hash % mBucketCount];
   for (; *walk; walk = &(*walk)->next)
      if (nodeMatches(**walk, text, len, hash, caseSensitive))
         return (*walk)->val;

   Node* node = static_cast<Node*>(mMempool.alloc(sizeof(Node)));
   char* copy = static_cast<char*>(mMempool.alloc(S32(len + 1)));
   Platform::memcpy(copy, text, len + 1);
   node->val = copy;
   node->next = nullptr;
   node->hash = hash;
   node->len = len;
   *walk = node;
   mItemCount++;
   mByteCount += len + 1;

   if (mItemCount > 2 * mBucketCount)
      resize(4 * mBucketCount - 1);
   return copy;
}

StringTableEntry StringTableImpl::insertn(const char* text, S32 n, bool caseSensitive)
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

StringTableEntry StringTableImpl::lookup(const char* text, bool caseSensitive)
{
   U32 len;
   const U32 hash = hashMeasured(text, len);
   for (Node* walk = mBuckets[hash % mBucketCount]; walk; walk = walk->next)
      if (nodeMatches(*walk, text, len, hash, caseSensitive))
         return walk->val;
   return nullptr;
}

StringTableEntry StringTableImpl::lookupn(const char* text, S32 n, bool caseSensitive)
{
   // One pass hashes the n characters and finds a terminator among them, which no entry can
   // match (an entry's text would have to end there, short of n characters).
   if (n < 0)
      return nullptr;
   U32 h = HashSeed;
   const U8* p = reinterpret_cast<const U8*>(text);
   for (S32 i = 0; i < n; i++)
   {
      if (!p[i])
         return nullptr;
      h = hashStep(h, p[i]);
   }
   h = hashFinish(h);
   for (Node* walk = mBuckets[h % mBucketCount]; walk; walk = walk->next)
      if (nodeMatches(*walk, text, U32(n), h, caseSensitive))
         return walk->val;
   return nullptr;
}

void StringTableImpl::resize(U32 newBucketCount)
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
      Node** head = &mBuckets[all->hash % mBucketCount];
      all->next = *head;
      *head = all;
      all = next;
   }
}
