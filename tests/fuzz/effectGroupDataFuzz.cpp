// Feeds arbitrary bytes as the network form of an effect group datablock and of an effectron
// datablock to their unpacks and a client's preload. An accepted list holds at most 1023
// entries, each null or an effect datablock that exists.
#include "fuzzGhostUpdate.h"
#include "fuzzDataBlock.h"
#include "zph/zephrane.h"
#include "zph/zphEffectGroup.h"
#include "zph/zphEffectron.h"

namespace
{
void checkList(const Vector<zphEffectBaseData*>& effects)
{
   if (effects.size() > 1023)
      __builtin_trap();
   for (zphEffectBaseData* effect : effects)
      if (effect && effect != Sim::findObject("FuzzWrap"))
         __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("datablock zphConsoleMessageData(FuzzMsg) { message = \"m\"; };"
                     "datablock zphEffectWrapperData(FuzzWrap) { effect = FuzzMsg; };");
      initEffectsKit();
      sKit = true;
   }
   zphEffectGroupData group;
   if (unpackAndPreloadFuzzed(group, data, size))
      checkList(group.getEffects());
   zphEffectronData effectron;
   if (unpackAndPreloadFuzzed(effectron, data, size))
      checkList(effectron.getEffects());
   return 0;
}
