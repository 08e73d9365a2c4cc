// The anim clip, anim lock and foot switch adapters.
#include "zph/ea/zphEA_Anim.h"

#include "game/player.h"
#include "zph/zphConstraintMgr.h"

#include <cmath>

// Plays clips, locks animation and sets foot switches on the object the position constraint leads
// to. The clip and lock adapters act once, on the first update that finds a constraint, and keep
// the tags they get back so that finish releases just what they set. The foot switch keeps the
// player itself, moves its switches when the constraint leads to another player, and clears them
// on the kept one at finish.
IMPLEMENT_CONOBJECT(zphEA_AnimClip);
IMPLEMENT_CONOBJECT(zphEA_AnimLock);
IMPLEMENT_CONOBJECT(zphEA_FootSwitch);

// ---- Anim clip --------------------------------------------------------------------------------------

F32 zphEA_AnimClip::clipPosition(F32 lifeElapsed, F32 length, F32 offset, F32 rate)
{
   F32 position = offset;
   if (length > 0.0f)
      position += std::fmod(lifeElapsed, length) / length;
   // Wraps the sum back below 1. Life 2.5, length 2 and offset 0.75 give 0.25 + 0.75 = 1, which
   // wraps to 0; a negative rate then mirrors it to 1.
   position = std::fmod(position, 1.0f);
   // An infinite life or a NaN offset comes out of fmod as NaN, and the clip must still get a
   // usable position.
   if (!std::isfinite(position))
      position = 0.0f;
   if (rate < 0.0f)
      position = 1.0f - position;
   return position;
}

bool zphEA_AnimClip::ea_start()
{
   if (!startData())
      return false;
   mClipLength = mFullLifetime;
   // An endless effect has no lifetime to measure the clip against, so the clip's own duration is
   // used.
   if (mClipLength >= Never)
      if (zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr)
         mClipLength = position->getAnimClipDuration(mData->clipName);
   mClipTag = 0;
   mLockTag = 0;
   return true;
}

bool zphEA_AnimClip::ea_update(F32)
{
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   if (mPlayed || !position)
      return true;
   // Set before the checks below, so a clip held back by damage state or view is not tried again
   // in this run. Without a constraint it stays false, and the next update tries again.
   mPlayed = true;
   const S32 state = position->getDamageState();
   bool plays = !(state == 0 && mData->ignoreEnabled) && !(state == 1 && mData->ignoreDisabled);
   if (plays && (mData->ignoreFirstPerson || mData->ignoreThirdPerson))
      if (ShapeBase* shape = dynamic_cast<ShapeBase*>(position->getSceneObject()))
      {
         const bool firstPerson = shape->isFirstPerson();
         if ((mData->ignoreFirstPerson && firstPerson) || (mData->ignoreThirdPerson && !firstPerson))
            plays = false;
      }
   if (!plays)
      return true;
   const F32 factor = mPropagatedTimeFactor;
   // A rate of 1 under a time factor of 0.5 is sent as 2. A factor near zero is left out, as
   // dividing by it would blow the rate up.
   const F32 rate = std::fabs(factor) >= 1e-6f ? mData->rate / factor : mData->rate;
   const F32 at = clipPosition(mLifeElapsed, mClipLength, mData->posOffset, mData->rate);
   mClipTag = position->setAnimClip(mData->clipName, at, rate, mData->transitionTime, mData->treatAsDeathAnim);
   if (mData->lockAnimation)
      mLockTag = position->lockAnimation();
   return true;
}

void zphEA_AnimClip::ea_finish(bool)
{
   if (zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr)
   {
      // A zero tag means that no clip was set, so there is nothing to reset.
      if (mClipTag)
         position->resetAnimation(mClipTag, mData && mData->treatAsDeathAnim);
      if (mLockTag)
         position->unlockAnimation(mLockTag);
   }
   mClipTag = 0;
   mLockTag = 0;
   mPlayed = false;
}

// ---- Anim lock --------------------------------------------------------------------------------------

bool zphEA_AnimLock::ea_update(F32)
{
   if (mLocked)
      return true;
   if (zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr)
   {
      mLockTag = position->lockAnimation();
      // Set only once a constraint was found; until then each update tries again.
      mLocked = true;
   }
   return true;
}

void zphEA_AnimLock::ea_finish(bool)
{
   if (mLockTag)
      if (zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr)
         position->unlockAnimation(mLockTag);
   mLockTag = 0;
   mLocked = false;
}

// ---- Foot switch ------------------------------------------------------------------------------------

Player* zphEA_FootSwitch::getConstraintPlayer()
{
   zphConstraint* position = mConstraintMgr ? mConstraintMgr->getConstraint(mPosId) : nullptr;
   return position ? dynamic_cast<Player*>(position->getSceneObject()) : nullptr;
}

void zphEA_FootSwitch::setSwitches(Player* player, bool on)
{
   player->setFootSwitches(mData->overrideDecals, mData->overrideSounds, mData->overrideDust, mData->overrideAll, on);
}

bool zphEA_FootSwitch::ea_start()
{
   if (!startData())
      return false;
   mPlayer = getConstraintPlayer();
   if (mPlayer)
      setSwitches(mPlayer, true);
   return true;
}

bool zphEA_FootSwitch::ea_update(F32)
{
   // Null when the start found no player or the switched one was deleted; no other player is then
   // taken up.
   if (!mPlayer)
      return true;
   Player* player = getConstraintPlayer();
   if (player && player != mPlayer)
   {
      // The old player is switched back before mPlayer is overwritten, as nothing else remembers
      // it. If the constraint gives no player, the old one keeps its switches.
      setSwitches(mPlayer, false);
      setSwitches(player, true);
      mPlayer = player;
   }
   return true;
}

void zphEA_FootSwitch::ea_finish(bool)
{
   if (mPlayer)
      setSwitches(mPlayer, false);
   mPlayer = nullptr;
}
