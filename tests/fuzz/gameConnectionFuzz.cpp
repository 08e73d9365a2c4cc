// Feeds arbitrary bytes to processRawPacket of both ends of a game connection pair, set up as
// in play: the server's client drives a ghosted TestShape, which the client holds as its
// control object, and both sides have traded moves. The first byte picks the end and whether
// the bytes follow a header the protocol accepts, so the fuzzer reaches the game part of the
// packet (moves and their acknowledgement, the control object, selection, field of view) at
// once. A packet error drops the connection; the pair is made again for the next input.
#include "fuzzConnectionPacket.h"
#include "../game/testShapeData.h"
#include "core/bitStream.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "game/testGameConnection.h"
#include "../game/testShape.h"

namespace
{
SimObjectPtr<TestGameConnection> gClient;
SimObjectPtr<TestGameConnection> gServer;

void startWorld()
{
   if (!startFuzzNet())
      return;
   MoveManager::init();
   Con::setFloatVariable("mvForwardAction", 1.0f);
   Con::setFloatVariable("mvYawLeftSpeed", 0.1f);
}

/// A connected pair; remade whenever an input's error dropped either end.
void connectPair()
{
   if (!connectFuzzPair(gClient, gServer))
      return;
   TestShape* shape = newTestShape();
   shape->registerObject();
   gServer->setControlObject(shape);
   gServer->activateGhosting();
   // A few ticks and exchanges: the shape is ghosted, controlled and moving on both sides.
   for (int i = 0; i < 8; i++)
   {
      gServerProcessList.advanceTime(ProcessList::TickMs);
      gServer->checkPacketSend(true);
      gClientProcessList.advanceTime(ProcessList::TickMs);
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
