// zphEffectVector: the running effect wrappers of one phrase. It decides, when the effects are
// created, which effects of a list run at all (enabled, stop requirement, ranking, level of
// detail, exec conditions), expands effect groups (at most 8 deep; a group met inside itself is
// refused), makes per-instance substitution copies of datablocks with "$$" statements, keeps
// at most 4,096 wrappers, and drops each wrapper when it is done or failed.
//
// zphPhrase: one timed section of a choreographer's performance (seconds of the choreographer's
// elapsed time): it creates its wrappers, starts, updates and stops them, and can loop, making
// a fresh set of wrappers for each loop while the previous set fades out.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class zphChoreographer;
class zphEffectBaseData;
class zphEffectWrapper;
struct zphGroupTiming;

class zphEffectVector
{
public:
   enum
   {
      MaxWrappers = 4096,
      MaxGroupDepth = 8,
   };

   zphEffectVector() = default;
   /// Stops with force and frees both lists.
   ~zphEffectVector();
   zphEffectVector(const zphEffectVector&) = delete;
   zphEffectVector& operator=(const zphEffectVector&) = delete;

   void effects_init(zphChoreographer* choreographer, const Vector<zphEffectBaseData*>* effects, bool onServer,
                     bool willStop, F32 timeFactor, F32 phraseDuration, S32 groupIndex);
   void start(F32 startOffset);
   void update(F32 step);
   void stop(bool force);
   void interrupt();

   bool isActive() const { return mActive; }
   U32 count() const { return mCurrent ? mCurrent->size() : 0; }
   F32 getTotalDuration() const { return mTotalDuration; }
   F32 getLongestFadeOut() const { return mLongestFadeOut; }
   const Vector<zphEffectWrapper*>* getWrappers() const { return mCurrent; }

private:
   void createEffects(zphChoreographer* choreographer, const Vector<zphEffectBaseData*>& effects, bool willStop,
                      F32 timeFactor, S32 groupIndex, const zphGroupTiming* groupTiming, U32 depth);
   /// Finishes (not stopped early) and deletes every wrapper, then frees both lists.
   void clear();
   static void drop(zphEffectWrapper* wrapper);

   Vector<zphEffectWrapper*>* mCurrent = nullptr;
   Vector<zphEffectWrapper*>* mSpare = nullptr;
   bool mActive = false;
   bool mOnServer = false;
   bool mTooManyReported = false;
   F32 mPhraseDuration = 0.0f;
   F32 mTotalDuration = 0.0f;
   F32 mLongestFadeOut = 0.0f;
};

class zphPhrase
{
public:
   zphPhrase(bool onServer, bool willStop);
   virtual ~zphPhrase();
   zphPhrase(const zphPhrase&) = delete;
   zphPhrase& operator=(const zphPhrase&) = delete;

   virtual void init(const Vector<zphEffectBaseData*>* effects, F32 duration, zphChoreographer* choreographer,
                     F32 timeFactor, S32 loopCountLimit, S32 groupIndex, F32 extraTime);
   virtual void start(F32 startTime, F32 now);
   virtual void update(F32 step, F32 now);
   virtual void stop(F32 now);
   virtual void interrupt(F32 now);
   virtual bool expired(F32 now);
   virtual bool recycle(F32 now);
   virtual F32 elapsed(F32 now) { return now - mStartTime; }

   /// Start time + the current effects' total duration.
   F32 getEnd() const { return mStartTime + mCurrent->getTotalDuration(); }
   F32 getLongestFadeOut() const { return mCurrent->getLongestFadeOut(); }
   bool willStop() const { return mWillStop; }
   F32 getDuration() const { return mDuration; }
   S32 getLoopsStarted() const { return mLoopsStarted; }
   F32 getStartTime() const { return mStartTime; }
   zphEffectVector* getCurrentEffects() const { return mCurrent; }
   zphEffectVector* getPreviousEffects() const { return mPrevious; }

protected:
   const Vector<zphEffectBaseData*>* mEffects = nullptr;
   F32 mDuration = 0.0f;
   zphChoreographer* mChoreographer = nullptr;
   F32 mTimeFactor = 1.0f;
   F32 mExtraTime = 0.0f;
   zphEffectVector* mCurrent;
   zphEffectVector* mPrevious = nullptr;
   bool mOnServer;
   bool mWillStop;
   F32 mStartTime = 0.0f;
   F32 mLoopDuration = 0.0f;
   S32 mLoopCountLimit = 1;
   S32 mLoopsStarted = 1;
   F32 mStopTime = 0.0f;
};
