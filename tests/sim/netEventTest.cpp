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
