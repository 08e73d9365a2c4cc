// Feeds arbitrary bytes as the network form of a spell book datablock to its unpack and a
// client's preload; a copy that loads has a capacity within its 64 slots, no magic spells, and
// RPG entries that are RPG spell datablocks or none, and packs again.
#include "fuzzDataBlock.h"
#include "zph/zphRPGMagicSpellData.h"
#include "zph/zphSpellBook.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   zphSpellBookData dataBlock;
   if (!unpackAndPreloadFuzzed(dataBlock, data, size))
      return 0;
   if (dataBlock.getCapacity() > zphSpellBookDefs::MaxSpells)
      __builtin_trap();
   for (U32 i = 0; i < zphSpellBookDefs::MaxSpells; i++)
   {
      GameBaseData* rpg = dataBlock.rpgSpells[i];
      if (dataBlock.spells[i] || (rpg && !dynamic_cast<zphRPGMagicSpellData*>(rpg)))
         __builtin_trap();
   }
   std::vector<uint8_t> again(size + 4096);
   BitStream out(again.data(), S32(again.size()));
   dataBlock.packData(&out);
   return 0;
}
