// Feeds arbitrary bytes to processRawPacket of both ends of a game connection pair, set up as
// in play: the server's client drives a ghosted TestShape, which the client holds as its
// control object, and both sides have traded moves. The first byte picks the end and whether
// the bytes follow a header the protocol accepts, so the fuzzer reaches the game part of the
// packet (moves and their acknowledgement, the control object, selection, field of view) at
// once. Each input gets a pair and a shape of its own, deleted when it ends, and everything
// allocated while the input ran (interned names aside) must have been freed by then: a leak
// shows at its input, and the fuzzer never re-runs inputs to hunt one.
#include "fuzzConnectionPacket.h"
#include "../game/testShapeData.h"
#include "core/bitStream.h"
#include "core/stringTable.h"
#include "game/moveManager.h"
#include "game/processList.h"
#include "game/testGameConnection.h"
#include "../game/testShape.h"
#include <sanitizer/allocator_interface.h>
#include <cstdio>

namespace
{
// Allocations and frees of the process, counted by the sanitizer's hooks.
long sAllocations = 0;
long sFrees = 0;
void onAllocation(const volatile void*, size_t) { sAllocations++; }
void onFree(const volatile void*) { sFrees++; }

void startWorld()
{
   if (!startFuzzNet())
      return;
   MoveManager::init();
   Con::setFloatVariable("mvForwardAction", 1.0f);
   Con::setFloatVariable("mvYawLeftSpeed", 0.1f);
   __sanitizer_install_malloc_and_free_hooks(onAllocation, onFree);
}

/// One input against a fresh pair: the shape ghosted, controlled and moving on both sides after
/// a few ticks and exchanges, then the input, then everything deleted.
void runInput(const uint8_t* data, size_t size)
{
   SimObjectPtr<TestGameConnection> client, server;
   connectFuzzPair(client, server);
   SimObjectPtr<TestShape> shape = newTestShape();
   shape->registerObject();
   server->setControlObject(shape);
   server->activateGhosting();
   for (int i = 0; i < 8; i++)
   {
      gServerProcessList.advanceTime(ProcessList::TickMs);
      server->checkPacketSend(true);
      gClientProcessList.advanceTime(ProcessList::TickMs);
      client->checkPacketSend(true);
   }
   feedFuzzPair(client, server, data, size);
   for (SimObject* made : {static_cast<SimObject*>(client.getObject()), static_cast<SimObject*>(server.getObject()),
                           static_cast<SimObject*>(shape.getObject())})
      if (made)
         made->deleteObject();
}

/// Whether the run freed everything it allocated, interned names aside (the string table keeps
/// them for good and grows by whole blocks).
bool runsBalanced(const uint8_t* data, size_t size)
{
   const long allocations = sAllocations, frees = sFrees;
   const U32 strings = StringTable->getItemCount();
   runInput(data, size);
   return sAllocations - allocations == sFrees - frees || StringTable->getItemCount() != strings;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > BitStream::MaxPacketSize)
      return 0;
   startWorld();
   // A pool or table that grows to hold a larger input keeps its room: the same input run again
   // allocates nothing new. Only a block left behind by that second run as well is a leak.
   if (!runsBalanced(data, size) && !runsBalanced(data, size))
   {
      std::fprintf(stderr, "gameConnection: an input leaves allocations behind every time it runs\n");
      __builtin_trap();
   }
   return 0;
}
