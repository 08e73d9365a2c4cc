// Feeds arbitrary bytes to a script TCP object as a peer's data, through the game object's
// entry points for socket events: the first byte picks the object (a text-mode TCP object, a
// binary one, or an HTTP object reading an answer) and the size of the received blocks; the
// rest arrives in blocks of that size, then the peer closes. The script's onLine deletes the
// object at a line "delete", as a script may.
#include "fuzzScratch.h"
#include "console/simManager.h"
#include "game/net/httpObject.h"
#include "game/net/tcpObject.h"
#include <algorithm>
#include <cstring>

namespace
{
const S32 Tag = 900001;

void start()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   fuzzSimSetup();
   Con::evaluate("function Peer::onLine(%this, %line) { if (%line $= \"delete\") %this.delete(); }", false, nullptr);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   start();
   if (size < 1)
      return 0;
   static const char* const Makers[] = {
      "new TCPObject(Peer, 900001);",
      "new TCPObject(Peer, 900001); Peer.setBinary(1);",
      "new HTTPObject(Peer, 900001);",
   };
   Con::evaluate(Makers[data[0] % 3], false, nullptr);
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
