// Feeds arbitrary bytes as the network form of the effects kit's constituent-effect
// datablocks: the first byte picks the kind, the rest goes to its unpack and a client's
// preload. A datablock the preload accepts holds only values its fields can take.
#include "fuzzGhostUpdate.h"
#include "fuzzDataBlock.h"
#include "zph/ce/zphAnimData.h"
#include "zph/ce/zphEventData.h"
#include "zph/ce/zphGuiData.h"
#include "zph/ce/zphMultiLightData.h"
#include "zph/ce/zphPhraseEffectData.h"
#include "zph/ce/zphPuppetData.h"
#include "zph/ce/zphWorldParamData.h"
#include "zph/zephrane.h"

#include <cmath>

namespace
{
// The datablock lives on the stack for one input and is not registered here. The cases that call
// this drop the result, so for those kinds a refusal and an acceptance both pass, and only a fault
// or trap on the way fails the input.
template <class T> bool fuzzKind(const uint8_t* data, size_t size)
{
   T dataBlock;
   return unpackAndPreloadFuzzed(dataBlock, data, size);
}

// A trap kills the process, which the fuzzer records as a crash together with the input that
// caused it.
void check(bool condition)
{
   if (!condition)
      __builtin_trap();
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   // The fuzzer calls this function many times in one process, so the world and the kit are set up
   // on the first call only.
   static bool sKit = false;
   if (!sKit)
   {
      // FuzzMsg comes first because FuzzWrap names it as its effect. Case 16 looks FuzzWrap up by
      // name.
      startFuzzWorld("datablock zphConsoleMessageData(FuzzMsg) { message = \"m\"; };"
                     "datablock zphEffectWrapperData(FuzzWrap) { effect = FuzzMsg; };");
      initEffectsKit();
      sKit = true;
   }
   // An empty input has no kind byte to read.
   if (size == 0)
      return 0;
   const uint8_t* rest = data + 1;
   const size_t restSize = size - 1;
   // The remainder gives every byte value a case: 20 picks case 2, as 2 does. A new kind needs
   // both a case and a larger divisor, which also changes what larger first bytes pick.
   switch (data[0] % 18)
   {
      case 0:
      {
         zphAnimClipData clip;
         if (unpackAndPreloadFuzzed(clip, rest, restSize))
            check(clip.ignoreDisabled == ((clip.flags & zphAnimClipData::IgnoreDisabled) != 0));
         break;
      }
      case 1: fuzzKind<zphAnimLockData>(rest, restSize); break;
      case 2: fuzzKind<zphAreaDamageData>(rest, restSize); break;
      case 3: fuzzKind<zphCameraPuppetData>(rest, restSize); break;
      case 4: fuzzKind<zphCameraShakeData>(rest, restSize); break;
      case 5:
      {
         zphCollisionEventData event;
         // A nonzero triggerBit is accepted only with generateTrigger set.
         if (unpackAndPreloadFuzzed(event, rest, restSize))
            check(event.generateTrigger || event.triggerBit == 0);
         break;
      }
      case 6: fuzzKind<zphConsoleMessageData>(rest, restSize); break;
      case 7: fuzzKind<zphDamageData>(rest, restSize); break;
      case 8: fuzzKind<zphFootSwitchData>(rest, restSize); break;
      case 9: fuzzKind<zphGuiControllerData>(rest, restSize); break;
      case 10: fuzzKind<zphGuiTextData>(rest, restSize); break;
      case 11: fuzzKind<zphMachineGunData>(rest, restSize); break;
      case 12: fuzzKind<zphPhysicalZoneData>(rest, restSize); break;
      case 13:
      {
         zphPlayerMovementData movement;
         if (unpackAndPreloadFuzzed(movement, rest, restSize))
            check(movement.movementOp >= 0 && movement.movementOp <= 2);
         break;
      }
      case 14: fuzzKind<zphPlayerPuppetData>(rest, restSize); break;
      case 15: fuzzKind<zphScriptEventData>(rest, restSize); break;
      case 16:
      {
         zphPhraseEffectData phrase;
         if (unpackAndPreloadFuzzed(phrase, rest, restSize))
         {
            check(phrase.matchState >= 1 && phrase.matchState <= 3);
            check(phrase.getEffects().size() <= 1023);
            // A null entry is allowed. Any other must be the one wrapper declared at set-up;
            // comparing pointers catches a stray value without dereferencing it.
            for (zphEffectBaseData* effect : phrase.getEffects())
               check(!effect || effect == Sim::findObject("FuzzWrap"));
         }
         break;
      }
      case 17: fuzzKind<zphMultiLightData>(rest, restSize); break;
   }
   return 0;
}
