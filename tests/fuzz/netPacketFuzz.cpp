// Feeds arbitrary bytes to processRawPacket of both ends of a connection pair, each with its
// tables set up as in play: the client ghosts to itself, the server ghosts a scope-always
// object and carries events. The first byte picks the end and whether the bytes follow a
// header that the protocol accepts (the next sequence, a valid acknowledgement), so the
// fuzzer reaches the packet body readers at once. A packet error drops the connection; the
// pair is made again for the next input.
#include "../consoleStart.h"
#include "fuzzConnectionPacket.h"
#include "core/bitStream.h"
#include "sim/netStringTable.h"
#include "sim/simpleNetObject.h"
#include "sim/testNetConnection.h"

namespace
{
SimObjectPtr<TestNetConnection> gClient;
SimObjectPtr<TestNetConnection> gServer;

void startWorld()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   startSim();
   NetStringTable::create();
   SimpleNetObject* object = new SimpleNetObject;
   object->registerObject();
}

/// A connected pair; remade whenever an input's error dropped either end.
void connectPair()
{
   if (!gClient.isNull() && !gServer.isNull())
      return;
   if (!gClient.isNull())
      gClient->deleteObject();
   if (!gServer.isNull())
      gServer->deleteObject();
   TestNetConnection* client = new TestNetConnection;
   client->registerObject();
   if (client->connectLocal()[0])
      __builtin_trap(); // the local handshake itself failed
   gClient = client;
   gServer = static_cast<TestNetConnection*>(client->getRemoteConnection());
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
   TestNetConnection* target = (data[0] & 1) ? gServer.getObject() : gClient.getObject();

   feedConnectionPacket(target, data, size);
   return 0;
}
