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

   // The journal: a file of everything that entered the game from outside, in the order it
   // happened: each posted record, and the values that replay must see again (random seeds,
   // socket handles, send results, executed script files). Producers follow one pattern: while
   // playing, read the value here instead of asking the system; otherwise ask the system and,
   // while recording, write the value here. Nothing marks an item's kind, so a journal reads
   // back only in a run that asks for the items in the same order. Journal files are private
   // to the user (mode 0600).

   /// Journal mode Record; opens the file for writing. The open's success.
   bool startJournalRecording(const char* fileName);
   /// Journal mode Play; opens the file for reading. The open's success.
   bool startJournalPlayback(const char* fileName, bool stopAtEnd);
   /// The journal stream, for items other than U32 values; null when no journal is open.
   FileStream* getJournalStream() { return journalStream; }
   void writeJournalU32(U32 value);
   /// False at the end of the journal (the value is then 0).
   bool readJournalU32(U32& value);
   void writeJournalBytes(U32 count, const void* bytes);
   bool readJournalBytes(U32 count, void* buffer);
   /// One playback step, at the start of every main-loop pass: dispatches the next recorded
   /// record at once; at the end of the journal either ends the game (stop at end) or goes on
   /// live.
   void playJournalEvent();
   /// The U32 item pattern in one call: the journalled value while playing; otherwise
   /// liveValue, written to the journal while recording.
   U32 journalU32(U32 liveValue);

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
