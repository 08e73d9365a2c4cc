// Feeds arbitrary bytes to the demo reader as a recording: a fresh client connection opens the
// file (protocol version, start block) and plays every block to the end. Cut and corrupt
// recordings end with a console error; none may crash or read outside what the file holds.
#include "fuzzScratch.h"
#include "sim/netStringTable.h"
#include "sim/testNetConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static const bool started = [] {
      fuzzSimSetup();
      NetStringTable::create();
      std::filesystem::create_directories("demos");
      return true;
   }();
   (void)started;
   fuzzWriteFile("demos/input.rec", data, size);
   ResourceManager->addCreatedPath("demos/input.rec");

   TestNetConnection* player = new TestNetConnection;
   player->registerObject();
   player->setIsConnectionToServer();
   player->setGhostTo(true);
   SimObjectPtr<TestNetConnection> alive = player;
   if (player->replayDemoRecord("demos/input.rec"))
      while (alive && alive->processNextBlock())
         ;
   if (alive)
      alive->deleteObject();
   return 0;
}
