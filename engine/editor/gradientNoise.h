// GradientNoise: the terraformer's 2D gradient noise. A seed builds a permutation of 0..255 and
// 256 unit gradients from the noise's own Park-Miller generator; the noise at a point blends the
// gradients of its lattice cell's four corners with a smooth step, and a period wraps the
// lattice so that a register of any power-of-two side tiles without a seam. turbulenceSum adds
// the absolute noise of halving scales.
//
// Everything is F32 in one fixed order, so a seed gives the same values on every machine.
#pragma once

#include "math/mPoint.h"
#include "math/mRandom.h"
#include "platform/types.h"

class GradientNoise
{
public:
   /// Table entries: 256 and the first 258 again, so that lattice indices up to 511 need no wrap.
   static constexpr U32 TableSize = 514;

   /// Until the first seeding every value is 0.
   GradientNoise();

   /// Builds the tables for the seed; nothing when the last seeding used the same seed.
   void setSeed(S32 seed);
   /// The noise at (x, y) for coordinates of at least 0, the lattice repeating every period
   /// cells (a period below 1 counts as 1).
   F32 noise(F32 x, F32 y, S32 period) const;
   /// The sum of |noise| / s at (x s, y s) with period trunc(s), for s = scale and halved while
   /// at least 3 (scales 32, 16, 8 and 4 for 32).
   F32 turbulenceSum(F32 x, F32 y, F32 scale) const;

   const S32* getPermutation() const { return mPermutation; }
   const Point2F* getGradients() const { return mGradients; }

private:
   void build();

   S32 mPermutation[TableSize];
   Point2F mGradients[TableSize];
   MRandomLCG mRandom;
   S32 mSeed = 0;
   bool mSeeded = false;
};
