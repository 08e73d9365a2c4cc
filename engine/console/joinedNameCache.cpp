#include "console/joinedNameCache.h"
#include <cstring>

JoinedNameCache::Slot* JoinedNameCache::findAgain(const char* text, U32 len)
{
   if (len > MaxLength)
      return nullptr;
   if (mTable != StringTableImpl::getCreations())
   {
      for (Slot& slot : mSlots)
         slot.name = nullptr;
      mTable = StringTableImpl::getCreations();
   }
   U64 key[Words];
   const U32 count = TextKey::make(text, len, key);
   Slot* const set = setOf(key, count, len);
   for (U32 way = 0; way < Ways; way++)
      if (set[way].name && set[way].len == len && TextKey::same(set[way].key, key, count))
         return &set[way];
   for (U32 way = Ways - 1; way > 0; way--)
      set[way] = set[way - 1];
   Slot& slot = set[0];
   slot.name = StringTable->insert(text);
   slot.global = nullptr;
   slot.len = len;
   std::memcpy(slot.key, key, count * sizeof(U64));
   return &slot;
}
