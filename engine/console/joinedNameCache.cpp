#include "console/joinedNameCache.h"
#include <cstring>

StringTableEntry JoinedNameCache::intern(const char* text)
{
   if (mTable != StringTableImpl::getCreations())
   {
      for (Slot& slot : mSlots)
         slot.name = nullptr;
      mTable = StringTableImpl::getCreations();
   }
   const size_t len = std::strlen(text);
   if (len > MaxLength)
      return StringTable->insert(text);
   // The text zero-filled to whole words is the key: hashed and compared a word at a time.
   U64 key[Words] = {};
   std::memcpy(key, text, len);
   const U32 used = U32(len / 8 + 1);
   U64 hash = len;
   for (U32 i = 0; i < used; i++)
      hash = (hash ^ key[i]) * 0x9E3779B97F4A7C15ull;
   Slot& slot = mSlots[(hash >> 40) & (Slots - 1)];
   if (slot.name && slot.len == len)
   {
      U32 i = 0;
      while (i < used && slot.text[i] == key[i])
         i++;
      if (i == used)
         return slot.name;
   }
   slot.name = StringTable->insert(text);
   slot.len = len;
   std::memcpy(slot.text, key, sizeof(key));
   return slot.name;
}
