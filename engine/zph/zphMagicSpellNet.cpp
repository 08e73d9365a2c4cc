// The magic spell's ghost: its update (the initial block, the state, late clients' constraints,
// the launch and the impact), the caster and target in the constraint data, objects known by
// scope id until their ghosts arrive, and the catch-up of a client that zoned in late.
#include "zph/zphMagicSpell.h"

#include "console/console.h"
#include "core/bitStream.h"
#include "game/gameConnection.h"
#include "game/ghostPoint.h"
#include "game/shapeBase.h"
#include "sim/netConnection.h"
#include "zph/zphConstraintMgr.h"
#include "zph/zphEffectVector.h"
#include "zph/zphMagicMissile.h"
#include <cmath>

namespace
{
// Carries a spell's state from the server object to its ghosts and lets a ghost join a spell
// already under way. packUpdate and unpackUpdate mirror each other: each optional section is led
// by a flag, and order and widths must agree on both sides. Objects travel as ghost indices or,
// failing that, as scope ids that restoreObject later exchanges for the real object. A ghost whose
// initial update lacks the constraints waits in the Late phase; when a later update brings them,
// catchUp derives the phase from the event word and enters it with the phrase start moved back.
const char* const InvalidUpdate = "Invalid packet zphMagicSpell::unpackUpdate()";

// Null and objects that are not a ShapeBase give false, so callers may pass any of their pointers
// unchecked.
bool isEnabledShape(const SceneObject* object)
{
   const ShapeBase* shape = dynamic_cast<const ShapeBase*>(object);
   return shape && shape->getDamageState() == ShapeBase::Enabled;
}

/// A received time factor: not finite or not above 0 is 1.
F32 receivedFactor(F32 factor)
{
   return std::isfinite(factor) && factor > 0.0f ? factor : 1.0f;
}

// Zero is accepted because a phrase may have only just begun. Unlike a bad time factor, which
// becomes 1, a bad elapsed time rejects the whole packet.
bool isUsableElapsed(F32 seconds)
{
   return std::isfinite(seconds) && seconds >= 0.0f;
}
} // namespace

// Writes one of three forms: a set flag and the ghost index; a clear flag, a set flag and the
// scope id; or two clear flags when the object can't be named to this client. The shape flag
// accompanies only a scope id, since with a ghost the receiver can test the type itself.
void zphMagicSpell::writeReference(NetConnection* connection, BitStream* stream, SceneObject* object,
                                   bool withShapeFlag) const
{
   const S32 index = object && connection ? connection->getGhostIndex(object) : -1;
   if (stream->writeFlag(index != -1))
   {
      stream->writeInt(U32(index), GhostIndexBits);
      return;
   }
   if (stream->writeFlag(object && object->getScopeId() != 0))
   {
      stream->writeInt(object->getScopeId(), ScopeIdBits);
      if (withShapeFlag)
         stream->writeFlag(dynamic_cast<ShapeBase*>(object) != nullptr);
   }
}

// A null result with a nonzero scopeId means the object is known but its ghost has not arrived;
// null with 0 means there is nothing to wait for. isShape is written only in the scope id form, so
// callers reset it beforehand, and it must be non-null exactly when the writer passed
// withShapeFlag.
SceneObject* zphMagicSpell::readReference(NetConnection* connection, BitStream* stream, U16& scopeId,
                                          bool* isShape) const
{
   scopeId = 0;
   if (stream->readFlag())
   {
      const S32 index = S32(stream->readInt(GhostIndexBits));
      NetObject* ghost = connection && index < S32(NetConnection::MaxGhostCount) ? connection->resolveGhost(index)
                                                                                   : nullptr;
      return dynamic_cast<SceneObject*>(ghost);
   }
   if (stream->readFlag())
   {
      scopeId = U16(stream->readInt(ScopeIdBits));
      if (isShape)
         *isShape = stream->readFlag();
   }
   return nullptr;
}

F32 zphMagicSpell::currentPhraseElapsed() const
{
   // Indexed by phase: Casting (1) gives phrase 0, Delivery (2) phrase 2 and Linger (3) phrase 4.
   // Entry 0 only fills the place of Inactive, which the range test below excludes.
   static const U32 PhraseOf[] = {0, CastingPhrase, DeliveryPhrase, LingerPhrase};
   if (mPhase < Casting || mPhase > Linger)
      return 0.0f;
   const zphPhrase* phrase = mPhrases[PhraseOf[mPhase]];
   // With mElapsed at 5.0 and a phrase begun at 3.5 the result is 1.5.
   return phrase ? mElapsed - phrase->getStartTime() : 0.0f;
}

// ---- The update ---------------------------------------------------------------------------------------

U32 zphMagicSpell::packUpdate(NetConnection* connection, U32 mask, BitStream* stream)
{
   const S32 startBit = stream->getBitPosition();
   const U32 retMask = Parent::packUpdate(connection, mask, stream);
   if (stream->writeFlag(mask & InitialUpdateMask))
   {
      // The same index-or-scope-id scheme as writeReference, spelled out because the extra object
      // need only be a NetObject, not a SceneObject.
      if (stream->writeFlag(dynamic_cast<NetObject*>(getExtra()) != nullptr))
      {
         NetObject* object = static_cast<NetObject*>(getExtra());
         const S32 index = connection ? connection->getGhostIndex(object) : -1;
         if (stream->writeFlag(index != -1))
            stream->writeInt(U32(index), GhostIndexBits);
         else if (stream->writeFlag(object->getScopeId() != 0))
            stream->writeInt(object->getScopeId(), ScopeIdBits);
      }
      stream->write(mExecConditions);
      // True only for the client that controls the caster; the receiver uses it to decide on
      // casting notifications.
      const bool controls = mCaster && connection && mCaster->getControllingClient() == connection;
      stream->writeFlag(controls);
      for (F32 factor : mPhraseTimeFactors)
         stream->write(factor);
      GameConnection* game = dynamic_cast<GameConnection*>(connection);
      // Other clients that have not zoned in get no constraints here, and their ghosts start out
      // Late.
      if (stream->writeFlag(controls || (game && game->isZonedIn())))
         packConstraints(connection, stream);
   }
   // Late clients need this block too, because catchUp works from the event word and both elapsed
   // times.
   if (stream->writeFlag(mask & (StateMask | LateClientMask)))
   {
      stream->write(mEvents);
      stream->write(mPhase);
      stream->write(currentPhraseElapsed());
      stream->write(mElapsed);
   }
   // The initial block has already decided about the constraints, so the two sections never both
   // carry them in one update.
   if (stream->writeFlag((mask & LateClientMask) && !(mask & InitialUpdateMask)))
      packConstraints(connection, stream);
   // The event bit alone is not enough: without a missile there is no speed or vector to send, and
   // the flag goes out clear.
   if (stream->writeFlag((mask & LaunchMask) && (mEvents & LaunchEvent) && mMissile))
   {
      stream->write(mMissile->getStartingSpeed());
      writePoint(stream, mMissile->getStartingVector());
   }
   // LateClientMask repeats the impact for clients that joined after it happened.
   if (stream->writeFlag((mask & (ImpactMask | LateClientMask)) && (mEvents & ImpactEvent)))
   {
      SceneObject* impacted = mImpactedObject;
      if (stream->writeFlag(impacted != nullptr))
         writeReference(connection, stream, impacted, true);
      writePoint(stream, mImpactPosition);
      writePoint(stream, mImpactNormal);
      // Sent again although the initial block had it; the receiver replaces its earlier value with
      // this one.
      stream->write(mExecConditions);
      stream->writeFlag(isEnabledShape(mCaster));
      stream->writeFlag(isEnabledShape(mTarget));
      stream->writeFlag(isEnabledShape(impacted));
   }
   reportPacketUsage(stream, startBit, "zphMagicSpell:");
   // mWriteFailureReported limits the message to one per spell, however many updates fail.
   if (!stream->isValid() && !mWriteFailureReported)
   {
      mWriteFailureReported = true;
      Con::errorf("zphMagicSpell::packUpdate(): write failure occurred, possibly caused by packet-size overrun.");
   }
   return retMask;
}

void zphMagicSpell::unpackUpdate(NetConnection* connection, BitStream* stream)
{
   Parent::unpackUpdate(connection, stream);
   // After an error in the parent's part the stream position can't be relied on, so nothing more
   // is read.
   if (NetConnection::hasLastError())
      return;
   const bool initial = stream->readFlag();
   bool constraintsWithInitial = false;
   if (initial)
   {
      if (stream->readFlag())
      {
         if (stream->readFlag())
         {
            const S32 index = S32(stream->readInt(GhostIndexBits));
            if (connection && index < S32(NetConnection::MaxGhostCount))
               setExtraObject(connection->resolveGhost(index));
         }
         else if (stream->readFlag())
            stream->readInt(ScopeIdBits);
      }
      stream->read(&mExecConditions);
      if (stream->readFlag())
         mCastingNotifications = Con::isFunction("onCastingStart");
      for (F32& factor : mPhraseTimeFactors)
      {
         F32 received = 1.0f;
         stream->read(&received);
         factor = receivedFactor(received);
      }
      constraintsWithInitial = stream->readFlag();
      if (constraintsWithInitial)
      {
         if (!unpackConstraints(connection, stream))
            return;
         // Follows unpackConstraints because that call is what sets the caster and target
         // references.
         initConstraints();
      }
   }
   U16 events = 0;
   U8 phase = 0;
   F32 phraseElapsed = 0.0f;
   F32 spellElapsed = 0.0f;
   if (stream->readFlag())
   {
      stream->read(&events);
      stream->read(&phase);
      stream->read(&phraseElapsed);
      stream->read(&spellElapsed);
      if (!stream->isValid() || !isUsableElapsed(phraseElapsed) || !isUsableElapsed(spellElapsed))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      // Replaces the word instead of merging bits, since the server sends its complete event word
      // each time.
      mEvents = events;
   }
   const bool lateConstraints = stream->readFlag();
   if (lateConstraints)
   {
      if (!unpackConstraints(connection, stream))
         return;
      initConstraints();
   }
   if (stream->readFlag())
   {
      // Speed and vector are read before the missile is looked at, so a ghost without one still
      // leaves the stream in the right place.
      F32 speed = 0.0f;
      stream->read(&speed);
      const Point3F direction = readPoint(stream);
      if (!stream->isValid() || !std::isfinite(speed) || !isFinitePoint(direction))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      if (zphMagicMissile* missile = mMissile)
      {
         missile->setStartingSpeed(speed);
         missile->setStartingVector(direction);
      }
   }
   if (stream->readFlag())
   {
      // The impact can arrive more than once, for instance when another client joins late. The old
      // object's notification is released before the pointer is overwritten.
      if (mImpactedObject)
         clearNotify(mImpactedObject);
      mImpactedObject = nullptr;
      mImpactedScopeId = 0;
      mImpactedIsShape = false;
      if (stream->readFlag())
         mImpactedObject = readReference(connection, stream, mImpactedScopeId, &mImpactedIsShape);
      if (mImpactedObject)
         deleteNotify(mImpactedObject);
      const Point3F position = readPoint(stream);
      const Point3F normal = readPoint(stream);
      stream->read(&mExecConditions);
      // Braced initializers are evaluated left to right, so the flags are read in the order
      // written: caster, target, impacted object.
      const bool alive[3] = {stream->readFlag(), stream->readFlag(), stream->readFlag()};
      if (!stream->isValid() || !isFinitePoint(position) || !isFinitePoint(normal))
      {
         NetConnection::setLastError(InvalidUpdate);
         return;
      }
      mImpactPosition = position;
      mImpactNormal = normal;
      // Same order as alive above. An id is still none on a ghost without constraints, and such
      // entries are skipped.
      const zphConstraintId ids[3] = {mCasterId, mTargetId, mImpactedObjectId};
      for (U32 i = 0; i < 3; i++)
         if (zphConstraint* constraint = ids[i].isNone() ? nullptr : mConstraintMgr->getConstraint(ids[i]))
            constraint->setAlive(alive[i]);
   }
   if (!stream->isValid())
   {
      NetConnection::setLastError(InvalidUpdate);
      return;
   }
   // Set after all sections are read, so a Late ghost already holds the events and impact that
   // came with this update.
   if (initial && !constraintsWithInitial)
      mPhase = Late;
   // A ghost already running also receives the resent constraints, but the test for Late keeps it
   // from being started over.
   if (lateConstraints && !initial && mPhase == Late)
      catchUp(events, phraseElapsed, spellElapsed);
   // Only a ghost that knows its constraints can tell that its caster is gone.
   if (mConstraintsReady && !mCaster && !mCasterScopeId)
      mPhase = Done;
}

// ---- Caster and target with the constraints -----------------------------------------------------------

void zphMagicSpell::packConstraints(NetConnection* connection, BitStream* stream)
{
   // The caster goes without a shape flag because it has to be a ShapeBase; the target may be any
   // scene object and needs one.
   if (stream->writeFlag(mCaster != nullptr))
      writeReference(connection, stream, mCaster, false);
   if (stream->writeFlag(mTarget != nullptr))
      writeReference(connection, stream, mTarget, true);
   Parent::packConstraints(connection, stream);
}

bool zphMagicSpell::unpackConstraints(NetConnection* connection, BitStream* stream)
{
   // What an earlier block gave is withdrawn first.
   if (mCaster)
   {
      // Both ties to the old caster are undone while the pointer still names it.
      clearNotify(mCaster);
      clearProcessAfter();
   }
   if (mTarget)
      clearNotify(mTarget);
   mCaster = nullptr;
   mCasterField = nullptr;
   // A leftover scope id could make restoreObject attach an object that belonged to the previous
   // block.
   mCasterScopeId = 0;
   mTarget = nullptr;
   mTargetField = nullptr;
   mTargetScopeId = 0;
   mTargetIsShape = false;
   if (stream->readFlag())
   {
      // The null isShape matches the false passed by packConstraints; reading a flag here would
      // shift the stream by one bit.
      SceneObject* caster = readReference(connection, stream, mCasterScopeId, nullptr);
      takeCaster(dynamic_cast<ShapeBase*>(caster));
   }
   if (stream->readFlag())
      takeTarget(readReference(connection, stream, mTargetScopeId, &mTargetIsShape));
   return Parent::unpackConstraints(connection, stream);
}

void zphMagicSpell::restoreObject(SceneObject* object)
{
   const U16 scopeId = object->getScopeId();
   // Zero also marks a reference that is not awaited, so without this test an object with no scope
   // id would match all of them.
   if (scopeId == 0)
      return;
   // The three tests are independent, because one object may fill several roles: a caster
   // targeting itself is restored as both. The caster's id stays pending if the object is not a
   // ShapeBase.
   if (scopeId == mCasterScopeId)
      if (ShapeBase* caster = dynamic_cast<ShapeBase*>(object))
      {
         mCasterScopeId = 0;
         takeCaster(caster);
      }
   if (scopeId == mTargetScopeId)
   {
      mTargetScopeId = 0;
      takeTarget(object);
   }
   if (scopeId == mImpactedScopeId)
   {
      mImpactedScopeId = 0;
      mImpactedObject = object;
      // The notification lets onDeleteNotify learn of the object's deletion, as mImpactedObject is
      // a plain pointer.
      deleteNotify(object);
   }
}

// ---- Late clients ------------------------------------------------------------------------------------

U8 zphMagicSpell::catchUpPhase(bool execOnNewClients, U16 events)
{
   // The event bits accumulate, so the latest stage is tested first. Linger counts as interrupted
   // only once it was reached, by an impact or an interrupted delivery: 0x0085 gives Done, while
   // 0x0081 falls through to Casting.
   if (!execOnNewClients || (events & (InterruptSpellBits | DeactivateEvent)) ||
       ((events & InterruptLingerStage) && (events & (ImpactEvent | InterruptDeliveryStage))))
      return Done;
   // An interrupted stage counts as completed. 0x0007 (activate, launch, impact) gives Linger, and
   // so does 0x0061, where casting and delivery were both cut short. With 0x0041 delivery had not
   // begun, and the result is Casting.
   if ((events & ImpactEvent) || ((events & InterruptDeliveryStage) && (events & (LaunchEvent | InterruptCastingStage))))
      return Linger;
   if (events & (LaunchEvent | InterruptCastingStage))
      return Delivery;
   if (events & ActivateEvent)
      return Casting;
   return Late;
}

void zphMagicSpell::catchUp(U16 events, F32 phraseElapsed, F32 spellElapsed)
{
   mEvents = events;
   // Without a datablock the first argument is false, and the ghost ends as Done.
   const U8 phase = catchUpPhase(mChoreographerData && mChoreographerData->execOnNewClients, events);
   if (phase == Done || phase == Late)
   {
      mPhase = phase;
      return;
   }
   // The clock is set before the phase is entered, so the start time passed below lies on the same
   // time line.
   mElapsed = spellElapsed;
   mPhase = phase;
   // A spell at 7.0 seconds whose phrase has run for 2.5 gets a start time of 4.5, placing the
   // phrase as far along as it is on the server.
   enterPhase(phase, spellElapsed - phraseElapsed);
}
