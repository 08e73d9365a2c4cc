// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a
// shape-based object: a new ShapeBase ghost with a real datablock reads them (the shared game
// object state, then its own). A read the object accepts leaves its damage within the
// datablock's limits, a known damage state, thread sequences the shape has and no mount loop.
#include "fuzzGhostUpdate.h"
#include "game/shapeBase.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Ids 3 and 4: a plain datablock and one of wide damage limits.
   startFuzzWorld("datablock ShapeBaseData(FuzzBox) { category = \"fuzz\"; };"
                  "datablock ShapeBaseData(FuzzWide) { maxDamage = 100; maxEnergy = 50; };");
   ShapeBase* ghost = readFuzzedGhost<ShapeBase>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      const ShapeBaseData* dataBlock = ghost->getDataBlock();
      const F32 damage = ghost->getDamageLevel();
      if (!std::isfinite(damage) || damage < 0.0f || (dataBlock && damage > dataBlock->maxDamage))
         std::abort();
      if (ghost->getDamageState() >= ShapeBase::NumDamageStates)
         std::abort();
      for (U32 i = 0; i < ShapeBase::MaxScriptThreads; i++)
         if (ghost->getThread(i).sequence != -1)
            std::abort(); // shapeless datablocks have no sequences
      if (ghost->isMounted())
         std::abort();
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
