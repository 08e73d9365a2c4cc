// The game object's event queue: records are copied, dispatched once each in posting order,
// events posted during a dispatch wait one pass, and the journal and assertion rules hold.
#include "core/fileStream.h"
#include "platform/gameInterface.h"
#include "platform/platformAssert.h"
#include "platform/platformThread.h"
#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
/// Records every dispatch as "kind:value" and can post from inside its handlers.
class RecordingGame : public GameInterface
{
public:
   // One log shared by the handlers, so a test compares both the values and the order in which
   // records of different types were dispatched.
   std::vector<std::string> seen;
   std::vector<std::pair<U32, U32>> notifies; ///< (state, tag) in dispatch order
   // When set, the quit handler clears running, and that flag is what makes processEvents skip the
   // records behind the quit.
   bool quitClearsRunning = true;
   // When set, each dispatched input event posts one TimeEvent with elapsedTime 99 while the batch
   // is still being worked through.
   bool postFromInput = false;

   void processInputEvent(const InputEvent* event) override
   {
      seen.push_back("input:" + std::to_string(event->objectInstance));
      if (postFromInput)
      {
         TimeEvent later;
         later.elapsedTime = 99;
         // The record lives on this handler's stack, which works because postEvent takes its own
         // copy before the handler returns.
         postEvent(&later);
      }
   }
   void processMouseMoveEvent(const MouseMoveEvent* event) override
   {
      seen.push_back("move:" + std::to_string(event->x) + "," + std::to_string(event->y));
   }
   void processPacketReceiveEvent(const PacketReceiveEvent* event) override
   {
      // The payload has no terminator to rely on, so its length is the record's size less the
      // header: BaseSize + 4 for "ping" leaves 4 characters. A poster that forgets to set size
      // gets a wrong length here.
      seen.push_back("packet:" + std::string(reinterpret_cast<const char*>(event->data),
                                             event->size - PacketReceiveEvent::BaseSize));
   }
   void processTimeEvent(const TimeEvent* event) override
   {
      seen.push_back("time:" + std::to_string(event->elapsedTime));
   }
   void processQuitEvent() override
   {
      seen.push_back("quit");
      if (quitClearsRunning)
         running = false;
   }
   void processConsoleEvent(const ConsoleEvent* event) override
   {
      // Unlike the packet, the text is read up to its terminating zero and size is not consulted,
      // so data must be terminated.
      seen.push_back(std::string("console:") + event->data);
   }
   void processConnectedReceiveEvent(const ConnectedReceiveEvent* event) override
   {
      seen.push_back("receive:" + std::to_string(event->tag));
   }
   void processConnectedAcceptEvent(const ConnectedAcceptEvent* event) override
   {
      seen.push_back("accept:" + std::to_string(event->portTag) + "," + std::to_string(event->connectionTag));
   }
   void processConnectedNotifyEvent(const ConnectedNotifyEvent* event) override
   {
      // Kept as numbers beside the text log, so the thread test can check the sequence per poster
      // without parsing strings.
      notifies.emplace_back(event->state, event->tag);
      seen.push_back("notify:" + std::to_string(event->state));
   }
};

void postInput(GameInterface& game, U16 key)
{
   InputEvent event;
   event.objectInstance = key;
   game.postEvent(&event);
}

void postQuit(GameInterface& game)
{
   QuitEvent quit;
   game.postEvent(&quit);
}

/// A journal file below the build directory, recorded into by the game object.
class Journal
{
public:
   // Opens the file and switches the game to recording. The game is handed a plain pointer to
   // mStream, so a Journal is declared after its game and nothing may be posted to that game once
   // the Journal is gone.
   explicit Journal(GameInterface& game)
   {
      // One file per process: CTest runs the cases of this suite side by side.
      mPath = std::string(VELMAR_BINARY_DIR) + "/gameInterfaceTest" + std::to_string(getpid()) + ".jrn";
      EXPECT_TRUE(mStream.open(mPath.c_str(), FileStream::Write));
      game.journalMode = GameInterface::JournalRecord;
      game.journalStream = &mStream;
   }
   // The stream is closed before the file is removed, so a run leaves no journal behind in the
   // build directory.
   ~Journal() { mStream.close(); std::remove(mPath.c_str()); }

   /// What the file holds now (the game object flushes after every record).
   std::vector<U8> bytes() const
   {
      std::vector<U8> out;
      // Reads through a second handle while mStream is still open for writing, so it sees just
      // what has been flushed. A file that can't be opened yields an empty vector, which then
      // fails the caller's size check.
      if (FILE* f = std::fopen(mPath.c_str(), "rb"))
      {
         // An int, not a char, so that a data byte of 0xff stays distinct from EOF and doesn't end
         // the read early.
         int c;
         while ((c = std::fgetc(f)) != EOF)
            out.push_back(U8(c));
         std::fclose(f);
      }
      return out;
   }

private:
   std::string mPath;
   FileStream mStream;
};
} // namespace

// The constructor itself publishes the object through the global Game, and a later object takes
// the global over. The test makes no claim about Game after the inner object is destroyed.
TEST(GameInterface, ConstructionMakesTheGameObject)
{
   RecordingGame game;
   EXPECT_EQ(Game, &game);
   EXPECT_TRUE(game.running);
   EXPECT_FALSE(game.restartRequested);
   EXPECT_EQ(game.journalMode, GameInterface::JournalOff);
   EXPECT_EQ(game.postQueue, &game.eventQueues[0]);
   {
      RecordingGame later;
      EXPECT_EQ(Game, &later);
   }
}

TEST(GameInterface, EveryTypeReachesItsHandlerInPostingOrder)
{
   RecordingGame game;
   postInput(game, 42);
   MouseMoveEvent move;
   move.x = -3;
   move.y = 7;
   game.postEvent(&move);
   PacketReceiveEvent packet;
   std::memcpy(packet.data, "ping", 4);
   // size counts the header too. The handler subtracts BaseSize again, so a bare 4 here would not
   // give back "ping".
   packet.size = PacketReceiveEvent::BaseSize + 4;
   game.postEvent(&packet);
   TimeEvent time;
   time.elapsedTime = 16;
   game.postEvent(&time);
   ConsoleEvent console;
   std::strcpy(console.data, "echo(1);");
   console.size = U16(ConsoleEvent::BaseSize + std::strlen(console.data));
   game.postEvent(&console);
   ConnectedReceiveEvent receive;
   receive.tag = 5;
   game.postEvent(&receive);
   ConnectedAcceptEvent accept;
   accept.portTag = 6;
   accept.connectionTag = 7;
   game.postEvent(&accept);
   ConnectedNotifyEvent notify;
   notify.state = Connected;
   game.postEvent(&notify);
   postQuit(game);

   EXPECT_TRUE(game.seen.empty()); // nothing runs before processEvents
   game.processEvents();
   // The order is that of the postEvent calls, with no grouping by type. "notify:2" is the numeric
   // value of Connected. The quit comes last because it would stop whatever followed it.
   const std::vector<std::string> expected = {
      "input:42", "move:-3,7",  "packet:ping", "time:16", "console:echo(1);",
      "receive:5", "accept:6,7", "notify:2",    "quit",
   };
   EXPECT_EQ(game.seen, expected);
}

// If the queue kept the pointer instead of a copy, both dispatches would read the reused record
// and the log would be "input:2" twice.
TEST(GameInterface, RecordsAreCopiedWhenPosted)
{
   RecordingGame game;
   InputEvent event;
   event.objectInstance = 1;
   game.postEvent(&event);
   event.objectInstance = 2; // the poster reuses its record
   game.postEvent(&event);
   game.processEvents();
   EXPECT_EQ(game.seen, (std::vector<std::string>{"input:1", "input:2"}));
}

// Two inputs each post a time event, so the first pass ends with two records waiting, the second
// delivers both, and the third finds nothing and leaves the count at 4. Handling new records in
// the same pass would let a handler that always posts keep processEvents from returning.
TEST(GameInterface, AnEventPostedByAHandlerWaitsForTheNextPass)
{
   RecordingGame game;
   game.postFromInput = true;
   postInput(game, 1);
   postInput(game, 2);
   game.processEvents();
   EXPECT_EQ(game.seen, (std::vector<std::string>{"input:1", "input:2"}));
   game.postFromInput = false;
   game.processEvents();
   EXPECT_EQ(game.seen, (std::vector<std::string>{"input:1", "input:2", "time:99", "time:99"}));
   game.processEvents();
   EXPECT_EQ(game.seen.size(), 4u);
}

// With two queues taking turns, three passes use one of them twice. Records must be cleared but
// storage kept: 20 records fit the capacity of 32, while a queue that was not emptied would hold
// 40 on its second turn and have to grow past 32.
TEST(GameInterface, QueueStorageIsReusedBetweenPasses)
{
   RecordingGame game;
   for (int pass = 0; pass < 3; pass++)
   {
      for (U16 i = 0; i < 20; i++)
         postInput(game, i);
      game.processEvents();
   }
   EXPECT_EQ(game.eventQueues[0].size(), 0u);
   EXPECT_EQ(game.eventQueues[1].size(), 0u);
   EXPECT_EQ(game.eventQueues[0].capacity(), 32u);
   EXPECT_EQ(game.eventQueues[1].capacity(), 32u);
}

// The quit handler clears running in the middle of the batch, so input 2 is dropped. A later
// processEvents dispatches nothing either: input 3 is posted, yet the log stays at two entries.
TEST(GameInterface, AfterAQuitTheRestOfTheBatchIsSkipped)
{
   RecordingGame game;
   postInput(game, 1);
   postQuit(game);
   postInput(game, 2); // skipped, and its copy still freed (the leak checker sees it)
   game.processEvents();
   EXPECT_EQ(game.seen, (std::vector<std::string>{"input:1", "quit"}));
   EXPECT_FALSE(game.running);
   postInput(game, 3);
   game.processEvents();
   EXPECT_EQ(game.seen.size(), 2u);
}

TEST(GameInterface, UnknownTypesAreQueuedButNotDispatched)
{
   RecordingGame game;
   Journal journal(game);
   QuitEvent odd; // a bare header with an unknown type
   // Overwrites the type after construction, keeping the size of a bare header: two 16-bit fields,
   // 4 bytes.
   odd.type = 9;
   game.postEvent(&odd);
   postInput(game, 4);
   EXPECT_EQ(game.postQueue->size(), 2u);
   // The unknown record is journalled like a known one: 4 bytes for it and 24 for the input event.
   // Dispatch then passes over it without stopping the batch, so input 4 still arrives.
   EXPECT_EQ(journal.bytes().size(), 4u + sizeof(InputEvent));
   game.processEvents();
   EXPECT_EQ(game.seen, (std::vector<std::string>{"input:4"}));
}

// Pins the journal's byte layout. A change to the order, width or padding of the event fields
// breaks this test and would also change what a recorded file contains.
TEST(GameInterface, RecordingWritesEachRecordOnceByteForByteInPostingOrder)
{
   RecordingGame game;
   Journal journal(game);

   InputEvent key;
   key.deviceType = KeyboardDeviceType;
   key.objectType = KeyObject;
   key.objectInstance = 0x1e;
   key.character = u'a';
   key.action = MakeAction;
   key.value = 1.0f;
   game.postEvent(&key);
   TimeEvent time;
   time.elapsedTime = 0x01020304;
   game.postEvent(&time);

   // Written at posting, before any dispatch.
   const std::vector<U8> written = journal.bytes();
   ASSERT_EQ(written.size(), 24u + 8u);
   // Little-endian: type 0, size 24, then 1.0f (0x3f800000) at bytes 8 to 11, the character at 16
   // and objectInstance 0x1e at 18. The comparison covers all 24 bytes, so parts the test never
   // assigns must be zero in the record as well.
   const U8 expectedKey[24] = {0, 0, 24, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x3f, 2, 0, 10, 0, 'a', 0, 0x1e, 0, 1, 0, 0, 0};
   EXPECT_EQ(std::memcmp(written.data(), expectedKey, 24), 0);
   // Type 3, size 8, then 0x01020304 with its lowest byte first. The same number appears below in
   // decimal as 16909060.
   const U8 expectedTime[8] = {3, 0, 8, 0, 4, 3, 2, 1};
   EXPECT_EQ(std::memcmp(written.data() + 24, expectedTime, 8), 0);

   game.processEvents();
   // Still 24 + 8 bytes: dispatching must not write the records a second time.
   EXPECT_EQ(journal.bytes().size(), 32u);
   EXPECT_EQ(game.seen, (std::vector<std::string>{"input:30", "time:16909060"}));
}

// The filter works at posting time: of three posted records just the quit reaches the queue, so a
// playback can still be ended by the user.
TEST(GameInterface, PlaybackDropsLiveEventsButAQuit)
{
   RecordingGame game;
   game.journalMode = GameInterface::JournalPlay;
   postInput(game, 1);
   TimeEvent time;
   game.postEvent(&time);
   postQuit(game);
   EXPECT_EQ(game.postQueue->size(), 1u);
   game.processEvents();
   EXPECT_EQ(game.seen, (std::vector<std::string>{"quit"}));
   EXPECT_FALSE(game.running);
}

// processEvent calls the handler before it returns and leaves the queue alone, so it takes no turn
// behind records already posted.
TEST(GameInterface, ProcessEventDispatchesAtOnceWithoutQueueing)
{
   RecordingGame game;
   InputEvent event;
   event.objectInstance = 8;
   game.processEvent(&event);
   EXPECT_EQ(game.seen, (std::vector<std::string>{"input:8"}));
   EXPECT_EQ(game.postQueue->size(), 0u);
}

namespace
{
/// A handler whose box, while it is up, tries to dispatch an event.
class BoxDispatchingAssert : public PlatformAssert
{
public:
   RecordingGame* game = nullptr;
   bool wasProcessing = false;
   // Runs inside processAssert, the moment at which isProcessing() must be true. It posts and
   // dispatches from there, as a message box with its own event loop could.
   bool displayMessageBox(const char*, const char*, bool) override
   {
      wasProcessing = PlatformAssert::isProcessing();
      postInput(*game, 5);
      game->processEvents();
      return true; // Retry: the assertion returns to its caller
   }
};
} // namespace

TEST(GameInterface, WhileAnAssertionIsReportedEveryEventIsSkipped)
{
   RecordingGame game;
   BoxDispatchingAssert* handler = new BoxDispatchingAssert;
   handler->game = &game;
   PlatformAssert::create(handler);
   EXPECT_TRUE(PlatformAssert::processAssert(PlatformAssert::Fatal, "gameInterfaceTest.cpp", 1, "box up"));
   // The handler's fields are read before destroy() is called on the assertion object that was
   // given it.
   EXPECT_TRUE(handler->wasProcessing);
   EXPECT_FALSE(PlatformAssert::isProcessing());
   PlatformAssert::destroy();
   EXPECT_TRUE(game.seen.empty());
   postInput(game, 6);
   game.processEvents();
   // Input 5, posted while the box was up, does not turn up here either: it was discarded, not put
   // off until after the assertion.
   EXPECT_EQ(game.seen, (std::vector<std::string>{"input:6"}));
}

namespace
{
const U32 PostingThreads = 4;
const U32 EventsPerThread = 3000;

// The thread's number travels inside the pointer argument, so nothing has to be allocated or kept
// alive for it. state carries that number and tag the position in the thread's own sequence.
void postNumbered(void* arg)
{
   const U32 thread = U32(reinterpret_cast<uintptr_t>(arg));
   for (U32 i = 0; i < EventsPerThread; i++)
   {
      ConnectedNotifyEvent event;
      event.state = thread;
      event.tag = i;
      // Posts through the global, so the test's game must exist before the threads start and
      // outlive them.
      Game->postEvent(&event);
   }
}
} // namespace

TEST(GameInterface, RecordsPostedFromSeveralThreadsAreDispatchedOnceEachInOrderPerThread)
{
   RecordingGame game;
   {
      Thread* posters[PostingThreads];
      for (U32 t = 0; t < PostingThreads; t++)
         posters[t] = new Thread(postNumbered, reinterpret_cast<void*>(uintptr_t(t)));
      // Dispatch while the posters are still at work, so swaps race with posts.
      bool anyAlive = true;
      while (anyAlive)
      {
         // Dispatch comes before the liveness check, so a poster can still add records after this
         // pass and finish before it is looked at. The processEvents call after the block collects
         // those.
         game.processEvents();
         anyAlive = false;
         for (Thread* t : posters)
            anyAlive = anyAlive || t->isAlive();
      }
      for (Thread* t : posters)
         delete t;
   }
   game.processEvents();

   ASSERT_EQ(game.notifies.size(), size_t(PostingThreads * EventsPerThread));
   // next[t] is the tag expected from thread t. Records (0,0), (1,0), (0,1) move it to 1,0 then
   // 1,1 then 2,1. A lost record shows as a jump, a repeated one as a tag below the expected
   // value; the interleaving between threads is left free.
   U32 next[PostingThreads] = {};
   for (const auto& notify : game.notifies)
   {
      // Has to be an ASSERT: it stops the test before an out-of-range state is used as an index
      // into next.
      ASSERT_LT(notify.first, PostingThreads);
      ASSERT_EQ(notify.second, next[notify.first]) << "thread " << notify.first;
      next[notify.first]++;
   }
   for (U32 count : next)
      EXPECT_EQ(count, EventsPerThread);
}
