// Feeds fuzz input to one end of a connection pair through processRawPacket, the real entry of
// a received datagram. Bit 1 of the first byte asks for a header the protocol accepts (the next
// sequence, acknowledging the last packet sent), so the fuzzer reaches the body readers at once;
// the remaining bytes follow as the packet.
#pragma once

#include "core/bitStream.h"
#include "sim/netConnection.h"
#include <vector>

inline void feedConnectionPacket(NetConnection* target, const uint8_t* data, size_t size)
{
   std::vector<U8> packet(BitStream::MaxPacketSize);
   BitStream stream(packet.data(), S32(packet.size()));
   if (data[0] & 2)
   {
      stream.writeFlag(true);
      stream.writeInt(target->getConnectSequence() & 1, 1);
      stream.writeInt((target->getLastReceivedSequence() + 1) & 511, 9);
      stream.writeInt(target->getLastSendSequence() & 511, 9);
      stream.writeInt(ConnectionProtocol::DataPacket, 2);
      stream.writeInt(0, 3);
   }
   stream.writeBits(S32((size - 1) * 8), data + 1);
   const S32 length = S32(stream.getPosition());
   if (length > BitStream::MaxPacketSize)
      return;
   BitStream in(packet.data(), length);
   target->processRawPacket(&in);
}
