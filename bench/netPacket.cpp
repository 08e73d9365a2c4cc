// Received 64-byte data packets through the connection's receive path: the protocol header,
// the rate blocks and the empty event and ghost parts of a server connection, first straight
// into processRawPacket, then from the packet event through the net interface's address look-up.
// The loopback UDP receive rate is about 10^6 datagrams per second, so the path must take well
// under a microsecond per packet not to be the limit.
#include "../tests/consoleStart.h"
#include "core/bitStream.h"
#include "platform/event.h"
#include "sim/netInterface.h"
#include "sim/netStringTable.h"
#include "sim/testNetConnection.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
const U32 PacketSize = 64;
/// One packet per 9-bit sequence number: fed round and round they keep the sequence going.
const U32 RingSize = ConnectionProtocol::SequenceRange;

/// A server-side connection that has sent nothing and received nothing yet.
TestNetConnection* makeServerConnection(const NetAddress& address)
{
   startSim();
   static bool tables = false;
   if (!tables)
   {
      NetStringTable::create();
      tables = true;
   }
   TestNetConnection* connection = new TestNetConnection;
   connection->registerObject();
   connection->setNetAddress(&address);
   connection->setNetworkConnection(true);
   connection->setGhostFrom(true);
   connection->setEstablished();
   return connection;
}

/// Data packets with sequence numbers 1, 2, ... 512 (then 0 again), acknowledging nothing new,
/// with empty rate, event and ghost parts, padded to PacketSize bytes.
std::vector<std::vector<U8>> makeRing(U32 connectSequence)
{
   std::vector<std::vector<U8>> ring(RingSize, std::vector<U8>(PacketSize, 0));
   for (U32 i = 0; i < RingSize; i++)
   {
      BitStream stream(ring[i].data(), PacketSize);
      stream.writeFlag(true);
      stream.writeInt(connectSequence & 1, 1);
      stream.writeInt((i + 1) & 511, 9);
      stream.writeInt(0, 9);
      stream.writeInt(ConnectionProtocol::DataPacket, 2);
      stream.writeInt(0, 3);
   }
   return ring;
}

NetAddress peerAddress()
{
   NetAddress address = {};
   address.netNum[0] = 127;
   address.netNum[3] = 1;
   address.port = 40000;
   return address;
}
} // namespace

static void BM_ProcessRawPacket(benchmark::State& state)
{
   TestNetConnection* connection = makeServerConnection(peerAddress());
   std::vector<std::vector<U8>> ring = makeRing(connection->getConnectSequence());
   U32 next = 0;
   for (auto _ : state)
   {
      BitStream stream(ring[next].data(), PacketSize);
      connection->processRawPacket(&stream);
      next = (next + 1) % RingSize;
   }
   if (connection->getLastReceivedSequence() == 0 || !connection->isRegistered())
      state.SkipWithError("the packets were not taken");
   state.SetItemsProcessed(state.iterations());
   state.SetBytesProcessed(state.iterations() * PacketSize);
   connection->deleteObject();
}
BENCHMARK(BM_ProcessRawPacket);

static void BM_PacketEventThroughNetInterface(benchmark::State& state)
{
   const NetAddress address = peerAddress();
   TestNetConnection* connection = makeServerConnection(address);
   const std::vector<std::vector<U8>> ring = makeRing(connection->getConnectSequence());
   std::vector<PacketReceiveEvent> events(RingSize);
   for (U32 i = 0; i < RingSize; i++)
   {
      events[i].sourceAddress = address;
      events[i].size = U16(PacketReceiveEvent::BaseSize + PacketSize);
      std::copy(ring[i].begin(), ring[i].end(), events[i].data);
   }
   U32 next = 0;
   for (auto _ : state)
   {
      GNet->processPacketReceiveEvent(&events[next]);
      next = (next + 1) % RingSize;
   }
   if (connection->getLastReceivedSequence() == 0 || !connection->isRegistered())
      state.SkipWithError("the packets were not taken");
   state.SetItemsProcessed(state.iterations());
   connection->deleteObject();
}
BENCHMARK(BM_PacketEventThroughNetInterface);

BENCHMARK_MAIN();
