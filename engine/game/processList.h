// ProcessList: the simulation ticks of one side. Every GameBase object is filed in the list of
// its side; advancing the list's time runs one tick for each 32 ms boundary passed.
//
// Moves drive the ticks. On the server, each tick gives every client connection one tick of
// move credit, and an object that its client controls runs every move the connection hands
// out (at most the credit), or one empty tick when none is waiting. On the client, each tick
// first builds the player's next move on the connection to the server, then the control
// object runs every move not yet run locally (the client's prediction of the server; after the
// server's state arrives, the moves it has not run yet run again on top of it). A client whose
// connection is backlogged skips its ticks until the server acknowledges moves.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class GameBase;
class GameConnection;

class ProcessList
{
public:
   enum
   {
      TickMs = 32,
   };

   explicit ProcessList(bool isServer);

   void addObject(GameBase* object);
   void removeObject(GameBase* object);
   U32 getObjectCount() const { return mObjects.size(); }

   /// Advances the side's time; true when at least one tick ran.
   bool advanceTime(U32 stepMs);
   /// One tick of every object.
   void advanceObjects();
   /// The milliseconds left to the next tick boundary (0-31).
   U32 getLastDelta() const;
   /// That delta as a fraction of a tick.
   F32 getLastInterpDelta() const { return F32(getLastDelta()) / F32(TickMs); }
   U32 getTotalTicks() const { return mTotalTicks; }
   U32 getTime() const { return mTime; }

private:
   /// The server tick's move credit for every client connection.
   void creditClients();
   /// One tick of an object that a connection controls.
   void tickControlledObject(GameBase* object, GameConnection* connection);

   Vector<GameBase*> mObjects;
   U32 mNextObject = 0;  // the object the running tick visits next
   U32 mTime = 0;        // ms
   U32 mTotalTicks = 0;
   bool mIsServer;
};

extern ProcessList gServerProcessList;
extern ProcessList gClientProcessList;
