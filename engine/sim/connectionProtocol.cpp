// The sequenced, acknowledged datagram layer: headers, acknowledgements, notices and the
// protocol's demo state.
#include "sim/connectionProtocol.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/bitStream.h"
#include "platform/platform.h"

bool ConnectionProtocol::smLogging = false;
S32 ConnectionProtocol::smNetBitsReceived = 0;

namespace
{
const U32 SequenceMask = ConnectionProtocol::SequenceRange - 1;

/// The full counter nearest at or above base whose low 9 bits are received: base plus the
/// distance forward from base's low bits, so it never falls below base.
inline U32 widenSequence(U32 base, U32 received)
{
   // The mask keeps the forward distance in 0..511. With base 510 and received 3 the distance is
   // 5, giving 515, whose low bits are 3. A number just behind base comes out far ahead instead:
   // base 515 and received 2 give 1026, which processRawPacket then drops as too far ahead.
   return base + ((received - base) & SequenceMask);
}
} // namespace

ConnectionProtocol::ConnectionProtocol()
   : mLastSeqRecvd(0),
     mHighestAckedSeq(0),
     mLastSendSeq(0),
     mAckMask(0),
     mConnectSequence(0),
     mLastRecvAckAck(0),
     mConnectionEstablished(false)
{
   for (U32& entry : mLastSeqRecvdAtSend)
      entry = 0;
}

const char* ConnectionProtocol::getPacketTypeName(U32 packetType)
{
   static const char* const names[] = {"DataPacket", "PingPacket", "AckPacket"};
   // The names are indexed by the enum value, so the array must keep the order of PacketType.
   // Values of 3 and above take the fallback.
   return packetType < InvalidPacketType ? names[packetType] : "InvalidPacket";
}

void ConnectionProtocol::buildSendPacketHeader(BitStream* stream, S32 packetType)
{
   // Ping and ack packets repeat the current number, so they never use up a place in the notify
   // window and are owed no notice.
   if (packetType == DataPacket)
      mLastSendSeq++;

   // The peer already knows of everything up to mLastRecvAckAck; 4 bytes cover the window.
   U32 ackByteCount = (mLastSeqRecvd - mLastRecvAckAck + 7) >> 3;
   // The count is rounded up to whole bytes: with 20 received and 11 known to the peer, 9 packets
   // need (9 + 7) >> 3 = 2 bytes. When nothing new has arrived the count is 0 and no mask is
   // written.
   if (ackByteCount > MaxAckBytes)
      ackByteCount = MaxAckBytes;

   // The order and widths of these fields must match the reads in processRawPacket exactly.
   stream->writeFlag(true);
   stream->writeInt(mConnectSequence & 1, 1);
   stream->writeInt(mLastSendSeq & SequenceMask, SequenceBits);
   stream->writeInt(mLastSeqRecvd & SequenceMask, SequenceBits);
   stream->writeInt(U32(packetType), PacketTypeBits);
   stream->writeInt(ackByteCount, AckByteCountBits);
   if (ackByteCount)
      stream->writeInt(mAckMask, S32(ackByteCount * 8));

   // Kept so that a later acknowledgement of this packet can tell which of the peer's packets its
   // header had reported. The slot is reused 32 data packets later.
   if (packetType == DataPacket)
      mLastSeqRecvdAtSend[mLastSendSeq & (NotifyWindow - 1)] = mLastSeqRecvd;
   if (smLogging)
      Con::printf("build hdr %d %d", mLastSendSeq, packetType);
}

void ConnectionProtocol::sendPingPacket()
{
   // The longest header is 25 fixed bits plus 32 mask bits, 57 in all, which takes 8 of these
   // bytes.
   U8 buffer[HeaderPacketSize];
   BitStream stream(buffer, sizeof(buffer));
   buildSendPacketHeader(&stream, PingPacket);
   if (smLogging)
      Con::printf("send ping %d", mLastSendSeq);
   sendPacket(&stream);
}

void ConnectionProtocol::sendAckPacket()
{
   U8 buffer[HeaderPacketSize];
   BitStream stream(buffer, sizeof(buffer));
   buildSendPacketHeader(&stream, AckPacket);
   if (smLogging)
      Con::printf("send ack %d", mLastSendSeq);
   sendPacket(&stream);
}

void ConnectionProtocol::processRawPacket(BitStream* stream)
{
   // Set before any check, so a dropped datagram counts too. It is the size of the last one, not a
   // running sum.
   smNetBitsReceived = S32(stream->getStreamSize());

   stream->readFlag(); // the connection-packet mark
   const U32 connectSeqBit = stream->readInt(1);
   const U32 sequenceBits = stream->readInt(SequenceBits);
   const U32 highestAckBits = stream->readInt(SequenceBits);
   const U32 packetType = stream->readInt(PacketTypeBits);
   const U32 ackByteCount = stream->readInt(AckByteCountBits);

   // Stale, forged or cut datagrams are dropped silently and change nothing: one spoofed
   // datagram must not cut a connection off.
   if (connectSeqBit != (mConnectSequence & 1) || ackByteCount > MaxAckBytes || packetType == InvalidPacketType)
      return;
   const U32 receivedAckMask = ackByteCount ? stream->readInt(S32(ackByteCount * 8)) : 0;
   if (!stream->isValid())
      return;

   const U32 sequence = widenSequence(mLastSeqRecvd, sequenceBits);
   // The difference is 0 for a repeat of the last number, and that passes: pings and acks normally
   // repeat it. The limit of 31 also keeps the shift of mAckMask below its 32 bits.
   if (sequence - mLastSeqRecvd > MaxSequenceAhead)
      return;
   const U32 highestAck = widenSequence(mHighestAckedSeq, highestAckBits);
   // The peer can acknowledge only what was sent. With 40 sent and 37 acknowledged, 3 are
   // outstanding; an acknowledgement that widens to 42 is 5 ahead and is refused. Comparing
   // differences keeps this right when the counters wrap.
   if (highestAck - mHighestAckedSeq > mLastSendSeq - mHighestAckedSeq)
      return;

   if (smLogging)
   {
      for (U32 skipped = mLastSeqRecvd + 1; skipped < sequence; skipped++)
         Con::printf("Not recv %d", skipped);
      Con::printf("Recv %d %s", sequence, getPacketTypeName(packetType));
   }

   // Moves the older packets up by the distance advanced. Going from 7 to 10 shifts by 3, so 8 and
   // 9 become zero bits, meaning not received, and bit 0 is set only for a data packet. A ping
   // with an unchanged number shifts by 0 and leaves the mask alone.
   mAckMask <<= sequence - mLastSeqRecvd;
   if (packetType == DataPacket)
      mAckMask |= 1;

   // Runs once for each newly acknowledged packet, oldest first. With 5 acknowledged before, 8 now
   // and a mask of binary 101, packets 6 and 8 are delivered and 7 is lost. Ending on inequality
   // rather than on order survives counter wrap.
   for (U32 acked = mHighestAckedSeq + 1; acked != highestAck + 1; acked++)
   {
      // Packets further back than the mask reaches are counted lost.
      const U32 back = highestAck - acked;
      const bool delivered = back < 32 && (receivedAckMask & (1u << back)) != 0;
      handleNotify(delivered);
      if (smLogging)
         Con::printf("Ack %d %d", acked, delivered ? 1 : 0);
      if (delivered)
      {
         // The peer read this packet's header, so it knows what that header acknowledged. A lost
         // packet proves nothing and leaves the value alone.
         mLastRecvAckAck = mLastSeqRecvdAtSend[acked & (NotifyWindow - 1)];
         if (!mConnectionEstablished)
         {
            mConnectionEstablished = true;
            handleConnectionEstablished();
         }
      }
   }

   // Limits the gap to what the mask can describe: with sequence 50 and 10 known, the value moves
   // to 18.
   if (S32(sequence - mLastRecvAckAck) > NotifyWindow)
      mLastRecvAckAck = sequence - NotifyWindow;
   // Moved only after the notices, so a handler that calls windowFull still counts this batch as
   // unacknowledged.
   mHighestAckedSeq = highestAck;

   // The last received sequence moves before a ping is answered, so the answer's ack mask and
   // the sequence it counts back from agree.
   const U32 previousSequence = mLastSeqRecvd;
   mLastSeqRecvd = sequence;
   // Only pings are answered. An ack is not, so two peers cannot keep replying to each other.
   if (packetType == PingPacket)
      sendAckPacket();
   keepAlive();
   // A repeated data packet still refreshes the acknowledgements and keepAlive, but its body is
   // not read a second time.
   if (packetType == DataPacket && sequence != previousSequence)
      handlePacket(stream);
}

void ConnectionProtocol::writeDemoStartBlock(ResizeBitStream* stream)
{
   // readDemoStartBlock reads these values back in the same order and sizes, so the two functions
   // must change together.
   for (U32 entry : mLastSeqRecvdAtSend)
      stream->write(entry);
   stream->write(mLastSeqRecvd);
   stream->write(mHighestAckedSeq);
   stream->write(mLastSendSeq);
   stream->write(mAckMask);
   stream->write(mConnectSequence);
   stream->write(mLastRecvAckAck);
   stream->write(U8(mConnectionEstablished ? 1 : 0));
}

bool ConnectionProtocol::readDemoStartBlock(BitStream* stream)
{
   for (U32& entry : mLastSeqRecvdAtSend)
      stream->read(&entry);
   stream->read(&mLastSeqRecvd);
   stream->read(&mHighestAckedSeq);
   stream->read(&mLastSendSeq);
   stream->read(&mAckMask);
   stream->read(&mConnectSequence);
   stream->read(&mLastRecvAckAck);
   U8 established = 0;
   stream->read(&established);
   if (stream->isValid())
      mConnectionEstablished = established != 0;
   return true;
}

ConsoleFunction(DNetSetLogging, void, 2, 2)
{
   ConnectionProtocol::smLogging = Platform::atob(argv[1]);
}
