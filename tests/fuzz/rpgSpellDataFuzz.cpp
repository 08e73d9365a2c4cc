// Feeds arbitrary bytes as the network form of a spell's RPG datablock to its unpack and a
// client's preload; a copy that loads keeps at most eight reagents, and its description is
// formatted and packed again.
#include "fuzzDataBlock.h"
#include "zph/zphRPGMagicSpellData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   zphRPGMagicSpellData dataBlock;
   if (!unpackAndPreloadFuzzed(dataBlock, data, size))
      return 0;
   if (dataBlock.getReagentCount() > zphRPGMagicSpellDefs::MaxReagents)
      __builtin_trap();
   char text[1024];
   dataBlock.formatDescription(text, sizeof(text));
   std::vector<uint8_t> again(size + 4096);
   BitStream out(again.data(), S32(again.size()));
   dataBlock.packData(&out);
   return 0;
}
