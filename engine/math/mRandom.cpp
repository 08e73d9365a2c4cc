#include "math/mRandom.h"

namespace
{
const S32 InitialSeedSequence = 1376312589;
S32 sSeedSequence = InitialSeedSequence;
S32 sScriptSeed = InitialSeedSequence;

const S32 LcgModulus = 2147483647; // 2^31 - 1
const S32 LcgMultiplier = 16807;
const S32 SchrageQuotient = 127773; // modulus / multiplier
const S32 SchrageRemainder = 2836;  // modulus % multiplier
} // namespace

F32 MRandomGenerator::randF()
{
   return F32(F64(U32(randI())) * (1.0 / 2147483648.0));
}

MRandomLCG::MRandomLCG() { setSeed(MRandom::nextGeneratedSeed()); }

S32 MRandomLCG::randI()
{
   if (mState <= SchrageQuotient)
   {
      // The product wraps in 32 bits; the remainder takes the sign of the dividend.
      mState = S32(U32(mState) * U32(LcgMultiplier)) % LcgModulus;
      return mState;
   }
   const S32 q = mState / SchrageQuotient;
   const S32 r = mState % SchrageQuotient;
   mState = r * LcgMultiplier - q * SchrageRemainder;
   if (mState <= 0)
      mState += LcgModulus;
   return mState;
}

MRandomR250::MRandomR250() { setSeed(MRandom::nextGeneratedSeed()); }

void MRandomR250::setSeed(S32 seed)
{
   mSeed = seed;
   MRandomLCG lcg(seed);
   for (U32 i = 0; i < 250; i++)
      mWords[i] = U32(lcg.randI());
   for (U32 i = 0; i < 250; i++)
      if (U32(lcg.randI()) > 0x40000000u)
         mWords[i] |= 0x80000000u;
   // Makes 32 of the words linearly independent: word 3 + 7k gets bit 31 - k as its top bit.
   for (U32 k = 0; k < 32; k++)
   {
      U32& w = mWords[3 + 7 * k];
      w = (w & (0xFFFFFFFFu >> k)) | (0x80000000u >> k);
   }
   mIndex = 0;
}

S32 MRandomR250::randI()
{
   const S32 i = mIndex;
   const S32 j = (i < 147) ? i + 103 : i - 147;
   const U32 w = mWords[j] ^ mWords[i];
   mWords[i] = w;
   mIndex = (i == 249) ? 0 : i + 1;
   return S32(w >> 1);
}

namespace MRandom
{
S32 nextGeneratedSeed()
{
   sSeedSequence = S32(((U32(sSeedSequence) * 22695477u + 1u) >> 16) & 0x7FFFu);
   return sSeedSequence;
}

MRandomLCG& scriptGenerator()
{
   static MRandomLCG generator;
   return generator;
}

MRandomLCG& directionGenerator()
{
   static MRandomLCG generator(S32(0xDEADBEEFu));
   return generator;
}

S32 getScriptSeed() { return sScriptSeed; }

void setScriptSeed(S32 seed)
{
   sScriptSeed = seed;
   scriptGenerator().setSeed(seed);
}
} // namespace MRandom

namespace
{
/// The script generator is the first generator built without a seed: make it at static
/// initialisation so that it takes the first value of the seed sequence.
const MRandomLCG& sScriptGeneratorAtStart = MRandom::scriptGenerator();
} // namespace

S32 mRandI(S32 a, S32 b)
{
   const U32 range = U32(b) - U32(a) + 1u;
   const U32 r = U32(MRandom::scriptGenerator().randI());
   return S32(U32(a) + (range == 0 ? r : r % range));
}

F32 mRandF(F32 a, F32 b) { return a + MRandom::scriptGenerator().randF() * (b - a); }
