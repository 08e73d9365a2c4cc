// The game object: the one receiver of every platform event. Posters (window, input devices,
// sockets, clock, system console) hand it records from any thread; it copies each into the
// queue that is being filled, and once per main-loop pass swaps the two queues under a lock and
// dispatches the old one in posting order, one handler per event type. Events posted during a
// dispatch (by the handlers too) wait for the next pass. The journal taps the posted stream here.
// The base class does nothing in its handlers; the game derives from it and overrides them.
#pragma once

#include "core/vector.h"
#include "platform/event.h"

class FileStream;

class GameInterface
{
public:
   enum JournalMode
   {
      JournalOff = 0,
      JournalRecord = 1,
      JournalPlay = 2,
   };

   /// Makes this the game object (a later one replaces an earlier one).
   GameInterface();

   // The virtual operations, in their fixed slot order.
   virtual S32 main(S32 argc, const char** argv);
   virtual void textureKill();      ///< the display device is about to lose its textures
   virtual void textureResurrect(); ///< textures may be rebuilt
   virtual void refreshWindow();    ///< the window needs repainting
   /// Queues a copy of the record; any thread may post.
   virtual void postEvent(const PlatformEvent* event);
   /// Dispatches, in posting order, every record posted before the call.
   virtual void processEvents();
   /// Dispatches one record at once, without queueing. Ignored after the running flag was
   /// cleared, while an assertion is being reported, and for unknown types.
   virtual void processEvent(const PlatformEvent* event);
   virtual void processPacketReceiveEvent(const PacketReceiveEvent* event);
   virtual void processMouseMoveEvent(const MouseMoveEvent* event);
   virtual void processInputEvent(const InputEvent* event);
   virtual void processQuitEvent();
   virtual void processTimeEvent(const TimeEvent* event);
   virtual void processConsoleEvent(const ConsoleEvent* event);
   virtual void processConnectedAcceptEvent(const ConnectedAcceptEvent* event);
   virtual void processConnectedReceiveEvent(const ConnectedReceiveEvent* event);
   virtual void processConnectedNotifyEvent(const ConnectedNotifyEvent* event);

   /// Frees the records still queued.
   virtual ~GameInterface();
   GameInterface(const GameInterface&) = delete;
   GameInterface& operator=(const GameInterface&) = delete;

   S32 journalMode;        ///< JournalMode
   bool running;           ///< the main loop runs while set; once cleared never set again
   bool journalStopAtEnd;  ///< playback ends the game at the journal's end
   bool restartRequested;  ///< set by restartInstance; the quit that follows ends the loop
   Vector<PlatformEvent*> eventQueues[2]; ///< heap copies of the posted records
   Vector<PlatformEvent*>* postQueue;     ///< the queue postEvent fills
   /// The journal: while recording, each posted record is written here whole and flushed, under
   /// the queue lock, before it is queued. Null writes nothing.
   FileStream* journalStream;
};

/// The game object; every poster uses it.
extern GameInterface* Game;
