// Feeds arbitrary bytes as the network form of a selectron datablock to its unpack and a
// client's preload (which lists an accepted datablock with the kit), then packs the result again
// as a recording client would before its preload resolves the ids, and takes it off the list.
#include "fuzzDataBlock.h"
#include "zph/zephrane.h"
#include "zph/zphSelectron.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   zphSelectronData dataBlock;
   unpackFuzzedDataBlock(dataBlock, data, size);
   std::vector<uint8_t> again(size + 4096);
   BitStream out(again.data(), S32(again.size()));
   dataBlock.packData(&out);
   char error[256] = "";
   if (dataBlock.preload(false, error))
   {
      for (U32 phrase = 0; phrase < zphSelectronData::PhraseCount; phrase++)
         if (dataBlock.getEffects(phrase).size() > 1023)
            __builtin_trap();
      if (!dataBlock.registered)
         __builtin_trap();
   }
   return 0;
}
