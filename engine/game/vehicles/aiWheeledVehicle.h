// AIWheeledVehicle: a wheeled vehicle that drives itself to a destination on the server. Each
// tick no client controls it, it builds its own move: a steering change that turns its front
// toward the destination (the angle between its forward direction and the destination by the
// law of cosines, capped by the datablock's maxSteeringAngle), and a throttle toward the
// destination that falls off within five units when asked to slow down. Arrival within the
// tolerance and getting stuck stop it and call the datablock's "onReachDestination" and
// "onMoveStuck" with the vehicle's id, once the tick that used the move is over.
#pragma once

#include "game/vehicles/wheeledVehicle.h"

class AIWheeledVehicle : public WheeledVehicle
{
   typedef WheeledVehicle Parent;

public:
   enum MoveState
   {
      ModeStop,
      ModeMove,
   };

   /// The steering of the last computation: none, toward either side, straightening.
   enum SteeringState
   {
      SteerNone,
      SteerLeft,
      SteerRight,
      SteerStraighten,
   };

   /// Horizontal distance within which the vehicle slows down when slowing is on.
   static constexpr F32 SlowDownDistance = 5.0f;
   /// The least tolerance script may set.
   static constexpr F32 MinMoveTolerance = 0.1f;
   /// Below this angle (degrees) to the destination the wheels are straightened.
   static constexpr F32 SteeringDeadZone = 5.0f;
   /// Moves in move state between two looks at whether the vehicle has moved at all.
   static constexpr S32 StuckCheckMoves = 32;

   /// The angle (radians) at the first corner of a triangle whose sides from it are d1 and
   /// d2 and whose third side is d3: 0 when either side from it has no length, and a cosine
   /// that rounding carried past +-1 is held at it.
   static F32 cornerAngle(F32 d1, F32 d2, F32 d3);

   AIWheeledVehicle();
   DECLARE_CONOBJECT(AIWheeledVehicle);

   bool getAIMove(Move* move) override;
   /// The vehicle's tick, then the callbacks its move asked for.
   void processTick(const Move* move) override;

   void stopMove() { mMoveState = ModeStop; }
   void setMoveSpeed(F32 speed);
   F32 getMoveSpeed() const { return mMoveSpeed; }
   void setMoveTolerance(F32 tolerance);
   F32 getMoveTolerance() const { return mMoveTolerance; }
   void setMoveDestination(const Point3F& location, bool slowDown);
   const Point3F& getMoveDestination() const { return mMoveDestination; }
   S32 getMoveState() const { return mMoveState; }
   S32 getSteeringState() const { return mSteeringState; }
   F32 getLastSteering() const { return mLastSteering; }
   /// The change of steering that turns the front toward the destination, for this tick.
   F32 computeSteering();

private:
   enum Callback
   {
      ReachDestination,
      MoveStuck,
   };

   U32 mPendingCallbacks = 0; ///< bits by Callback, made at the end of the tick
   S32 mMoveState = ModeStop;
   F32 mMoveSpeed = 1.0f;
   F32 mMoveTolerance = 0.25f;
   Point3F mMoveDestination = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mLastLocation = Point3F(0.0f, 0.0f, 0.0f);
   S32 mMovesSinceLook = -1; ///< -1: no location to compare with since the destination was set
   bool mMoveSlowdown = true;
   S32 mSteeringState = SteerNone;
   F32 mLastSteering = 0.0f;
};
