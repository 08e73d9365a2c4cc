#include "console/joinedNameCache.h"
#include <cstring>

U32 JoinedNameCache::keyOf(const char* text, U32 len, U64* key)
{
   if (len < 8)
   {
      U64 word = 0;
      std::memcpy(&word, text, len);
      key[0] = word;
      return 1;
   }
   const U32 count = (len + 7) / 8;
   for (U32 i = 0; i + 1 < count; i++)
      std::memcpy(&key[i], text + i * 8, 8);
   std::memcpy(&key[count - 1], text + len - 8, 8);
   return count;
}

JoinedNameCache::Slot* JoinedNameCache::find(const char* text, U32 len)
{
   if (mTable != StringTableImpl::getCreations())
   {
      for (Slot& slot : mSlots)
         slot.name = nullptr;
      mTable = StringTableImpl::getCreations();
   }
   if (len > MaxLength)
      return nullptr;
   U64 key[Words];
   const U32 count = keyOf(text, len, key);
   U64 hash = len;
   for (U32 i = 0; i < count; i++)
      hash = (hash ^ key[i]) * 0x9E3779B97F4A7C15ull;
   // The top bits: only they depend on every bit of every word.
   Slot& slot = mSlots[hash >> (64 - SlotBits)];
   if (slot.name && slot.len == len)
   {
      U32 i = 0;
      while (i < count && slot.key[i] == key[i])
         i++;
      if (i == count)
         return &slot;
   }
   slot.name = StringTable->insert(text);
   slot.global = nullptr;
   slot.len = len;
   std::memcpy(slot.key, key, count * sizeof(U64));
   return &slot;
}
