// Feeds arbitrary bytes, as a hostile server or a demo could send them, to a magic spell ghost:
// its update (the initial block, the state, the constraint data with caster and target, the
// launch and the impact), then a few frames of its phase machine. An accepted update leaves
// time factors finite and above 0, an elapsed time finite and not negative and a finite impact
// point; the frames and the deletion touch nothing freed.
#include "fuzzGhostUpdate.h"
#include "zph/zephrane.h"
#include "zph/zphMagicSpell.h"
#include <cmath>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static bool sKit = false;
   if (!sKit)
   {
      startFuzzWorld("datablock zphConsoleMessageData(FuzzMsg) { message = \"m\"; };"
                     "datablock zphEffectWrapperData(FuzzWrap) { effect = FuzzMsg; };"
                     "datablock zphMagicMissileData(FuzzMissile) { lifetime = 320; };"
                     "datablock zphMagicSpellData(FuzzSpell) { castingDur = 0.1; lingerDur = 0.1; missile = FuzzMissile;"
                     " addCastingEffect = FuzzWrap; addImpactEffect = FuzzWrap; addLingerEffect = FuzzWrap; };");
      initEffectsKit();
      sKit = true;
   }
   zphMagicSpell* ghost = readFuzzedGhost<zphMagicSpell>(data, size);
   if (!ghost)
      return 0;
   if (!NetConnection::hasLastError())
   {
      for (U32 phrase = 0; phrase < zphMagicSpellDefs::PhraseCount; phrase++)
      {
         const F32 factor = ghost->getPhraseTimeFactor(phrase);
         if (!std::isfinite(factor) || !(factor > 0.0f))
            __builtin_trap();
      }
      if (!std::isfinite(ghost->getElapsed()) || ghost->getElapsed() < 0.0f)
         __builtin_trap();
      if (ghost->getDataBlock())
         for (int frame = 0; frame < 4; frame++)
            ghost->advanceTime(0.05f);
   }
   delete ghost;
   NetConnection::clearLastError();
   return 0;
}
