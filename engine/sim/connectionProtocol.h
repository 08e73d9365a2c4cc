// ConnectionProtocol: the sequenced, acknowledged datagram layer under every network connection.
// It numbers each outgoing data packet, tells the peer which of the peer's packets arrived, and
// reports to the layer above, strictly in send order, whether each of its own data packets was
// delivered or lost (handleNotify). It never resends: the layers above learn of each loss and
// resend what they must. NetConnection derives from it and supplies the sending, the packet
// body and the reactions to notices.
//
// Sequence numbers are full 32-bit counters in memory; only their low 9 bits travel, and the
// receiver widens them against its own counters. A packet more than 31 ahead of the last one
// received, or acknowledging a packet never sent, is stale or forged and is dropped silently,
// without touching any state. At most 30 data packets may be unacknowledged (windowFull), so
// the 32-bit ack mask always covers every packet a notice can be owed for.
//
// Header, least significant bit first (every connection packet starts with it):
//    1 bit  always 1 (connectionless packets have bit 0 of their first byte clear)
//    1 bit  connect sequence & 1
//    9 bits send sequence
//    9 bits last received sequence
//    2 bits packet type
//    3 bits ack byte count n (0..4)
//    8n bits the low 8n bits of the ack mask
#pragma once

#include "platform/types.h"

class BitStream;
class ResizeBitStream;

class ConnectionProtocol
{
public:
   enum PacketType
   {
      DataPacket = 0,
      PingPacket = 1,
      AckPacket = 2,
      InvalidPacketType = 3,
   };

   enum
   {
      NotifyWindow = 32,      ///< entries of the sequence-at-send table and bits of the ack mask
      MaxUnackedPackets = 30, ///< windowFull at this many unacknowledged data packets
      SequenceBits = 9,       ///< low bits of a sequence number that travel
      SequenceRange = 1 << SequenceBits,
      MaxSequenceAhead = 31,  ///< a packet further ahead of the last one received is dropped
      MaxAckBytes = 4,
      PacketTypeBits = 2,
      AckByteCountBits = 3,
      HeaderBits = 1 + 1 + SequenceBits + SequenceBits + PacketTypeBits + AckByteCountBits,
      /// Byte size of the stream a ping or ack packet is built in: the longest header fits.
      HeaderPacketSize = 16,
   };

   ConnectionProtocol();
   virtual ~ConnectionProtocol() = default;

   // The operations the layers above supply or refine, in this order.
   /// The protocol state: the sequence-at-send table, then the six counters, then established.
   virtual void writeDemoStartBlock(ResizeBitStream* stream);
   /// Reads what writeDemoStartBlock wrote; always true.
   virtual bool readDemoStartBlock(BitStream* stream);
   /// Handles one received datagram; the stream is positioned at its first bit.
   virtual void processRawPacket(BitStream* stream);
   /// Delivers a finished packet (the bytes written into the stream) to the peer.
   virtual void sendPacket(BitStream* stream) = 0;
   /// Called for every accepted packet of any type.
   virtual void keepAlive() = 0;
   /// Called once, when the first sent packet is acknowledged as delivered.
   virtual void handleConnectionEstablished() = 0;
   /// Called once per sent data packet, strictly in send order.
   virtual void handleNotify(bool delivered) = 0;
   /// Reads the body of an accepted data packet with a new sequence number; the stream is
   /// positioned after the header.
   virtual void handlePacket(BitStream* stream) = 0;

   /// Writes a header of the type. A data packet takes the next send sequence; ping and ack
   /// packets carry the current one.
   void buildSendPacketHeader(BitStream* stream, S32 packetType = DataPacket);
   /// A header-only packet of type Ping or Ack, handed to sendPacket.
   void sendPingPacket();
   void sendAckPacket();
   /// True while MaxUnackedPackets or more sent data packets are unacknowledged.
   bool windowFull() const { return mLastSendSeq - mHighestAckedSeq >= U32(MaxUnackedPackets); }

   /// Chosen for each connection attempt; only its lowest bit travels.
   void setConnectSequence(U32 sequence) { mConnectSequence = sequence; }
   U32 getConnectSequence() const { return mConnectSequence; }
   bool isProtocolEstablished() const { return mConnectionEstablished; }
   void setProtocolEstablished(bool established) { mConnectionEstablished = established; }

   U32 getLastSendSequence() const { return mLastSendSeq; }
   U32 getLastReceivedSequence() const { return mLastSeqRecvd; }
   U32 getHighestAckedSequence() const { return mHighestAckedSeq; }
   U32 getAckMask() const { return mAckMask; }
   U32 getLastAckedAck() const { return mLastRecvAckAck; }

   /// The packet type's name as the log prints it; "InvalidPacket" for anything else.
   static const char* getPacketTypeName(U32 packetType);

   /// Whether the protocol prints its log lines (DNetSetLogging); off at start.
   static bool smLogging;
   /// Bytes in the last datagram received (bound to Stats::netBitsReceived by NetConnection).
   static S32 smNetBitsReceived;

protected:
   /// For each of the last 32 data packets sent (by send sequence & 31), the last received
   /// sequence at the moment it was sent.
   U32 mLastSeqRecvdAtSend[NotifyWindow];
   U32 mLastSeqRecvd;    ///< highest data, ping or ack sequence accepted from the peer
   U32 mHighestAckedSeq; ///< highest own send sequence the peer acknowledged, delivered or lost
   U32 mLastSendSeq;     ///< sequence of the last data packet sent
   /// Bit 0: the packet with mLastSeqRecvd, bit n: the one n before it; 1 = received as data.
   U32 mAckMask;
   U32 mConnectSequence;
   /// The own last received sequence carried by the newest own data packet the peer saw: the
   /// peer knows of every packet up to it, so acknowledgements cover only what came after.
   U32 mLastRecvAckAck;
   bool mConnectionEstablished;
};
