// Feeds arbitrary bytes to a script TCP object as a peer's data, through the game object's
// entry points for socket events: the first byte picks the object (a text-mode TCP object, a
// binary one, or an HTTP object reading an answer) and the size of the received blocks; the
// rest arrives in blocks of that size, then the peer closes. The object's onLine deletes it at
// a line "delete", as a script may.
#include "fuzzScratch.h"
#include "console/consoleFunctions.h"
#include "game/net/httpObject.h"
#include "game/net/tcpObject.h"
#include <algorithm>
#include <cstring>

namespace
{
const S32 Tag = 900001;

void onLine(SimObject* object, S32, const char** argv)
{
   if (!std::strcmp(argv[2], "delete"))
      object->deleteObject();
}

void start()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   fuzzSimSetup();
   Con::addCommand("Peer", "onLine", onLine, "", 3, 3);
}

TCPObject* makePeer(U8 kind)
{
   TCPObject* peer = kind == 2 ? new HTTPObject : new TCPObject;
   const char* tag[] = {"900001"};
   peer->processArguments(1, tag);
   if (!peer->registerObject("Peer"))
   {
      delete peer;
      return nullptr;
   }
   peer->setBinary(kind == 1);
   return peer;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   start();
   if (size < 1)
      return 0;
   if (!makePeer(data[0] % 3))
      __builtin_trap();
   const size_t blockSize = 1 + (data[0] >> 2) * 23;

   for (size_t at = 1; at < size && TCPObject::find(Tag); at += blockSize)
   {
      ConnectedReceiveEvent event;
      const size_t n = std::min({blockSize, size - at, size_t(MaxPacketDataSize)});
      std::memcpy(event.data, data + at, n);
      event.tag = U32(Tag);
      event.size = U16(ConnectedReceiveEvent::BaseSize + n);
      TCPObject::processReceiveEvent(event);
   }
   ConnectedNotifyEvent closed;
   closed.state = Disconnected;
   closed.tag = U32(Tag);
   TCPObject::processNotifyEvent(closed);
   if (TCPObject* peer = TCPObject::find(Tag))
      peer->deleteObject();
   return 0;
}
