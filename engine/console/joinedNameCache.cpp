/*
 * Fills the slot that JoinedNameCache::find missed: the text is keyed again, interned and stored,
 * while a text too long for a slot gives null.
 */
#include "console/joinedNameCache.h"
#include <cstring>

JoinedNameCache::Slot* JoinedNameCache::findAgain(const char* text, U32 len)
{
   if (len > MaxLength)
      return nullptr;
   U64 key[Words];
   const U32 count = TextKey::make(text, len, key);
   // The words TextKey::make gave the slot's text.
   const auto hashOf = [](const Slot& s) { return TextKey::hash(s.key, s.len < 8 ? 1 : (s.len + 7) / 8, s.len); };
   // Must come before the probe: growing or emptying the table frees the slots a pointer found
   // earlier would refer to.
   mSlots.makeRoom(hashOf);
   Slot* const slot = mSlots.probe(TextKey::hash(key, count, len), [&](const Slot& s) {
      return s.len == len && TextKey::same(s.key, key, count);
   });
   if (!slot->empty())
      return slot;
   mSlots.added();
   slot->name = StringTable->insert(text);
   slot->global = nullptr;
   slot->removals = 0;
   slot->len = len;
   std::memcpy(slot->key, key, count * sizeof(U64));
   return slot;
}
