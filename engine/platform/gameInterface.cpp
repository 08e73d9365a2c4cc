// The game object's event queue and dispatch.
#include "platform/gameInterface.h"
#include "console/console.h"
#include "core/fileStream.h"
#include "platform/platformAssert.h"
#include "platform/platformMemory.h"
#include "platform/platformMutex.h"
#include "platform/platformWindow.h"
#include <cstring>

GameInterface* Game = nullptr;

namespace
{
/// Guards both queues and the post-queue pointer for every game object; made by the first
/// constructor and never destroyed, since posters may outlive any one game object.
void* sEventQueueLock = nullptr;
} // namespace

GameInterface::GameInterface()
   : journalMode(JournalOff), running(true), journalStopAtEnd(false), restartRequested(false),
     postQueue(&eventQueues[0]), journalStream(nullptr)
{
   Game = this;
   // Later game objects reuse the same lock. Creation itself is unguarded, so the first game
   // object must be constructed before other threads can post.
   if (!sEventQueueLock)
      sEventQueueLock = Mutex::create();
}

GameInterface::~GameInterface()
{
   // Both queues are emptied because records may wait in either. The lock is not taken, so no
   // thread may still be posting to this object.
   for (Vector<PlatformEvent*>& queue : eventQueues)
      for (PlatformEvent* event : queue)
         Memory::free(event);
   // A newer game object may already have taken over the pointer, and it must stay in place.
   if (Game == this)
      Game = nullptr;
}

S32 GameInterface::main(S32 argc, const char** argv) { return 0; }
void GameInterface::textureKill() {}
void GameInterface::textureResurrect() {}
void GameInterface::refreshWindow() {}

void GameInterface::postEvent(const PlatformEvent* event)
{
   // During playback every event but a quit comes from the journal.
   if (journalMode == JournalPlay && event->type != QuitEventType)
      return;

   // The size drives the journal write, the allocation and the copy below, so a record must cover
   // at least its own 4-byte header.
   if (event->size < sizeof(PlatformEvent))
   {
      Con::errorf("GameInterface::postEvent - record of type %u has a size of %u bytes", U32(event->type),
                  U32(event->size));
      return;
   }

   // One lock spans the journal write and the queueing, so records from several threads have the
   // same order in both.
   MutexHandle lock(sEventQueueLock);
   if (journalMode == JournalRecord && journalStream)
   {
      journalStream->write(event->size, event);
      journalStream->flush();
   }
   // Only the stated size is allocated: a packet record with a 100-byte datagram takes 120 bytes,
   // not the full 1520 of its type. Handlers must not read beyond event->size.
   PlatformEvent* copy = static_cast<PlatformEvent*>(Memory::malloc(event->size));
   std::memcpy(copy, event, event->size);
   postQueue->push_back(copy);
   // The main loop may be waiting for input: a record from another thread is one.
   if (!Con::isMainThread())
      Platform::wakeMainLoop();
}

// A handler must not call this again: the nested swap would make the queue still being walked the
// one that posts fill, and growing it could invalidate the loop.
void GameInterface::processEvents()
{
   Vector<PlatformEvent*>* queue;
   {
      // The lock covers just the swap. Handlers then run without it, so they and other threads can
      // post to the other queue meanwhile.
      MutexHandle lock(sEventQueueLock);
      queue = postQueue;
      postQueue = queue == &eventQueues[0] ? &eventQueues[1] : &eventQueues[0];
   }
   for (PlatformEvent* event : *queue)
   {
      Game->processEvent(event);
      // The record lives only until its handler returns, so a handler that needs the data later
      // must copy it.
      Memory::free(event);
   }
   // The next swap makes this the posting queue, so the freed pointers must be gone by then or
   // they would be dispatched again.
   queue->setSize(0);
}

void GameInterface::processEvent(const PlatformEvent* event)
{
   // Tested for each record, so when a handler clears the running flag, the rest of the batch is
   // skipped, though processEvents still frees it.
   if (!running || PlatformAssert::isProcessing())
      return;
   // The casts trust the type field unchecked, so a poster must pair each type with its matching
   // struct.
   switch (event->type)
   {
   case InputEventType:
      processInputEvent(static_cast<const InputEvent*>(event));
      break;
   case MouseMoveEventType:
      processMouseMoveEvent(static_cast<const MouseMoveEvent*>(event));
      break;
   case PacketReceiveEventType:
      processPacketReceiveEvent(static_cast<const PacketReceiveEvent*>(event));
      break;
   case TimeEventType:
      processTimeEvent(static_cast<const TimeEvent*>(event));
      break;
   case QuitEventType:
      processQuitEvent();
      break;
   case ConsoleEventType:
      processConsoleEvent(static_cast<const ConsoleEvent*>(event));
      break;
   case ConnectedReceiveEventType:
      processConnectedReceiveEvent(static_cast<const ConnectedReceiveEvent*>(event));
      break;
   case ConnectedAcceptEventType:
      processConnectedAcceptEvent(static_cast<const ConnectedAcceptEvent*>(event));
      break;
   case ConnectedNotifyEventType:
      processConnectedNotifyEvent(static_cast<const ConnectedNotifyEvent*>(event));
      break;
   default:
      break;
   }
}

void GameInterface::processPacketReceiveEvent(const PacketReceiveEvent*) {}
void GameInterface::processMouseMoveEvent(const MouseMoveEvent*) {}
void GameInterface::processInputEvent(const InputEvent*) {}
// The running flag stays set here; ending the game on a quit is up to an override.
void GameInterface::processQuitEvent() {}
void GameInterface::processTimeEvent(const TimeEvent*) {}
void GameInterface::processConsoleEvent(const ConsoleEvent*) {}
void GameInterface::processConnectedAcceptEvent(const ConnectedAcceptEvent*) {}
void GameInterface::processConnectedReceiveEvent(const ConnectedReceiveEvent*) {}
void GameInterface::processConnectedNotifyEvent(const ConnectedNotifyEvent*) {}
