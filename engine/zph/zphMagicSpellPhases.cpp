// The magic spell's phases: the server step in ticks and the client step in frames, entering
// and leaving each phase with its phrases, callbacks and missile, the impact, the direct strike
// and the deletion timing.
#include "zph/zphMagicSpell.h"

#include "console/console.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "game/shapeBase.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include "sim/objectTypes.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectVector.h"
#include "zph/zphEffectron.h"
#include "zph/zphMagicMissile.h"
#include <cmath>
#include <cstdio>

namespace
{
// Runs one spell through its phases, with the same state machine on server and client. The
// server's tick and the client's frame add to mElapsed, ask nextServerPhase which phase follows
// from the raised event bits and the phrases' clocks, and let changePhase leave the old phase and
// enter the new one. After that the constraints are sampled, then the phrases updated, and an
// armed missile is launched last. A false from changePhase ends the step at once, because a script
// callback may have refused to go on or deleted the spell.
constexpr F32 TickSeconds = 0.032f;
constexpr F32 CorpseLift = 0.5f;
constexpr F32 LeastReportedProgress = 0.005f;

class SpellDeleteEvent : public SimEvent
{
public:
   // Runs when the event queue reaches the event, so the spell is deleted outside its own step.
   void process(SimObject* object) override { object->deleteObject(); }
};

Point3F listenerPosition()
{
   // The zeros are the answer if OpenAL writes nothing, for example without a current context.
   F32 listener[3] = {0.0f, 0.0f, 0.0f};
   alGetListener3f(AL_POSITION, &listener[0], &listener[1], &listener[2]);
   return Point3F(listener[0], listener[1], listener[2]);
}

void formatPoint(char (&buffer)[96], const Point3F& p)
{
   // %g keeps six significant digits, so 1234.5678 reaches script as 1234.57.
   std::snprintf(buffer, sizeof(buffer), "%g %g %g", p.x, p.y, p.z);
}

// The result points into the caller's buffer, so each id in one callback needs a buffer of its
// own. A null object gives an empty string, not "0".
const char* idText(const SimObject* object, char (&buffer)[16])
{
   buffer[0] = '\0';
   if (object)
      std::snprintf(buffer, sizeof(buffer), "%u", object->getId());
   return buffer;
}

/// The client's casting phrase: it reports the local caster's progress to the global script
/// functions, each step more than 0.005 above the last, and its end once.
class CastingPhrase_C : public zphPhrase
{
public:
   CastingPhrase_C(ShapeBase* caster, bool notifications)
      : zphPhrase(false, true), mCaster(caster), mNotifications(notifications)
   {
   }

   void start(F32 startTime, F32 now) override
   {
      // The base start comes first, as update measures progress from mStartTime.
      zphPhrase::start(startTime, now);
      if (!mNotifications)
         return;
      mReported = 0.0f;
      Con::executef(1, "onCastingStart");
   }

   void update(F32 step, F32 now) override
   {
      zphPhrase::update(step, now);
      // Progress is a share of the whole cast, so it needs a positive duration and a finite loop
      // count. The negated comparison also turns away a NaN duration.
      if (!mNotifications || !(mDuration > 0.0f) || mLoopCountLimit < 1)
         return;
      // With a duration of 2 s and 3 loops, 1.5 s after the start gives 1.5 / 6 = 0.25.
      const F32 fraction = (now - mStartTime) / (mDuration * F32(mLoopCountLimit));
      if (fraction - mReported > LeastReportedProgress)
      {
         // The clamp keeps script from seeing more than 1 when the phrase runs past its loops.
         mReported = fraction < 1.0f ? fraction : 1.0f;
         char text[32];
         std::snprintf(text, sizeof(text), "%g", mReported);
         Con::executef(2, "onCastingProgressUpdate", text);
      }
   }

   void stop(F32 now) override
   {
      zphPhrase::stop(now);
      end();
   }

   void interrupt(F32 now) override
   {
      zphPhrase::interrupt(now);
      end();
   }

private:
   void end()
   {
      if (!mNotifications)
         return;
      // Clearing the flag keeps a second stop or interrupt quiet, and also silences progress,
      // since the spell goes on updating a phrase after it has ended.
      mNotifications = false;
      Con::executef(1, "onCastingEnd");
   }

   SimObjectPtr<ShapeBase> mCaster;
   bool mNotifications;
   F32 mReported = 0.0f;
};
} // namespace

// ---- Phrases ------------------------------------------------------------------------------------------

void zphMagicSpell::startPhrase(U32 phrase, F32 duration, S32 loops, F32 extraTime, bool willStop, F32 startTime)
{
   // The spell owns the phrase in each slot, so starting a phrase again destroys the one before it
   // together with whatever it still holds.
   delete mPhrases[phrase];
   zphPhrase* made = phrase == CastingPhrase && isGhost() ? new CastingPhrase_C(mCaster, mCastingNotifications)
                                                          : new zphPhrase(!isGhost(), willStop);
   mPhrases[phrase] = made;
   // Without a datablock the phrase gets a null effects list, while its timing values are still
   // passed.
   made->init(mSpellData ? &mSpellData->getEffects(phrase) : nullptr, duration, this, mPhraseTimeFactors[phrase],
              loops, 0, extraTime);
   made->start(startTime, mElapsed);
}

// The phrase stays in its slot after it ends: the steps keep updating it while its effects fade,
// and phaseFinished(Cleanup) counts what is left of them.
void zphMagicSpell::endPhrase(U32 phrase, bool interrupted)
{
   if (zphPhrase* current = mPhrases[phrase])
   {
      if (interrupted)
         current->interrupt(mElapsed);
      else
         current->stop(mElapsed);
   }
}

// Not a pure query: for a timed phase it may call recycle, which starts the phrase's next loop, so
// ask it once per step.
bool zphMagicSpell::phaseFinished(U8 phase)
{
   // Cleanup has no phrase of its own. It lasts until no phrase from any phase has a current
   // effect.
   if (phase == Cleanup)
   {
      for (zphPhrase* phrase : mPhrases)
         if (phrase && phrase->getCurrentEffects()->count() > 0)
            return false;
      return true;
   }
   // Indexed by phase value, so it relies on Casting, Delivery and Linger being 1, 2 and 3; entry
   // 0 only fills the gap.
   static const U32 PhraseOf[] = {0, CastingPhrase, DeliveryPhrase, LingerPhrase};
   zphPhrase* phrase = phase >= Casting && phase <= Linger ? mPhrases[PhraseOf[phase]] : nullptr;
   // recycle is reached only once the phrase has expired, and its true means another loop has
   // begun, so the phase goes on. A phase without a phrase counts as finished.
   return !phrase || (phrase->expired(mElapsed) && !phrase->recycle(mElapsed));
}

// ---- Choosing the next phase -------------------------------------------------------------------------

U8 zphMagicSpell::nextServerPhase()
{
   // Ghosts come through here too, despite the method's name; this flag separates the two sides.
   const bool server = !isGhost();
   const bool signal = mSpellData && mSpellData->launchOnServerSignal;
   switch (mPhase)
   {
   case Inactive:
      return (mEvents & ActivateEvent) ? U8(Casting) : U8(Inactive);
   case Casting:
      // Tested before the interrupt bits are read, so a bit raised by interruptSpell acts in this
      // same tick. A spell without casting time is exempt, and moving at exactly the limit does
      // not interrupt.
      if (server && mSpellData && mSpellData->castingDur > 0.0f && mSpellData->allowMovementInterrupts && mCaster &&
          mCaster->getVelocity().len() > mSpellData->movementInterruptSpeed)
         interruptSpell();
      // A full interrupt wins over a stage interrupt: it skips delivery and linger, while the
      // stage interrupt only cuts casting short and still delivers.
      if (mEvents & InterruptCasting)
         return Cleanup;
      if (mEvents & InterruptCastingStage)
         return Delivery;
      if (server)
         return (mEvents & LaunchEvent) || phaseFinished(Casting) ? U8(Delivery) : U8(Casting);
      // A client leaves on the server's launch when the datablock waits for it, else when its
      // own casting phrase ends.
      if (signal)
         return (mEvents & LaunchEvent) ? U8(Delivery) : U8(Casting);
      return phaseFinished(Casting) ? U8(Delivery) : U8(Casting);
   case Delivery:
      if (mEvents & InterruptDelivery)
         return Cleanup;
      // A missile's impact and a stage interrupt both end delivery here, before the phrase's clock
      // is looked at.
      if (mEvents & (InterruptDeliveryStage | ImpactEvent))
         return Linger;
      // A delivery that waits only for a missile that is gone (it failed to register, or was
      // deleted before it struck) ends now with the direct strike; it would never end otherwise.
      if (server && !mMissile && mSpellData && mSpellData->deliveryWaitsForMissile())
         return Linger;
      if (server)
         return phaseFinished(Delivery) ? U8(Linger) : U8(Delivery);
      // Asked so that it loops; its end does not end the client's delivery.
      phaseFinished(Delivery);
      return Delivery;
   case Linger:
      if (mEvents & (InterruptLinger | InterruptLingerStage))
         return Cleanup;
      return phaseFinished(Linger) ? U8(Cleanup) : U8(Linger);
   case Cleanup:
      if (mEvents & InterruptCleanup)
         return Done;
      return phaseFinished(Cleanup) ? U8(Done) : U8(Cleanup);
   // Done and Late have no successor, so the phase stays as it is.
   default:
      return mPhase;
   }
}

// Makes at most one change per step, so a spell whose phases have no length still takes a step for
// each. When leaving fails, mPhase keeps its old value.
bool zphMagicSpell::changePhase(U8 phase)
{
   if (phase == mPhase)
      return true;
   if (!leavePhase())
      return false;
   return enterPhase(phase, mElapsed);
}

// mPhase still names the old phase here, and the event bits tell whether it was interrupted or ran
// out.
bool zphMagicSpell::leavePhase()
{
   switch (mPhase)
   {
   case Casting:
   {
      const bool interrupted = (mEvents & InterruptCasting) != 0;
      endPhrase(CastingPhrase, interrupted);
      char caster[16];
      // Only the server tells script, and a false result stops the change before Cleanup is
      // entered.
      if (interrupted && !isGhost())
         return callback(3, "onInterrupt", idText(mCaster, caster));
      return true;
   }
   case Delivery:
   {
      const bool interrupted = (mEvents & InterruptDelivery) != 0;
      if (isGhost())
      {
         // The client's missile is its own local object, so the client deletes it when delivery
         // ends.
         dropMissile(true);
         endPhrase(DeliveryPhrase, interrupted);
         return true;
      }
      endPhrase(DeliveryPhrase, interrupted);
      // Must happen before enterPhase(Linger), which reads the impact's object, position and
      // normal. An ImpactEvent already raised means those are set, so the strike is not made
      // twice.
      if (!mMissile && !(mEvents & ImpactEvent))
      {
         // No missile struck: the spell strikes its target, or the origin without one.
         if (mTarget)
            impactNotify(strikePoint(mTarget), Point3F(0, 0, 1), mTarget);
         else
            impactNotify(Point3F(0, 0, 0), Point3F(0, 0, 1), nullptr);
      }
      return true;
   }
   case Linger:
      endPhrase(LingerPhrase, (mEvents & InterruptLinger) != 0);
      return true;
   default:
      return true;
   }
}

bool zphMagicSpell::enterPhase(U8 phase, F32 startTime)
{
   // Set before the work below, so script called from here already sees the new phase.
   mPhase = phase;
   const zphMagicSpellData* data = mSpellData;
   switch (phase)
   {
   case Casting:
      // The client's clock also runs while inactive, so the start is set back by the elapsed time:
      // at 1.5 s it lies 1500 ms before now.
      if (isGhost())
         mConstraintMgr->setStartTime(Platform::getVirtualMilliseconds() - U32(mElapsed * 1000.0f));
      else
      {
         // The server counts from the start of casting. startTime was passed in from the old
         // clock, so it is zeroed along with mElapsed.
         mConstraintMgr->setStartTime(Platform::getVirtualMilliseconds());
         mElapsed = 0.0f;
         startTime = 0.0f;
      }
      applyExplicitConstraints();
      startPhrase(CastingPhrase, data ? data->castingDur : 0.0f, data ? data->numCastingLoops : 1,
                  data ? data->extraCastingTime : 0.0f, true, startTime);
      // Made during casting but not launched, so that onLaunch can already be given its id.
      makeMissile();
      return true;
   case Delivery:
   {
      if (!isGhost())
      {
         char caster[16], target[16], missile[16];
         if (!callback(5, "onLaunch", idText(mCaster, caster), idText(mTarget, target), idText(mMissile, missile)))
            return false;
         // Raised only after onLaunch has agreed; clients whose datablock waits for the signal
         // stay in Casting until they see this bit.
         if (data && data->launchOnServerSignal)
            raise(LaunchEvent, LaunchMask);
      }
      // Only arms the missile. It flies at the end of the step, after the launch and delivery
      // phrases have been updated.
      mMissileArmed = mMissile != nullptr;
      // This phrase has no set length, and leavePhase does not end it when delivery is over.
      startPhrase(LaunchPhrase, -1.0f, 1, 0.0f, false, startTime);
      startPhrase(DeliveryPhrase, data ? data->deliveryDur : 0.0f, data ? data->numDeliveryLoops : 1,
                  data ? data->extraDeliveryTime : 0.0f, true, startTime);
      return true;
   }
   case Linger:
   {
      // The constraint takes the object itself if it is here. A client that knows only the scope
      // id registers that instead, and with neither the bare impact point stands in.
      if (mImpactedObject)
      {
         // An object that is always in scope needs no such entry.
         if (!isGhost() && (mImpactedObject->getNetFlags() & Ghostable) &&
             !(mImpactedObject->getNetFlags() & ScopeAlways))
            mConstraintMgr->addScopeableObject(mImpactedObject);
         mImpactedObjectId = mConstraintMgr->setReferenceObject(StringTable->insert("impactedObject"),
                                                                mImpactedObject);
      }
      else if (isGhost() && mImpactedScopeId)
         mImpactedObjectId = mConstraintMgr->setReferenceObjectByScopeId(StringTable->insert("impactedObject"),
                                                                         mImpactedScopeId, mImpactedIsShape);
      else
         mImpactedObjectId = mConstraintMgr->setReferencePoint(StringTable->insert("impactedObject"),
                                                               mImpactPosition, mImpactNormal);
      mConstraintMgr->setReferencePoint(StringTable->insert("impactPoint"), mImpactPosition, mImpactNormal);
      // The flight is over, so the missile constraint is emptied before the impact phrase starts.
      mConstraintMgr->setReferenceObject(StringTable->insert("missile"), nullptr);
      startPhrase(ImpactPhrase, -1.0f, 1, 0.0f, false, startTime);
      startPhrase(LingerPhrase, data ? data->lingerDur : 0.0f, data ? data->numLingerLoops : 1,
                  data ? data->extraLingerTime : 0.0f, true, startTime);
      if (isGhost())
         return true;
      char caster[16], object[16], position[96], normal[96];
      formatPoint(position, mImpactPosition);
      formatPoint(normal, mImpactNormal);
      return callback(6, "onImpact", idText(mCaster, caster), idText(mImpactedObject, object), position, normal);
   }
   case Done:
      if (isGhost())
         return true;
      raise(DeactivateEvent);
      // Posted before the callback, so the spell is deleted in time whatever script returns.
      scheduleDeletion();
      return callback(2, "onDeactivate");
   default:
      return true;
   }
}

// ---- The missile ----------------------------------------------------------------------------------

void zphMagicSpell::makeMissile()
{
   // Lets go of an earlier missile without deleting it, so the spell tracks one at a time.
   dropMissile(false);
   if (!mMissileData)
      return;
   zphMagicMissileData* data = mMissileData->cloneAndPerformSubstitutions(this, mRanking);
   // A different pointer means a clone made for this spell. The data it replaces is deleted only
   // if that was a temporary clone too; a shared datablock must survive.
   if (data != mMissileData)
   {
      if (mMissileData->isTempClone())
         delete mMissileData;
      mMissileData = data;
   }
   zphMagicMissile* missile = new zphMagicMissile(!isGhost(), isGhost());
   // The owner, datablock and choreographer are set first, so they are in place while
   // registerObject adds the missile.
   missile->setSubstitutionOwner(this, mRanking);
   missile->setDataBlock(mMissileData);
   missile->setChoreographer(this);
   // mMissile stays null on failure, which nextServerPhase later takes as a missile that is gone.
   if (!missile->registerObject())
   {
      Con::errorf("zphMagicSpell: failed to register missile instance.");
      delete missile;
      return;
   }
   mMissile = missile;
   deleteNotify(missile);
   addToMissionCleanup(missile);
}

// With false the missile lives on by itself and the spell merely forgets it.
void zphMagicSpell::dropMissile(bool deleteIt)
{
   zphMagicMissile* missile = mMissile;
   if (!missile)
      return;
   // The pointer and the notification go first, so deleting the missile is not reported back to
   // the spell.
   mMissile = nullptr;
   mMissileArmed = false;
   clearNotify(missile);
   if (deleteIt)
      missile->deleteObject();
}

void zphMagicSpell::launchArmedMissile()
{
   if (!mMissileArmed)
      return;
   // Disarmed before the launch, so one arming gives one launch.
   mMissileArmed = false;
   if (zphMagicMissile* missile = mMissile)
   {
      missile->launch(mTarget, mCaster);
      mConstraintMgr->setReferenceObject(StringTable->insert("missile"), missile);
   }
}

Point3F zphMagicSpell::strikePoint(SceneObject* target) const
{
   Point3F point = target->getRenderPosition();
   // Aims at half the box's height: a box 2 units tall at z 10 gives 11, while a corpse there
   // gives 10.5.
   point.z += (target->getType() & CorpseObjectType) ? CorpseLift : target->getObjBox().lenZ() * 0.5f;
   return point;
}

// Records what was hit and raises the event. It does not change the phase itself; during delivery
// the next step sees the bit and moves to Linger. A client ignores local hits.
void zphMagicSpell::impactNotify(const Point3F& position, const Point3F& normal, SceneObject* object)
{
   if (isGhost())
      return;
   // The notification for an earlier object must go before the pointer to it is overwritten.
   if (mImpactedObject)
      clearNotify(mImpactedObject);
   mImpactedObject = object;
   mImpactPosition = position;
   mImpactNormal = normal;
   if (object)
   {
      deleteNotify(object);
      // The conditions add up: hitting the target, if its type is also a primary one, sets all
      // three bits.
      mExecConditions |= IMPACTED_SOMETHING;
      if (object == mTarget)
         mExecConditions |= IMPACTED_TARGET;
      if (mSpellData && (object->getType() & U32(mSpellData->primaryTargetTypes)))
         mExecConditions |= IMPACTED_PRIMARY;
   }
   // With an object, water is tested at its own position, not at the point of impact.
   if (isInWater(object ? object->getPosition() : position))
      mExecConditions |= IMPACT_IN_WATER;
   raise(ImpactEvent, ImpactMask);
   dropMissile(false);
}

// ---- Deletion ----------------------------------------------------------------------------------------

void zphMagicSpell::scheduleDeletion()
{
   double ms = DeleteWaitMs;
   // An interrupted spell waits only DeleteWaitMs; otherwise the longest phrase still has to play
   // out.
   if (!(mEvents & InterruptSpellBits))
   {
      F32 end = mElapsed;
      for (zphPhrase* phrase : mPhrases)
      {
         if (!phrase)
            continue;
         // A phrase that is to be stopped but has no length has no end to ask for, so its longest
         // fade-out is counted from now.
         const F32 phraseEnd = phrase->willStop() && phrase->getDuration() < 0.0f
                                  ? mElapsed + phrase->getLongestFadeOut()
                                  : phrase->getEnd();
         if (phraseEnd > end)
            end = phraseEnd;
      }
      double delay = double(end - mElapsed);
      if (!(delay > 0.0))
         delay = 0.0;
      // With 4 s elapsed and the last phrase ending at 5.5 s, this is 1500 ms plus DeleteWaitMs.
      ms = std::floor(delay * 1000.0 + DeleteWaitMs);
   }
   // Caps the wait so that adding it to the current time cannot wrap past 32 bits into the past.
   const double most = double(0xFFFFFFFFu - Sim::getCurrentTime());
   if (ms > most)
      ms = most;
   Sim::postEvent(this, new SpellDeleteEvent, Sim::getCurrentTime() + U32(ms));
}

// ---- The steps ---------------------------------------------------------------------------------------

void zphMagicSpell::processTick(const Move* move)
{
   // A callback may delete the spell: its memory stays to the step's end.
   SimObjectUse hold(this);
   Parent::processTick(move);
   // The server steps the spell only on ticks without a move; ghosts step in advanceTime.
   if (isGhost() || move)
      return;
   // Time spent inactive does not count on the server.
   if (mPhase != Inactive)
      mElapsed += TickSeconds;
   if (!changePhase(nextServerPhase()))
      return;
   if (mPhase == Inactive)
      return;
   mConstraintMgr->sample(TickSeconds, Platform::getVirtualMilliseconds(), nullptr);
   for (zphPhrase* phrase : mPhrases)
   {
      if (phrase)
         phrase->update(TickSeconds, mElapsed);
      // An update can lead to the spell's deletion, after which the remaining phrases must not be
      // touched.
      if (isDeleted())
         return;
   }
   launchArmedMissile();
}

void zphMagicSpell::advanceTime(F32 seconds)
{
   SimObjectUse hold(this);
   Parent::advanceTime(seconds);
   if (!isGhost())
      return;
   mElapsed += seconds;
   // Done no longer changes phase but still updates its phrases below; Late does neither.
   if (mPhase != Done && mPhase != Late && !changePhase(nextServerPhase()))
      return;
   if (mPhase == Inactive || mPhase == Late)
      return;
   if (!mListenerId.isNone())
      mConstraintMgr->setReferencePoint(mListenerId, listenerPosition(), Point3F(0, 0, 1));
   Point3F cameraPosition;
   SceneObject* camera = getCamera(&cameraPosition);
   // The object is handed over only when it changes, while the camera's position goes to sample
   // each frame.
   if (!mCameraId.isNone() && camera != mCameraObject)
   {
      mConstraintMgr->setReferenceObject(mCameraId, camera);
      mCameraObject = camera;
   }
   mConstraintMgr->sample(seconds, Platform::getVirtualMilliseconds(), camera ? &cameraPosition : nullptr);
   for (zphPhrase* phrase : mPhrases)
      if (phrase)
         phrase->update(seconds, mElapsed);
   launchArmedMissile();
}
