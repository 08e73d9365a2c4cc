// Feeds arbitrary bytes to a game connection's demo playback as a recording: the connection
// opens the file (protocol version, the connection's and the game's start block sections) and
// plays every block to the end, move blocks included. Cut and corrupt recordings end with a
// console error; none may crash or read outside what the file holds.
#include "fuzzScratch.h"
#include "game/gameConnection.h"
#include "sim/netStringTable.h"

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

   GameConnection* player = new GameConnection;
   player->registerObject();
   SimObjectPtr<GameConnection> alive = player;
   if (player->playDemo("demos/input.rec"))
      while (alive && alive->processNextBlock())
         ;
   if (alive)
      alive->deleteObject();
   return 0;
}
