// Feeds arbitrary bytes, as a hostile server could send them, to the ghost update of a
// shape-based object: a new ShapeBase ghost with a real datablock reads them (the shared game
// object state, then its own). A read the object accepts leaves its damage within the
// datablock's limits, a known damage state, thread sequences the shape has, no mount loop, and
// image slots holding only image datablocks in a state of their own table.
#include "fuzzGhostUpdate.h"
#include "game/shapeBase.h"
#include "sim/netConnection.h"
#include <cmath>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // Ids 3 and 4: a plain datablock and one of wide damage limits; 5: an image of the seeds'
   // weapon shape with a fire state.
   fuzzSimSetup();
   fuzzWeaponShape();
   startFuzzWorld("datablock ShapeBaseData(FuzzBox) { category = \"fuzz\"; };"
                  "datablock ShapeBaseData(FuzzWide) { maxDamage = 100; maxEnergy = 50; };"
                  "datablock ShapeBaseImageData(FuzzGun) { shapeFile = \"fuzzShapes/gun.dts\";"
                  "   stateName[0] = \"Ready\"; stateTransitionOnTriggerDown[0] = \"Fire\";"
                  "   stateName[1] = \"Fire\"; stateFire[1] = true; stateSequence[1] = \"fire\";"
                  "   stateSequenceRandomFlash[1] = true; stateTimeoutValue[1] = 0.1;"
                  "   stateTransitionOnTimeout[1] = \"Ready\"; stateSpinThread[1] = SpinUp; };");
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
      for (U32 i = 0; i < ShapeBase::MaxMountedImages; i++)
      {
         const ShapeBaseImageData* image = ghost->getMountedImage(i);
         const MountedImage& slot = ghost->getImageSlot(i);
         if (image && (!slot.state || slot.state < image->state || slot.state >= image->state + 7))
            std::abort();
         if (!image && slot.state)
            std::abort();
      }
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
