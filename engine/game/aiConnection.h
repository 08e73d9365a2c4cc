// AIConnection: a game connection without a network peer, through which script drives a
// computer-controlled client. Script makes one with aiConnect; it joins "ClientGroup" like a
// real client and may control an object, and script sets its one current move field by field.
// Every server tick the controlled object processes that same move, so a move stays in force
// until script changes it, and move credit does not limit it.
//
// The connection never enters the net interface's list of connections: it sends nothing and
// never times out. Script sets the move's angles in radians and reads back what it stored
// (0..2pi); the move handed to a tick carries each angle in (-pi, pi], as the moves of real
// clients do, so a negative angle turns the object the negative way.
#pragma once

#include "game/gameConnection.h"
#include "game/moveManager.h"

class AIConnection : public GameConnection
{
   typedef GameConnection Parent;

public:
   AIConnection();
   DECLARE_CONOBJECT(AIConnection);

   /// Always the one current move, as a tick uses it.
   void getMoveList(Move** moves, U32* count) override;
   /// The current move stays for the next tick.
   void clearMoves(U32 count) override;
   bool areMovesPending() override { return true; }

   /// Sets a move field by its name (any case): "x", "y", "z" clamped to -1..1; "yaw",
   /// "pitch", "roll" clamped to -pi..pi and kept in 0..2pi. False for another name.
   bool setMoveField(const char* field, F32 value);
   /// The stored value of a move field; 0 for another name.
   F32 getMoveField(const char* field) const;
   const Move& getMove() const { return mMove; }
   void setFreeLook(bool freeLook) { mMove.freeLook = freeLook; }
   /// Triggers 0..5; another index changes nothing and reads false.
   void setTrigger(S32 index, bool held);
   bool getTrigger(S32 index) const;

private:
   Move mMove;       // as script set it
   Move mTickMove;   // the copy handed to ticks, angles in (-pi, pi]
};
