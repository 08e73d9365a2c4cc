// Threads: key frames, advancing with wraps and triggers, transitions, and the instance's
// thread list with its reference capture.
#include "ts/tsThread.h"

#include "console/console.h"
#include "math/mMathFn.h"
#include "ts/tsAnimationScratch.h"
#include "ts/tsShapeInstance.h"

#include <cmath>

namespace
{
/// The step moves less than this marks nothing dirty.
const F32 MinDirtyStep = 0.00001f;
/// The largest number of whole cycles one advance counts (a time scale of any size stays bounded).
const F64 MaxWraps = F64(1 << 30);

/// A position a caller gives, made something the key frames can use.
F32 saneFraction(F32 position) { return position > 0.0f ? (position < 1.0f ? position : 1.0f) : 0.0f; }

/// A step that is not a number of cycles (infinite or NaN) moves nothing.
F32 finiteStep(F32 step) { return std::isfinite(step) ? step : 0.0f; }

/// The part of q below a whole number, moved into 0..1.
F32 wrapFraction(F32 q)
{
   // Truncation goes toward zero, so 2.25 gives 0.25 while -0.25 stays negative and becomes 0.75
   // below.
   F32 position = q - std::trunc(q);
   if (position < 0.0f)
      position += 1.0f;
   // A tiny negative fraction plus 1 can round to exactly 1, which has to become 0 to stay within
   // the cycle.
   if (position >= 1.0f)
      position -= 1.0f;
   return position;
}
} // namespace

// ---- the thread ----

TSThread::TSThread(TSShapeInstance* owner) : mOwner(owner) { setSequence(0, 0.0f); }

// The index is not checked here, so whoever changes mSequence must have checked it against the
// shape's sequences.
const TSShape::Sequence& TSThread::getSequence() const { return mOwner->mShape->sequences[U32(mSequence)]; }

// The time that one unit of advanceTime's step stands for: during a transition that is the
// transition's length, not the sequence's.
F32 TSThread::getDuration() const
{
   return mTransition.inTransition ? mTransition.duration : getSequence().duration;
}

// Turns a position into two neighbouring keys and the fraction between them. A cyclic sequence has
// as many intervals as keys, the last leading back to key 0: 4 keys at 0.875 give 3.5, so keys 3
// and 0 at 0.5. Any other has one interval fewer: 5 keys at 0.625 give 2.5, so keys 2 and 3 at
// 0.5.
void TSThread::selectKeyframes(F32 position, const TSShape::Sequence& sequence, S32* key1, S32* key2, F32* keyPos)
{
   const S32 n = sequence.numKeyframes;
   if (n <= 0)
   {
      *key1 = *key2 = 0;
      *keyPos = 0.0f;
      return;
   }
   F32 a;
   if (sequence.testFlags(TSShape::Sequence::Cyclic))
      a = position * F32(n);
   else if (position == 1.0f)
   {
      *key1 = *key2 = n - 1;
      *keyPos = 0.0f;
      return;
   }
   else
      a = position * F32(n - 1);
   // The clamp on the first key covers a product that reaches n, such as a cyclic position just
   // below 1 rounded up.
   const F32 whole = std::trunc(a);
   *keyPos = a - whole;
   *key1 = mClamp(S32(whole), 0, n - 1);
   if (sequence.testFlags(TSShape::Sequence::Cyclic))
      *key2 = *key1 + 1 == n ? 0 : *key1 + 1;
   else
      // A one-key sequence has no second key: it reads key 0 only.
      *key2 = getMin(*key1 + 1, n - 1);
}

void TSThread::selectKeyframes() { selectKeyframes(mPos, getSequence(), &mKeyNum1, &mKeyNum2, &mKeyPos); }

void TSThread::takeSequence(S32 sequence, F32 position)
{
   mSequence = sequence;
   const TSShape::Sequence& seq = getSequence();
   mPriority = seq.priority;
   mPos = saneFraction(position);
   mMakePath = seq.testFlags(TSShape::Sequence::MakePath);
   // On a cycle, position 1 is the same point as 0, so it is held just short of the end and a
   // start at 1 stays in the last interval.
   if (seq.testFlags(TSShape::Sequence::Cyclic) && mPos > 0.9999f)
      mPos = 0.9999f;
   selectKeyframes();
}

void TSThread::setSequence(S32 sequence, F32 position)
{
   // The transition is cleared while the thread still has its old sequence, because clearing may
   // compute the pose the other transitions restart from.
   mOwner->clearTransition(this);
   takeSequence(sequence, position);
}

void TSThread::transitionToSequence(S32 sequence, F32 position, F32 duration, bool continuePlaying)
{
   // This reference is to the sequence being left, so everything needed from it is copied before
   // takeSequence switches.
   const TSShape::Sequence& current = getSequence();
   if (mTransition.inTransition)
   {
      // When one transition interrupts another, the pose being left already mixes several
      // sequences, so their node sets are joined instead of replaced.
      mTransition.oldRotationNodes.addAll(current.rotationMatters);
      mTransition.oldTranslationNodes.addAll(current.translationMatters);
      mTransition.oldScaleNodes.addAll(current.scaleMatters);
   }
   else
   {
      mTransition.oldRotationNodes = current.rotationMatters;
      mTransition.oldTranslationNodes = current.translationMatters;
      mTransition.oldScaleNodes = current.scaleMatters;
   }
   mTransition.oldPos = mPos;
   mTransition.duration = duration;
   mTransition.oldSequence = mSequence;
   mTransition.pos = 0.0f;
   // A thread playing backward gets negative steps, and the matching sign here still moves the
   // transition forward. Reversing the time scale midway then runs it back toward the old
   // sequence.
   mTransition.direction = mTimeScale > 0.0f ? 1.0f : -1.0f;
   mTransition.inTransition = true;
   // Scales the target sequence's own movement during the transition: 1 lets it play, 0 holds it
   // at the start position.
   mTransition.targetScale = continuePlaying ? 1.0f : 0.0f;
   takeSequence(sequence, position);
}

// Moves the thread by a fraction of getDuration(). In a transition the step first moves the blend,
// and is then converted into a step of the target sequence. The keys are selected last, from the
// final position.
void TSThread::advanceTime(F32 step)
{
   step = finiteStep(step);
   if (mFabs(step) > MinDirtyStep)
      mOwner->setDirty(getSequence().dirtyFlags | (mTransition.inTransition ? U32(TSShapeInstance::TransformDirty) : 0u));

   if (mTransition.inTransition)
   {
      mTransition.pos += step * mTransition.direction;
      // A transition ends at either side. Passing 1 leaves the thread on the new sequence; falling
      // below 0 returns it to the old one at the position it was left.
      if (mTransition.pos < 0.0f || mTransition.pos >= 1.0f)
      {
         const bool ranBack = mTransition.pos < 0.0f;
         const S32 oldSequence = mTransition.oldSequence;
         const F32 oldPos = mTransition.oldPos;
         mOwner->clearTransition(this);
         if (ranBack)
            mOwner->setSequence(this, oldSequence, oldPos);
      }
      const F32 duration = getSequence().duration;
      // A sequence far shorter than the transition would take an infinite step (and its wrap a NaN).
      step = duration > 0.0f ? finiteStep(step * mTransition.targetScale * mTransition.duration / duration) : 0.0f;
   }

   // Only sequences with the path flag record the path travelled, and so only they play triggers.
   if (mMakePath)
      advancePath(step);
   else if (getSequence().testFlags(TSShape::Sequence::Cyclic))
      mPos = wrapFraction(mPos + step);
   else
      mPos = saneFraction(mPos + step);
   selectKeyframes();
}

void TSThread::advancePath(F32 step)
{
   mLastPos = mPos;
   const F32 q = mPos + step;
   if (getSequence().testFlags(TSShape::Sequence::Cyclic))
   {
      // The whole cycles crossed (bounded, so that any time scale counts them), and the part
      // of the step that is left.
      mLoop = S32(mClamp(F64(std::trunc(q)) - (q < 0.0f ? 1.0 : 0.0), -MaxWraps, MaxWraps));
      mPos = wrapFraction(q);
   }
   else
   {
      mPos = saneFraction(q);
      mLoop = 0;
   }
   mNewPos = mPos;
   playTriggers();
}

// Splits the path at the ends of the cycle so that animateTriggers gets stretches running in one
// direction.
void TSThread::playTriggers()
{
   if (getSequence().numTriggers <= 0)
      return;
   if (mLoop == 0)
      animateTriggers(mLastPos, mNewPos);
   else if (mLoop == 1)
   {
      // From 0.9 to 0.2 across the end becomes 0.9 to 1, then 0 to 0.2.
      animateTriggers(mLastPos, 1.0f);
      animateTriggers(0.0f, mNewPos);
   }
   else if (mLoop >= 2)
   {
      // Every trigger once.
      animateTriggers(mNewPos, 1.0f);
      animateTriggers(0.0f, mNewPos);
   }
   else if (mLoop == -1)
   {
      // The mirror of the single forward wrap: down to 0 first, then from 1 down to the new
      // position.
      animateTriggers(mLastPos, 0.0f);
      animateTriggers(1.0f, mNewPos);
   }
   else
   {
      // Two or more cycles backward pass each trigger once, in backward order, ending at the new
      // position.
      animateTriggers(mNewPos, 0.0f);
      animateTriggers(1.0f, mNewPos);
   }
}

// Plays the triggers between two positions, in the order they are passed. The lower end is
// included and the upper is not, in both directions, so consecutive steps neither repeat nor miss
// a shared boundary. With triggers at 0.2, 0.5 and 0.8, going from 0.1 to 0.5 fires 0.2, and the
// next step forward starts with 0.5.
void TSThread::animateTriggers(F32 from, F32 to)
{
   const TSShape::Sequence& seq = getSequence();
   const Vector<TSShape::Trigger>& triggers = mOwner->mShape->triggers;
   if (seq.firstTrigger < 0 || U64(seq.firstTrigger) + U64(seq.numTriggers) > triggers.size())
      return;
   const TSShape::Trigger* first = triggers.address() + seq.firstTrigger;
   const S32 count = seq.numTriggers;
   // The scan stops at the first trigger not below the position, so a sequence's triggers must be
   // stored in ascending order of position.
   const auto firstAtOrAbove = [&](F32 position) {
      S32 i = 0;
      while (i < count && first[i].pos < position)
         i++;
      return i;
   };
   const S32 from_ = firstAtOrAbove(from);
   const S32 to_ = firstAtOrAbove(to);
   const auto fire = [&](const TSShape::Trigger& trigger, bool on) {
      // The top two bits control how a trigger fires, so they are masked off and only the low 30
      // bits reach the state word.
      mOwner->setTriggerState(trigger.state & 0x3FFFFFFF, on);
   };
   if (to_ >= from_)
      for (S32 i = from_; i < to_; i++)
         fire(first[i], (first[i].state & 0x80000000u) != 0);
   else
      for (S32 i = from_ - 1; i >= to_; i--)
         fire(first[i], ((first[i].state & 0x80000000u) != 0) != ((first[i].state & 0x40000000u) != 0));
}

// ---- the instance's threads ----

TSThread* TSShapeInstance::addThread()
{
   // A new thread starts on sequence 0, so a shape without sequences cannot have one.
   if (!mShape || mShape->sequences.empty())
      return nullptr;
   TSThread* thread = new TSThread(this);
   mThreadList.push_back(thread);
   setDirty(AllDirtyMask);
   checkScaleCurrentlyAnimated();
   return thread;
}

void TSShapeInstance::destroyThread(TSThread* thread)
{
   if (!thread)
      return;
   // Takes the thread off the transition list and restarts the other transitions while the pointer
   // is still valid.
   clearTransition(thread);
   for (U32 i = 0; i < mThreadList.size(); i++)
      if (mThreadList[i] == thread)
      {
         mThreadList.erase(i);
         break;
      }
   // The ground thread is a second pointer to the same object and would otherwise dangle after the
   // delete.
   if (mGroundThread == thread)
      mGroundThread = nullptr;
   delete thread;
   setDirty(AllDirtyMask);
   // Runs after the erase, since the scan covers the thread list.
   checkScaleCurrentlyAnimated();
}

void TSShapeInstance::checkScaleCurrentlyAnimated()
{
   mScaleCurrentlyAnimated = false;
   for (const TSThread* thread : mThreadList)
      if (thread->getSequence().flags & TSShape::Sequence::AnyScale)
         mScaleCurrentlyAnimated = true;
}

// Call this after the thread has switched. A scaling sequence settles the flag at once; the full
// scan is needed only when a plain sequence may have replaced the last scaling one.
void TSShapeInstance::noteScaleOfNewSequence(const TSShape::Sequence& sequence)
{
   const bool scales = (sequence.flags & TSShape::Sequence::AnyScale) != 0;
   if (mScaleCurrentlyAnimated && !scales)
      checkScaleCurrentlyAnimated();
   else if (!mScaleCurrentlyAnimated && scales)
      mScaleCurrentlyAnimated = true;
}

void TSShapeInstance::setSequence(TSThread* thread, S32 sequence, F32 position)
{
   if (!thread || sequence < 0 || U32(sequence) >= mShape->sequences.size())
   {
      Con::errorf("TSShapeInstance::setSequence - sequence %d out of range (%u sequences)", sequence,
                  mShape ? mShape->sequences.size() : 0u);
      return;
   }
   // updateTransitions below captures the pose for the running transitions, so it is computed
   // before this thread changes sequence.
   if (!mTransitionThreads.empty())
      animateSubtrees(true);
   thread->setSequence(sequence, position);
   setDirty(AllDirtyMask);
   mGroundThread = nullptr;
   noteScaleOfNewSequence(thread->getSequence());
   updateTransitions();
}

void TSShapeInstance::transitionToSequence(TSThread* thread, S32 sequence, F32 position, F32 duration,
                                           bool continuePlaying)
{
   if (!thread || sequence < 0 || U32(sequence) >= mShape->sequences.size())
   {
      Con::errorf("TSShapeInstance::transitionToSequence - sequence %d out of range (%u sequences)", sequence,
                  mShape ? mShape->sequences.size() : 0u);
      return;
   }
   // A transition that takes no time is a plain switch.
   if (!(duration > 0.0f) || !std::isfinite(duration))
   {
      setSequence(thread, sequence, position);
      return;
   }
   // Unconditional, unlike in setSequence: even the first transition needs the current pose to
   // start from.
   animateSubtrees(true);
   thread->transitionToSequence(sequence, position, duration, continuePlaying);
   setDirty(AllDirtyMask);
   mGroundThread = nullptr;
   noteScaleOfNewSequence(thread->getSequence());
   const TSShape::Sequence& seq = thread->getSequence();
   // A node moves during the blend if either the sequences being left or the new one affect it, so
   // both sets are added.
   mTransitionRotationNodes.addAll(thread->mTransition.oldRotationNodes);
   mTransitionRotationNodes.addAll(seq.rotationMatters);
   mTransitionTranslationNodes.addAll(thread->mTransition.oldTranslationNodes);
   mTransitionTranslationNodes.addAll(seq.translationMatters);
   mTransitionScaleNodes.addAll(thread->mTransition.oldScaleNodes);
   mTransitionScaleNodes.addAll(seq.scaleMatters);
   // A thread that starts a new transition during an earlier one is already listed, and must not
   // be entered twice.
   bool listed = false;
   for (TSThread* t : mTransitionThreads)
      listed = listed || t == thread;
   if (!listed)
      mTransitionThreads.push_back(thread);
   // Comes after the node sets and the list are filled, because it captures only nodes in the sets
   // and returns at once when the list is empty.
   updateTransitions();
}

// Captures the scratch pose of the nodes in transition as the reference to blend from. The scratch
// must already hold the current pose.
void TSShapeInstance::updateTransitions()
{
   if (mTransitionThreads.empty())
      return;
   const U32 nodeCount = mShape->nodes.size();
   TSAnimationScratch& scratch = TSAnimationScratch::get();
   scratch.reserveNodes(nodeCount);
   mNodeReferenceRotations.setSize(nodeCount);
   mNodeReferenceTranslations.setSize(nodeCount);
   for (U32 n = mTransitionRotationNodes.first(); n < nodeCount; n = mTransitionRotationNodes.next(n))
      mNodeReferenceRotations[n] = TSPackQuat(scratch.rotations[n]);
   for (U32 n = mTransitionTranslationNodes.first(); n < nodeCount; n = mTransitionTranslationNodes.next(n))
      mNodeReferenceTranslations[n] = scratch.translations[n];
   const U32 kind = mShape->flags & TSShape::AnyScale;
   if (kind)
   {
      mNodeReferenceUniformScales.setSize(nodeCount);
      mNodeReferenceScaleFactors.setSize(nodeCount);
      mNodeReferenceArbitraryScaleRots.setSize(nodeCount);
      for (U32 n = mTransitionScaleNodes.first(); n < nodeCount; n = mTransitionScaleNodes.next(n))
      {
         // Stores just what the shape's scale kind needs: factors for aligned scale, factors and a
         // rotation for arbitrary scale, otherwise one uniform value.
         if (kind & TSShape::AlignedScale)
            mNodeReferenceScaleFactors[n] = scratch.scaleFactors[n];
         else if (kind & TSShape::ArbitraryScale)
         {
            mNodeReferenceScaleFactors[n] = scratch.scaleFactors[n];
            mNodeReferenceArbitraryScaleRots[n] = TSPackQuat(scratch.scaleRotations[n]);
         }
         else
            mNodeReferenceUniformScales[n] = scratch.uniformScales[n];
      }
   }
   // Every running transition starts again from the pose just captured, over what was left.
   for (TSThread* thread : mTransitionThreads)
      if (thread->mTransition.inTransition)
      {
         // Only the remaining time is kept: 0.4 seconds at position 0.25 becomes 0.4 * 0.75 = 0.3
         // seconds from position 0. The duration has to be scaled before the position is reset.
         thread->mTransition.duration *= 1.0f - thread->mTransition.pos;
         thread->mTransition.pos = 0.0f;
      }
}

void TSShapeInstance::clearTransition(TSThread* thread)
{
   if (!thread || !thread->mTransition.inTransition)
      return;
   // With other transitions running, the pose is computed while this one still contributes, so
   // that they restart from what was showing.
   if (mTransitionThreads.size() > 1)
      animateSubtrees(true);
   thread->mTransition.inTransition = false;
   for (U32 i = 0; i < mTransitionThreads.size(); i++)
      if (mTransitionThreads[i] == thread)
      {
         mTransitionThreads.erase(i);
         break;
      }
   // The sets are rebuilt from the remaining threads, since a node of the finished transition may
   // also belong to another.
   mTransitionRotationNodes = TSMemberSet();
   mTransitionTranslationNodes = TSMemberSet();
   mTransitionScaleNodes = TSMemberSet();
   for (const TSThread* t : mTransitionThreads)
   {
      const TSShape::Sequence& seq = t->getSequence();
      mTransitionRotationNodes.addAll(t->mTransition.oldRotationNodes);
      mTransitionRotationNodes.addAll(seq.rotationMatters);
      mTransitionTranslationNodes.addAll(t->mTransition.oldTranslationNodes);
      mTransitionTranslationNodes.addAll(seq.translationMatters);
      mTransitionScaleNodes.addAll(t->mTransition.oldScaleNodes);
      mTransitionScaleNodes.addAll(seq.scaleMatters);
   }
   setDirty(ThreadDirty);
   updateTransitions();
}

void TSShapeInstance::advanceTime(F32 seconds)
{
   for (U32 i = 0; i < mThreadList.size(); i++)
      advanceThreadTime(mThreadList[i], seconds);
}

void TSShapeInstance::advanceThreadTime(TSThread* thread, F32 seconds)
{
   if (!thread)
      return;
   // A sequence (or transition) that takes no time does not move.
   const F32 duration = thread->getDuration();
   // Converts seconds into a fraction of the duration: 0.1 seconds at time scale 2 over 4 seconds
   // is a step of 0.05.
   thread->advanceTime(duration > 0.0f ? seconds * thread->mTimeScale / duration : 0.0f);
}

// Moves by the difference instead of assigning, so a path sequence plays the triggers in between.
// During a transition the position is that of the transition.
void TSShapeInstance::setThreadPos(TSThread* thread, F32 position)
{
   if (!thread)
      return;
   const F32 from = thread->mTransition.inTransition ? thread->mTransition.pos : thread->mPos;
   thread->advanceTime(position - from);
}

// Triggers are numbered from 1, so trigger 3 is bit 2, mask 4. With clear set, a state is reported
// once and then reset.
bool TSShapeInstance::getTriggerState(U32 trigger, bool clear)
{
   if (trigger < 1 || trigger > 32)
      return false;
   const U32 bit = 1u << (trigger - 1);
   const bool on = (mTriggerStates & bit) != 0;
   if (clear)
      mTriggerStates &= ~bit;
   return on;
}

void TSShapeInstance::setTriggerState(U32 mask, bool on)
{
   if (on)
      mTriggerStates |= mask;
   else
      mTriggerStates &= ~mask;
}

void TSShapeInstance::sortThreads()
{
   // Blend threads after the others, then higher priority first; equal threads keep their order.
   const auto before = [](const TSThread* a, const TSThread* b) {
      const bool aBlend = a->getSequence().testFlags(TSShape::Sequence::Blend);
      const bool bBlend = b->getSequence().testFlags(TSShape::Sequence::Blend);
      if (aBlend != bBlend)
         return bBlend;
      // The strict comparison makes threads of equal priority neither before the other, which is
      // what keeps their order.
      return a->getPriority() > b->getPriority();
   };
   // An insertion sort: stable like any, and the lists are a few threads long, so it needs no
   // scratch buffer (a sort that takes one allocates on every animated frame).
   const auto sort = [&before](Vector<TSThread*>& list) {
      for (U32 i = 1; i < list.size(); i++)
      {
         TSThread* const thread = list[i];
         U32 j = i;
         // Shifts later threads up until the slot is found. A blend thread of priority 5 and plain
         // ones of 2 and 7 end as plain 7, plain 2, blend 5.
         for (; j > 0 && before(thread, list[j - 1]); j--)
            list[j] = list[j - 1];
         list[j] = thread;
      }
   };
   sort(mThreadList);
   sort(mTransitionThreads);
}
