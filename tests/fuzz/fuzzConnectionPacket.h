// Feeds fuzz input to one end of a locally connected pair through processRawPacket, the real
// entry of a received datagram. Bit 0 of the first byte picks the end (set: the server's side);
// bit 1 asks for a header the protocol accepts (the next sequence, acknowledging the last packet
// sent), so the fuzzer reaches the body readers at once; the remaining bytes follow as the
// packet. A packet error drops the connection, so the pair is made again for the next input.
#pragma once

#include "../consoleStart.h"
#include "fuzzScratch.h"
#include "console/simObject.h"
#include "core/bitStream.h"
#include "sim/netConnection.h"
#include "sim/netStringTable.h"
#include <vector>

/// The console, the resource manager, Sim and the net string table, once per process. True on
/// the first call only, when the caller adds what its world needs.
inline bool startFuzzNet()
{
   // Ghosts open files through the resource manager (a video object its clip), as in the
   // program, which always has one: here it works in a scratch directory.
   if (!ResourceManager)
   {
      fuzzScratchDirectory();
      ResourceManagerImpl::create();
   }
   return startNetSim();
}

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

/// Makes client and server a locally connected pair of T unless both still stand; an end that
/// an input's error left alone is deleted first. True for a new pair, which the caller then
/// brings into play.
template <class T> bool connectFuzzPair(SimObjectPtr<T>& client, SimObjectPtr<T>& server)
{
   if (!client.isNull() && !server.isNull())
      return false;
   if (!client.isNull())
      client->deleteObject();
   if (!server.isNull())
      server->deleteObject();
   T* made = new T;
   made->registerObject();
   if (made->connectLocal()[0])
      __builtin_trap(); // the local handshake itself failed
   client = made;
   server = static_cast<T*>(made->getRemoteConnection());
   return true;
}

/// Feeds one input to the end of the pair that its first byte picks.
template <class T>
void feedFuzzPair(SimObjectPtr<T>& client, SimObjectPtr<T>& server, const uint8_t* data, size_t size)
{
   feedConnectionPacket((data[0] & 1) ? server.getObject() : client.getObject(), data, size);
}
