// The AI player's move: aim, walk, stuck test, line of sight and image triggers; its script
// methods; the effects kit's hold and resume of the walk.
#include "game/aiPlayer.h"
#include "game/scriptPoint.h"

#include "console/finiteArgs.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include "sim/container.h"
#include <cstdio>

IMPLEMENT_CO_NETOBJECT(AIPlayer);

namespace
{
/// Bit 25 of the type mask, which has no script name: the AI players.
const U32 AIPlayerObjectType = 0x2000000;
/// Below this on both horizontal axes a direction counts as none.
const F32 DirectionEpsilon = 1e-6f;
/// Below this elevation (radians) the head keeps its pitch.
const F32 ElevationEpsilon = 0.01f;
/// An eye that moved less than this on every axis since the last move has not moved: a player
/// pressed against a wall creeps by less (the contact push lifts it by about 0.0004 a tick).
const F32 StuckDistance = 0.001f;

bool sameLocation(const Point3F& a, const Point3F& b)
{
   return mFabs(a.x - b.x) < StuckDistance && mFabs(a.y - b.y) < StuckDistance && mFabs(a.z - b.z) < StuckDistance;
}

const char* const CallbackNames[] = {"onReachDestination", "onMoveStuck", "onTargetEnterLOS", "onTargetExitLOS"};

/// The angle brought into (-2pi, 2pi) by whole turns.
F32 reduceTurns(F32 angle)
{
   while (angle > M_2PI_F)
      angle -= M_2PI_F;
   while (angle < -M_2PI_F)
      angle += M_2PI_F;
   return angle;
}

} // namespace

AIPlayer::AIPlayer()
{
   mTypeMask |= AIPlayerObjectType;
}

AIPlayer::~AIPlayer()
{
   mAimObject = nullptr;
}

void AIPlayer::setMoveSpeed(F32 speed)
{
   mMoveSpeed = mClampF(speed, 0.0f, 1.0f);
}

void AIPlayer::setMoveDestination(const Point3F& location, bool slowDown)
{
   mMoveDestination = location;
   mMoveSlowdown = slowDown;
   mMoveState = ModeMove;
   mLastLocationSet = false;
}

void AIPlayer::setAimLocation(const Point3F& location)
{
   mAimObject = nullptr;
   mAimLocationSet = true;
   mAimLocation = location;
   mAimOffset.set(0.0f, 0.0f, 0.0f);
}

void AIPlayer::setAimObject(GameBase* target, const Point3F& offset)
{
   mAimObject = target;
   mAimOffset = target ? offset : Point3F(0.0f, 0.0f, 0.0f);
   mTargetInLOS = false;
}

void AIPlayer::clearAim()
{
   mAimObject = nullptr;
   mAimLocationSet = false;
   mAimOffset.set(0.0f, 0.0f, 0.0f);
}

void AIPlayer::holdMoveState()
{
   if (mSavedMoveState < 0)
      mSavedMoveState = mMoveState;
   mMoveState = ModeStop;
}

void AIPlayer::resumeMoveState(S32 clipTag, bool keepPose)
{
   if (clipTag == 0 || clipTag != mPlayId)
      return;
   if (mSavedMoveState >= 0)
   {
      mMoveState = mSavedMoveState;
      mSavedMoveState = -1;
   }
   mLockFlags &= ~U8(LockScriptAnimation);
   mPlayId = 0;
   if (mDamageState != Enabled && !keepPose)
      setActionThread("death1", false, false, false, true);
}

// ---- The move ------------------------------------------------------------------------------------------------

F32 AIPlayer::aimMove(const Point3F& eye, Move* move)
{
   const F32 bodyYaw = reduceTurns(mRot.z);
   const F32 headPitch = mHead.x;
   GameBase* aimObject = mAimObject;
   if (!aimObject && !mAimLocationSet && mMoveState != ModeMove)
   {
      move->pitch = -headPitch; // bring the head level
      return bodyYaw;
   }

   if (aimObject)
      mAimLocation = aimObject->getPosition() + mAimOffset;
   else if (!mAimLocationSet)
      mAimLocation = mMoveDestination;
   const F32 dx = mAimLocation.x - eye.x;
   const F32 dy = mAimLocation.y - eye.y;
   if (mFabs(dx) < DirectionEpsilon && mFabs(dy) < DirectionEpsilon)
      return bodyYaw;

   F32 yaw = mAtan(dx, dy) - bodyYaw;
   if (yaw < 0.0f)
      yaw += M_2PI_F;
   else if (yaw >= M_2PI_F)
      yaw -= M_2PI_F;
   if (yaw > M_PI_F)
      yaw -= M_2PI_F;
   else if (yaw < -M_PI_F)
      yaw += M_2PI_F;
   move->yaw = yaw;

   if (!aimObject && !mAimLocationSet)
      move->pitch = -headPitch;
   else
   {
      const F32 elevation = mAtan(mSqrt(dx * dx + dy * dy), mAimLocation.z - eye.z) - M_PI_F / 2.0f;
      if (mFabs(elevation) > ElevationEpsilon)
         move->pitch = elevation - headPitch;
   }
   return bodyYaw;
}

void AIPlayer::walkMove(const Point3F& eye, F32 bodyYaw, Move* move, U32* callbacks)
{
   const F32 dx = mMoveDestination.x - eye.x;
   const F32 dy = mMoveDestination.y - eye.y;
   if (mFabs(dx) < mMoveTolerance && mFabs(dy) < mMoveTolerance)
   {
      mMoveState = ModeStop;
      *callbacks |= 1u << ReachDestination;
      return;
   }

   // The direction whose larger component is 1 in magnitude.
   Point3F direction(0.0f, 0.0f, 0.0f);
   if (mFabs(dx) < DirectionEpsilon)
      direction.y = mMoveDestination.y >= eye.y ? 1.0f : -1.0f;
   else if (mFabs(dy) < DirectionEpsilon)
      direction.x = mMoveDestination.x >= eye.x ? 1.0f : -1.0f;
   else if (mFabs(dx) > mFabs(dy))
   {
      direction.x = mMoveDestination.x >= eye.x ? 1.0f : -1.0f;
      const F32 share = mFabs(dy / dx);
      direction.y = eye.y > mMoveDestination.y ? -share : share;
   }
   else
   {
      direction.y = mMoveDestination.y >= eye.y ? 1.0f : -1.0f;
      const F32 share = mFabs(dx / dy);
      direction.x = eye.x > mMoveDestination.x ? -share : share;
   }

   // Into the player's frame, as it will face after this move's turn.
   const MatrixF turn(Point3F(0.0f, 0.0f, -(move->yaw + bodyYaw)));
   Point3F local;
   turn.mulV(direction, &local);

   F32 speed = mMoveSpeed;
   const F32 distance = mSqrt(dx * dx + dy * dy);
   if (mMoveSlowdown && distance < SlowDownDistance)
      speed = speed * distance / SlowDownDistance;
   move->x = local.x * speed;
   move->y = local.y * speed;

   // An eye that is where it was at the last move has not moved since.
   if (mLastLocationSet && sameLocation(eye, mLastLocation))
   {
      mMoveState = ModeStop;
      *callbacks |= 1u << MoveStuck;
   }
   mLastLocation = eye;
   mLastLocationSet = true;
}

void AIPlayer::checkLineOfSight(const Point3F& eye, U32* callbacks)
{
   GameBase* target = mAimObject;
   Container* container = getContainer();
   if (!target || !container)
      return;
   Point3F centre;
   target->getWorldBox().getCenter(&centre);
   RayInfo hit;
   const bool blocked = container->castRay(eye, centre, LOSMask, &hit);
   if (blocked && mTargetInLOS)
   {
      mTargetInLOS = false;
      *callbacks |= 1u << TargetExitLOS;
   }
   else if (!blocked && !mTargetInLOS)
   {
      mTargetInLOS = true;
      *callbacks |= 1u << TargetEnterLOS;
   }
}

bool AIPlayer::getAIMove(Move* move)
{
   *move = NullMove;
   MatrixF eyeTransform;
   getEyeTransform(&eyeTransform);
   const Point3F eye = eyeTransform.getPosition();

   U32 callbacks = 0;
   const F32 bodyYaw = aimMove(eye, move);
   if (mMoveState == ModeMove)
      walkMove(eye, bodyYaw, move, &callbacks);
   checkLineOfSight(eye, &callbacks);
   for (U32 slot = 0; slot < 4; slot++)
      move->trigger[slot] = getImageTriggerState(slot);
   mPendingCallbacks |= callbacks;
   return true;
}

void AIPlayer::processTick(const Move* move)
{
   Parent::processTick(move);
   // The move is complete and used: script may now delete this player or its target.
   const U32 callbacks = mPendingCallbacks;
   mPendingCallbacks = 0;
   for (U32 i = 0; i < 4 && isAlive(); i++)
      if ((callbacks & (1u << i)) && !scriptCallback(CallbackNames[i]))
         break;
}

// ---- Script methods ------------------------------------------------------------------------------------------

ConsoleMethod(AIPlayer, stop, void, 2, 2)
{
   object->stopMove();
}

ConsoleMethod(AIPlayer, setMoveSpeed, void, 3, 3)
{
   F32 speed;
   if (FiniteArgs::readF32(object, "AIPlayer::setMoveSpeed", "speed", argv[2], &speed))
      object->setMoveSpeed(speed);
}

ConsoleMethod(AIPlayer, setMoveDestination, void, 3, 4)
{
   Point3F destination;
   if (FiniteArgs::readPoint(object, "AIPlayer::setMoveDestination", "destination", argv[2], &destination))
      object->setMoveDestination(destination, argc < 4 || Platform::atob(argv[3]));
}

ConsoleMethod(AIPlayer, getMoveDestination, const char*, 2, 2)
{
   return scriptPointText(object->getMoveDestination());
}

ConsoleMethod(AIPlayer, setAimLocation, void, 3, 3)
{
   Point3F location;
   if (FiniteArgs::readPoint(object, "AIPlayer::setAimLocation", "location", argv[2], &location))
      object->setAimLocation(location);
}

ConsoleMethod(AIPlayer, getAimLocation, const char*, 2, 2)
{
   return scriptPointText(object->getAimLocation());
}

ConsoleMethod(AIPlayer, setAimObject, void, 3, 4)
{
   GameBase* target = nullptr;
   Sim::findObject(argv[2], target);
   Point3F offset(0.0f, 0.0f, 0.0f);
   if (target && argc == 4 && !FiniteArgs::readPoint(object, "AIPlayer::setAimObject", "offset", argv[3], &offset))
      return;
   object->setAimObject(target, offset);
}

ConsoleMethod(AIPlayer, getAimObject, S32, 2, 2)
{
   GameBase* target = object->getAimObject();
   return target ? S32(target->getId()) : -1;
}

ConsoleMethod(AIPlayer, clearAim, void, 2, 2)
{
   object->clearAim();
}
