// The running effect: initialisation, timing, start, the update step, stop and finish; and the
// adapter registry.
#include "zph/zphEffectWrapper.h"

#include "console/console.h"
#include "zph/ce/zphAnimCurve.h"
#include "zph/xm/zphXfmModifier.h"
#include "zph/zphChoreographer.h"
#include "zph/zphConstraintMgr.h"

// Runs one effect through time and keeps the registry that matches effect datablocks to adapter
// descriptors. The calls build on each other: init() takes the timing and looks up the constraint
// ids, prepareTiming() scales the times, start() sets the clock and makes a first update, and
// update() advances it. Each full update works out fade, placement and modifiers, stores the
// results in members and then calls ea_update(), so the hook finds them ready. stop() gives an
// endless effect an end, isDone() tells when that is reached, and finish() withdraws the effect as
// a constraint source.
IMPLEMENT_CO_DATABLOCK(zphEffectBaseData);
IMPLEMENT_CONOBJECT(zphEffectWrapper);
ConsoleDatablockType(zphEffectBaseData)

void zphEffectBaseData::gatherConstraintDefs(Vector<zphConstraintDef>&) {}

// ---- The adapter registry -------------------------------------------------------------------------

Vector<zphEffectAdapterDesc*>* zphEffectAdapterDesc::smRegistry = nullptr;

zphEffectAdapterDesc::zphEffectAdapterDesc()
{
   // The list is made by the first descriptor to register. Static objects in different source
   // files are constructed in no fixed order, so a list that was itself such an object might not
   // exist yet.
   if (!smRegistry)
      smRegistry = new Vector<zphEffectAdapterDesc*>;
   smRegistry->push_back(this);
}

// The default rule: a negative lifetime means the effect runs until stopped. A descriptor can
// answer otherwise, which update() allows for.
bool zphEffectAdapterDesc::requiresStop(const zphEffectWrapperData*, const zphEffectTiming& timing) const
{
   return timing.lifetime < 0.0f;
}

bool zphEffectAdapterDesc::identifyEffect(zphEffectWrapperData* data)
{
   if (!data || !data->effect)
   {
      Con::errorf("zphEffectAdapterDesc::identifyEffect() -- effect datablock was not specified.");
      return false;
   }
   if (!smRegistry)
   {
      Con::errorf("zphEffectAdapterDesc::identifyEffect() -- adapter registration list has not been allocated.");
      return false;
   }
   if (smRegistry->empty())
   {
      Con::errorf("zphEffectAdapterDesc::identifyEffect() -- no effect adapters have been registered.");
      return false;
   }
   // The first descriptor that accepts the effect wins, so registration order decides when several
   // would. The descriptor is stored before prepEffect() sees the data.
   for (zphEffectAdapterDesc* descriptor : *smRegistry)
      if (descriptor->testEffectType(data->effect))
      {
         data->mDescriptor = descriptor;
         descriptor->prepEffect(data);
         return true;
      }
   Con::errorf("zphEffectAdapterDesc::identifyEffect() -- effect %s has an undefined type. -- %d",
               data->effect->getName() ? data->effect->getName() : "", S32(smRegistry->size()));
   return false;
}

// ---- The wrapper ----------------------------------------------------------------------------------

zphEffectWrapper::~zphEffectWrapper()
{
   for (zphXM_Base*& modifier : mModifiers)
   {
      delete modifier;
      modifier = nullptr;
   }
   if (mDataBlock && mDataBlock->effectName && *mDataBlock->effectName)
   {
      if (mChoreographer)
         mChoreographer->removeNamedEffect(this);
      // Reached with an id only when finish() did not run, as for a wrapper that never started;
      // finish() clears mOwnId. Without this the constraint would keep pointing at a deleted
      // effect.
      if (mDataBlock->isConstraintSrc && !mOwnId.isNone() && mConstraintMgr)
         mConstraintMgr->setReferenceEffect(mOwnId, nullptr);
   }
   // Comes last because the steps above still read the datablock. Only a per-instance copy belongs
   // to the wrapper; a shared datablock is left alone.
   if (mDataBlock && mDataBlock->isTempClone())
      delete mDataBlock;
}

void zphEffectWrapper::registerFields()
{
   Parent::registerFields();
   addField("liveScaleFactor", TypeF32, Offset(mLiveScaleFactor, zphEffectWrapper));
   addField("liveFadeFactor", TypeF32, Offset(mLiveFadeFactor, zphEffectWrapper));
}

void zphEffectWrapper::init(zphChoreographer* choreographer, zphEffectWrapperData* data, zphConstraintMgr* manager,
                            F32 timeFactor, const zphEffectTiming& timing)
{
   mConstraintMgr = manager;
   mChoreographer = choreographer;
   mDataBlock = data;
   ea_set_datablock(data->effect);
   mTiming = timing;
   // The bias scales lifetime and fades but not the delay: with bias 0.5, lifetime 4 becomes 2 and
   // a fade-in of 1 becomes 0.5. A lifetime of -1 is left alone, as scaling it would change the
   // value that marks it endless.
   if (mTiming.lifetimeBias != 1.0f)
   {
      if (mTiming.lifetime > 0.0f)
         mTiming.lifetime *= mTiming.lifetimeBias;
      mTiming.fadeInTime *= mTiming.lifetimeBias;
      mTiming.fadeOutTime *= mTiming.lifetimeBias;
   }
   if (manager)
   {
      // Only the ids are kept. The constraint behind an id can be replaced when its source is set,
      // so it is fetched again at each use; the manager needs its constraints built before this
      // point.
      mPosId = manager->getConstraintId(data->getPosDef());
      mOrientId = manager->getConstraintId(data->getOrientDef());
      mAimId = manager->getConstraintId(data->getAimDef());
      mLifeId = manager->getConstraintId(data->getLifeDef());
   }
   // The propagated factor is the caller's own, even when this effect ignores it for its own
   // times.
   mTimeFactor = data->ignoreTimeFactor ? 1.0f : timeFactor;
   if (data->propagateTimeFactor)
      mPropagatedTimeFactor = timeFactor;

   // A wrapper without a choreographer counts as running on the server.
   const bool onServer = !choreographer || !choreographer->isClientObject();
   const zphEffectAdapterDesc* descriptor = data->getDescriptor();
   const bool runsHere = descriptor && (onServer ? descriptor->runsOnServer(data) : descriptor->runsOnClient(data));
   if (runsHere)
      for (U32 i = 0; i < MaxModifiers && data->xfmModifiers[i]; i++)
      {
         mModifiers[i] = data->xfmModifiers[i]->create(this, onServer);
         if (!mModifiers[i])
            Con::errorf("Error, creation failed for xfm_modifiers[%d] of %s.", S32(i),
                        data->getName() ? data->getName() : "");
      }

   if (data->effectName && *data->effectName)
   {
      assignName(data->effectName);
      if (choreographer)
         choreographer->addNamedEffect(this);
      if (data->isConstraintSrc && manager)
      {
         mOwnId = manager->setReferenceEffect(data->effectName, this);
         // A per-instance copy can carry a name that no built list knows. It then gets a list of
         // its own, but only on the side where the effect runs.
         if (mOwnId.isNone() && data->isTempClone() && runsHere)
            mOwnId = manager->createReferenceEffect(data->effectName, this);
      }
   }
}

// Scales the members in place, so it may run only once per wrapper, after init() and before
// start().
void zphEffectWrapper::prepareTiming()
{
   if (mTiming.lifetime > 0.0f)
      mTiming.lifetime *= mTimeFactor;
   mTiming.delay *= mTimeFactor;
   mTiming.fadeInTime *= mTimeFactor;
   mTiming.fadeOutTime *= mTimeFactor;
   if (mTiming.lifetime < 0.0f)
      mFullLifetime = mStopTime = Never;
   else
   {
      // The two values have different origins: mFullLifetime counts from the end of the delay,
      // mStopTime from the start of the clock. Delay 1, lifetime 3 and fade-out 2 give 5 and 4,
      // and the effect is done at 6.
      mFullLifetime = mTiming.lifetime + mTiming.fadeOutTime;
      mStopTime = mTiming.delay + mTiming.lifetime;
   }
   if (mTiming.fadeInTime + mTiming.fadeOutTime > 0.0f)
   {
      mFadeInEnd = mTiming.delay + mTiming.fadeInTime;
      mFadeOutStart = mFullLifetime == Never ? Never : mTiming.delay + mTiming.lifetime;
      mUsesFades = true;
   }
   else if (mDataBlock && mDataBlock->getVisibilityCurve() && mDataBlock->getVisibilityCurve()->getKeyCount() > 0)
      mFadeOutStart = mTiming.delay + mTiming.lifetime;
}

bool zphEffectWrapper::start(F32 startOffset)
{
   if (!ea_is_enabled())
   {
      Con::warnf("zphEffectWrapper::start() -- effect type of %s is currently disabled.",
                 mDataBlock && mDataBlock->getName() ? mDataBlock->getName() : "");
      return false;
   }
   // Remembered for the FAILING condition, which compares the source now with the source when the
   // delay runs out.
   if (zphConstraint* life = mConstraintMgr ? mConstraintMgr->getConstraint(mLifeId) : nullptr)
      mSourceAliveAtStart = life->isAlive();
   mElapsed = startOffset;
   for (U32 i = 0; i < MaxModifiers && mModifiers[i]; i++)
      mModifiers[i]->start(startOffset);
   if (!ea_start())
      return false;
   // A zero step places the effect at once, so it need not wait for the next tick; it can also set
   // mFailed, and the caller then deletes the wrapper.
   update(0.0f);
   return !mFailed;
}

bool zphEffectWrapper::requiresStop() const
{
   const zphEffectAdapterDesc* descriptor = mDataBlock ? mDataBlock->getDescriptor() : nullptr;
   return descriptor && descriptor->requiresStop(mDataBlock, mTiming);
}

// The hook is called only on a change, so repeated calls with the same value cost nothing.
void zphEffectWrapper::setScope(bool inScope)
{
   if (inScope == mInScope)
      return;
   mInScope = inScope;
   ea_set_scope_status(inScope);
}

// One matching condition bit is enough, and an effect with no life constraint or no conditions
// passes. FAILING needs a source that was alive at start() and has damage state 1 now. A state
// other than 0 or 1 matches no bit, so the test fails.
bool zphEffectWrapper::passesLifeTest()
{
   zphConstraint* life = mConstraintMgr ? mConstraintMgr->getConstraint(mLifeId) : nullptr;
   const S32 conditions = mDataBlock ? mDataBlock->lifeConditions : 0;
   if (!life || conditions == 0)
      return true;
   const S32 state = life->getDamageState();
   return ((conditions & zphEffectWrapperData::DISABLED) && state == 1) ||
          ((conditions & zphEffectWrapperData::ENABLED) && state == 0) ||
          ((conditions & zphEffectWrapperData::FAILING) && mSourceAliveAtStart && state == 1);
}

bool zphEffectWrapper::update(F32 step)
{
   mElapsed += step;
   const F32 sinceDelay = mElapsed - mTiming.delay;
   // Negative during the delay (delay 2 at 0.5 seconds gives -1.5) and held at the full lifetime
   // afterwards.
   mLifeElapsed = sinceDelay < mFullLifetime ? sinceDelay : mFullLifetime;
   if (mElapsed < mTiming.delay)
   {
      setScope(false);
      return false;
   }
   // Time past the end. An endless effect that needs no stop is measured from its delay instead,
   // so the test below treats it as a one-shot.
   const F32 t = (!requiresStop() && mTiming.lifetime < 0.0f) ? sinceDelay : mElapsed - (mTiming.delay + mFullLifetime);
   // A short effect that a long step jumps over still gets one update if it ended no more than a
   // second ago: with no delay and a full lifetime of 0.1, a first update at 0.5 gives t = 0.4 and
   // goes on. Once it has been updated, any t above 0 ends it.
   if (t > 1.0f || (t > 0.0f && mUpdates > 0))
   {
      setScope(mTiming.residueLifetime > 0.0f);
      return false;
   }
   if (mUpdates == 0 && !passesLifeTest())
   {
      // Moves the clock to the end of the life and counts an update, so the test is not tried
      // again on later steps and the one-update allowance above is used up.
      mElapsed = mTiming.delay + mFullLifetime;
      setScope(false);
      mUpdates++;
      return false;
   }
   setScope(true);
   mUpdates++;
   // The modifiers live apart on the heap: asking for all of them now overlaps their cache
   // misses with each other and with the work before the modifier loop.
   for (U32 i = 0; i < MaxModifiers && mModifiers[i]; i++)
      __builtin_prefetch(mModifiers[i]);

   F32 fade = 1.0f;
   if (mUsesFades)
   {
      // Fade-in comes first, so a fade-out that starts during it shows only after mFadeInEnd. With
      // a fade-in of 2 seconds, 0.5 seconds after the delay feeds 0.25 to the ease curve.
      if (mTiming.fadeInTime > 0.0f && mElapsed <= mFadeInEnd)
         fade = evalEaseCurve(mClampF(sinceDelay / mTiming.fadeInTime, 0.0f, 1.0f), mTiming.fadeInEase.x,
                              mTiming.fadeInEase.y);
      else if (mElapsed > mFadeOutStart)
         fade = mTiming.fadeOutTime == 0.0f
                   ? 0.0f
                   : evalEaseCurve(mClampF(1.0f - (mElapsed - mFadeOutStart) / mTiming.fadeOutTime, 0.0f, 1.0f),
                                   mTiming.fadeOutEase.x, mTiming.fadeOutEase.y);
   }
   const zphAnimCurve* curve = mDataBlock ? mDataBlock->getVisibilityCurve() : nullptr;
   // The curve is read at the seconds since the delay and multiplies the fade, so it can lower the
   // visibility but not raise it.
   if (curve && curve->getKeyCount() > 0)
      fade *= mClampF(curve->evaluate(sinceDelay), 0.0f, 1.0f);

   zphXM_Params params;
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   if (position)
   {
      // A constraint can exist and still have no position; the effect then takes its unconstrained
      // position and goes out of scope.
      const bool placed = position->getPosition(params.position, mDataBlock->getPosDef().historySpan);
      if (!placed)
         params.position = getUnconstrainedPosition();
      setScope(placed);
      if (placed && mDataBlock->borrowAltitudes)
      {
         F32 terrain, interior;
         // When the constraint has no altitudes, the ones from an earlier update are kept.
         if (position->getAltitudes(terrain, interior))
         {
            mTerrainAltitude = terrain;
            mInteriorAltitude = interior;
         }
      }
   }
   else
   {
      params.position = getUnconstrainedPosition();
      setScope(false);
   }
   zphConstraint* orientation = mConstraintMgr ? mConstraintMgr->getConstraint(mOrientId) : nullptr;
   if (!orientation || !orientation->getTransform(params.orientation, mDataBlock->getOrientDef().historySpan))
      params.orientation = getUnconstrainedTransform();
   zphConstraint* aim = mConstraintMgr ? mConstraintMgr->getConstraint(mAimId) : nullptr;
   if (!aim || !aim->getPosition(params.position2, mDataBlock->getAimDef().historySpan))
      params.position2.set(0, 0, 0);
   const F32 scale = mDataBlock ? mDataBlock->scaleFactor : 1.0f;
   params.scale.set(scale, scale, scale);
   params.color = getBaseColor();
   params.visibility = fade;

   // Modifiers run in slot order on the same params, each seeing what the earlier ones changed.
   // They come after every value has been filled in and before any is stored.
   for (U32 i = 0; i < MaxModifiers && mModifiers[i]; i++)
      mModifiers[i]->updateParams(step, mElapsed, params);

   mUpdatedTransform = params.orientation;
   mUpdatedTransform.setPosition(params.position);
   mUpdatedPosition = params.position;
   mUpdatedAimPosition = params.position2;
   mUpdatedScale = params.scale;
   mUpdatedColor = params.color;
   // A modifier may push visibility above 1, so it is capped here.
   mFade = params.visibility < 1.0f ? params.visibility : 1.0f;
   // The flag is false only when full visibility holds from one update to the next; a steady 0.5
   // still counts as changing.
   if (mFade != mPreviousFade)
   {
      mFadeChanging = true;
      mPreviousFade = mFade;
   }
   else
      mFadeChanging = mFade < 1.0f;

   // A failure is only recorded here: start() reports it by returning false, and the effect vector
   // drops the wrapper after its update.
   if (!ea_update(step))
   {
      mFailed = true;
      Con::errorf("zphEffectWrapper::update() -- effect %s ended unexpectedly.",
                  mDataBlock && mDataBlock->getName() ? mDataBlock->getName() : "");
   }
   return true;
}

void zphEffectWrapper::stop()
{
   // An effect with an end of its own ignores the stop and plays to that end.
   if (!requiresStop())
      return;
   mStopped = true;
   // Only the first stop sets the end; after it mFullLifetime is no longer Never, so a second call
   // cannot push the end back. With delay 1 and fade-out 2, a stop at 5 gives a full lifetime of
   // 6, and the effect is done at 7.
   if (mFullLifetime == Never)
   {
      mFullLifetime = mElapsed - mTiming.delay + mTiming.fadeOutTime;
      mStopTime = mElapsed;
      if (mTiming.fadeOutTime > 0.0f)
         mFadeOutStart = mElapsed;
   }
}

// A looping effect is never done by time, even after stop(); it goes only when it fails or its
// owner drops it.
bool zphEffectWrapper::isDone()
{
   return !(mDataBlock && mDataBlock->isLooping) && mStopTime + mTiming.fadeOutTime <= mElapsed;
}

void zphEffectWrapper::finish(bool stoppedEarly)
{
   ea_finish(stoppedEarly);
   // Clearing the id keeps the destructor from resetting the same source again.
   if (!mOwnId.isNone() && mConstraintMgr)
   {
      mConstraintMgr->setReferenceEffect(mOwnId, nullptr);
      mOwnId = zphConstraintId();
   }
}

Point3F zphEffectWrapper::getUpdatedPosition()
{
   return mUpdatedPosition;
}

// The base wrapper has no shape, so callers have to expect null.
TSShape* zphEffectWrapper::getTSShape()
{
   return nullptr;
}

TSShapeInstance* zphEffectWrapper::getTSShapeInstance()
{
   return nullptr;
}

// The base wrapper has no animation: nothing is played, the result is 0, and getAnimClipDuration()
// gives 0 for every name.
U32 zphEffectWrapper::setAnimClip(const char*, F32, F32, F32, bool)
{
   return 0;
}

void zphEffectWrapper::resetAnimation(U32, bool) {}

F32 zphEffectWrapper::getAnimClipDuration(const char*)
{
   return 0.0f;
}
