// Feeds arbitrary bytes as the network form of a magic spell datablock to its unpack and a
// client's preload, then packs the result again as a recording client would before its
// preload resolves the ids.
#include "fuzzDataBlock.h"
#include "zph/zphMagicSpell.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   zphMagicSpellData dataBlock;
   unpackFuzzedDataBlock(dataBlock, data, size);
   std::vector<uint8_t> again(size + 4096);
   BitStream out(again.data(), S32(again.size()));
   dataBlock.packData(&out);
   char error[256] = "";
   if (dataBlock.preload(false, error))
      for (U32 phrase = 0; phrase < zphMagicSpellDefs::PhraseCount; phrase++)
         if (dataBlock.getEffects(phrase).size() > 1023)
            __builtin_trap();
   return 0;
}
