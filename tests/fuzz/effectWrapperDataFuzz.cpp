// Feeds arbitrary bytes as the network form of an effect wrapper datablock to its unpack and a
// client's preload, and registers what was accepted. A datablock claiming more than 32
// modifiers is refused; an accepted one holds only modifiers that exist (never an id in a
// pointer slot) and, once registered, an effect that exists and an adapter that plays it.
#include "fuzzGhostUpdate.h"
#include "fuzzDataBlock.h"
#include "zph/xm/zphXfmModifier.h"
#include "zph/zephrane.h"
#include "zph/zphEffectWrapper.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("datablock zphConsoleMessageData(FuzzMsg) { message = \"m\"; };"
                     "datablock zphXM_BaseData(FuzzXM) { ignoreTimeFactor = true; };");
      initEffectsKit();
      sKit = true;
   }
   zphEffectWrapperData* dataBlock = new zphEffectWrapperData;
   if (unpackAndPreloadFuzzed(*dataBlock, data, size))
   {
      for (zphXM_BaseData* modifier : dataBlock->xfmModifiers)
         if (modifier && modifier != Sim::findObject("FuzzXM"))
            __builtin_trap();
      if (dataBlock->registerObject())
      {
         if (dataBlock->effect != Sim::findObject("FuzzMsg") || !dataBlock->getDescriptor())
            __builtin_trap();
         dataBlock->deleteObject();
         return 0;
      }
   }
   delete dataBlock;
   return 0;
}
