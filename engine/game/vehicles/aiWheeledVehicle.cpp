// AIWheeledVehicle: the move it makes itself, its steering and its script methods.
#include "game/vehicles/aiWheeledVehicle.h"

#include "console/finiteArgs.h"
#include "console/consoleFunctions.h"
#include "math/mMathFn.h"
#include "math/mMatrix.h"
#include <cstdio>

// Drives a wheeled vehicle toward a point by building its own move. setMoveDestination starts a
// drive, and getAIMove then steers, sets the throttle and ends the drive on arrival or when stuck,
// noting either as a bit in mPendingCallbacks. processTick lets the parent use the move first and
// calls script for those bits afterwards. The script methods check their arguments and pass them
// to the setters.
IMPLEMENT_CO_NETOBJECT(AIWheeledVehicle);

namespace
{
/// Closer than this on an axis, the direction toward the destination lies along the other.
const F32 DirectionEpsilon = 1e-6f;
// Indexed by callback bit number in processTick, so the order has to match ReachDestination and
// MoveStuck.
const char* const CallbackNames[] = {"onReachDestination", "onMoveStuck"};

F32 horizontalDistance(const Point3F& a, const Point3F& b)
{
   const F32 dx = b.x - a.x;
   const F32 dy = b.y - a.y;
   return mSqrt(dx * dx + dy * dy);
}
} // namespace

AIWheeledVehicle::AIWheeledVehicle() = default;

void AIWheeledVehicle::setMoveSpeed(F32 speed)
{
   mMoveSpeed = mClampF(speed, 0.0f, 1.0f);
}

void AIWheeledVehicle::setMoveTolerance(F32 tolerance)
{
   // Arrival is tested with a strict less-than, which a tolerance of 0 could never pass.
   mMoveTolerance = getMax(MinMoveTolerance, tolerance);
}

void AIWheeledVehicle::setMoveDestination(const Point3F& location, bool slowDown)
{
   mMoveDestination = location;
   mMoveSlowdown = slowDown;
   mMoveState = ModeMove;
   // Negative means no look has been taken on this drive. The first one then only records the
   // position, so a place remembered from an earlier drive cannot report the vehicle as stuck.
   mMovesSinceLook = -1;
}

F32 AIWheeledVehicle::cornerAngle(F32 d1, F32 d2, F32 d3)
{
   // The law of cosines gives the angle between sides d1 and d2, opposite d3. Sides 3, 4 and 5
   // give (9 + 16 - 25) / 24 = 0, a right angle. A side of length 0 has no angle and yields 0; the
   // clamp keeps rounding from pushing the cosine outside the range of mAcos.
   const F32 denominator = 2.0f * d1 * d2;
   if (denominator == 0.0f)
      return 0.0f;
   return mAcos(mClampF((d1 * d1 + d2 * d2 - d3 * d3) / denominator, -1.0f, 1.0f));
}

F32 AIWheeledVehicle::computeSteering()
{
   const Box3F& box = mObjectBox;
   const Point3F w = getWorldBox().getCenter();
   const Point3F e = getTransform().toEuler();

   // The front of the box: the vehicle faces along its y axis.
   const Point3F front((box.min.x + box.max.x) * 0.5f, box.max.y, (box.min.z + box.max.z) * 0.5f);
   Point3F turned;
   MatrixF(e).mulV(front, &turned);
   const Point3F frontPoint(w.x + turned.x, w.y + turned.y, w.z);

   // The angle at the box centre between the front and the destination. It carries no sign, so the
   // side is worked out separately below.
   const F32 a = cornerAngle(horizontalDistance(w, frontPoint), horizontalDistance(w, mMoveDestination),
                             horizontalDistance(frontPoint, mMoveDestination));
   const F32 maxSteering = mVehicleData ? mVehicleData->maxSteeringAngle : 0.0f;
   const F32 current = getSteeringX();

   if (mRadToDeg(a) >= SteeringDeadZone)
   {
      // Which side the destination lies on: the lateral part of the offset in the vehicle's frame.
      const Point3F v = w + front - mMoveDestination;
      const MatrixF back(Point3F(-e.x, -e.y, -e.z));
      const F32 lateral = back[0] * v.x + back[1] * v.y + back[2] * v.z;
      mSteeringState = lateral >= 0.0f ? SteerLeft : SteerRight;
   }
   else
      mSteeringState = mLastSteering == 0.0f ? SteerNone : SteerStraighten;

   // The result is a change from the current steering, not a target. With a = 0.9, a maximum of
   // 0.6 and current steering of 0.2, right gives 0.6 - 0.2 = 0.4 and left gives -0.6 - 0.2 =
   // -0.8.
   switch (mSteeringState)
   {
   case SteerLeft:
      return mLastSteering = -getMin(a, maxSteering) - current;
   case SteerRight:
      return mLastSteering = getMin(a, maxSteering) - current;
   case SteerStraighten:
      // Clearing this makes the next move inside the dead zone choose SteerNone, so the wheels are
      // straightened once and then left alone.
      mLastSteering = 0.0f;
      return -current;
   default:
      return 0.0f;
   }
}

bool AIWheeledVehicle::getAIMove(Move* move)
{
   *move = NullMove;
   // Returns before the drive state is touched, so a drive in progress continues once moves are
   // enabled again.
   if (mDisableMove)
   {
      mRigid.setAtRest();
      return true;
   }
   const Point3F p = getTransform().getPosition();
   if (mMoveState == ModeMove)
      move->yaw = computeSteering();

   if (mMoveState == ModeMove)
   {
      const F32 dx = mMoveDestination.x - p.x;
      const F32 dy = mMoveDestination.y - p.y;
      // Tested per axis, so the arrival area is a square: with a tolerance of 1, offsets of 0.9
      // and 0.9 count as arrived at a distance of about 1.27. The throttle then stays at
      // NullMove's values.
      if (mFabs(dx) < mMoveTolerance && mFabs(dy) < mMoveTolerance)
      {
         mMoveState = ModeStop;
         mPendingCallbacks |= 1u << ReachDestination;
      }
      else
      {
         Point3F direction(0.0f, 0.0f, 0.0f);
         if (mFabs(dx) < DirectionEpsilon)
            direction.y = mMoveDestination.y >= p.y ? 1.0f : -1.0f;
         else if (mFabs(dy) < DirectionEpsilon)
            direction.x = mMoveDestination.x >= p.x ? 1.0f : -1.0f;
         else if (mFabs(dy) < mFabs(dx))
         {
            direction.x = mMoveDestination.x >= p.x ? 1.0f : -1.0f;
            direction.y = mFabs(dy / dx);
         }
         else
         {
            const F32 share = mFabs(dx / dy);
            direction.x = p.x > mMoveDestination.x ? -share : share;
            direction.y = 1.0f;
         }
         // Into the vehicle's frame, with the transform's row 2, column 1 as its heading.
         const F32 heading = getTransform()[9];
         Point3F local;
         MatrixF(Point3F(0.0f, 0.0f, -(move->yaw + heading))).mulV(direction, &local);

         F32 speed = mMoveSpeed;
         // Inside SlowDownDistance the speed falls in proportion to the distance left: a speed of
         // 0.8 becomes 0.2 at a quarter of it.
         const F32 distance = mSqrt(dx * dx + dy * dy);
         if (mMoveSlowdown && distance < SlowDownDistance)
            speed = speed * distance / SlowDownDistance;
         move->x = local.x * speed;
         move->y = local.y * speed;

         // Once in a while: a vehicle exactly where it was a look ago has not moved since.
         if (mMovesSinceLook < 0 || ++mMovesSinceLook >= StuckCheckMoves)
         {
            // The throttle of this move is already set and still goes out; the drive ends with the
            // next one.
            if (mMovesSinceLook >= 0 && p == mLastLocation)
            {
               mMoveState = ModeStop;
               mPendingCallbacks |= 1u << MoveStuck;
            }
            mLastLocation = p;
            mMovesSinceLook = 0;
         }
      }
   }
   // Copies the present trigger states, so that a move started from NullMove does not release a
   // trigger that is held.
   for (U32 slot = 0; slot < 4; slot++)
      move->trigger[slot] = getImageTriggerState(slot);
   move->trigger[4] = move->trigger[5] = false;
   return true;
}

void AIWheeledVehicle::processTick(const Move* move)
{
   Parent::processTick(move);
   // The move is complete and used: script may now delete this vehicle.
   const U32 callbacks = mPendingCallbacks;
   // Cleared before any script runs, so a bit set during a callback is kept for the next tick.
   mPendingCallbacks = 0;
   // When scriptCallback returns false the loop ends at once, and nothing of this object is used
   // after that.
   for (U32 i = 0; i < 2 && isAlive(); i++)
      if ((callbacks & (1u << i)) && !scriptCallback(CallbackNames[i]))
         break;
}

// ---- Script methods ------------------------------------------------------------------------------------------

ConsoleMethod(AIWheeledVehicle, stop, void, 2, 2)
{
   object->stopMove();
}

ConsoleMethod(AIWheeledVehicle, setMoveSpeed, void, 3, 3)
{
   F32 speed;
   // An argument that readF32 rejects leaves the old speed in place.
   if (FiniteArgs::readF32(object, "AIWheeledVehicle::setMoveSpeed", "speed", argv[2], &speed))
      object->setMoveSpeed(speed);
}

ConsoleMethod(AIWheeledVehicle, setMoveTolerance, void, 3, 3)
{
   F32 tolerance;
   if (FiniteArgs::readF32(object, "AIWheeledVehicle::setMoveTolerance", "tolerance", argv[2], &tolerance))
      object->setMoveTolerance(tolerance);
}

ConsoleMethod(AIWheeledVehicle, setMoveDestination, void, 3, 4)
{
   Point3F destination;
   // argc counts the method name and the object too, so a call with only a destination has 3 and
   // slows down by default.
   if (FiniteArgs::readPoint(object, "AIWheeledVehicle::setMoveDestination", "destination", argv[2], &destination))
      object->setMoveDestination(destination, argc < 4 || Platform::atob(argv[3]));
}

ConsoleMethod(AIWheeledVehicle, getMoveDestination, const char*, 2, 2)
{
   const Point3F& point = object->getMoveDestination();
   char* buffer = Con::getReturnBuffer(100);
   // A destination of (1, 2, 0) reads "1.000000 2.000000 0.000000".
   std::snprintf(buffer, 100, "%f %f %f", double(point.x), double(point.y), double(point.z));
   return buffer;
}
