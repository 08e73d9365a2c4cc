/*
 * Fills, copies and scans a square field of values that the register allocates and frees itself,
 * and builds the table of index steps with which neighbours are read across the wrapped edges.
 */
#include "editor/heightRegister.h"

#include "core/bitStream.h"

#include <cstring>

HeightRegister::HeightRegister(S32 number, U32 side)
   : mNumber(number), mSide(side), mShift(U32(getBinLog2(side))), mValues(new F32[side * side])
{
   clear();
}

HeightRegister::~HeightRegister() { delete[] mValues; }

void HeightRegister::clear() { std::memset(mValues, 0, sizeof(F32) * getCellCount()); }

void HeightRegister::copyFrom(const HeightRegister& other)
{
   if (&other != this)
      std::memcpy(mValues, other.mValues, sizeof(F32) * getCellCount());
}

void HeightRegister::getMinMax(F32* min, F32* max) const
{
   F32 low = mValues[0], high = mValues[0];
   const U32 count = getCellCount();
   for (U32 i = 1; i < count; i++)
   {
      const F32 v = mValues[i];
      if (v < low)
         low = v;
      if (v > high)
         high = v;
   }
   *min = low;
   *max = high;
}

void RegisterNeighbours::build(U32 side)
{
   mMask = side - 1;
   const S32 row = S32(side);
   // At the left edge the previous column is the far end of the same row, so with a side of 256
   // the step is +255 instead of -1; at the right edge the next column is -255 away. Rows do the
   // same in steps of a whole row.
   const S32 mask = S32(mMask);
   // Per edge case the step to the previous and the next column (or row).
   const S32 columnBack[3] = {mask, -1, -1}, columnOn[3] = {1, 1, -mask};
   const S32 rowBack[3] = {mask * row, -row, -row}, rowOn[3] = {row, row, -mask * row};
   for (U32 cy = 0; cy < 3; cy++)
      for (U32 cx = 0; cx < 3; cx++)
      {
         S32* offsets = mOffsets + 9 * (3 * cy + cx);
         const S32 dy[3] = {rowBack[cy], 0, rowOn[cy]};
         const S32 dx[3] = {columnBack[cx], 0, columnOn[cx]};
         for (U32 j = 0; j < 3; j++)
            for (U32 i = 0; i < 3; i++)
               offsets[3 * j + i] = dy[j] + dx[i];
      }
}
