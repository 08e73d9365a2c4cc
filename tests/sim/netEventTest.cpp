#include "netTestPipe.h"
#include <algorithm>
#include <set>

class NetEventTest : public NetTest
{
protected:
   /// Posts count events of the guarantee on the connection, values from first upward.
   static void post(NetConnection* connection, U32 first, U32 count, NetEvent::GuaranteeType guarantee)
   {
      for (U32 i = 0; i < count; i++)
         ASSERT_TRUE(connection->postNetEvent(new TestEvent(first + i, guarantee)));
   }

   static std::vector<U32> valuesIn(const std::vector<U32>& values, U32 first, U32 last)
   {
      std::vector<U32> out;
      for (U32 value : values)
         if (value >= first && value <= last)
            out.push_back(value);
      return out;
   }

   static std::vector<U32> range(U32 first, U32 count)
   {
      std::vector<U32> out(count);
      for (U32 i = 0; i < count; i++)
         out[i] = first + i;
      return out;
   }
};

TEST_F(NetEventTest, DeliveryGuaranteesHoldOnABadLine)
{
   connect();
   mPipe.loss = 0.3f;
   mPipe.duplicate = 0.1f;
   mPipe.reorder = 0.2f;

   // Ordered 0-299, guaranteed 1000-1099, unguaranteed 2000-2099, posted a few per frame from
   // both ends.
   for (U32 frame = 0; frame < 100; frame++)
   {
      post(mClient, frame * 3, 3, NetEvent::GuaranteedOrdered);
      post(mServer, 10000 + frame * 3, 3, NetEvent::GuaranteedOrdered);
      post(mClient, 1000 + frame, 1, NetEvent::Guaranteed);
      post(mClient, 2000 + frame, 1, NetEvent::Unguaranteed);
      tick();
   }
   ASSERT_TRUE(runUntil([&] { return !mClient->hasUnackedSentEvents() && !mServer->hasUnackedSentEvents(); }));

   EXPECT_EQ(valuesIn(TestEvent::sReceived, 0, 999), range(0, 300)) << "ordered: each once, in order";
   EXPECT_EQ(valuesIn(TestEvent::sReceived, 10000, 10299), range(10000, 300));

   std::vector<U32> guaranteed = valuesIn(TestEvent::sReceived, 1000, 1999);
   std::sort(guaranteed.begin(), guaranteed.end());
   EXPECT_EQ(guaranteed, range(1000, 100)) << "guaranteed: each once, any order";

   const std::vector<U32> unguaranteed = valuesIn(TestEvent::sReceived, 2000, 2999);
   EXPECT_EQ(std::set<U32>(unguaranteed.begin(), unguaranteed.end()).size(), unguaranteed.size());
   EXPECT_LT(unguaranteed.size(), 100u) << "some are lost at 30% loss";
   // Every unguaranteed event learns its fate exactly once.
   EXPECT_EQ(valuesIn(TestEvent::sDelivered, 2000, 2999).size() + TestEvent::sLost.size(), 100u);
   EXPECT_EQ(valuesIn(TestEvent::sDelivered, 0, 1999).size(), 400u);
   EXPECT_TRUE(mClient->errors.empty());
   EXPECT_TRUE(mServer->errors.empty());
}

TEST_F(NetEventTest, AtMost126OrderedEventsAreInFlight)
{
   connect();
   mPipe.blockToClient = true; // no acknowledgement ever comes back
   post(mClient, 0, 200, NetEvent::GuaranteedOrdered);
   Con::setVariable("$pref::Net::PacketRateToServer", "32");
   run(60);
   EXPECT_EQ(TestEvent::sReceived, range(0, 126));

   // Acknowledgements release the rest.
   mPipe.blockToClient = false;
   ASSERT_TRUE(runUntil([&] { return !mClient->hasUnackedSentEvents(); }));
   EXPECT_EQ(TestEvent::sReceived, range(0, 200));
}

TEST_F(NetEventTest, ALostOrderedEventGoesOutBeforeLaterOnes)
{
   connect();
   post(mClient, 0, 2, NetEvent::GuaranteedOrdered);
   mPipe.blockToServer = true;
   mClient->checkPacketSend(true); // carries 0 and 1, lost
   mPipe.blockToServer = false;
   post(mClient, 2, 2, NetEvent::GuaranteedOrdered);
   mClient->checkPacketSend(true); // carries 2 and 3: held by the server
   mPipe.deliver();
   EXPECT_TRUE(TestEvent::sReceived.empty());
   mServer->checkPacketSend(true); // tells the client the first packet was lost
   mPipe.deliver();
   mClient->checkPacketSend(true); // 0 and 1 again
   mPipe.deliver();
   EXPECT_EQ(TestEvent::sReceived, range(0, 4));
}

TEST_F(NetEventTest, AnUnguaranteedEventInALostPacketIsNotResent)
{
   connect();
   post(mClient, 5, 1, NetEvent::Unguaranteed);
   mPipe.blockToServer = true;
   mClient->checkPacketSend(true);
   mPipe.blockToServer = false;
   mClient->checkPacketSend(true);
   mPipe.deliver();
   mServer->checkPacketSend(true);
   mPipe.deliver();
   run(10);
   EXPECT_TRUE(TestEvent::sReceived.empty());
   EXPECT_EQ(TestEvent::sLost, (std::vector<U32>{5}));
   EXPECT_TRUE(TestEvent::sDelivered.empty());
}

TEST_F(NetEventTest, PostingWhileNotSendingEvents)
{
   connect();
   mClient->setSendingEvents(false);
   EXPECT_FALSE(mClient->postNetEvent(new TestEvent(1)));
   EXPECT_EQ(TestEvent::sLive, 0) << "an unheld event is freed";

   TestEvent* held = new TestEvent(2);
   held->incRef();
   EXPECT_FALSE(mClient->postNetEvent(held));
   EXPECT_EQ(TestEvent::sLive, 1) << "a held event stays";
   held->decRef();
}

TEST_F(NetEventTest, OneEventPostedOnManyConnections)
{
   connect();
   TestEvent* event = new TestEvent(9);
   event->incRef();
   mClient->postNetEvent(event);
   mServer->postNetEvent(event);
   event->decRef();
   run(10);
   EXPECT_EQ(TestEvent::sReceived, (std::vector<U32>{9, 9}));
}

TEST_F(NetEventTest, RemovalTellsQueuedEventsTheyWereDelivered)
{
   connect();
   mPipe.blockToServer = true;
   post(mClient, 0, 3, NetEvent::GuaranteedOrdered);
   mClient->checkPacketSend(true); // in flight
   post(mClient, 3, 2, NetEvent::GuaranteedOrdered);
   post(mClient, 5, 1, NetEvent::Guaranteed);
   mClient->deleteObject();
   std::vector<U32> delivered = TestEvent::sDelivered;
   std::sort(delivered.begin(), delivered.end());
   EXPECT_EQ(delivered, range(0, 6));
   EXPECT_EQ(TestEvent::sLive, 0);
}

namespace
{
/// The bits of value, least significant first, as the stream writes them.
std::string bits(U32 value, S32 count)
{
   std::string out;
   for (S32 i = 0; i < count; i++)
      out += (value >> i) & 1 ? '1' : '0';
   return out;
}

/// The event part of a data packet a client sent: after the protocol header, its ack mask and
/// the two rate flags (no rate block follows them here), up to the end of the packet.
std::string eventPartOf(const std::vector<U8>& packet)
{
   std::string all;
   for (U8 byte : packet)
      all += bits(byte, 8);
   // Bits 22-24: the ack byte count, least significant first.
   const size_t ackBytes = size_t(all[22] - '0') | size_t(all[23] - '0') << 1 | size_t(all[24] - '0') << 2;
   const size_t start = 25 + ackBytes * 8;
   EXPECT_EQ(all.substr(start, 2), "00") << "no rate block";
   return all.substr(start + 2);
}

/// A TestEvent as the event part carries it: its class id, then its pack (2-bit guarantee,
/// 32-bit value).
std::string eventBits(NetConnection* connection, U32 value, NetEvent::GuaranteeType guarantee)
{
   const U32 group = connection->getNetClassGroup();
   const U32 classCount = AbstractClassRep::getClassCount(group, AbstractClassRep::ClassTypeEvent);
   return bits(U32(TestEvent::getStaticClassRep()->getClassId(group)), BitStream::getClassIdBitSize(classCount)) +
          bits(guarantee, 2) + bits(value, 32);
}
} // namespace

// The event part's exact bits, against bit strings written out: two 0 flags for an empty part;
// an unordered event behind a 1 flag, then the 0 that ends the unordered events; an ordered
// event behind a 1 flag, then one flag for a sequence that follows the one before it or a 0 and
// the 7-bit sequence for one that does not (the first of a packet, or after a gap).
TEST_F(NetEventTest, TheEventPartHasItsExactBits)
{
   connect();
   run(4); // the rate blocks are settled
   const auto sent = [&] {
      mClient->checkPacketSend(true);
      const std::string part = eventPartOf(mClient->lastPacket);
      mPipe.deliver();
      return part;
   };
   const auto ordered = [&](U32 value) { return eventBits(mClient, value, NetEvent::GuaranteedOrdered); };

   std::string part = sent();
   EXPECT_EQ(part.substr(0, 2), "00");
   EXPECT_EQ(part.find('1', 2), std::string::npos) << "nothing but padding after the empty part";

   post(mClient, 7, 1, NetEvent::Unguaranteed);
   post(mClient, 100, 3, NetEvent::GuaranteedOrdered); // sequences 0, 1, 2
   const std::string expected = "1" + eventBits(mClient, 7, NetEvent::Unguaranteed) + "0" +
                                "1" "0" + bits(0, 7) + ordered(100) + "1" "1" + ordered(101) + "1" "1" + ordered(102) + "0";
   part = sent();
   EXPECT_EQ(part.substr(0, expected.size()), expected);

   // Sequence 3 is lost; 4 arrives; then 3 goes again, with 5 behind a gap.
   post(mClient, 103, 1, NetEvent::GuaranteedOrdered);
   mPipe.blockToServer = true;
   sent();
   mPipe.blockToServer = false;
   post(mClient, 104, 1, NetEvent::GuaranteedOrdered);
   sent();
   mServer->checkPacketSend(true); // tells the client what arrived
   mPipe.deliver();
   post(mClient, 105, 1, NetEvent::GuaranteedOrdered);
   const std::string gap = "0" "1" "0" + bits(3, 7) + ordered(103) + "1" "0" + bits(5, 7) + ordered(105) + "0";
   part = sent();
   EXPECT_EQ(part.substr(0, gap.size()), gap);
   EXPECT_EQ(TestEvent::sReceived, (std::vector<U32>{7, 100, 101, 102, 103, 104, 105})) << "in their order";
}
