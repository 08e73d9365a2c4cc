/*
 * Fills a permutation table and a gradient table from one random stream, then only reads them.
 * setSeed has to come first, since the constructor's zero gradients make every result 0. noise
 * looks up four corner gradients through the permutation, and turbulenceSum calls it once for each
 * scale.
 */
#include "editor/gradientNoise.h"

#include "math/mMathFn.h"

GradientNoise::GradientNoise() : mRandom(0)
{
   for (U32 i = 0; i < TableSize; i++)
   {
      mPermutation[i] = 0;
      mGradients[i].set(0.0f, 0.0f);
   }
}

void GradientNoise::setSeed(S32 seed)
{
   // The flag matters for seed 0, which equals the initial mSeed and would otherwise never build
   // the tables.
   if (mSeeded && seed == mSeed)
      return;
   mSeeded = true;
   mSeed = seed;
   build();
}

void GradientNoise::build()
{
   mRandom.setSeed(mSeed);
   for (U32 i = 0; i < 256; i++)
   {
      mPermutation[i] = S32(i);
      const F32 u = mRandom.randF();
      const F32 v = mRandom.randF();
      const F32 x = 2.0f * u - 1.0f;
      const F32 y = 2.0f * v - 1.0f;
      const F32 length = mSqrt(x * x + y * y);
      // Two draws of exactly one half give no direction: that gradient points along x.
      if (length == 0.0f)
         mGradients[i].set(1.0f, 0.0f);
      else
         mGradients[i].set(x / length, y / length);
   }
   // The shuffle continues the stream after the 512 gradient draws, so moving or adding a draw
   // changes the noise of every seed. Swapping keeps each number present once.
   for (U32 i = 255; i > 0; i--)
   {
      const U32 j = U32(mRandom.randI()) & 255;
      const S32 swap = mPermutation[i];
      mPermutation[i] = mPermutation[j];
      mPermutation[j] = swap;
   }
   // The copy must follow the shuffle. In noise, a permutation value plus a row can reach 255 +
   // 255 = 510.
   for (U32 k = 0; k < 258; k++)
   {
      mPermutation[256 + k] = mPermutation[k];
      mGradients[256 + k] = mGradients[k];
   }
}

F32 GradientNoise::noise(F32 x, F32 y, S32 period) const
{
   if (period < 1)
      period = 1;
   const S32 ix = mF32ToS32(x);
   const S32 iy = mF32ToS32(y);
   const F32 rx = x - F32(ix);
   const F32 ry = y - F32(iy);
   // With period 4, cell 3 takes its right corner from (4 & 255) % 4 = column 0, which closes the
   // seam.
   const S32 i = mPermutation[(ix & 255) % period];
   const S32 j = mPermutation[((ix + 1) & 255) % period];
   const S32 cy0 = (iy & 255) % period;
   const S32 cy1 = ((iy + 1) & 255) % period;
   const Point2F& g00 = mGradients[mPermutation[i + cy0]];
   const Point2F& g10 = mGradients[mPermutation[j + cy0]];
   const Point2F& g01 = mGradients[mPermutation[i + cy1]];
   const Point2F& g11 = mGradients[mPermutation[j + cy1]];
   const F32 sx = rx * rx * (3.0f - 2.0f * rx);
   const F32 sy = ry * ry * (3.0f - 2.0f * ry);
   const F32 d00 = g00.x * rx + g00.y * ry;
   const F32 a = d00 + sx * (g10.x * (rx - 1.0f) + g10.y * ry - d00);
   const F32 d01 = g01.x * rx + g01.y * (ry - 1.0f);
   const F32 b = d01 + sx * (g11.x * (rx - 1.0f) + g11.y * (ry - 1.0f) - d01);
   return a + sy * (b - a);
}

F32 GradientNoise::turbulenceSum(F32 x, F32 y, F32 scale) const
{
   F32 sum = 0.0f;
   for (F32 s = scale; s >= 3.0f; s = s / 2.0f)
      sum += mFabs(noise(x * s, y * s, mF32ToS32(s))) / s;
   return sum;
}
