// AIPlayer: a player that makes its own move every server tick from a small state: a
// destination to walk to and a location or object to look at. It turns toward what it aims
// at, runs toward the destination (slowing within the last five units when asked), stops on
// arrival or when it has not moved since its last move, and tells script when the aim object
// comes into or goes out of its line of sight. Its image triggers set by script become the
// move's triggers, so it fires by having its images' triggers held.
//
// The four callbacks ("onReachDestination", "onMoveStuck", "onTargetEnterLOS",
// "onTargetExitLOS") are methods of the datablock called with the player's id. They run once
// the move is complete and the tick that used it is over, so script that deletes the player or
// its target in one of them leaves nothing half done; the callbacks after one that deleted the
// player are not made.
#pragma once

#include "game/player.h"

class AIPlayer : public Player
{
   typedef Player Parent;

public:
   enum MoveState
   {
      ModeStop,
      ModeMove,
   };

   /// Horizontal distance within which the player slows down when slowing is on.
   static constexpr F32 SlowDownDistance = 5.0f;
   /// What the line-of-sight ray stops at: static, terrain, interior and static-shape objects.
   static constexpr U32 LOSMask = 0x200D;

   AIPlayer();
   ~AIPlayer() override;
   DECLARE_CONOBJECT(AIPlayer);

   bool getAIMove(Move* move) override;
   /// The player's tick, then the callbacks its move asked for.
   void processTick(const Move* move) override;

   // ---- What script sets ----
   void stopMove() { mMoveState = ModeStop; }
   void setMoveSpeed(F32 speed);
   F32 getMoveSpeed() const { return mMoveSpeed; }
   void setMoveTolerance(F32 tolerance) { mMoveTolerance = tolerance; }
   F32 getMoveTolerance() const { return mMoveTolerance; }
   void setMoveDestination(const Point3F& location, bool slowDown);
   const Point3F& getMoveDestination() const { return mMoveDestination; }
   S32 getMoveState() const { return mMoveState; }
   void setAimLocation(const Point3F& location);
   const Point3F& getAimLocation() const { return mAimLocation; }
   /// The object (null: none) with an offset added to its position.
   void setAimObject(GameBase* target, const Point3F& offset);
   GameBase* getAimObject() const { return mAimObject; }
   void clearAim();
   bool isTargetInSight() const { return mTargetInLOS; }

   // ---- For the effects kit: park the walk while a scripted clip plays ----
   /// Saves the move state (when none is saved yet) and stops.
   void holdMoveState();
   /// For the clip of that non-zero tag while it plays: restores the saved move state, clears
   /// the clip lock; a dead player goes back to its death pose unless asked not to.
   void resumeMoveState(S32 clipTag, bool keepPose);

private:
   enum Callback
   {
      ReachDestination,
      MoveStuck,
      TargetEnterLOS,
      TargetExitLOS,
   };

   /// Turns the move toward the aim point; returns the body yaw reduced into -2pi..2pi.
   F32 aimMove(const Point3F& eye, Move* move);
   /// Runs toward the destination; may stop and queue a callback.
   void walkMove(const Point3F& eye, F32 bodyYaw, Move* move, U32* callbacks);
   /// Follows the aim object's line of sight; may queue a callback.
   void checkLineOfSight(const Point3F& eye, U32* callbacks);

   U32 mPendingCallbacks = 0; // bits by Callback, made at the end of the tick

   S32 mMoveState = ModeStop;
   F32 mMoveSpeed = 1.0f;
   F32 mMoveTolerance = 0.25f;
   Point3F mMoveDestination = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mLastLocation = Point3F(0.0f, 0.0f, 0.0f);
   bool mLastLocationSet = false; // no location to compare with since the destination was set
   bool mMoveSlowdown = true;
   SimObjectPtr<GameBase> mAimObject;
   bool mAimLocationSet = false;
   Point3F mAimLocation = Point3F(0.0f, 0.0f, 0.0f);
   bool mTargetInLOS = false;
   Point3F mAimOffset = Point3F(0.0f, 0.0f, 0.0f);
   S32 mSavedMoveState = -1;
};
