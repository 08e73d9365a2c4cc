// The process lists of the server and the client: ticks, move credit and moves.
#include "game/processList.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/gameBase.h"
#include "game/gameConnection.h"

ProcessList gServerProcessList(true);
ProcessList gClientProcessList(false);

ProcessList::ProcessList(bool isServer) : mIsServer(isServer) {}

void ProcessList::addObject(GameBase* object)
{
   mObjects.push_back(object);
}

void ProcessList::removeObject(GameBase* object)
{
   for (U32 i = 0; i < mObjects.size(); i++)
   {
      if (mObjects[i] != object)
         continue;
      mObjects.erase(i);
      // A running tick goes on with the object that followed the removed one.
      if (i < mNextObject)
         mNextObject--;
      return;
   }
}

U32 ProcessList::getLastDelta() const
{
   return (TickMs - mTime % TickMs) % TickMs;
}

bool ProcessList::advanceTime(U32 stepMs)
{
   const U32 target = mTime + stepMs;
   const U32 ticks = target / TickMs - mTime / TickMs;
   for (U32 i = 0; i < ticks; i++)
   {
      mTime = (mTime / TickMs + 1) * TickMs;
      if (mIsServer)
         creditClients();
      else if (GameConnection* connection = GameConnection::getServerConnection())
      {
         // A playback's moves come from the recording.
         if (connection->isDemoPlayingBack())
            connection->playDemoTick();
         else
         {
            // A client that has run a full window of moves the server has not acknowledged
            // waits for it rather than running further ahead.
            if (connection->isBacklogged())
               continue;
            connection->collectMove();
         }
      }
      advanceObjects();
      mTotalTicks++;
   }
   mTime = target;
   return ticks != 0;
}

void ProcessList::creditClients()
{
   SimGroup* clients = Sim::getClientGroup();
   if (!clients)
      return;
   // No script runs here, so the group cannot change during the walk.
   for (SimObject* member : *clients)
      if (GameConnection* connection = dynamic_cast<GameConnection*>(member))
         connection->incMoveCredit(1);
}

void ProcessList::tickControlledObject(GameBase* object, GameConnection* connection)
{
   Move* moves = nullptr;
   U32 count = 0;
   connection->getMoveList(&moves, &count);
   if (!mIsServer)
   {
      // Normally one new move; after a correction from the server, also those it has not run.
      for (U32 i = 0; i < count; i++)
      {
         const Move move = moves[i];
         object->processTick(&move);
      }
      connection->clearMoves(count);
      return;
   }
   if (count == 0)
   {
      object->processTick(nullptr);
      return;
   }
   // Each move is copied: a tick's script may change the connection's list.
   U32 done = 0;
   for (; done < count && connection->getControlObject() == object; done++)
   {
      const Move move = moves[done];
      object->processTick(&move);
   }
   if (connection->isRegistered())
      connection->clearMoves(done);
}

void ProcessList::advanceObjects()
{
   for (mNextObject = 0; mNextObject < mObjects.size();)
   {
      GameBase* object = mObjects[mNextObject++];
      SimObjectUse use(object);
      GameConnection* connection = object->getControllingClient();
      if (connection && connection->getControlObject() == object)
         tickControlledObject(object, connection);
      else
         object->processTick(nullptr);
   }
}
