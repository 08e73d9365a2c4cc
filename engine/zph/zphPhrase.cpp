// The phrase: its loops, its late start, its stop with extra time and its recycling.
#include "zph/zphEffectVector.h"

#include <cmath>
#include <limits>

zphPhrase::zphPhrase(bool onServer, bool willStop)
   : mCurrent(new zphEffectVector), mOnServer(onServer), mWillStop(willStop)
{
}

zphPhrase::~zphPhrase()
{
   delete mCurrent;
   delete mPrevious;
}

void zphPhrase::init(const Vector<zphEffectBaseData*>* effects, F32 duration, zphChoreographer* choreographer,
                     F32 timeFactor, S32 loopCountLimit, S32 groupIndex, F32 extraTime)
{
   mEffects = effects;
   mDuration = duration;
   mChoreographer = choreographer;
   mTimeFactor = timeFactor;
   mLoopCountLimit = loopCountLimit;
   mExtraTime = extraTime;
   // A negative duration means a loop without an end. It is kept unscaled, so timeFactor cannot
   // change the sign that expired() tests.
   mLoopDuration = duration < 0.0f ? duration : duration * timeFactor;
   mCurrent->effects_init(choreographer, effects, mOnServer, mWillStop, timeFactor, duration, groupIndex);
}

void zphPhrase::start(F32 startTime, F32 now)
{
   mStartTime = startTime;
   F32 late = now - startTime;
   // With loops of 2 s and a start 5 s late, floor(5 / 2) = 2 missed loops are added to
   // mLoopsStarted and the effects start 1 s into their loop. A zero or negative duration skips
   // this, which also avoids dividing by zero.
   if (mLoopDuration > 0.0f && mLoopDuration < late)
   {
      // Loops missed by a late start; counted in double and kept within S32.
      const double missed = std::floor(double(late) / double(mLoopDuration));
      const double total = double(mLoopsStarted) + missed;
      const double most = double(std::numeric_limits<S32>::max());
      mLoopsStarted = total >= most ? std::numeric_limits<S32>::max() : S32(total);
      late = std::fmod(late, mLoopDuration);
   }
   if (mCurrent->count() > 0)
      mCurrent->start(late);
}

void zphPhrase::update(F32 step, F32 now)
{
   if (mCurrent->isActive())
      mCurrent->update(step);
   if (mPrevious && mPrevious->isActive())
      mPrevious->update(step);
   if (mStopTime > 0.0f && mStopTime < now)
      stop(now);
}

void zphPhrase::stop(F32 now)
{
   // With extra time, the first call merely sets a deadline: 1.5 s of it at time 10 gives
   // mStopTime 11.5. Once update() sees the deadline passed it calls here again, and the non-zero
   // mStopTime lets that call reach the vectors.
   if (mExtraTime > 0.0f && mStopTime == 0.0f)
   {
      mStopTime = now + mExtraTime;
      return;
   }
   if (mCurrent->isActive())
      mCurrent->stop(false);
   if (mPrevious && mPrevious->isActive())
      mPrevious->stop(false);
}

void zphPhrase::interrupt(F32)
{
   if (mCurrent->isActive())
      mCurrent->interrupt();
   if (mPrevious && mPrevious->isActive())
      mPrevious->interrupt();
}

bool zphPhrase::expired(F32 now)
{
   if (mLoopDuration < 0.0f)
      return false;
   // Three started loops of 2 s expire once more than 6 s have passed since mStartTime.
   return F32(mLoopsStarted) * mLoopDuration < now - mStartTime;
}

bool zphPhrase::recycle(F32)
{
   // A negative limit means no limit.
   if (mLoopCountLimit >= 0 && mLoopsStarted >= mLoopCountLimit)
      return false;
   // At most two vectors are kept. The loop just ended moves to mPrevious, where update() goes on
   // driving it while it stays active, and the one before it is deleted even if still active.
   delete mPrevious;
   mPrevious = mCurrent;
   mCurrent = new zphEffectVector;
   mCurrent->effects_init(mChoreographer, mEffects, mOnServer, mWillStop, mTimeFactor, mDuration, 0);
   if (mPrevious->count() > 0)
      mPrevious->stop(false);
   if (mCurrent->count() > 0)
      mCurrent->start(0.0f);
   // Held at the maximum, since signed overflow is undefined.
   if (mLoopsStarted < std::numeric_limits<S32>::max())
      mLoopsStarted++;
   return true;
}
