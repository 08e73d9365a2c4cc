// Feeds arbitrary bytes, as a peer or a damaged disk would, to the game connection's readers of
// outside input. The first byte picks one: 0 a client datablock cache file, loaded through
// loadDatablockCache_Begin and _Continue (and its CRC read by extractDatablockCacheCRC); 1 to 4
// the unpack and process of a datablock, 2D sound, 3D sound or mission CRC event received by a
// client's connection. Every input gets a fresh connection, deleted with what it received.
#include "console/console.h"
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "game/gameConnection.h"
#include "game/gameConnectionEvents.h"
#include "sim/netEvent.h"
#include <filesystem>
#include <vector>

namespace
{
const char* const CacheFile = "cache/fuzz.dbc";

void loadCache(GameConnection* connection, const uint8_t* data, size_t size)
{
   fuzzWriteFile(CacheFile, data, size);
   GameConnection::extractDatablockCacheCRC(CacheFile);
   if (connection->loadDatablockCache_Begin())
      for (int batch = 0; batch < 1000 && connection->loadDatablockCache_Continue(); batch++)
      {
      }
}

NetEvent* makeEvent(uint8_t kind)
{
   switch (kind)
   {
   case 1:
      return new SimDataBlockEvent;
   case 2:
      return new Sim2DAudioEvent;
   case 3:
      return new Sim3DAudioEvent;
   default:
      return new SetMissionCRCEvent;
   }
}

void receiveEvent(GameConnection* connection, uint8_t kind, const uint8_t* data, size_t size)
{
   std::vector<U8> bytes(data, data + size);
   BitStream stream(bytes.data(), S32(bytes.size()));
   NetEvent* event = makeEvent(kind);
   event->incRef();
   event->unpack(connection, &stream);
   if (!NetConnection::hasLastError() && stream.isValid())
      event->process(connection);
   event->decRef();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static const bool sStarted = [] {
      fuzzSimSetup();
      std::filesystem::create_directories("cache");
      Con::setBoolVariable("pref::Client::EnableDatablockCache", true);
      Con::setVariable("pref::Client::DatablockCacheFilename", CacheFile);
      Con::setBoolVariable("Con::logBufferEnabled", false);
      return true;
   }();
   (void)sStarted;
   if (size < 1 || data[0] > 4)
      return 0;

   GameConnection* connection = new GameConnection;
   if (!connection->registerObject())
      __builtin_trap();
   connection->setIsConnectionToServer();
   NetConnection::clearLastError();
   if (data[0] == 0)
      loadCache(connection, data + 1, size - 1);
   else
      receiveEvent(connection, data[0], data + 1, size - 1);
   NetConnection::clearLastError();
   connection->deleteObject();
   return 0;
}
