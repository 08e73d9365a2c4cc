// Feeds arbitrary bytes to the demo reader as a recording: a fresh client connection opens the
// file (protocol version, start block) and plays every block to the end. Cut and corrupt
// recordings end with a console error; none may crash or read outside what the file holds.
#include "fuzzDemo.h"
#include "sim/testNetConnection.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   const char* path = writeFuzzDemo(data, size);
   TestNetConnection* player = new TestNetConnection;
   player->registerObject();
   player->setIsConnectionToServer();
   player->setGhostTo(true);
   playFuzzDemo(player, [path](TestNetConnection* connection) { return connection->replayDemoRecord(path); });
   return 0;
}
