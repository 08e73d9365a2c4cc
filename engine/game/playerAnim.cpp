// Player: the action thread and its choice, the arm, head and recoil threads, footsteps and
// the death offsets. The bodies here are placeholders that keep the movement going: they
// record the action without animating it.
#include "game/player.h"
#include "platform/platform.h"

void Player::createAnimationThreads(const PlayerData*)
{
}

void Player::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
}

void Player::setActionThread(U32 action, bool forward, bool hold, bool wait, bool firstPerson, bool, bool transition)
{
   if (!mPlayerData || (action != PlayerData::NullAnimation && action >= U32(mPlayerData->actionCount)))
      return;
   mActionAnimation.action = action;
   mActionAnimation.forward = forward;
   mActionAnimation.holdAtEnd = hold;
   mActionAnimation.waitForEnd = wait;
   mActionAnimation.firstPerson = firstPerson;
   mActionAnimation.transition = transition;
   mActionAnimation.atEnd = false;
   mActionAnimation.delayTicks = 4;
}

bool Player::setActionThread(const char* name, bool hold, bool wait, bool firstPerson, bool transition)
{
   if (!mPlayerData || !name)
      return false;
   for (S32 i = 0; i < mPlayerData->actionCount; i++)
      if (mPlayerData->actionList[i].name && Platform::stricmp(mPlayerData->actionList[i].name, name) == 0)
      {
         setActionThread(U32(i), true, hold, wait, firstPerson, false, transition);
         setMaskBits(ActionMask);
         return true;
      }
   return false;
}

bool Player::setArmThread(U32 action)
{
   mArmAnimation.action = action;
   return true;
}

bool Player::setArmThread(const char*)
{
   return false;
}

void Player::pickActionAnimation()
{
}

void Player::updateAnimation()
{
}

void Player::advanceAnimation(F32)
{
}

void Player::updateNodeMasks(bool)
{
}

void Player::updateLookAnimation()
{
}

void Player::updateDeathOffsets()
{
}

bool Player::settleDeadBody(F32, const Point3F&, F32, F32, MatrixF*)
{
   return false;
}

bool Player::inDeathAnim() const
{
   return mPlayerData && mActionAnimation.action < U32(mPlayerData->actionCount) &&
          mPlayerData->actionList[mActionAnimation.action].death;
}

bool Player::isSitting() const
{
   return false;
}
