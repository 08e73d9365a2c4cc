// TSKeyIndexMap: 64-bit keys to dense indices 0, 1, 2, ... in the order the keys were first
// inserted; an open-addressing table in one block, so that building the collision data of a
// hull of thousands of faces allocates a few blocks rather than a node per key.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class TSKeyIndexMap
{
public:
   /// Room for about count keys without growing.
   explicit TSKeyIndexMap(U32 count = 0) { grow(count); }

   /// The key's index; a key not seen before gets the next index and inserted is set.
   U32 insert(U64 key, bool& inserted)
   {
      if ((mCount + 1) * 2 > mSlots.size())
         grow(mCount + 1);
      U32 at = slotOf(key);
      while (mSlots[at].index != Empty)
      {
         if (mSlots[at].key == key)
         {
            inserted = false;
            return mSlots[at].index;
         }
         at = (at + 1) & (mSlots.size() - 1);
      }
      mSlots[at] = {key, mCount};
      inserted = true;
      return mCount++;
   }
   U32 size() const { return mCount; }

private:
   static constexpr U32 Empty = 0xFFFFFFFF;
   struct Slot
   {
      U64 key;
      U32 index;
   };

   U32 slotOf(U64 key) const
   {
      key ^= key >> 33;
      key *= 0xff51afd7ed558ccdull;
      key ^= key >> 33;
      return U32(key) & (mSlots.size() - 1);
   }
   void grow(U32 count)
   {
      U32 slots = 16;
      while (slots < count * 2)
         slots *= 2;
      if (slots <= mSlots.size())
         return;
      Vector<Slot> old;
      old.swap(mSlots);
      mSlots.setSize(slots);
      for (Slot& slot : mSlots)
         slot.index = Empty;
      for (const Slot& slot : old)
         if (slot.index != Empty)
         {
            U32 at = slotOf(slot.key);
            while (mSlots[at].index != Empty)
               at = (at + 1) & (mSlots.size() - 1);
            mSlots[at] = slot;
         }
   }

   Vector<Slot> mSlots;
   U32 mCount = 0;
};
