// HeightRegister: one of the terraformer's square fields of F32 values, side a power of two,
// row-major (column x and row y at x + (y << shift)). Coordinates wrap, so a register is a torus:
// every read of (x, y) takes both modulo the side through the register's own mask.
//
// RegisterNeighbours: the 81 index offsets that walk the 3 x 3 neighbourhood of any cell of a
// register of one side without a wrap test per read: nine cases (x at the left edge, inside, at
// the right edge, times the same for y), each giving the nine offsets in the order (x-1, y-1),
// (x, y-1), (x+1, y-1), (x-1, y), (x, y), (x+1, y), (x-1, y+1), (x, y+1), (x+1, y+1). The
// terraformer's registers all share one table.
#pragma once

#include "platform/types.h"

class HeightRegister
{
public:
   /// A register of side x side zeros; side is a power of two of at least 2.
   HeightRegister(S32 number, U32 side);
   ~HeightRegister();
   HeightRegister(const HeightRegister&) = delete;
   HeightRegister& operator=(const HeightRegister&) = delete;

   S32 getNumber() const { return mNumber; }
   U32 getSide() const { return mSide; }
   U32 getMask() const { return mSide - 1; }
   U32 getShift() const { return mShift; }
   U32 getCellCount() const { return mSide * mSide; }

   /// The index of (x, y), both wrapped.
   U32 index(S32 x, S32 y) const { return (U32(x) & getMask()) + ((U32(y) & getMask()) << mShift); }
   F32& at(S32 x, S32 y) { return mValues[index(x, y)]; }
   F32 at(S32 x, S32 y) const { return mValues[index(x, y)]; }
   F32* values() { return mValues; }
   const F32* values() const { return mValues; }

   void clear();
   /// Every value of another register of the same side.
   void copyFrom(const HeightRegister& other);
   /// The smallest and largest value, in one pass.
   void getMinMax(F32* min, F32* max) const;

private:
   S32 mNumber;
   U32 mSide;
   U32 mShift;
   F32* mValues;
};

class RegisterNeighbours
{
public:
   /// The table for registers of this side.
   void build(U32 side);
   /// The nine offsets of cell (x, y), which lie inside the register.
   const S32* of(U32 x, U32 y) const { return mOffsets + 9 * (3 * edgeCase(y) + edgeCase(x)); }
   /// The nine values around (x, y), in the neighbourhood order.
   void read(const HeightRegister& reg, U32 x, U32 y, F32 out[9]) const
   {
      const S32* offsets = of(x, y);
      const F32* centre = reg.values() + reg.index(S32(x), S32(y));
      for (U32 k = 0; k < 9; k++)
         out[k] = centre[offsets[k]];
   }

private:
   U32 edgeCase(U32 coordinate) const { return coordinate == 0 ? 0 : (coordinate == mMask ? 2 : 1); }

   S32 mOffsets[81] = {};
   U32 mMask = 0;
};
