// Feeds arbitrary bytes, as a hostile server could send them, to the settings update of a
// foliage replicator whose replication has started, over flat ground: every accepted update
// replicates at once. Whatever the counts, radii, resolution and sizes say, the replication
// ends within its limits, and leaves a finite box and a tree whose leaves hold only its own
// billboards.
#include "fuzzGhostUpdate.h"
#include "game/fx/fxFoliageReplicator.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include <cmath>
#include <cstdlib>

namespace
{
/// A flat terrain ghost under the origin, made once: ground for the billboards.
void addFlatGround()
{
   static bool sAdded = false;
   if (sAdded)
      return;
   sAdded = true;
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   TerrainFile* file = new TerrainFile;
   file->buildGridMap();
   ResourceManager->addNewResource("fuzz/flat.ter", file, true);
   Con::evaluate("new TerrainBlock(FuzzGround) { terrainFile = \"fuzz/flat.ter\"; };");
   // The client's block as ghosting makes it: the server block's first update, read.
   TerrainBlock* server = dynamic_cast<TerrainBlock*>(Sim::findObject("FuzzGround"));
   if (!server)
      std::abort();
   U8 buffer[BitStream::MaxPacketSize] = {};
   BitStream out(buffer, sizeof(buffer));
   server->packUpdate(nullptr, 0xFFFFFFFF, &out);
   TerrainBlock* ground = new TerrainBlock;
   ground->setNetFlags(NetObject::IsGhost);
   BitStream in(buffer, out.getPosition());
   ground->unpackUpdate(nullptr, &in);
   if (!ground->registerObject())
      std::abort();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (size > BitStream::MaxPacketSize)
      return 0;
   startFuzzWorld("");
   addFlatGround();
   U8 bytes[BitStream::MaxPacketSize] = {};
   std::memcpy(bytes, data, size);
   fxFoliageReplicator* ghost = new fxFoliageReplicator;
   ghost->setNetFlags(NetObject::IsGhost);
   if (!ghost->registerObject())
   {
      delete ghost;
      return 0;
   }
   ghost->startReplication();
   NetConnection::clearLastError();
   BitStream stream(bytes, S32(size));
   ghost->unpackUpdate(nullptr, &stream);
   if (!NetConnection::hasLastError())
   {
      if (!isFiniteMatrix(ghost->getTransform()) || !std::isfinite(ghost->getWorldBox().min.x) ||
          !std::isfinite(ghost->getWorldBox().max.z))
         std::abort();
      if (ghost->getBillboards().size() > fxFoliageReplicator::MaxBillboards ||
          ghost->getCullNodes().size() > fxFoliageReplicator::MaxCullNodes + 3 * 32)
         std::abort();
      const FoliageBillboard* first = ghost->getBillboards().address();
      const FoliageBillboard* end = first + ghost->getBillboards().size();
      for (const FoliageCullNode* node : ghost->getCullNodes())
         for (const FoliageBillboard* billboard : node->billboards)
            if (billboard < first || billboard >= end)
               std::abort();
   }
   ghost->deleteObject();
   NetConnection::clearLastError();
   return 0;
}
