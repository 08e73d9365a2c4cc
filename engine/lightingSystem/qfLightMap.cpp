/*
 * Holds the lexel grid of a light map, in memory of its own or in a list lent by the caller, and
 * runs the smoothing and filling passes over it. Smoothing reads from a copy, so a lexel already
 * smoothed does not feed into its neighbours, while filling works in place because its source
 * lexels are never written. The candidate count is static and shared by the maps until freeScratch
 * sets it back to 0.
 */
#include "lightingSystem/qfLightMap.h"
#include "lightingSystem/qfStaticMeshOccluder.h"
#include "platform/platform.h"

U32 qfLightMap::smLargestCandidateCount = 0;

qfLightMap::qfLightMap(U32 width, U32 height, Vector<Lexel>* storage)
   : mWidth(width), mHeight(height), mLexels(nullptr), mOwnsLexels(storage == nullptr)
{
   if (mOwnsLexels)
   {
      mLexels = new Lexel[U64(width) * height];
      return;
   }
   storage->setSize(width * height);
   // Lent storage may still hold the lexels of the map before, so they are set to zero like the
   // ones new[] makes.
   for (Lexel& lexel : *storage)
      lexel = Lexel();
   mLexels = storage->address();
}

qfLightMap::~qfLightMap()
{
   if (mOwnsLexels)
      delete[] mLexels;
}

void qfLightMap::filterLexels()
{
   Vector<Lexel> copy;
   filterLexels(copy);
}

void qfLightMap::filterLexels(Vector<Lexel>& copy)
{
   if (mWidth < 3 || mHeight < 3)
      return;
   const U32 count = mWidth * mHeight;
   copy.setSize(count);
   Platform::memcpy(copy.address(), mLexels, U64(count) * sizeof(Lexel));
   const Lexel* source = copy.address();
   for (U32 row = 1; row + 1 < mHeight; row++)
      for (U32 column = 1; column + 1 < mWidth; column++)
         mLexels[row * mWidth + column] = filteredLexel(source, column, row);
}

qfLightMap::Lexel qfLightMap::filteredLexel(const Lexel* grid, U32 column, U32 row) const
{
   const Lexel& here = grid[row * mWidth + column];
   if (row == 0 || column == 0 || row + 1 >= mHeight || column + 1 >= mWidth)
      return here;
   const Lexel* above = grid + (row - 1) * mWidth;
   const Lexel* middle = grid + row * mWidth;
   const Lexel* below = grid + (row + 1) * mWidth;
   // The weights add up to 4 x 0.1 + 4 x 0.125 + 0.1 = 1, so an evenly lit area keeps its
   // brightness.
   const F32 corner = 0.1f, edge = 0.125f, centre = 0.1f;
   auto smooth = [&](F32 Lexel::*channel) {
      return (above[column - 1].*channel + above[column + 1].*channel + below[column - 1].*channel +
              below[column + 1].*channel) * corner +
             (above[column].*channel + below[column].*channel + middle[column - 1].*channel +
              middle[column + 1].*channel) * edge +
             middle[column].*channel * centre;
   };
   Lexel out = here;
   out.red = smooth(&Lexel::red);
   out.green = smooth(&Lexel::green);
   out.blue = smooth(&Lexel::blue);
   return out;
}

void qfLightMap::fillSkippedLexels(U32 mask)
{
   if (mask == 0)
      return;
   // With mask 3, row 6 and column 5 copy from row 4 and column 4. The mask has to be a power of
   // two less one, or clearing its bits would not find the block's corner.
   for (U32 row = 0; row < mHeight; row++)
      for (U32 column = 0; column < mWidth; column++)
         if ((row & mask) || (column & mask))
            mLexels[row * mWidth + column] = mLexels[(row & ~mask) * mWidth + (column & ~mask)];
}

U32 qfLightMap::lexelMask(S32 quality)
{
   return quality == 1 ? 1 : quality == 2 ? 3 : 0;
}

void qfLightMap::freeScratch()
{
   smLargestCandidateCount = 0;
   qfStaticMeshOccluder::freeAll();
}

void qfLightMap::noteCandidateCount(U32 count)
{
   smLargestCandidateCount = getMax(smLargestCandidateCount, count);
}
