// The player's script methods, and what the effects kit asks of a player: animations played
// on request (layered over the action or replacing it), locks, the movement override, the
// per-foot effect switches, puppet mode, and the event word that reports footsteps, landings,
// idling and button presses.
#include "game/player.h"
#include "game/scriptPoint.h"

#include "console/finiteArgs.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "math/mMathFn.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include "ts/tsThread.h"
#include <cstdio>

namespace
{
/// Shared by every player: the ids of script animations and effects-kit locks, and those of
/// movement overrides. Each hands out 1 first.
U32 sAnimationIdCounter = 0;
U32 sMoveOverrideIdCounter = 0;

/// Layered animations carry bit 31, built unsigned.
const U32 LayeredIdBit = 0x80000000u;
/// Seconds in the root action before the client reports idling.
const F32 IdleEventSeconds = 10.0f;
/// Vertical speed beyond which the client counts the player as rising or falling.
const F32 VerticalMotionSpeed = 5.0f;

// The count stays in the low 31 bits and skips 0: after 0x7FFFFFFF the sum is 0x80000000, the mask
// makes it 0, and 1 is handed out instead. Ids are thus positive as S32, which leaves the sign
// free to mark layered animations and 0 free to mean "nothing playing".
S32 nextAnimationId()
{
   sAnimationIdCounter = (sAnimationIdCounter + 1) & ~LayeredIdBit;
   if (sAnimationIdCounter == 0)
      sAnimationIdCounter = 1;
   return S32(sAnimationIdCounter);
}
} // namespace

// ---- Script animations ---------------------------------------------------------------------------------------

U32 Player::getAnimationID(const char* name) const
{
   const S32 action = findAction(name, 0);
   if (action >= 0)
      return U32(action);
   Con::errorf("Player::getAnimationID() -- Player does not contain a sequence that matches the name, %s.", name);
   return BadAnimationID;
}

// An unknown name, a player without a shape and a sequence index outside the shape all answer
// false, just like a sequence that is not a blend.
bool Player::isBlendAnimation(const char* name) const
{
   const S32 action = findAction(name, 0);
   TSShape* shape = getShape();
   if (action < 0 || !shape)
      return false;
   const S32 sequence = mPlayerData->actionList[action].sequence;
   return sequence >= 0 && U32(sequence) < shape->sequences.size() && shape->sequences[sequence].testFlags(TSShape::Sequence::Blend);
}

F32 Player::getAnimationDuration(const char* name) const
{
   const S32 action = findAction(name, 0);
   TSShape* shape = getShape();
   if (action < 0 || !shape)
      return 0.0f;
   const S32 sequence = mPlayerData->actionList[action].sequence;
   return sequence >= 0 && U32(sequence) < shape->sequences.size() ? shape->sequences[sequence].duration : 0.0f;
}

// The sign of the result tells the kinds apart: negative for a layered animation, positive for one
// that replaces the action, 0 when nothing was played. stopAnimation relies on this.
S32 Player::playAnimation(U32 action, F32 position, F32 timeScale, F32 transitionTime, bool hold, bool wait, bool flag)
{
   if (action == BadAnimationID || !mPlayerData)
      return 0;
   // An action past the end of the list becomes -1, so the test below handles it together with an
   // action that has no sequence.
   const S32 sequence = action < U32(mPlayerData->actionCount) ? mPlayerData->actionList[action].sequence : -1;
   TSShape* shape = getShape();
   if (sequence == -1 || !shape || U32(sequence) >= shape->sequences.size())
   {
      Con::errorf("Player::playAnimation() problem. BAD_SEQ_ID");
      return 0;
   }

   // A blend sequence gets an entry of its own, so several can play at once. This branch leaves
   // before the locks and mPlayId are touched, and it does not use transitionTime, hold, wait or
   // flag.
   if (shape->sequences[sequence].testFlags(TSShape::Sequence::Blend))
   {
      // Counter value 5 becomes 0x80000005, which is negative as an S32.
      const S32 id = S32(U32(nextAnimationId()) | LayeredIdBit);
      // The thread stays null on the server or without a shape instance, but the entry is still
      // recorded so that the id can be stopped later.
      TSThread* thread = nullptr;
      if (isGhost() && mShapeInstance)
      {
         thread = mShapeInstance->addThread();
         mShapeInstance->setSequence(thread, sequence, position);
         thread->setScale(timeScale);
      }
      mScriptAnimations.push_back(ScriptAnimation{thread, id});
      return id;
   }

   // Only a ghost has its action thread changed; the server goes straight on to the locks and the
   // id.
   if (isGhost() && mActionAnimation.thread)
   {
      ActionAnimationState& anim = mActionAnimation;
      anim.action = action;
      anim.forward = timeScale > 0.0f;
      anim.holdAtEnd = hold;
      anim.firstPerson = false;
      // Holding the last pose implies waiting for the end.
      anim.waitForEnd = hold || wait;
      anim.animateOnServer = false;
      anim.atEnd = false;
      anim.transition = true;
      anim.delayTicks = 4;
      anim.thread->setScale(timeScale);
      // A negative time selects the default blend of 0.25, while exactly 0 switches to the
      // sequence at once without blending.
      const F32 blend = transitionTime < 0.0f ? 0.25f : transitionTime;
      if (blend > 0.0f)
         mShapeInstance->transitionToSequence(anim.thread, sequence, position, blend, true);
      else
         mShapeInstance->setSequence(anim.thread, sequence, position);
   }
   // The flag is written either way, so a value left by an earlier animation does not carry over
   // to this one.
   if (flag)
      mLockFlags |= LockScriptFlag;
   else
      mLockFlags &= ~U8(LockScriptFlag);
   mLockFlags |= LockScriptAnimation;
   // Only the latest replacing animation has a valid id. Starting another overwrites it, and a
   // late stop with the old id is then ignored.
   mPlayId = nextAnimationId();
   return mPlayId;
}

void Player::stopAnimation(S32 id, bool keepPose)
{
   // Negative ids are layered animations, searched in the list; an id that is not there is
   // ignored.
   if (id < 0)
   {
      for (U32 i = 0; i < mScriptAnimations.size(); i++)
         if (mScriptAnimations[i].id == id)
         {
            if (mScriptAnimations[i].thread && mShapeInstance)
               mShapeInstance->destroyThread(mScriptAnimations[i].thread);
            // The last entry fills the gap, so the list does not keep its order. Returning right
            // away means the loop never goes on over the shortened list.
            mScriptAnimations[i] = mScriptAnimations.back();
            mScriptAnimations.pop_back();
            return;
         }
      return;
   }
   // The test for 0 is needed because mPlayId is itself 0 when nothing plays, and 0 is also what a
   // failed playAnimation returns.
   if (id == 0 || id != mPlayId)
      return;
   mLockFlags &= ~U8(LockScriptAnimation | LockScriptFlag);
   if (isGhost())
   {
      // A player that is not Enabled goes into "death1" unless the caller keeps the pose; an
      // Enabled one picks its own action again, but only in MoveState.
      if (mDamageState != Enabled && !keepPose)
         setActionThread("death1", false, false, false, true);
      else if (mState == MoveState)
         pickActionAnimation();
   }
   mPlayId = 0;
}

// ---- Locks, movement override, foot switches, puppet ----------------------------------------------------------

S32 Player::lockAnimation()
{
   // Locks do not nest. If one caller gets 7 and the next gets 8, unlocking 7 does nothing and
   // unlocking 8 releases the flag for both; force releases it whatever the id.
   mLockFlags |= LockEffects;
   mFxLockId = nextAnimationId();
   return mFxLockId;
}

void Player::unlockAnimation(S32 id, bool force)
{
   if (force || id == mFxLockId)
      mLockFlags &= ~U8(LockEffects);
}

// The newest call wins and replaces the whole override: without a vector only the speed bias
// applies, and a vector set earlier is switched off.
S32 Player::overrideMovement(F32 speedBias, const Point3F* vector, U8 operation)
{
   mMoveOverride = vector != nullptr;
   if (vector)
   {
      mMoveOverrideVector = *vector;
      mMoveOverrideOp = operation;
   }
   mSpeedBiasTarget = speedBias;
   mMoveOverrideId = S32(++sMoveOverrideIdCounter);
   return mMoveOverrideId;
}

void Player::restoreMovement(S32 id)
{
   // An older holder's id no longer matches, so its restore cannot undo an override that came
   // after it.
   if (id != mMoveOverrideId)
      return;
   mMoveOverride = false;
   mSpeedBiasTarget = 1.0f;
}

void Player::setFootSwitches(bool decals, bool sounds, bool dust, bool all, bool on)
{
   // The order must match the indices FootDecals, FootSounds and FootDust, since the loop pairs
   // the two arrays by position.
   const bool chosen[NumFootSwitches] = {decals || all, sounds || all, dust || all};
   for (U32 i = 0; i < NumFootSwitches; i++)
   {
      // Each switch is a count, so overlapping requests work: two turned on and one turned off
      // leaves 1, still on. Turning off at 0 stays at 0 and does not wrap.
      if (!chosen[i])
         continue;
      if (on)
         mFootSwitch[i]++;
      else if (mFootSwitch[i] > 0)
         mFootSwitch[i]--;
   }
   // Derived from the counts, so it must be computed again after any change to them. The three may
   // be held by different callers.
   mAllFootSwitches = mFootSwitch[FootDecals] > 0 && mFootSwitch[FootSounds] > 0 && mFootSwitch[FootDust] > 0;
}

void Player::setPuppet(bool puppet)
{
   mPuppet = puppet;
   // Leaving puppet mode starts the contact timer from 0; entering it leaves the timer alone.
   if (!puppet)
      mContactTimer = 0;
}

void Player::setTranquilized(F32 amount)
{
   mTranquilized = amount;
   // Marks the state for sending to the ghosts; setInCombat shares the same mask bit.
   setMaskBits(CombatMask);
}

void Player::setInCombat(bool inCombat)
{
   mInCombat = inCombat;
   setMaskBits(CombatMask);
}

void Player::setLookAnimationOverride(bool on)
{
   mLookOverride = on;
   setMaskBits(LookOverrideMask);
}

// ---- The client's event word ---------------------------------------------------------------------------------

void Player::updateClientEvents(bool leftStep, bool rightStep)
{
   // A landing is the change from falling to neither: a call at -8 stores -1, the next at -2
   // reports the landing and stores 0, so it is reported once. Slowing down after a rise reports
   // nothing.
   bool landed = false;
   if (mVelocity.z > VerticalMotionSpeed)
      mVerticalMotion = 1.0f;
   else if (mVelocity.z < -VerticalMotionSpeed)
      mVerticalMotion = -1.0f;
   else
   {
      landed = mVerticalMotion == -1.0f;
      mVerticalMotion = 0.0f;
   }
   U32 word = mAnimFlags; // on a client, the server's last word
   if (leftStep)
      word |= AnimEventLeftStep;
   if (rightStep)
      word |= AnimEventRightStep;
   if (landed)
      word |= AnimEventLanded;
   // Resetting to 0 makes the event repeat after each further stretch of idling. A negative timer
   // is not advanced by advanceTime, so it never gets here.
   if (mIdleTimer > IdleEventSeconds)
   {
      word |= AnimEventIdle;
      mIdleTimer = 0.0f;
   }
   // The hard landing bit is dropped from the client's word even when the server's word has it;
   // mAnimFlags itself is not changed.
   mClientAnimFlags = word & ~U32(AnimHardLanding);
}

// ---- Script methods ------------------------------------------------------------------------------------------

ConsoleMethod(Player, setDirtyFeet, void, 3, 3)
{
   object->setDirtyFeet(Platform::atoi(argv[2]));
}

ConsoleMethod(Player, getDirtyFeet, S32, 2, 2)
{
   return object->getDirtyFeet();
}

ConsoleMethod(Player, getState, const char*, 2, 2)
{
   return object->getStateName();
}

ConsoleMethod(Player, getDamageLocation, const char*, 3, 3)
{
   const char* region = "";
   const char* quadrant = "";
   object->getDamageLocation(scriptPointArg(argv[2]), region, quadrant);
   // The text must outlive this call, so it goes into the console's return buffer and not a local
   // array; anything past 127 characters is cut.
   char* buffer = Con::getReturnBuffer(128);
   std::snprintf(buffer, 128, "%s %s", region, quadrant);
   return buffer;
}

ConsoleMethod(Player, setArmThread, bool, 3, 3)
{
   return object->setArmThread(argv[2]);
}

ConsoleMethod(Player, setActionThread, bool, 3, 6)
{
   // Left-out arguments mean no hold, but first person and transition both on.
   const bool hold = argc > 3 && Platform::atob(argv[3]);
   const bool firstPerson = argc <= 4 || Platform::atob(argv[4]);
   const bool transition = argc <= 5 || Platform::atob(argv[5]);
   return object->setActionThread(argv[2], hold, true, firstPerson, transition);
}

ConsoleMethod(Player, setControlObject, bool, 3, 3)
{
   ShapeBase* control = nullptr;
   if (Sim::findObject(argv[2], control))
   {
      object->setControlObject(control);
      return true;
   }
   // A name or id that finds no ShapeBase also releases whatever was controlled before.
   object->setControlObject(nullptr);
   return false;
}

ConsoleMethod(Player, getControlObject, S32, 2, 2)
{
   ShapeBase* control = object->getControlObject();
   return control ? S32(control->getId()) : 0;
}

ConsoleMethod(Player, clearControlObject, void, 2, 2)
{
   object->setControlObject(nullptr);
}

ConsoleMethod(Player, checkDismountPoint, bool, 4, 4)
{
   // Both start as identity, so only the positions given by the script matter and no rotation is
   // tested.
   MatrixF oldTransform(true), newTransform(true);
   oldTransform.setPosition(scriptPointArg(argv[2]));
   newTransform.setPosition(scriptPointArg(argv[3]));
   return object->checkDismountPosition(oldTransform, newTransform);
}

ConsoleMethod(Player, isTranquilized, F32, 2, 2)
{
   return object->getTranquilized();
}

ConsoleMethod(Player, setTranquilized, void, 3, 3)
{
   object->setTranquilized(Platform::atof(argv[2]));
}

ConsoleMethod(Player, isInCombat, bool, 2, 2)
{
   return object->isInCombat();
}

ConsoleMethod(Player, setInCombat, void, 3, 3)
{
   object->setInCombat(Platform::atob(argv[2]));
}

ConsoleMethod(Player, isAnimationLocked, bool, 2, 2)
{
   return object->isAnimationLocked();
}

ConsoleMethod(Player, playAnimation, void, 3, 9)
{
   const U32 action = object->getAnimationID(argv[2]);
   if (action > PlayerData::NullAnimation)
      return;
   const F32 position = argc > 3 ? Platform::atof(argv[3]) : 0.0f;
   const F32 timeScale = argc > 4 ? Platform::atof(argv[4]) : 1.0f;
   // The script default is a hard cut; a script must pass a negative time to get the 0.25 blend.
   const F32 transition = argc > 5 ? Platform::atof(argv[5]) : 0.0f;
   const bool hold = argc > 6 && Platform::atob(argv[6]);
   // Waiting for the end is on unless the script turns it off, unlike hold and flag.
   const bool wait = argc <= 7 || Platform::atob(argv[7]);
   const bool flag = argc > 8 && Platform::atob(argv[8]);
   object->playAnimation(action, position, timeScale, transition, hold, wait, flag);
}

ConsoleMethod(Player, getAnimationDuration, F32, 3, 3)
{
   return object->getAnimationDuration(argv[2]);
}

ConsoleMethod(Player, getActionAnimation, const char*, 2, 2)
{
   return object->getActionAnimationName();
}

ConsoleMethod(Player, setLookAnimationOverride, void, 3, 3)
{
   object->setLookAnimationOverride(Platform::atob(argv[2]));
}

ConsoleMethod(Player, copyHeadRotation, void, 3, 3)
{
   Player* other = nullptr;
   if (Sim::findObject(argv[2], other))
      object->copyHeadRotation(other);
}

ConsoleMethod(Player, setMovementSpeedBias, void, 3, 3)
{
   // Has no value until readF32 succeeds, so it may be used only inside the test; a rejected
   // argument leaves the old bias in place.
   F32 bias;
   if (FiniteArgs::readF32(object, "Player::setMovementSpeedBias", "bias", argv[2], &bias))
      object->setMovementSpeedBias(bias);
}
