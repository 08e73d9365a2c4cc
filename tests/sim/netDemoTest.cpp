// Connection demos: a client connection recorded in the middle of a lossy session, with ghosts,
// ordered events and packets in flight, plays back through a connection that never touches the
// network and ends exactly as the recording did; cut and corrupt files end with a console error.
#include "netTestPipe.h"
#include <gtest/gtest.h>
#include <filesystem>
#include <fstream>
#include <map>

namespace
{
/// What a client knows of its ghosts: index -> (position, color).
using GhostStates = std::map<S32, std::pair<U32, U32>>;

GhostStates ghostStates(NetConnection* connection)
{
   GhostStates states;
   for (S32 i = 0; i < NetConnection::MaxGhostCount; i++)
      if (TestGhost* ghost = dynamic_cast<TestGhost*>(connection->resolveGhost(i)))
         states[i] = {ghost->position, ghost->color};
   return states;
}

/// The protocol counters that playback must reproduce exactly.
struct ProtocolState
{
   U32 lastSendSequence = 0;
   U32 lastReceivedSequence = 0;
   U32 highestAckedSequence = 0;
   U32 ackMask = 0;
   bool operator==(const ProtocolState& other) const
   {
      return lastSendSequence == other.lastSendSequence && lastReceivedSequence == other.lastReceivedSequence &&
             highestAckedSequence == other.highestAckedSequence && ackMask == other.ackMask;
   }
};

ProtocolState protocolState(const NetConnection* connection)
{
   return {connection->getLastSendSequence(), connection->getLastReceivedSequence(),
           connection->getHighestAckedSequence(), connection->getAckMask()};
}

std::ostream& operator<<(std::ostream& out, const ProtocolState& state)
{
   return out << "send " << state.lastSendSequence << " received " << state.lastReceivedSequence << " acked "
              << state.highestAckedSequence << " mask " << std::hex << state.ackMask << std::dec;
}
} // namespace

/// What a playing connection knew when its playback completed.
struct DemoResult
{
   bool completed = false;
   GhostStates ghosts;
   ProtocolState protocol;
   U32 packetsSent = 0;
   U32 notices = 0;
};

/// The playing connection: keeps what it knew when the playback completed, for after its
/// deletion.
class DemoPlayer : public PipeConnection
{
   typedef PipeConnection Parent;

public:
   DECLARE_CONOBJECT(DemoPlayer);

   void demoPlaybackComplete() override
   {
      sResult = {true, ghostStates(this), protocolState(this), packetsSent, notices};
   }
   static inline DemoResult sResult;
};
IMPLEMENT_CONOBJECT(DemoPlayer);

class NetDemoTest : public NetTest
{
protected:
   void TearDown() override
   {
      if (TestScope* scope = mScope)
         scope->deleteObject();
      for (TestGhost* object : mObjects)
         object->deleteObject();
      NetTest::TearDown();
   }

   std::string demoName() const { return mScratch + "/demos/test.rec"; }

   /// A client connection as playback makes it: receives ghosts, talks to no one.
   static DemoPlayer* makePlayer()
   {
      DemoPlayer::sResult = DemoResult();
      DemoPlayer* player = new DemoPlayer;
      EXPECT_TRUE(player->registerObject());
      player->onConnectionEstablished(true);
      return player;
   }

   /// A lossy session with three ghosts changing and ordered events flowing both ways; the client
   /// records from frame 20 (with packets in flight) to frame 140.
   void recordSession()
   {
      connect();
      mPipe.loss = 0.15f;
      mPipe.duplicate = 0.05f;
      mPipe.reorder = 0.1f;
      TestScope* scope = new TestScope;
      ASSERT_TRUE(scope->registerObject());
      mScope = scope;
      mServer->setScopeObject(scope);
      mServer->activateGhosting();
      for (U32 i = 0; i < 3; i++)
      {
         TestGhost* object = new TestGhost;
         ASSERT_TRUE(object->registerObject());
         mObjects.push_back(object);
         scope->visible.push_back(object);
      }
      for (U32 frame = 0; frame < 160; frame++)
      {
         if (frame == 20)
         {
            ASSERT_TRUE(mServer->isGhosting());
            ASSERT_TRUE(mClient->getHighestAckedSequence() != mClient->getLastSendSequence())
               << "the recording should begin with packets in flight";
            mReceivedBeforeRecording = TestEvent::sReceived.size();
            ASSERT_TRUE(mClient->startDemoRecord(demoName().c_str()));
            mNoticesBeforeRecording = mClient->notices;
         }
         mObjects[frame % 3]->setPosition(frame * 10);
         if (frame % 7 == 0)
            mObjects[(frame + 1) % 3]->setColor(frame);
         if (frame % 5 == 0)
            mServer->postNetEvent(new TestEvent(frame));
         if (frame == 90)
            scope->visible.pop_back(); // one ghost goes out of scope while recorded
         tick();
         if (frame == 140)
         {
            mClient->stopDemoRecord();
            mRecordedGhosts = ghostStates(mClient);
            mRecordedProtocol = protocolState(mClient);
            mRecordedNotices = mClient->notices - mNoticesBeforeRecording;
            mRecordedEvents.assign(TestEvent::sReceived.begin() + S64(mReceivedBeforeRecording), TestEvent::sReceived.end());
         }
      }
      ASSERT_TRUE(mClient->errors.empty());
   }

   /// Plays the file to its end; the blocks played.
   U32 playToEnd(DemoPlayer* player)
   {
      SimObjectPtr<DemoPlayer> alive = player;
      U32 blocks = 0;
      while (alive && alive->processNextBlock())
         blocks++;
      return blocks;
   }

   std::vector<U8> demoBytes() const
   {
      std::ifstream in(demoName(), std::ios::binary);
      return std::vector<U8>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
   }

   void writeDemo(const std::vector<U8>& bytes) const
   {
      std::ofstream(demoName(), std::ios::binary | std::ios::trunc)
         .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
      ResourceManager->addCreatedPath(demoName().c_str());
   }

   /// Bytes of the header and start block.
   static size_t startBlockEnd(const std::vector<U8>& bytes)
   {
      return 8 + size_t(bytes[4] | bytes[5] << 8 | bytes[6] << 16 | U32(bytes[7]) << 24);
   }

   SimObjectPtr<TestScope> mScope;
   std::vector<TestGhost*> mObjects;
   size_t mReceivedBeforeRecording = 0;
   GhostStates mRecordedGhosts;
   ProtocolState mRecordedProtocol;
   std::vector<U32> mRecordedEvents;
   U32 mNoticesBeforeRecording = 0;
   U32 mRecordedNotices = 0;
};

// Playback ends with the ghosts, the events and the protocol counters of the recording: the
// acknowledgements of packets sent before the recording began find their records, and the
// send checks number the unsent packets as the recording connection numbered its own.
TEST_F(NetDemoTest, PlaybackReproducesTheRecordedSession)
{
   recordSession();
   ASSERT_FALSE(mRecordedEvents.empty());
   ASSERT_EQ(mRecordedGhosts.size(), 2u);

   TestEvent::sReceived.clear();
   NetStats::bitsSent = -1;
   DemoPlayer* player = makePlayer();
   SimObjectPtr<DemoPlayer> alive = player;
   ASSERT_TRUE(player->replayDemoRecord(demoName().c_str()));
   EXPECT_TRUE(player->isPlayingBack());
   EXPECT_GT(playToEnd(player), 100u);
   ASSERT_FALSE(alive) << "a finished playback deletes its connection";
   const DemoResult& result = DemoPlayer::sResult;
   EXPECT_TRUE(result.completed);
   EXPECT_EQ(result.ghosts, mRecordedGhosts);
   EXPECT_EQ(result.protocol, mRecordedProtocol);
   EXPECT_EQ(TestEvent::sReceived, mRecordedEvents);
   // Packets in flight when recording began are still acknowledged on playback.
   EXPECT_EQ(result.notices, mRecordedNotices);
   EXPECT_GT(result.packetsSent, 0u) << "the send checks rebuild the recorded packets";
   EXPECT_EQ(NetStats::bitsSent, -1) << "but playback never sends one";
}

// A recording that is only its start block restores the connection and ends at the first block.
TEST_F(NetDemoTest, StartBlockAloneRestoresTheGhostsAndEndsAtOnce)
{
   recordSession();
   std::vector<U8> bytes = demoBytes();
   bytes.resize(startBlockEnd(bytes));
   writeDemo(bytes);

   DemoPlayer* player = makePlayer();
   SimObjectPtr<DemoPlayer> alive = player;
   ASSERT_TRUE(player->replayDemoRecord(demoName().c_str()));
   EXPECT_EQ(ghostStates(player).size(), 3u) << "all three ghosts were live when recording began";
   EXPECT_FALSE(player->processNextBlock());
   EXPECT_TRUE(DemoPlayer::sResult.completed);
   EXPECT_FALSE(alive);
}

struct BadDemoCase
{
   const char* name;
   /// Damages a good recording; gets the offset where the blocks begin.
   std::function<void(std::vector<U8>&, size_t)> damage;
   bool opens;               // replayDemoRecord still succeeds
   const char* consoleError; // the start of the console error, "" for none
};

void PrintTo(const BadDemoCase& c, std::ostream* out)
{
   *out << c.name;
}

class NetDemoBadFileTest : public NetDemoTest, public ::testing::WithParamInterface<BadDemoCase>
{
};

TEST_P(NetDemoBadFileTest, EndsWithAConsoleError)
{
   const BadDemoCase& c = GetParam();
   recordSession();
   std::vector<U8> bytes = demoBytes();
   c.damage(bytes, startBlockEnd(bytes));
   writeDemo(bytes);

   DemoPlayer* player = makePlayer();
   SimObjectPtr<DemoPlayer> alive = player;
   const bool opened = player->replayDemoRecord(demoName().c_str());
   EXPECT_EQ(opened, c.opens);
   if (opened)
      playToEnd(player);
   if (*c.consoleError)
   {
      EXPECT_TRUE(logContains(c.consoleError)) << c.consoleError;
   }
   if (alive)
      alive->deleteObject();
}

const BadDemoCase BadDemos[] = {
   {"CutInTheHeader", [](std::vector<U8>& b, size_t) { b.resize(6); }, false,
    "NetConnection::replayDemoRecord - '"},
   {"CutInTheStartBlock", [](std::vector<U8>& b, size_t end) { b.resize(end - 20); }, false,
    "NetConnection::replayDemoRecord - '"},
   {"StartBlockSizeBeyondTheFile", [](std::vector<U8>& b, size_t) { b[7] = 0x7F; }, false,
    "NetConnection::replayDemoRecord - '"},
   {"StartBlockSizeZero", [](std::vector<U8>& b, size_t) { b[4] = b[5] = b[6] = b[7] = 0; }, false,
    "NetConnection::replayDemoRecord - '"},
   {"StartBlockCutShortByItsSize", [](std::vector<U8>& b, size_t) { b[4] = 20; b[5] = b[6] = b[7] = 0; }, false,
    "NetConnection::replayDemoRecord - the start block of"},
   {"BlockLargerThanAPacket", [](std::vector<U8>& b, size_t end) { b[end] = 0xFF; b[end + 1] = 0x0F; }, true,
    "NetConnection::processNextBlock - a demo block of 4095 bytes"},
   {"CutInABlock", [](std::vector<U8>& b, size_t end) { b.resize(end + 40); }, true, ""},
   {"GarbageBlocks", [](std::vector<U8>& b, size_t end) {
       for (size_t i = end + 2; i < b.size(); i += 3)
          b[i] ^= 0x5A;
    }, true, ""},
};

INSTANTIATE_TEST_SUITE_P(Files, NetDemoBadFileTest, ::testing::ValuesIn(BadDemos),
                         [](const ::testing::TestParamInfo<BadDemoCase>& info) { return info.param.name; });

// A recording cut after every 64th byte, or with one bit flipped at every 64th byte, is read
// like a packet from a hostile server: a cut start block is refused with a console error, and
// every other copy plays until it ends or stops on an error, reading nothing outside the file
// (the sanitizer build checks that).
TEST_F(NetDemoTest, EveryCutAndFlippedBitEndsCleanly)
{
   recordSession();
   const std::vector<U8> good = demoBytes();
   const size_t blocksBegin = startBlockEnd(good);
   ASSERT_GT(good.size(), blocksBegin + 64);
   const auto play = [&](const std::vector<U8>& bytes) {
      writeDemo(bytes);
      DemoPlayer* player = makePlayer();
      SimObjectPtr<DemoPlayer> alive = player;
      const bool opened = player->replayDemoRecord(demoName().c_str());
      if (opened)
         playToEnd(player);
      if (alive)
         alive->deleteObject();
      return opened;
   };
   const auto refusals = [] {
      size_t count = 0;
      for (const std::string& line : logBufferTexts())
         count += line.find("NetConnection::replayDemoRecord - ") != std::string::npos;
      return count;
   };
   for (size_t cut = 0; cut < good.size(); cut += 64)
   {
      const std::vector<U8> bytes(good.begin(), good.begin() + S64(cut));
      const size_t refusedBefore = refusals();
      const bool opened = play(bytes);
      if (cut < blocksBegin)
      {
         EXPECT_FALSE(opened) << "cut at " << cut;
         EXPECT_GT(refusals(), refusedBefore) << "cut at " << cut;
      }
   }
   for (size_t at = 0; at < good.size(); at += 64)
   {
      std::vector<U8> bytes = good;
      bytes[at] ^= U8(1u << (at / 64 % 8));
      play(bytes);
   }
}

TEST_F(NetDemoTest, MissingOrUnwritableFilesFail)
{
   connect();
   DemoPlayer* player = makePlayer();
   EXPECT_FALSE(player->replayDemoRecord((mScratch + "/demos/none.rec").c_str()));
   EXPECT_FALSE(player->isPlayingBack());
   EXPECT_FALSE(mClient->startDemoRecord("../outside.rec"));
   EXPECT_FALSE(mClient->isRecording());
   player->deleteObject();
}
