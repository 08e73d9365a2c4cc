// The terraformer's generators: fractal noise, ridged fractal noise, sine patterns and canyons.
// Rows are the outer loop and columns the inner one; every step is F32 in the order written.
#include "editor/filterCurve.h"
#include "editor/terraformer.h"
#include "math/mMathFn.h"

namespace
{
/// Octave weights (2^o)^-h for o = 0..octaves.
void octaveWeights(F32 h, S32 octaves, F32* weights)
{
   // With h = 1 the weights are 1, 0.5, 0.25 and so on; with h = 0 they are all 1. The loop
   // includes the last index, so the array needs octaves + 1 entries.
   F32 frequency = 1.0f;
   for (S32 o = 0; o <= octaves; o++)
   {
      weights[o] = mPow(frequency, -h);
      frequency = frequency * 2.0f;
   }
}

constexpr S32 MaxOctaves = 5;
} // namespace

// Adds up octaves of noise, each at twice the frequency of the one before. Higher roughness lowers
// h and lets the fine octaves count more. The sum is left unscaled.
void Terraformer::fBm(S32 dst, F32 frequency, F32 roughness, S32 detail, S32 seed)
{
   mNoise.setSeed(seed);
   F32 p = mClampF(frequency, 1.0f, 128.0f);
   const F32 h = 1.0f - mClampF(roughness, 0.0f, 1.0f);
   const S32 octaves = mClamp(detail, 1, MaxOctaves);
   F32 weights[MaxOctaves + 1];
   octaveWeights(h, octaves, weights);

   HeightRegister& reg = *getRegister(dst);
   reg.clear();
   const U32 side = reg.getSide();
   F32* values = reg.values();
   // The register's width spans p noise cells, and the noise repeats after the same number, so
   // opposite edges meet. A frequency of 4 on 256 cells steps by 1/64, with periods 4, 8, 16.
   F32 f = p / F32(side);
   for (S32 o = 0; o < octaves; o++)
   {
      const S32 period = mF32ToS32(p);
      for (U32 y = 0; y < side; y++)
         for (U32 x = 0; x < side; x++)
            values[x + (y << reg.getShift())] += mNoise.noise(F32(x) * f, F32(y) * f, period) * weights[o];
      f = 2.0f * f;
      p = F32(mF32ToS32(2.0f * p));
   }
}

// Ridged noise: each octave is weighted by the one before it, so detail gathers on the ridges and
// the valleys stay smooth.
void Terraformer::rigidMultiFractal(S32 dst, F32 frequency, F32 roughness, S32 detail, S32 seed)
{
   mNoise.setSeed(seed);
   F32 p = mClampF(frequency, 1.0f, 128.0f);
   const S32 octaves = mClamp(detail, 1, MaxOctaves);
   const F32 h = 1.0f - mClampF(roughness, 0.0f, 1.0f);
   F32 weights[MaxOctaves + 1];
   octaveWeights(h, octaves, weights);

   HeightRegister& reg = *getRegister(dst);
   F32* values = reg.values();
   // Scratch holds each cell's previous octave, before its octave weight is applied.
   F32* cellWeights = getScratch(0)->values();
   const U32 side = reg.getSide();
   const U32 shift = reg.getShift();
   F32 f = p / F32(side);
   S32 period = mF32ToS32(p);
   for (U32 y = 0; y < side; y++)
      for (U32 x = 0; x < side; x++)
      {
         // Folding the noise at 0 puts a crest of height 1 wherever it changes sign.
         const F32 g = 1.0f - mFabs(mNoise.noise(F32(x) * f, F32(y) * f, period));
         const F32 v = g * (g + 0.1f);
         values[x + (y << shift)] = v;
         cellWeights[x + (y << shift)] = v;
      }
   for (S32 o = 1; o < octaves; o++)
   {
      f = 2.0f * f;
      period = mF32ToS32(2.0f * p);
      for (U32 y = 0; y < side; y++)
         for (U32 x = 0; x < side; x++)
         {
            const U32 i = x + (y << shift);
            // A previous value of 0.2 lets 0.4 of this octave through; from 0.5 up it passes in
            // full.
            const F32 k = mClampF(cellWeights[i] * 2.0f, 0.0f, 1.0f);
            const F32 g = 1.0f - mFabs(mNoise.noise(F32(x) * f, F32(y) * f, period));
            const F32 v = k * g * (g + 0.2f);
            values[i] += v * weights[o];
            cellWeights[i] = v;
         }
      p = 2.0f * p;
   }
   // Shifts and halves the sum: 1 becomes 0 and 3 becomes 1.
   for (U32 i = 0; i < reg.getCellCount(); i++)
      values[i] = (values[i] - 1.0f) * 0.5f;
}

// Sums 16 wave patterns of rising frequency, each broken up by noise. The curve sets their
// strength, its start for the widest waves and its end for the finest.
void Terraformer::sinus(S32 dst, const FilterCurve& curve, S32 seed)
{
   mRandom.setSeed(seed);
   mNoise.setSeed(seed);
   HeightRegister& reg = *getRegister(dst);
   reg.clear();
   F32* values = reg.values();
   const U32 side = reg.getSide();
   const F32 f = 1.0f / F32(side);
   for (S32 i = 0; i <= 30; i += 2)
   {
      const F32 amplitude = curve.getValue(F32(i) / 30.0f);
      // The two phases are drawn in this order in each pass; changing the order changes the
      // picture a seed gives.
      const F32 a = M_2PI_F * mRandom.randF();
      const F32 b = M_2PI_F * mRandom.randF();
      // Whole waves across the register, and a noise period to match q, let the edges meet.
      const F32 v = F32(i + 1) * M_2PI_F * f;
      const F32 q = F32(i + 2) * f;
      for (U32 y = 0; y < side; y++)
         for (U32 x = 0; x < side; x++)
            values[x + (y << reg.getShift())] += (mSin(F32(x) * v + a) + mCos(F32(y) * v + b)) * amplitude *
                                                 mNoise.noise(F32(x) * q, F32(y) * q, i + 2);
   }
}

// Cosine bands across the columns, bent by turbulence. With turbulence 0 they are straight, with
// frequency waves over the width.
void Terraformer::canyon(S32 dst, F32 frequency, F32 turbulence, S32 seed)
{
   mNoise.setSeed(seed);
   const F32 b = turbulence * 40.0f;
   HeightRegister& reg = *getRegister(dst);
   F32* values = reg.values();
   const U32 side = reg.getSide();
   for (U32 y = 0; y < side; y++)
      for (U32 x = 0; x < side; x++)
      {
         const F32 u = F32(x) / F32(side);
         const F32 w = F32(y) / F32(side);
         values[x + (y << reg.getShift())] = mCos(b * mNoise.turbulenceSum(u, w, 32.0f) + u * M_2PI_F * frequency);
      }
}
