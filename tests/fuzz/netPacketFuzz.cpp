// Feeds arbitrary bytes to processRawPacket of both ends of a connection pair, each with its
// tables set up as in play: the client ghosts to itself, the server ghosts a scope-always
// object and carries events. The first byte picks the end and whether the bytes follow a
// header that the protocol accepts (the next sequence, a valid acknowledgement), so the
// fuzzer reaches the packet body readers at once. A packet error drops the connection; the
// pair is made again for the next input.
#include "fuzzConnectionPacket.h"
#include "core/bitStream.h"
#include "sim/simpleNetObject.h"
#include "sim/testNetConnection.h"

namespace
{
SimObjectPtr<TestNetConnection> gClient;
SimObjectPtr<TestNetConnection> gServer;

void startWorld()
{
   if (!startFuzzNet())
      return;
   TestNetConnection::setAcceptedFromPeers(true);
   SimpleNetObject* object = new SimpleNetObject;
   object->registerObject();
}

/// A connected pair; remade whenever an input's error dropped either end.
void connectPair()
{
   if (!connectFuzzPair(gClient, gServer))
      return;
   // A few exchanges: ghosts and the ghost-always handshake are under way.
   for (int i = 0; i < 4; i++)
   {
      gServer->checkPacketSend(true);
      gClient->checkPacketSend(true);
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > BitStream::MaxPacketSize)
      return 0;
   startWorld();
   connectPair();
   feedFuzzPair(gClient, gServer, data, size);
   return 0;
}
