// ProcessList: the ring of game objects that one side ticks. There are two, for the whole
// process: the server's and the client's. A server object joins the server's when it is added,
// a ghost the client's; an object joins at the end, and objects with no order between them
// tick in the order they joined.
//
// The server's list runs every whole 32 ms tick its time has reached (tick times rounded
// down) and then gives every client connection move credit for the ticks it ran. The client's
// rounds tick times up: before each tick it collects the player's next move (or, while a demo
// plays, replays the recording up to its next move), and after the ticks it places every
// object between its last two tick states (interpolateBetweenTicks, with the fraction of a tick
// its state lies back) and advances it by the frame's time. A client whose connection is
// backlogged (a full window of moves unacknowledged) only advances its clock. An object that
// a client controls runs the connection's moves, one tick each; without moves it is not ticked
// at all.
//
// Within a tick the objects run in ring order. processAfter relations are honoured by a
// re-sort at the start of the next advance: the order is kept except that each object follows
// the object it runs after. A tick walks a private ring, putting each object back at the end
// of the list before processing it, so objects deleted during the tick leave cleanly and
// objects added during it wait for the next tick.
#pragma once

#include "core/vector.h"
#include "game/gameBase.h"
#include "platform/types.h"

class GameConnection;

class ProcessList
{
   friend class GameBase;

public:
   enum
   {
      TickMs = 32,
      TickMask = TickMs - 1,
   };

   explicit ProcessList(bool isServer);
   ProcessList(const ProcessList&) = delete;
   ProcessList& operator=(const ProcessList&) = delete;

   /// True when at least one tick ran.
   bool advanceServerTime(U32 stepMs);
   /// True when at least one tick ran, and when a demo ended during the advance.
   bool advanceClientTime(U32 stepMs);
   /// The side's advance: the server's or the client's.
   bool advanceTime(U32 stepMs) { return mIsServer ? advanceServerTime(stepMs) : advanceClientTime(stepMs); }

   /// One tick of every object.
   void advanceObjects();
   /// The order must be rebuilt before the next advance.
   void markDirty() { mDirty = true; }
   /// Rebuilds the order so that each object follows the object it runs after.
   void orderObjects();

   /// The member of the vector that the list processes last, or null.
   GameBase* findLastInOrder(const Vector<GameBase*>& objects) const;
   /// The objects in ring order (for tests and tools).
   void getObjects(Vector<GameBase*>& out) const;

   U32 getLastTick() const { return mLastTick; }
   U32 getTime() const { return mLastTime; }
   /// Client: the ms from the list's time up to the next tick boundary (0-31).
   U32 getLastDelta() const { return mLastDelta; }
   /// That delta as a fraction of a tick.
   F32 getLastInterpDelta() const { return F32(mLastDelta) / F32(TickMs); }
   U32 getTotalTicks() const { return mTotalTicks; }

private:
   /// Moves every object into the private ring, keeping their order.
   void moveInto(ProcessLink& ring);
   /// One tick of an object that a connection controls: each of its moves while the
   /// connection still controls it.
   static void tickControlled(GameBase* object, GameConnection* connection);

   ProcessLink mHead;
   U32 mCurrentMark = 0; // the mark of the last re-sort; never 0 after the first
   U32 mLastTick = 0;    // a multiple of 32 ms
   U32 mLastTime = 0;    // the sum of every step
   U32 mLastDelta = 0;
   U32 mTotalTicks = 0;
   bool mDirty = false;
   bool mIsServer;
};

extern ProcessList gServerProcessList;
extern ProcessList gClientProcessList;
