#include "lightingSystem/qfLightMap.h"
#include "lightingSystem/qfStaticMeshOccluder.h"
#include "platform/platform.h"

U32 qfLightMap::smLargestCandidateCount = 0;

qfLightMap::qfLightMap(U32 width, U32 height) : mWidth(width), mHeight(height), mLexels(new Lexel[U64(width) * height])
{
}

qfLightMap::~qfLightMap()
{
   delete[] mLexels;
}

void qfLightMap::filterLexels()
{
   if (mWidth < 3 || mHeight < 3)
      return;
   const U64 count = U64(mWidth) * mHeight;
   Lexel* source = new Lexel[count];
   Platform::memcpy(source, mLexels, count * sizeof(Lexel));
   const F32 corner = 0.1f, edge = 0.125f, centre = 0.1f;
   for (U32 row = 1; row + 1 < mHeight; row++)
   {
      const Lexel* above = source + (row - 1) * mWidth;
      const Lexel* here = source + row * mWidth;
      const Lexel* below = source + (row + 1) * mWidth;
      for (U32 column = 1; column + 1 < mWidth; column++)
      {
         Lexel& out = mLexels[row * mWidth + column];
         auto smooth = [&](F32 Lexel::*channel) {
            return (above[column - 1].*channel + above[column + 1].*channel + below[column - 1].*channel +
                    below[column + 1].*channel) * corner +
                   (above[column].*channel + below[column].*channel + here[column - 1].*channel +
                    here[column + 1].*channel) * edge +
                   here[column].*channel * centre;
         };
         out.red = smooth(&Lexel::red);
         out.green = smooth(&Lexel::green);
         out.blue = smooth(&Lexel::blue);
      }
   }
   delete[] source;
}

void qfLightMap::fillSkippedLexels(U32 mask)
{
   if (mask == 0)
      return;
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
