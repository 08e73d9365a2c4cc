// The pseudo-random generators. MRandomLCG is the Park-Miller minimal standard generator
// (multiplier 16807, modulus 2^31 - 1); MRandomR250 is the shift-register generator XOR-ing
// words 103 apart in a ring of 250. A generator built without a seed takes the next value of
// one process-wide seed sequence, so generators made one after another differ but every run
// repeats them. Two global LCGs exist: the script generator and the random-direction one.
#pragma once

#include "platform/types.h"

class MRandomGenerator
{
public:
   virtual ~MRandomGenerator() {}
   virtual void setSeed(S32 seed) = 0;
   /// The next 31-bit value.
   virtual S32 randI() = 0;
   /// The next randI read as unsigned times 2^-31, rounded to F32: [0, 1].
   virtual F32 randF();
   /// min + randF * (max - min).
   F32 randFRange(F32 min, F32 max) { return min + randF() * (max - min); }
};

class MRandomLCG : public MRandomGenerator
{
public:
   /// Seeded from the process-wide seed sequence.
   MRandomLCG();
   explicit MRandomLCG(S32 seed) { setSeed(seed); }

   void setSeed(S32 seed) override { mState = seed; }
   S32 randI() override;
   /// The current state: the last value returned, or the seed.
   S32 getState() const { return mState; }

private:
   S32 mState;
};

class MRandomR250 : public MRandomGenerator
{
public:
   MRandomR250();
   explicit MRandomR250(S32 seed) { setSeed(seed); }

   void setSeed(S32 seed) override;
   S32 randI() override;

private:
   S32 mSeed;
   U32 mWords[250];
   S32 mIndex;
};

namespace MRandom
{
/// Next value of the process-wide seed sequence (0..32767); the sequence starts at 1376312589.
S32 nextGeneratedSeed();

/// The generator behind every script random function, mRandI and mRandF.
MRandomLCG& scriptGenerator();
/// The generator of MathUtils::randomDir, seeded with 0xDEADBEEF and never re-seeded.
MRandomLCG& directionGenerator();
/// The seed last given to setRandomSeed (1376312589 until then).
S32 getScriptSeed();
/// Sets the script seed and re-seeds the script generator with it.
void setScriptSeed(S32 seed);
} // namespace MRandom

/// a + (randI mod (b - a + 1)) on the script generator, the modulus taken unsigned; a range of
/// 2^32 values (modulus 0) yields a + randI.
S32 mRandI(S32 a, S32 b);
/// a + randF * (b - a) on the script generator.
F32 mRandF(F32 a, F32 b);
