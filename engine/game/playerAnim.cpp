// Player: the action thread and its choice, the arm, head and recoil threads, footsteps and
// the death offsets. The bodies here are placeholders that keep the movement going: they
// record the action without animating it.
#include "game/player.h"
#include "platform/platform.h"

void Player::createAnimationThreads()
{
}

void Player::advanceTime(F32 seconds)
{
   Parent::advanceTime(seconds);
}

void Player::setActionThread(U32 action, bool forward, bool hold, bool wait, bool firstPerson, bool)
{
   if (!mPlayerData || (action != PlayerData::NullAnimation && action >= U32(mPlayerData->actionCount)))
      return;
   mActionAnimation.action = action;
   mActionAnimation.forward = forward;
   mActionAnimation.holdAtEnd = hold;
   mActionAnimation.waitForEnd = wait;
   mActionAnimation.firstPerson = firstPerson;
   mActionAnimation.atEnd = false;
   mActionAnimation.delayTicks = 4;
}

bool Player::setActionThread(const char* name, bool hold, bool wait, bool firstPerson)
{
   if (!mPlayerData || !name)
      return false;
   for (S32 i = 0; i < mPlayerData->actionCount; i++)
      if (mPlayerData->actionList[i].name && Platform::stricmp(mPlayerData->actionList[i].name, name) == 0)
      {
         setActionThread(U32(i), true, hold, wait, firstPerson);
         setMaskBits(ActionMask);
         return true;
      }
   return false;
}

void Player::setArmThread(U32 action)
{
   mArmAnimation.action = action;
}

void Player::pickActionAnimation()
{
}

void Player::updateActionThread()
{
}

void Player::updateAnimation(F32)
{
}

void Player::updateAnimationTree(bool)
{
}

void Player::updateLookAnimation()
{
}

void Player::updateDeathOffsets()
{
}

void Player::reverseLandAnimation()
{
}

bool Player::inDeathAnim() const
{
   return mPlayerData && mActionAnimation.action < U32(mPlayerData->actionCount) &&
          mPlayerData->actionList[mActionAnimation.action].death;
}

bool Player::inSittingAnim() const
{
   return false;
}
