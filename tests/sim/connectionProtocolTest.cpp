// The datagram layer between two in-memory endpoints: every data packet is noticed once, in send
// order, as delivered exactly when the pipe carried it; bodies are read once; stale, forged and
// cut datagrams change nothing.
#include "../console/consoleTestFixture.h"
#include "../printedLines.h"
#include "core/bitStream.h"
#include "sim/connectionProtocol.h"
#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace
{
typedef std::vector<U8> Datagram;

/// One end: records every call the protocol makes, and puts what it sends in its outbox.
class Endpoint : public ConnectionProtocol
{
public:
   void sendPacket(BitStream* stream) override
   {
      outbox.emplace_back(stream->getBuffer(), stream->getBuffer() + stream->getPosition());
      calls.push_back("send");
   }
   void keepAlive() override { calls.push_back("keepAlive"); }
   void handleConnectionEstablished() override { established++; }
   void handleNotify(bool delivered) override { notices.push_back(delivered); }
   void handlePacket(BitStream* stream) override { bodies.push_back(stream->readInt(32)); }

   /// A data packet whose body is one U32.
   void sendData(U32 body)
   {
      U8 buffer[64];
      BitStream stream(buffer, sizeof(buffer));
      buildSendPacketHeader(&stream, DataPacket);
      stream.writeInt(body, 32);
      sendPacket(&stream);
   }

   void receive(const Datagram& datagram)
   {
      Datagram copy = datagram;
      BitStream stream(copy.data(), S32(copy.size()));
      processRawPacket(&stream);
   }

   /// Sets every protocol counter at once, through the demo block reader.
   void setState(U32 lastReceived, U32 highestAcked, U32 lastSent, U32 ackMask, U32 connectSequence,
                 U32 lastAckedAck)
   {
      ResizeBitStream block(1500);
      for (U32 i = 0; i < NotifyWindow; i++)
         block.write(U32(0));
      for (U32 value : {lastReceived, highestAcked, lastSent, ackMask, connectSequence, lastAckedAck})
         block.write(value);
      block.write(U8(1));
      block.setPosition(0);
      readDemoStartBlock(&block);
   }

   std::deque<Datagram> outbox;
   std::vector<std::string> calls;
   std::vector<bool> notices;
   std::vector<U32> bodies;
   int established = 0;
};

/// Writes header fields as given, unchecked, for hand-made datagrams.
Datagram makeHeader(U32 connectBit, U32 sequence, U32 highestAck, U32 type, U32 ackBytes, U32 ackMask = 0)
{
   U8 buffer[16] = {};
   BitStream stream(buffer, sizeof(buffer));
   stream.writeFlag(true);
   stream.writeInt(connectBit, 1);
   stream.writeInt(sequence, 9);
   stream.writeInt(highestAck, 9);
   stream.writeInt(type, 2);
   stream.writeInt(ackBytes, 3);
   if (ackBytes)
      stream.writeInt(ackMask, S32(ackBytes > 4 ? 32 : ackBytes * 8));
   return Datagram(buffer, buffer + stream.getPosition());
}

Datagram cut(Datagram datagram, size_t size)
{
   datagram.resize(size);
   return datagram;
}

struct Header
{
   U32 mark, connectBit, sequence, highestAck, type, ackBytes, ackMask;
};

Header readHeader(Datagram datagram)
{
   BitStream stream(datagram.data(), S32(datagram.size()));
   Header h;
   h.mark = stream.readFlag();
   h.connectBit = stream.readInt(1);
   h.sequence = stream.readInt(9);
   h.highestAck = stream.readInt(9);
   h.type = stream.readInt(2);
   h.ackBytes = stream.readInt(3);
   h.ackMask = h.ackBytes ? stream.readInt(S32(h.ackBytes * 8)) : 0;
   return h;
}

struct ProtocolState
{
   U32 lastReceived, highestAcked, lastSent, ackMask, lastAckedAck;
   bool operator==(const ProtocolState& o) const
   {
      return lastReceived == o.lastReceived && highestAcked == o.highestAcked && lastSent == o.lastSent &&
             ackMask == o.ackMask && lastAckedAck == o.lastAckedAck;
   }
};

ProtocolState stateOf(const Endpoint& e)
{
   return {e.getLastReceivedSequence(), e.getHighestAckedSequence(), e.getLastSendSequence(), e.getAckMask(),
           e.getLastAckedAck()};
}
} // namespace

class ConnectionProtocolTest : public ConsoleTest
{
protected:
   void SetUp() override
   {
      ConsoleTest::SetUp();
      PrintedLines::start();
   }
   void TearDown() override
   {
      ConnectionProtocol::smLogging = false;
      PrintedLines::stop();
      ConsoleTest::TearDown();
   }
};

// Both ends talk over a pipe that loses about a fifth of the packets, for long enough that the
// 9-bit sequence numbers wrap twice; the connect sequence comes from a clock just below 2^32.
TEST_F(ConnectionProtocolTest, LossyExchangeNoticesEveryPacketOnceInOrder)
{
   Endpoint a, b;
   const U32 clock = 0xFFFFFF37u;
   a.setConnectSequence(clock);
   b.setConnectSequence(clock);

   std::mt19937 random(7);
   std::vector<bool> carriedAtoB, carriedBtoA;
   std::vector<U32> expectedAtB, expectedAtA;
   U32 nextBody = 1;
   auto step = [&](Endpoint& from, Endpoint& to, std::vector<bool>& carried, std::vector<U32>& expected) {
      if (!from.windowFull())
      {
         const U32 body = nextBody++;
         from.sendData(body);
         const bool keep = random() % 5 != 0;
         carried.push_back(keep);
         if (keep)
            expected.push_back(body);
      }
      while (!from.outbox.empty())
      {
         const Datagram d = from.outbox.front();
         from.outbox.pop_front();
         if (carried.back())
            to.receive(d);
      }
   };
   for (int round = 0; round < 1200; round++)
   {
      step(a, b, carriedAtoB, expectedAtB);
      // B answers only every third round, so A's window fills at times.
      if (round % 3 == 0)
         step(b, a, carriedBtoA, expectedAtA);
   }
   ASSERT_GT(a.getLastSendSequence(), 2u * ConnectionProtocol::SequenceRange);

   // Every notice matches what the pipe did, in send order; the newest few may still be owed.
   ASSERT_LE(a.notices.size(), carriedAtoB.size());
   EXPECT_GE(a.notices.size() + ConnectionProtocol::MaxUnackedPackets, carriedAtoB.size());
   for (size_t i = 0; i < a.notices.size(); i++)
      ASSERT_EQ(a.notices[i], carriedAtoB[i]) << "A's packet " << i + 1;
   for (size_t i = 0; i < b.notices.size(); i++)
      ASSERT_EQ(b.notices[i], carriedBtoA[i]) << "B's packet " << i + 1;
   EXPECT_EQ(b.bodies, expectedAtB);
   EXPECT_EQ(a.bodies, expectedAtA);
   EXPECT_EQ(a.established, 1);
   EXPECT_EQ(b.established, 1);
}

TEST_F(ConnectionProtocolTest, HeaderFieldsTravelAsWritten)
{
   Endpoint e;
   e.setState(600, 1000, 1003, 0xA5C3F00Fu, 7, 580);
   e.sendData(0);
   const Header h = readHeader(e.outbox.back());
   EXPECT_EQ(h.mark, 1u);
   EXPECT_EQ(h.connectBit, 1u);
   EXPECT_EQ(h.sequence, 1004u & 511);
   EXPECT_EQ(h.highestAck, 600u & 511);
   EXPECT_EQ(h.type, U32(ConnectionProtocol::DataPacket));
   EXPECT_EQ(h.ackBytes, 3u); // (600 - 580 + 7) / 8
   EXPECT_EQ(h.ackMask, 0xC3F00Fu);
   EXPECT_EQ(e.outbox.back().size(), (ConnectionProtocol::HeaderBits + 24 + 32 + 7) / 8);

   // A fresh end: the whole first data packet header, byte by byte.
   Endpoint fresh;
   fresh.setConnectSequence(1);
   U8 buffer[8] = {};
   BitStream stream(buffer, sizeof(buffer));
   fresh.buildSendPacketHeader(&stream, ConnectionProtocol::DataPacket);
   EXPECT_EQ(stream.getPosition(), 4u);
   EXPECT_EQ(Datagram(buffer, buffer + 4), (Datagram{0x07, 0x00, 0x00, 0x00}));
}

TEST_F(ConnectionProtocolTest, AckBytesCoverOnlyWhatThePeerDoesNotKnow)
{
   Endpoint e;
   for (auto [lastReceived, lastAckedAck, bytes] : {std::tuple{10u, 10u, 0u}, {11u, 10u, 1u}, {18u, 10u, 1u},
                                                   {19u, 10u, 2u}, {42u, 10u, 4u}, {400u, 10u, 4u}})
   {
      e.setState(lastReceived, 0, 0, 0xFFFFFFFFu, 0, lastAckedAck);
      e.sendAckPacket();
      EXPECT_EQ(readHeader(e.outbox.back()).ackBytes, bytes) << lastReceived << " after " << lastAckedAck;
   }
}

// Hand-made datagrams that must change nothing and reach no hook. The receiver has received up
// to 100 and sent 5 packets, of which 2 are acknowledged; its connect bit is 0.
struct DropCase
{
   const char* name;
   Datagram datagram;
};

class ConnectionProtocolDropTest : public ConnectionProtocolTest, public ::testing::WithParamInterface<DropCase>
{
};

TEST_P(ConnectionProtocolDropTest, DroppedSilentlyWithoutStateChange)
{
   Endpoint e;
   e.setState(100, 2, 5, 1, 0, 90);
   const ProtocolState before = stateOf(e);
   ConnectionProtocol::smLogging = true;
   e.receive(GetParam().datagram);
   EXPECT_EQ(stateOf(e), before);
   EXPECT_TRUE(e.calls.empty());
   EXPECT_TRUE(e.notices.empty());
   EXPECT_TRUE(PrintedLines::texts().empty());
}

INSTANTIATE_TEST_SUITE_P(
   Stale, ConnectionProtocolDropTest,
   ::testing::Values(DropCase{"WrongConnectBit", makeHeader(1, 101, 3, 0, 0)},
                     DropCase{"AckByteCountFive", makeHeader(0, 101, 3, 0, 5, 0xFFFFFFFFu)},
                     DropCase{"PacketTypeThree", makeHeader(0, 101, 3, 3, 0)},
                     DropCase{"ThirtyTwoAhead", makeHeader(0, 132, 3, 0, 0)},
                     DropCase{"AcksANeverSentPacket", makeHeader(0, 101, 6, 0, 1, 1)},
                     DropCase{"AckBeforeTheHighestAcked", makeHeader(0, 101, 1, 0, 1, 1)},
                     DropCase{"CutInTheHeader", {0x01, 0x96}},
                     DropCase{"CutInTheAckMask", cut(makeHeader(0, 101, 3, 0, 4, 0xFFFFFFFFu), 5)}),
   [](const ::testing::TestParamInfo<DropCase>& info) { return std::string(info.param.name); });

TEST_F(ConnectionProtocolTest, ThirtyOneAheadIsAcceptedAndTheSkippedAreLogged)
{
   Endpoint e;
   e.setState(100, 0, 0, 1, 0, 100);
   ConnectionProtocol::smLogging = true;
   e.receive(makeHeader(0, 131, 0, ConnectionProtocol::DataPacket, 0));
   EXPECT_EQ(e.getLastReceivedSequence(), 131u);
   EXPECT_EQ(e.getAckMask(), (1u << 31) | 1u);
   EXPECT_EQ(e.bodies.size(), 1u);
   EXPECT_EQ(PrintedLines::countPrinted("Not recv 101"), 1u);
   EXPECT_EQ(PrintedLines::countPrinted("Not recv 130"), 1u);
   EXPECT_EQ(PrintedLines::texts().size(), 31u);
   EXPECT_TRUE(PrintedLines::printed("Recv 131 DataPacket"));
}

TEST_F(ConnectionProtocolTest, SequenceWidensAcrossTheNineBitWrap)
{
   Endpoint e;
   e.setState(511, 0, 0, 1, 0, 511);
   e.receive(makeHeader(0, 0, 0, ConnectionProtocol::DataPacket, 0));
   EXPECT_EQ(e.getLastReceivedSequence(), 512u);
   EXPECT_EQ(e.getAckMask(), 3u);
   EXPECT_EQ(e.bodies.size(), 1u);

   // The highest ack widens against the own counter the same way.
   e.setState(600, 510, 514, 1, 0, 600);
   e.receive(makeHeader(0, 601, 1, ConnectionProtocol::AckPacket, 1, 0x0F));
   EXPECT_EQ(e.getHighestAckedSequence(), 513u);
   EXPECT_EQ(e.notices, (std::vector<bool>{true, true, true}));
}

TEST_F(ConnectionProtocolTest, RepeatedDataPacketIsAckedAgainButReadOnce)
{
   Endpoint a, b;
   a.sendData(42);
   const Datagram d = a.outbox.front();
   b.receive(d);
   b.receive(d);
   EXPECT_EQ(b.bodies, std::vector<U32>{42});
   EXPECT_EQ(b.getAckMask(), 1u);
   // Both receipts kept the connection alive.
   EXPECT_EQ(b.calls, (std::vector<std::string>{"keepAlive", "keepAlive"}));

   b.sendAckPacket();
   a.receive(b.outbox.back());
   EXPECT_EQ(a.notices, std::vector<bool>{true});
}

TEST_F(ConnectionProtocolTest, PingIsAnsweredBeforeKeepAliveAndAckIsNot)
{
   Endpoint a, b;
   a.sendPingPacket();
   b.receive(a.outbox.back());
   EXPECT_EQ(b.calls, (std::vector<std::string>{"send", "keepAlive"}));
   EXPECT_EQ(readHeader(b.outbox.back()).type, U32(ConnectionProtocol::AckPacket));
   EXPECT_TRUE(b.bodies.empty());

   b.calls.clear();
   a.sendAckPacket();
   b.receive(a.outbox.back());
   EXPECT_EQ(b.calls, std::vector<std::string>{"keepAlive"});
}

// A ping that follows a lost data packet: the answer must count its mask back from the ping's
// sequence, so the packet before the lost one is still reported delivered.
TEST_F(ConnectionProtocolTest, PingAfterALostPacketIsAnsweredWithTheRightAcks)
{
   Endpoint a, b;
   a.sendData(1);
   a.sendData(2);
   b.receive(a.outbox[0]); // the second is lost
   a.outbox.clear();
   a.sendPingPacket();
   b.receive(a.outbox.back());
   a.receive(b.outbox.back());
   EXPECT_EQ(a.notices, (std::vector<bool>{true, false}));
   EXPECT_EQ(a.established, 1);
}

TEST_F(ConnectionProtocolTest, WindowFullAfterThirtyUnackedUntilAnAckArrives)
{
   Endpoint a, b;
   for (int i = 0; i < ConnectionProtocol::MaxUnackedPackets - 1; i++)
      a.sendData(U32(i));
   EXPECT_FALSE(a.windowFull());
   a.sendData(29);
   EXPECT_TRUE(a.windowFull());
   a.sendPingPacket();
   a.sendAckPacket();
   EXPECT_TRUE(a.windowFull()); // header-only packets take no sequence number

   b.receive(a.outbox.front());
   b.sendAckPacket();
   a.receive(b.outbox.back());
   EXPECT_FALSE(a.windowFull());
   EXPECT_EQ(a.notices, std::vector<bool>{true});
}

TEST_F(ConnectionProtocolTest, LongAckRunsAfterSilenceCountOlderPacketsLost)
{
   // More than the ack mask reaches lies between the highest acked and the new highest ack
   // only when the sender ignores the window; the old packets count as lost, not as bits of a
   // shifted-out mask.
   Endpoint a, b;
   for (int i = 0; i < 40; i++)
      a.sendData(U32(i));
   b.receive(a.outbox[30]);
   b.receive(a.outbox[39]);
   b.sendAckPacket();
   a.receive(b.outbox.back());
   ASSERT_EQ(a.notices.size(), 40u);
   EXPECT_EQ(std::count(a.notices.begin(), a.notices.end(), true), 2);
   EXPECT_TRUE(a.notices[30]);
   EXPECT_TRUE(a.notices.back());
}

TEST_F(ConnectionProtocolTest, DemoStartBlockRoundTrip)
{
   Endpoint a, b;
   for (int i = 0; i < 5; i++)
      a.sendData(U32(i));
   b.receive(a.outbox[1]);
   b.receive(a.outbox[3]);
   b.sendData(9);
   a.receive(b.outbox.back());
   a.setConnectSequence(0x12345679);

   ResizeBitStream block(1500);
   a.writeDemoStartBlock(&block);
   EXPECT_EQ(block.getPosition(), 32u * 4 + 6 * 4 + 1);
   block.setPosition(0);
   Endpoint copy;
   EXPECT_TRUE(copy.readDemoStartBlock(&block));
   EXPECT_EQ(stateOf(copy), stateOf(a));
   EXPECT_EQ(copy.getConnectSequence(), a.getConnectSequence());
   EXPECT_EQ(copy.isProtocolEstablished(), a.isProtocolEstablished());

   // The copy goes on exactly where the original was: the same next header.
   a.sendData(7);
   copy.sendData(7);
   EXPECT_EQ(copy.outbox.back(), a.outbox.back());

   // A block cut before the established byte leaves the flag as it was.
   ResizeBitStream whole(1500);
   a.writeDemoStartBlock(&whole);
   Endpoint partial;
   U8 bytes[32 * 4 + 6 * 4];
   std::copy(whole.getBuffer(), whole.getBuffer() + sizeof(bytes), bytes);
   BitStream shortBlock(bytes, sizeof(bytes));
   partial.setProtocolEstablished(false);
   EXPECT_TRUE(partial.readDemoStartBlock(&shortBlock));
   EXPECT_FALSE(partial.isProtocolEstablished());
   EXPECT_EQ(partial.getLastSendSequence(), 6u);
}

TEST_F(ConnectionProtocolTest, DNetSetLoggingSwitchesTheLog)
{
   Con::evaluate("DNetSetLogging(1);", false, nullptr);
   Endpoint a;
   a.sendPingPacket();
   EXPECT_TRUE(PrintedLines::printed("build hdr 0 1"));
   EXPECT_TRUE(PrintedLines::printed("send ping 0"));
   Con::evaluate("DNetSetLogging(0);", false, nullptr);
   PrintedLines::sLines.clear();
   a.sendData(1);
   EXPECT_TRUE(PrintedLines::texts().empty());
}
