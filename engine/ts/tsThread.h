// TSThread: one sequence of a shape playing on one TSShapeInstance. A thread keeps its play
// position (0 to 1 over the sequence), its time scale, the two key frames around the position
// and, while it changes sequence smoothly, its transition: the sets of nodes the old sequence
// moved, the direction and rate, and where to return when the transition runs back below 0.
//
// Threads are made and destroyed only by their instance, which keeps them in priority order,
// advances them and keeps the list of threads in transition. A make-path thread records the
// positions of its last advance and how many times it wrapped, so that the instance can
// accumulate ground movement and fire the sequence's triggers over exactly the range crossed.
//
// The sequence is held by index into the shape's sequence list (sequence import only appends).
#pragma once

#include "platform/types.h"
#include "ts/tsMemberSet.h"
#include "ts/tsShape.h"

class TSShapeInstance;
class MatrixF;

class TSThread
{
public:
   explicit TSThread(TSShapeInstance* owner);
   TSThread(const TSThread&) = delete;
   TSThread& operator=(const TSThread&) = delete;

   /// Key frames for a position: two keys and the fraction between them.
   static void selectKeyframes(F32 position, const TSShape::Sequence& sequence, S32* key1, S32* key2,
                               F32* keyPos);

   void setSequence(S32 sequence, F32 position);
   void transitionToSequence(S32 sequence, F32 position, F32 duration, bool continuePlaying);
   /// Advances by a step in units of the sequence (of the transition while in one).
   void advanceTime(F32 step);
   /// The ground transform of the sequence at a position (identity without ground frames).
   void getGround(F32 position, MatrixF* transform) const;

   const TSShape::Sequence& getSequence() const;
   S32 getSequenceIndex() const { return mSequence; }
   TSShapeInstance* getOwner() const { return mOwner; }
   F32 getPos() const { return mPos; }
   F32 getScale() const { return mTimeScale; }
   void setScale(F32 scale) { mTimeScale = scale; }
   bool isInTransition() const { return mTransition.inTransition; }
   F32 getTransitionPos() const { return mTransition.pos; }
   F32 getTransitionDuration() const { return mTransition.duration; }
   S32 getKey1() const { return mKeyNum1; }
   S32 getKey2() const { return mKeyNum2; }
   F32 getKeyPos() const { return mKeyPos; }
   S32 getPriority() const { return mPriority; }
   /// The seconds one full pass of the sequence (or of the transition) takes.
   F32 getDuration() const;

   bool mBlendDisabled = false; ///< a blend thread with this on is not applied

private:
   friend class TSShapeInstance;

   struct Transition
   {
      bool inTransition = false;
      F32 duration = 0.0f;
      F32 pos = 0.0f;
      F32 direction = 1.0f;
      F32 targetScale = 1.0f; ///< 1 when the new sequence plays during the transition, else 0
      TSMemberSet oldRotationNodes;
      TSMemberSet oldTranslationNodes;
      TSMemberSet oldScaleNodes;
      S32 oldSequence = 0;
      F32 oldPos = 0.0f;
   };

   /// Sequence fields, position clamp and key frames for a new sequence.
   void takeSequence(S32 sequence, F32 position);
   void selectKeyframes();
   /// The make-path advance: wraps counted, triggers fired.
   void advancePath(F32 step);
   void playTriggers();
   void animateTriggers(F32 from, F32 to);

   S32 mPriority = 0;
   TSShapeInstance* mOwner;
   S32 mSequence = 0;
   F32 mPos = 0.0f;
   F32 mTimeScale = 1.0f;
   S32 mKeyNum1 = 0;
   S32 mKeyNum2 = 0;
   F32 mKeyPos = 0.0f;
   Transition mTransition;
   F32 mLastPos = 0.0f;  ///< make-path: position before the last advance
   F32 mNewPos = 0.0f;   ///< make-path: position after it
   S32 mLoop = 0;        ///< make-path: whole cycles the last advance crossed
   bool mMakePath = false;
};
