// Feeds arbitrary bytes to a game connection's demo playback as a recording: the connection
// opens the file (protocol version, the connection's and the game's start block sections) and
// plays every block to the end, move blocks included. Cut and corrupt recordings end with a
// console error; none may crash or read outside what the file holds.
#include "fuzzDemo.h"
#include "game/gameConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   const char* path = writeFuzzDemo(data, size);
   GameConnection* player = new GameConnection;
   player->registerObject();
   playFuzzDemo(player, [path](GameConnection* connection) { return connection->playDemo(path); });
   return 0;
}
