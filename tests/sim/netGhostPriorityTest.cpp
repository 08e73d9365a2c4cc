// Which ghosts a full packet carries: kills before everything, then by priority, ghosts whose
// create or kill is in flight never twice; the item that crosses the packet's size is written
// whole and nothing starts after it; a ghost left out rises by its skip count; and a connection
// scopes at most 4096 objects, the next one taking the first record freed.
#include "netTestPipe.h"

namespace
{
/// A ghost with a fixed priority (or the base's skip-count priority) whose every update is its
/// word count and that many 32-bit words, and which notes the order in which a packet writes
/// the updates.
class RankedGhost : public NetObject
{
   typedef NetObject Parent;

public:
   DECLARE_CONOBJECT(RankedGhost);
   RankedGhost() { mNetFlags = Ghostable; }

   F32 computeGhostPriority(CameraScopeQuery* query, U32 mask, S32 skips) override
   {
      return priority < 0 ? Parent::computeGhostPriority(query, mask, skips) : priority;
   }
   U32 packUpdate(NetConnection*, U32, BitStream* stream) override
   {
      sWritten.push_back({tag, stream->getBitPosition()});
      if (clearsOnPack)
         clearsOnPack->clearMaskBits(0xFFFFFFFF);
      if (deletesOnPack)
      {
         deletesOnPack->deleteObject();
         deletesOnPack = nullptr;
      }
      stream->writeInt(words, 8);
      for (U32 i = 0; i < words; i++)
         stream->write(tag);
      return 0;
   }
   void unpackUpdate(NetConnection*, BitStream* stream) override
   {
      updates++;
      words = stream->readInt(8);
      for (U32 i = 0; i < words; i++)
         stream->read(&tag);
   }

   F32 priority = -1; // below 0: the base's priority
   U32 tag = 0;
   U32 words = 50;    // 1600 bits: one update fills a packet of 200 bytes
   NetObject* clearsOnPack = nullptr;  // an object whose bits each update of this one clears
   NetObject* deletesOnPack = nullptr; // an object the next update of this one deletes
   U32 updates = 0;   // on a client copy: updates read

   struct Write
   {
      U32 tag;
      S32 bitPosition; // where the update began
   };
   static inline std::vector<Write> sWritten;
};
} // namespace

IMPLEMENT_CO_NETOBJECT(RankedGhost);

class NetGhostPriorityTest : public NetScopedTest
{
protected:
   void TearDown() override
   {
      for (RankedGhost* ghost : mGhosts)
         if (ghost->isRegistered())
            ghost->deleteObject();
      NetScopedTest::TearDown();
   }

   RankedGhost* makeGhost(U32 tag, F32 priority)
   {
      RankedGhost* ghost = new RankedGhost;
      ghost->tag = tag;
      ghost->priority = priority;
      EXPECT_TRUE(ghost->registerObject());
      mGhosts.push_back(ghost);
      mScope->visible.push_back(ghost);
      return ghost;
   }

   RankedGhost* clientCopy(RankedGhost* ghost)
   {
      for (S32 i = 0; i < NetConnection::MaxGhostCount; i++)
         if (RankedGhost* copy = dynamic_cast<RankedGhost*>(mClient->resolveGhost(i)))
            if (copy->tag == ghost->tag)
               return copy;
      return nullptr;
   }

   /// One packet from the server now, delivered; the tags its updates were written for.
   std::vector<U32> serverPacket()
   {
      RankedGhost::sWritten.clear();
      Platform::advanceTime(32);
      NetObject::collectDirtyMasks();
      mServer->checkPacketSend(true);
      mPipe.deliver();
      std::vector<U32> tags;
      for (const RankedGhost::Write& write : RankedGhost::sWritten)
         tags.push_back(write.tag);
      return tags;
   }

   std::vector<RankedGhost*> mGhosts;
};

TEST_F(NetGhostPriorityTest, KillsGoFirstThenThePriorityRankingAndInFlightGhostsWait)
{
   connectAndGhost();
   RankedGhost* a = makeGhost(1, 5);
   RankedGhost* b = makeGhost(2, 9);
   RankedGhost* c = makeGhost(3, 1);
   RankedGhost* d = makeGhost(4, 7);
   ASSERT_TRUE(runUntil([&] { return clientCopy(a) && clientCopy(b) && clientCopy(c) && clientCopy(d); }));
   run(10);
   const S32 recordsBefore = mServer->getGhostRecordsInUse();

   // No acknowledgement reaches the server from here on: what is sent stays in flight.
   mPipe.blockToServer = true;
   for (RankedGhost* ghost : {a, b, c, d})
      ghost->setMaskBits(1);
   mScope->visible = {a, b, d};          // c leaves scope: its kill outranks everything
   RankedGhost* e = makeGhost(5, 100); // a new ghost of a high priority
   const U32 bUpdates = clientCopy(b)->updates;

   // Each update fills the packet: after the kill (a few bits) one update crosses the size and
   // is written whole; nothing starts after it.
   EXPECT_EQ(serverPacket(), std::vector<U32>{5});
   EXPECT_EQ(clientCopy(c), nullptr) << "the kill came first";
   ASSERT_NE(clientCopy(e), nullptr);
   EXPECT_EQ(clientCopy(b)->updates, bUpdates);
   const S32 limit = S32(mServer->getCurrentRate().packetSize) * 8;
   EXPECT_LT(RankedGhost::sWritten[0].bitPosition, limit);

   // By priority, one a packet; the create of e and the kill of c are in flight and wait.
   EXPECT_EQ(serverPacket(), std::vector<U32>{2});
   EXPECT_EQ(serverPacket(), std::vector<U32>{4});
   EXPECT_EQ(serverPacket(), std::vector<U32>{1});
   const U32 eUpdates = clientCopy(e)->updates;
   EXPECT_TRUE(serverPacket().empty()) << "only in-flight ghosts are left: none goes twice";
   EXPECT_EQ(clientCopy(e)->updates, eUpdates);

   // The acknowledgements arrive: the kill's record is free again.
   mPipe.blockToServer = false;
   run(10);
   EXPECT_EQ(mServer->getGhostRecordsInUse(), recordsBefore);
}

// Two ghosts of the base's priority (their skip counts), dirty every packet, in packets that
// hold one update: the one left out rises above the other, so they take turns.
TEST_F(NetGhostPriorityTest, AGhostLeftOutRisesByItsSkipCount)
{
   connectAndGhost();
   RankedGhost* x = makeGhost(10, -1);
   RankedGhost* y = makeGhost(11, -1);
   ASSERT_TRUE(runUntil([&] { return clientCopy(x) && clientCopy(y); }));
   run(10);
   std::vector<U32> order;
   for (int i = 0; i < 6; i++)
   {
      x->setMaskBits(1);
      y->setMaskBits(1);
      const std::vector<U32> written = serverPacket();
      ASSERT_EQ(written.size(), 1u);
      order.push_back(written[0]);
   }
   for (size_t i = 1; i < order.size(); i++)
      EXPECT_NE(order[i], order[i - 1]) << "packet " << i;
}

// Small updates: the packet takes them while its write position is inside its size; the one
// that crosses it is written whole, and the packet stays inside the 1500-byte datagram.
TEST_F(NetGhostPriorityTest, ThePacketSizeIsASoftLimit)
{
   connectAndGhost();
   for (U32 i = 0; i < 40; i++)
      makeGhost(100 + i, F32(i))->words = 10;
   ASSERT_TRUE(runUntil([&] { return mClient->getGhostsActive() == 40; }, 4000));
   run(10);
   for (RankedGhost* ghost : mGhosts)
      ghost->setMaskBits(1);
   const std::vector<U32> written = serverPacket();
   ASSERT_GE(written.size(), 2u);
   for (size_t i = 0; i < written.size(); i++)
      EXPECT_EQ(written[i], 139 - i) << "by priority";
   // Every update began inside the size; the last one ran past it, whole.
   const S32 limit = S32(mServer->getCurrentRate().packetSize) * 8;
   for (const RankedGhost::Write& write : RankedGhost::sWritten)
      EXPECT_LT(write.bitPosition, limit);
   EXPECT_GT(RankedGhost::sWritten.back().bitPosition + 8 + 10 * 32, limit);
   EXPECT_EQ(clientCopy(mGhosts[written.back() - 100])->updates, 2u) << "the last update arrived whole";
}

TEST_F(NetGhostPriorityTest, AtMost4096ObjectsAreScopedAndTheNextTakesAFreedRecord)
{
   connectAndGhost();
   std::vector<TestGhost*> objects;
   for (U32 i = 0; i < NetConnection::MaxGhostCount + 3; i++)
   {
      TestGhost* object = new TestGhost;
      ASSERT_TRUE(object->registerObject());
      objects.push_back(object);
      mScope->visible.push_back(object);
   }
   const auto hasRecord = [&](NetObject* object) {
      for (S32 i = 0; i < NetConnection::MaxGhostCount; i++)
         if (mServer->resolveObjectFromGhostIndex(i) == object)
            return true;
      return false;
   };
   serverPacket();
   EXPECT_EQ(mServer->getGhostRecordsInUse(), NetConnection::MaxGhostCount);
   for (U32 i = NetConnection::MaxGhostCount; i < objects.size(); i++)
      EXPECT_FALSE(hasRecord(objects[i]));

   // One leaves scope before its create went out (one packet holds a few creates of
   // thousands): its record is freed at once, and one of the objects that waited takes it in
   // the next packet's scope.
   TestGhost* leaving = objects[NetConnection::MaxGhostCount - 1];
   ASSERT_EQ(mServer->getGhostIndex(leaving), -1) << "not created on the client yet";
   mScope->visible.erase(std::find(mScope->visible.begin(), mScope->visible.end(), leaving));
   serverPacket();
   EXPECT_EQ(mServer->getGhostRecordsInUse(), NetConnection::MaxGhostCount - 1);
   EXPECT_FALSE(hasRecord(leaving));
   serverPacket();
   EXPECT_EQ(mServer->getGhostRecordsInUse(), NetConnection::MaxGhostCount);
   U32 newRecords = 0;
   for (U32 i = NetConnection::MaxGhostCount; i < objects.size(); i++)
      newRecords += hasRecord(objects[i]) ? 1 : 0;
   EXPECT_EQ(newRecords, 1u);

   for (TestGhost* object : objects)
      object->deleteObject();
}

// An update that clears the bits of another ghost of the same packet (an object whose state
// rides with another's): that ghost leaves the packet, and the ranges stay whole, so it goes out
// again as soon as it changes again.
TEST_F(NetGhostPriorityTest, AnUpdateThatClearsAnotherGhostTakesItOutOfThePacket)
{
   connectAndGhost();
   RankedGhost* leader = makeGhost(20, 9);
   RankedGhost* follower = makeGhost(21, 8);
   RankedGhost* other = makeGhost(22, 1);
   for (RankedGhost* ghost : {leader, follower, other})
      ghost->words = 2;
   ASSERT_TRUE(runUntil([&] { return clientCopy(leader) && clientCopy(follower) && clientCopy(other); }));
   run(10);
   leader->clearsOnPack = follower;
   for (RankedGhost* ghost : {leader, follower, other})
      ghost->setMaskBits(1);
   EXPECT_EQ(serverPacket(), (std::vector<U32>{20, 22}));
   EXPECT_TRUE(serverPacket().empty());

   leader->clearsOnPack = nullptr;
   follower->setMaskBits(1);
   EXPECT_EQ(serverPacket(), std::vector<U32>{21});
   EXPECT_EQ(mServer->getGhostRecordsInUse(), 3);
}

// An update that deletes an object whose create has not gone out yet, in the same packet: the
// client is told nothing of it (a kill of a ghost it never had would be a malformed packet).
TEST_F(NetGhostPriorityTest, AnObjectDeletedBeforeItsCreateWentOutIsNeverKilledOnTheClient)
{
   connectAndGhost();
   RankedGhost* leader = makeGhost(30, 9);
   leader->words = 2;
   ASSERT_TRUE(runUntil([&] { return clientCopy(leader) != nullptr; }));
   run(10);
   const S32 records = mServer->getGhostRecordsInUse();
   RankedGhost* newcomer = makeGhost(31, 1);
   newcomer->words = 2;
   leader->deletesOnPack = newcomer;
   mGhosts.pop_back();
   mScope->visible.pop_back();
   leader->setMaskBits(1);
   EXPECT_EQ(serverPacket(), std::vector<U32>{30});
   run(10);
   EXPECT_TRUE(mClient->errors.empty()) << mClient->errors.front();
   EXPECT_EQ(mServer->getGhostRecordsInUse(), records);
   EXPECT_EQ(mClient->getGhostsActive(), 1);
}
