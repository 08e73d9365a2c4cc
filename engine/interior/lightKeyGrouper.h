// LightKeyGrouper: hands the triggerable lights of an interior instance out to a few network
// dirty bits. Keys (detail << 16 | light index) are added in order; key position p belongs to
// the group of bit first + p mod n, n being the number of bits, so the groups take the keys
// round-robin. A change of a light marks its group's bit; an update then carries every light of
// each marked group.
#pragma once

#include "core/vector.h"

class LightKeyGrouper
{
public:
   enum
   {
      /// Triggerable lights a detail level may have: a light's index takes the key's low 16
      /// bits (an interior record with more is refused at load).
      MaxLightsPerDetail = 0xFFFF,
   };

   LightKeyGrouper(U32 firstBit, U32 lastBit);

   static U32 makeKey(U32 detail, U32 light) { return detail << 16 | light; }

   void addKey(U32 key) { mKeys.push_back(key); }
   /// The dirty bit of the key's group; 0 for a key not added.
   U32 getKeyMask(U32 key) const;

   U32 getFirstBit() const { return mFirstBit; }
   U32 getLastBit() const { return mLastBit; }
   /// Whether the group of the bit holds a key: the bit lies in the range and its first
   /// position is below the key count.
   bool hasGroup(U32 bit) const { return bit >= mFirstBit && bit <= mLastBit && bit - mFirstBit < mKeys.size(); }
   /// The keys of a group, in key order.
   U32 getGroupSize(U32 bit) const;
   U32 getGroupKey(U32 bit, U32 i) const { return mKeys[bit - mFirstBit + i * groupCount()]; }

private:
   U32 groupCount() const { return mLastBit - mFirstBit + 1; }

   U32 mFirstBit;
   U32 mLastBit;
   Vector<U32> mKeys;
};
