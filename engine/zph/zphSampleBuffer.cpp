// The history rings: configuration, recording and reading at a lag.
#include "zph/zphSampleBuffer.h"

#include "console/console.h"
#include "math/mMathFn.h"

void zphSampleBuffer::configure(F32 historySpan, U8 sampleRate, const char* sourceName)
{
   const U32 rate = sampleRate ? sampleRate : 1;
   // The slot count in single precision, as the span is given; a span the ring cannot hold
   // is cut.
   const F32 slots = mCeil(F32(rate) * historySpan);
   if (!(slots < F32(MaxRingSize)))
   {
      Con::warnf("zphConstraintDef: history of %s limited to %d samples", sourceName ? sourceName : "",
                 S32(MaxRingSize));
      mRingSize = MaxRingSize;
   }
   else
      mRingSize = U32(slots > 0.0f ? slots : 0.0f) + 1;
   mMsPerSample = (1000 + rate - 1) / rate;
   mSpanMs = mRingSize * mMsPerSample;
}

void zphSampleBuffer::recordSample(F32, U32 elapsedMs, const MatrixF* transform)
{
   mElapsedMs = elapsedMs;
   if (!transform || mRingSize == 0)
      return;
   const U32 target = elapsedMs / mMsPerSample;
   if (mNextSample > target)
      return;
   mLastSampleMs = elapsedMs;
   // Only the last ring's worth of the missed slots can still be read.
   const U32 first = target - mNextSample >= mRingSize ? target - (mRingSize - 1) : mNextSample;
   for (U32 number = first; number <= target; number++)
   {
      storeSample(number % mRingSize, *transform);
      mSampleCount++;
   }
   mNextSample = target + 1;
}

void zphSampleBuffer::findSampleIndices(F32 lag, U32& first, U32& second, F32& blend, bool& covered) const
{
   covered = true;
   blend = 0.0f;
   if (mRingSize == 0 || mSampleCount == 0)
   {
      first = second = 0;
      covered = false;
      return;
   }
   F64 lagMs = F64(lag) * 1000.0;
   const U32 limit = mElapsedMs < mSpanMs ? mElapsedMs : mSpanMs;
   if (!(lagMs <= F64(limit)))
   {
      lagMs = F64(limit);
      covered = false;
   }
   if (lagMs < 0.0)
      lagMs = 0.0;
   const F64 x = (F64(mElapsedMs) - lagMs) / F64(mMsPerSample);
   const U32 newest = mLastSampleMs / mMsPerSample;
   U32 low = U32(x);
   // The oldest slot still in the ring: a lag reaching further back (at most the one slot the
   // ring lacks of its span) reads the oldest, not the newest that took its place.
   const U32 oldest = newest >= mRingSize - 1 ? newest - (mRingSize - 1) : 0;
   if (low < oldest)
   {
      first = second = oldest % mRingSize;
      return;
   }
   if (newest > low)
   {
      blend = F32(x - F64(low));
      first = low % mRingSize;
      second = (low + 1) % mRingSize;
      return;
   }
   // At or after the newest sample: the newest one recorded.
   if (newest < low)
      covered = false;
   first = second = newest % mRingSize;
}

// ---- zphSampleXfmBuffer ---------------------------------------------------------------------------

zphSampleXfmBuffer::~zphSampleXfmBuffer()
{
   delete[] mRing;
}

void zphSampleXfmBuffer::storeSample(U32 slot, const MatrixF& transform)
{
   mRing[slot] = transform;
}

void zphSampleXfmBuffer::configure(F32 historySpan, U8 sampleRate, const char* sourceName)
{
   if (mRing)
      return;
   zphSampleBuffer::configure(historySpan, sampleRate, sourceName);
   mRing = new MatrixF[mRingSize];
   for (U32 i = 0; i < mRingSize; i++)
      mRing[i].identity();
}

Point3F zphSampleXfmBuffer::getSamplePosition(F32 lag, bool& covered) const
{
   U32 first, second;
   F32 blend;
   findSampleIndices(lag, first, second, blend, covered);
   if (!mRing)
      return Point3F(0, 0, 0);
   if (first == second)
      return mRing[first].getPosition();
   Point3F position;
   position.interpolate(mRing[first].getPosition(), mRing[second].getPosition(), blend);
   return position;
}

void zphSampleXfmBuffer::getSample(F32 lag, MatrixF& transform, bool& covered)
{
   U32 first, second;
   F32 blend;
   findSampleIndices(lag, first, second, blend, covered);
   if (!mRing)
   {
      transform.identity();
      return;
   }
   if (first == second)
   {
      transform = mRing[first];
      return;
   }
   Point3F position;
   position.interpolate(mRing[first].getPosition(), mRing[second].getPosition(), blend);
   transform = blend < 0.5f ? mRing[first] : mRing[second];
   transform.setPosition(position);
}
