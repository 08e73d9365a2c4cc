// Feeds arbitrary bytes, as a hostile server or demo file could hold them, to the two readers
// of the client's path table: the first byte chooses the path event (0, read and then applied
// to the client table) or the demo state of a demo's start block (anything else). A read that
// is accepted leaves every entry with finite positions and as many times as positions.
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "sim/netConnection.h"
#include "sim/pathManager.h"
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace
{
void checkTable(const PathManager& table)
{
   for (U32 i = 0; i < table.getPathCount(); i++)
   {
      const PathManager::PathEntry* entry = table.getPath(i);
      if (entry->msToNext.size() != entry->positions.size())
         std::abort();
      for (const Point3F& p : entry->positions)
         if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
            std::abort();
   }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size < 1 || size > BitStream::MaxPacketSize + 1)
      return 0;
   fuzzSimSetup();
   if (!gClientPathManager)
      PathManager::create(false);
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data + 1, size - 1);
   BitStream stream(bytes, S32(size - 1));
   NetConnection::clearLastError();
   if (data[0] == 0)
   {
      PathManagerEvent* event = new PathManagerEvent;
      event->incRef();
      event->unpack(nullptr, &stream);
      if (!NetConnection::hasLastError())
      {
         const PathManager::PathEntry& entry = event->getEntry();
         const U32 count = entry.positions.size();
         if (entry.rotations.size() != count || entry.msToNext.size() != count || entry.smoothingTypes.size() != count)
            std::abort();
         event->process(nullptr);
      }
      event->decRef();
   }
   else if (!gClientPathManager->readDemoState(&stream) && gClientPathManager->getPathCount() != 0)
      std::abort();
   checkTable(*gClientPathManager);
   // Keep the table small between inputs.
   if (gClientPathManager->getPathCount() > 64)
      gClientPathManager->clearAll();
   NetConnection::clearLastError();
   return 0;
}
