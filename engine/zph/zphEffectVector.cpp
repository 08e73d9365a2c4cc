// The effect vector: creating, starting, updating, stopping and interrupting a phrase's wrappers.
#include "zph/zphEffectVector.h"

#include "console/console.h"
#include "zph/zphChoreographer.h"
#include "zph/zphEffectGroup.h"
#include "zph/zphEffectWrapper.h"

namespace
{
// Turns a list of effect datablocks into running wrappers and owns them until they end.
// effects_init() has to come first; start() then works out the durations, deletes the wrappers
// that belong to the other side and starts the rest. Passes that may remove wrappers collect the
// ones to keep in the spare list and swap the two lists, so nothing is erased from a list while it
// is walked. Once update() or stop() removes the last wrapper, both lists are freed and the vector
// stays inactive until effects_init() runs again.
const char* nameOf(const SimObject* object)
{
   return object && object->getName() ? object->getName() : "";
}
} // namespace

// stop() returns early on an empty list without freeing it, so both lists are deleted here; after
// clear() they are null and the deletes do nothing.
zphEffectVector::~zphEffectVector()
{
   stop(true);
   delete mCurrent;
   delete mSpare;
}

void zphEffectVector::effects_init(zphChoreographer* choreographer, const Vector<zphEffectBaseData*>* effects,
                                   bool onServer, bool willStop, F32 timeFactor, F32 phraseDuration, S32 groupIndex)
{
   mPhraseDuration = phraseDuration;
   mOnServer = onServer;
   delete mCurrent;
   delete mSpare;
   mCurrent = new Vector<zphEffectWrapper*>;
   if (effects)
      createEffects(choreographer, *effects, willStop, timeFactor, groupIndex, nullptr, 0);
   mSpare = new Vector<zphEffectWrapper*>;
   mSpare->reserve(mCurrent->size());
}

void zphEffectVector::createEffects(zphChoreographer* choreographer, const Vector<zphEffectBaseData*>& effects,
                                    bool willStop, F32 timeFactor, S32 groupIndex, const zphGroupTiming* groupTiming,
                                    U32 depth)
{
   for (zphEffectBaseData* entry : effects)
   {
      if (zphEffectGroupData* group = dynamic_cast<zphEffectGroupData*>(entry))
      {
         // The top list has depth 0, so groups at depths 0 to 7 expand and one at depth 8 is
         // refused. Only that entry is skipped; the rest of the list goes on.
         if (group->expanding || depth >= MaxGroupDepth)
         {
            Con::errorf("zphEffectVector::effects_init() -- group %s nests too deeply.", nameOf(group));
            continue;
         }
         zphEffectGroupData* copy = nullptr;
         if (group->getSubstitutionCount() > 0)
         {
            // Substitutions are written into a temporary copy, so the shared datablock keeps its
            // statements for the next use. The copy is needed only while its passes run and is
            // deleted after them.
            copy = new zphEffectGroupData(*group, true);
            group->performSubstitutions(copy, choreographer, groupIndex);
         }
         zphEffectGroupData* used = copy ? copy : group;
         if (used->groupEnabled)
         {
            const zphGroupTiming timing = used->getGroupTiming();
            // The original is marked even when a copy is used, because the effect lists point to
            // originals and a ring would come back to that one. Clearing the mark afterwards lets
            // the same group appear again elsewhere in the list.
            group->expanding = true;
            used->expanding = true;
            // With assignIndices, an indexOffset of 2 and a count of 3, the passes get group
            // indices 2, 3 and 4; without it they keep the index of the enclosing list. A count of
            // 0 or less creates nothing. Nested effects see the timing of their innermost group
            // only.
            for (S32 pass = 0; pass < used->count; pass++)
               createEffects(choreographer, used->getEffects(), willStop, timeFactor,
                             used->assignIndices ? S32(U8(used->indexOffset)) + pass : groupIndex, &timing,
                             depth + 1);
            group->expanding = false;
            used->expanding = false;
         }
         delete copy;
         continue;
      }
      zphEffectWrapperData* data = dynamic_cast<zphEffectWrapperData*>(entry);
      if (!data)
         continue;
      zphEffectWrapperData* copy = nullptr;
      if (data->getSubstitutionCount() > 0)
      {
         copy = new zphEffectWrapperData(*data, true);
         data->performSubstitutions(copy, choreographer, groupIndex);
         data = copy;
      }
      zphEffectWrapper* wrapper = nullptr;
      if (data->effectEnabled)
      {
         // Works on a copy of the timing, and before the requiresStop() test below, so an
         // inherited lifetime counts: an effect with lifetime -1 that inherits 2 seconds can run
         // in a phrase that will not stop.
         zphEffectTiming timing = data->getTiming();
         if (data->inheritGroupTiming != 0)
         {
            if (groupTiming)
            {
               // Each bit replaces one time: 5 (1 + 4) takes the delay and the fade-in time from
               // the group and keeps the effect's own lifetime and fade-out.
               const U32 bits = U32(data->inheritGroupTiming);
               if (bits & zphEffectDefs::DELAY)
                  timing.delay = groupTiming->delay;
               if (bits & zphEffectDefs::LIFETIME)
                  timing.lifetime = groupTiming->lifetime;
               if (bits & zphEffectDefs::FADE_IN_TIME)
                  timing.fadeInTime = groupTiming->fadeInTime;
               if (bits & zphEffectDefs::FADE_OUT_TIME)
                  timing.fadeOutTime = groupTiming->fadeOutTime;
            }
            else
               Con::warnf("zphEffectVector::effects_init() -- %s::inheritGroupTiming is non-zero but wrapper is not "
                          "in a group.",
                          nameOf(entry));
         }
         const zphEffectAdapterDesc* descriptor = data->getDescriptor();
         const U8 ranking = choreographer ? choreographer->getRanking() : 0;
         const U8 detail = choreographer ? choreographer->getLevelOfDetail() : 0;
         const U32 conditions = choreographer ? choreographer->getExecConditions() : 0;
         // An effect that needs a stop is left out of a phrase that will not give one, as it would
         // have no end. Both ranges include their limits, and without a choreographer ranking,
         // detail and conditions count as 0.
         const bool runs = descriptor && !(!willStop && descriptor->requiresStop(data, timing)) &&
                           data->rankingRange.low <= ranking && ranking <= data->rankingRange.high &&
                           data->levelOfDetailRange.low <= detail && detail <= data->levelOfDetailRange.high &&
                           data->testExecConditions(conditions);
         if (runs && mCurrent->size() >= U32(MaxWrappers))
         {
            // Reported once per vector, however many effects are over the limit.
            if (!mTooManyReported)
               Con::errorf("zphEffectVector::effects_init() -- too many effects in %s.",
                           nameOf(choreographer ? choreographer->getDataBlock() : nullptr));
            mTooManyReported = true;
         }
         else if (runs)
            wrapper = descriptor->create();
         if (wrapper)
         {
            // An index set on the datablock wins over the one handed down by the groups; -1 means
            // not set.
            wrapper->setGroupIndex(data->groupIndex != -1 ? data->groupIndex : groupIndex);
            wrapper->init(choreographer, data, choreographer ? choreographer->getConstraintMgr() : nullptr,
                          timeFactor, timing);
            mCurrent->push_back(wrapper);
         }
      }
      // A substitution copy passes to the wrapper, whose destructor deletes it. When no wrapper
      // was made, it has to be deleted here.
      if (!wrapper)
         delete copy;
   }
}

void zphEffectVector::start(F32 startOffset)
{
   if (!mCurrent || mCurrent->empty())
      return;
   mTotalDuration = 0.0f;
   mLongestFadeOut = 0.0f;
   for (zphEffectWrapper* wrapper : *mCurrent)
   {
      wrapper->prepareTiming();
      const zphEffectTiming& timing = wrapper->getTiming();
      // With a phrase of 10 seconds and a fade-out of 1: delay 2 and lifetime 3 end at 6; an
      // endless effect with delay 2 ends at 11, and one with delay 12 at 13.
      F32 end;
      if (timing.lifetime >= 0.0f)
         end = timing.delay + timing.lifetime + timing.fadeOutTime;
      else if (timing.delay < mPhraseDuration)
         end = timing.fadeOutTime + mPhraseDuration;
      else
         end = timing.fadeOutTime + timing.delay;
      if (end > mTotalDuration)
         mTotalDuration = end;
      if (timing.fadeOutTime > mLongestFadeOut)
         mLongestFadeOut = timing.fadeOutTime;
   }
   mSpare->clear();
   for (zphEffectWrapper* wrapper : *mCurrent)
   {
      const zphEffectWrapperData* data = wrapper->getDataBlock();
      const zphEffectAdapterDesc* descriptor = data ? data->getDescriptor() : nullptr;
      // The durations above already include the wrappers deleted here, so effects that run only on
      // the other side still count towards the length of the phrase.
      const bool here = descriptor && (mOnServer ? descriptor->runsOnServer(data) : descriptor->runsOnClient(data));
      if (here)
         mSpare->push_back(wrapper);
      else
         delete wrapper;
   }
   std::swap(mCurrent, mSpare);
   mActive = true;
   mSpare->clear();
   for (zphEffectWrapper* wrapper : *mCurrent)
   {
      // A wrapper that does not start is deleted without finish(); its destructor withdraws its
      // name and constraint source.
      if (wrapper->start(startOffset))
         mSpare->push_back(wrapper);
      else
         delete wrapper;
   }
   std::swap(mCurrent, mSpare);
}

void zphEffectVector::drop(zphEffectWrapper* wrapper)
{
   wrapper->finish(false);
   delete wrapper;
}

// Frees only the lists, not the wrappers in them, so callers have to drop every wrapper first.
void zphEffectVector::clear()
{
   mActive = false;
   delete mCurrent;
   delete mSpare;
   mCurrent = nullptr;
   mSpare = nullptr;
}

void zphEffectVector::update(F32 step)
{
   if (!mCurrent || mCurrent->empty())
   {
      mActive = false;
      return;
   }
   mSpare->clear();
   for (zphEffectWrapper* wrapper : *mCurrent)
   {
      wrapper->update(step);
      // Tested after the update, so a wrapper gets the step that carries it past its end before it
      // is dropped.
      if (wrapper->isDone() || wrapper->hasFailed())
         drop(wrapper);
      else
         mSpare->push_back(wrapper);
   }
   std::swap(mCurrent, mSpare);
   if (mCurrent->empty())
      clear();
}

void zphEffectVector::stop(bool force)
{
   if (!mCurrent || mCurrent->empty())
   {
      mActive = false;
      return;
   }
   mSpare->clear();
   for (zphEffectWrapper* wrapper : *mCurrent)
   {
      wrapper->stop();
      // Without force, a wrapper that has to fade out stays in the list, and later update() calls
      // drop it when it is done.
      if (force || wrapper->deleteWhenStopped())
         drop(wrapper);
      else
         mSpare->push_back(wrapper);
   }
   std::swap(mCurrent, mSpare);
   if (mCurrent->empty())
      clear();
}

// Ends everything at once: wrappers are finished straight after stop(), with no time left for a
// fade-out.
void zphEffectVector::interrupt()
{
   if (mCurrent)
      for (zphEffectWrapper* wrapper : *mCurrent)
      {
         wrapper->stop();
         drop(wrapper);
      }
   clear();
}
