// Feeds arbitrary bits to a terrain ghost's unpackUpdate, as a server's update would arrive: once
// on a fresh ghost (the first update), then again on one that holds a file (an update of its
// empty squares). An update it accepts is added like a ghost-always object; it names files the
// client may not have, and whatever it says, the ghost reads only what the packet holds.
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "sim/netConnection.h"
#include "terrain/terrData.h"

namespace
{
/// A flat terrain a ghost can hold, made once.
void addFlatTerrain()
{
   static bool sAdded = false;
   if (sAdded)
      return;
   sAdded = true;
   TerrainFile* file = new TerrainFile;
   file->buildGridMap();
   ResourceManager->addNewResource("fuzz/flat.ter", file, true);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > BitStream::MaxPacketSize)
      return 0;
   fuzzSimSetup();
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   addFlatTerrain();
   U8 buffer[BitStream::MaxPacketSize];
   for (U32 i = 0; i < size; i++)
      buffer[i] = data[i];

   NetConnection::clearLastError();
   BitStream first(buffer, S32(size));
   TerrainBlock* ghost = new TerrainBlock;
   ghost->setNetFlags(NetObject::IsGhost);
   ghost->unpackUpdate(nullptr, &first);
   if (first.isValid() && !NetConnection::hasLastError() && ghost->registerObject())
      ghost->deleteObject();
   else
      delete ghost;

   NetConnection::clearLastError();
   BitStream second(buffer, S32(size));
   TerrainBlock holder;
   holder.setNetFlags(NetObject::IsGhost);
   holder.setFile(ResourceHandle<TerrainFile>(ResourceManager->load("fuzz/flat.ter")));
   holder.unpackUpdate(nullptr, &second);
   return 0;
}
