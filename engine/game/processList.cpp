// The process lists of the server and the client: the re-sort, the ticks, move credit, moves,
// demo playback, interpolation and the client's time advance.
#include "game/processList.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "game/gameConnection.h"
#include "game/moveManager.h"

ProcessList gServerProcessList(true);
ProcessList gClientProcessList(false);

namespace
{
/// Moves an object can run in one tick: more than a client ever queues.
const U32 MaxMovesPerTick = 64;
} // namespace

ProcessList::ProcessList(bool isServer) : mIsServer(isServer) {}

void ProcessList::moveInto(ProcessLink& ring)
{
   if (!mHead.isLinked())
      return;
   ring.next = mHead.next;
   ring.prev = mHead.prev;
   ring.next->prev = &ring;
   ring.prev->next = &ring;
   mHead.next = mHead.prev = &mHead;
}

/// Calls the function on every object in ring order. Each object goes back to the end of the
/// list before it is called, so the function may delete any object or add new ones (they wait
/// for the next walk).
template <class Function> void forEachObject(ProcessLink& head, ProcessLink& ring, Function function)
{
   while (ring.isLinked())
   {
      ProcessLink* link = ring.next;
      link->unlink();
      link->linkBefore(&head);
      GameBase* object = link->object;
      SimObjectUse use(object);
      function(object);
   }
}

/// Calls the function on every object of the ring in order, in place: objects may leave the
/// ring or be deleted meanwhile; objects that join it are called too.
template <class Function> void walkInPlace(ProcessLink& head, Function function)
{
   ProcessWalk walk = {head.next, ProcessWalk::smInnermost};
   ProcessWalk::smInnermost = &walk;
   while (walk.next != &head)
   {
      GameBase* object = walk.next->object;
      walk.next = walk.next->next;
      SimObjectUse use(object);
      function(object);
   }
   ProcessWalk::smInnermost = walk.outer;
}

void ProcessList::orderObjects()
{
   if (++mCurrentMark == 0)
      mCurrentMark = 1;
   ProcessLink ring;
   moveInto(ring);
   while (ring.isLinked())
   {
      GameBase* object = ring.next->object;
      object->mProcessMark = mCurrentMark;
      object->mProcessLink.unlink();
      // The chain of objects this one runs after, first to last, ends with this one. A cycle
      // is cut where the chain meets an object already placed.
      ProcessLink chain;
      object->mProcessLink.linkBefore(&chain);
      for (GameBase* after = object->mAfterObject; after && after->mProcessMark != mCurrentMark;
           after = after->mAfterObject)
      {
         after->mProcessMark = mCurrentMark;
         after->mProcessLink.unlink();
         after->mProcessLink.linkBefore(chain.next);
      }
      while (chain.isLinked())
      {
         ProcessLink* link = chain.next;
         link->unlink();
         link->linkBefore(&mHead);
      }
   }
   mDirty = false;
}

void ProcessList::tickControlled(GameBase* object, GameConnection* connection)
{
   Move* list = nullptr;
   U32 count = 0;
   connection->getMoveList(&list, &count);
   // A tick's script may change the connection's list: the moves are copied first.
   Move moves[MaxMovesPerTick];
   if (count > MaxMovesPerTick)
      count = MaxMovesPerTick;
   for (U32 i = 0; i < count; i++)
      moves[i] = list[i];
   SimObjectUse use(connection);
   U32 done = 0;
   for (; done < count && object->getControllingClient() == connection; done++)
      object->processTick(&moves[done]);
   if (connection->isRegistered())
      connection->clearMoves(done);
}

void ProcessList::advanceObjects()
{
   ProcessLink ring;
   moveInto(ring);
   forEachObject(mHead, ring, [](GameBase* object) {
      GameConnection* connection = object->getControllingClient();
      if (connection && (object->getType() & GameBaseObjectType) &&
          connection->getControlObject() == object)
         tickControlled(object, connection);
      else if (object->mTicking)
         object->processTick(nullptr);
   });
}

bool ProcessList::advanceServerTime(U32 stepMs)
{
   if (mDirty)
      orderObjects();
   const U32 targetTime = mLastTime + stepMs;
   const U32 targetTick = targetTime & ~U32(TickMask);
   const U32 ticks = (targetTick - mLastTick) / TickMs;
   while (mLastTick != targetTick)
   {
      advanceObjects();
      mLastTick += TickMs;
      mTotalTicks++;
   }
   // No script runs in the credit, so the group cannot change during the walk.
   if (SimGroup* clients = Sim::getClientGroup())
      for (SimObject* member : *clients)
         if (GameConnection* connection = dynamic_cast<GameConnection*>(member))
            connection->incMoveCredit(ticks);
   mLastTime = targetTime;
   return ticks > 0;
}

bool ProcessList::advanceClientTime(U32 stepMs)
{
   if (mDirty)
      orderObjects();
   const U32 targetTime = mLastTime + stepMs;
   const U32 targetTick = (targetTime + TickMask) & ~U32(TickMask);
   const U32 ticks = (targetTick - mLastTick) / TickMs;

   GameConnection* connection = GameConnection::getServerConnection();
   // A client that has run a full window of moves the server has not acknowledged waits for
   // it rather than running further ahead.
   if (connection && connection->isBacklogged())
   {
      mLastTime = targetTime;
      mLastTick = targetTick;
      return false;
   }
   GameBase* control = connection && connection->areMovesPending() ? connection->getControlObject() : nullptr;

   if (mLastDelta != 0 && (ticks > 0 || control))
   {
      // Every object back to its last tick state before it ticks.
      walkInPlace(mHead, [](GameBase* object) {
         if (object->mTicking)
            object->interpolateBetweenTicks(0.0f);
      });
   }

   if (ticks > 0)
      while (mLastTick != targetTick)
      {
         if (GameConnection* server = GameConnection::getServerConnection())
         {
            SimObjectPtr<GameConnection> playing = server;
            if (server->isDemoPlayingBack())
            {
               // The recording's blocks up to its next move; the demo may end there.
               server->playDemoTick();
               if (playing.isNull() || !playing->isRegistered() || !playing->isDemoPlayingBack())
                  return true;
            }
            server->collectMove();
         }
         advanceObjects();
         mLastTick += TickMs;
         mTotalTicks++;
      }
   else if (control)
      tickControlled(control, connection);

   mLastDelta = (0u - targetTime) & U32(TickMask);
   const F32 delta = F32(mLastDelta) * 0.03125f;
   walkInPlace(mHead, [delta](GameBase* object) {
      if (object->mTicking)
         object->interpolateBetweenTicks(delta);
   });
   const F32 seconds = F32(stepMs) / 1000.0f;
   walkInPlace(mHead, [seconds](GameBase* object) { object->advanceTime(seconds); });
   mLastTime = targetTime;
   return ticks > 0;
}

GameBase* ProcessList::findLastInOrder(const Vector<GameBase*>& objects) const
{
   for (const ProcessLink* link = mHead.prev; link != &mHead; link = link->prev)
      for (GameBase* object : objects)
         if (object == link->object)
            return object;
   return nullptr;
}

void ProcessList::getObjects(Vector<GameBase*>& out) const
{
   out.clear();
   for (const ProcessLink* link = mHead.next; link != &mHead; link = link->next)
      out.push_back(link->object);
}
