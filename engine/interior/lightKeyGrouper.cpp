/*
 * Finds a key's dirty bit by linear search and a group's size by arithmetic alone.
 */
#include "interior/lightKeyGrouper.h"

LightKeyGrouper::LightKeyGrouper(U32 firstBit, U32 lastBit) : mFirstBit(firstBit), mLastBit(lastBit) {}

U32 LightKeyGrouper::getKeyMask(U32 key) const
{
   for (U32 p = 0; p < mKeys.size(); p++)
      if (mKeys[p] == key)
         return 1u << (mFirstBit + p % groupCount());
   return 0;
}

U32 LightKeyGrouper::getGroupSize(U32 bit) const
{
   if (!hasGroup(bit))
      return 0;
   const U32 first = bit - mFirstBit;
   // With 7 keys in 3 groups, first 1 gives 8 / 3 = 2: positions 1 and 4.
   return (mKeys.size() - first + groupCount() - 1) / groupCount();
}
