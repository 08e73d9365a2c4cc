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
   Slot& slot = slotOf(key, count, len);
   if (slot.name && slot.len == len && TextKey::same(slot.key, key, count))
      return &slot;
   slot.name = StringTable->insert(text);
   slot.global = nullptr;
   slot.len = len;
   std::memcpy(slot.key, key, count * sizeof(U64));
   return &slot;
}
