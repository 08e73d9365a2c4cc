// Feeds arbitrary bytes as the network form of a choreographer datablock to its unpack and a
// client's preload. The preload always succeeds, and the client script file it names never
// runs: the fuzz world has no mod folder, so every name is refused.
#include "fuzzDataBlock.h"
#include "zph/zphChoreographer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   zphChoreographerData dataBlock;
   if (!unpackAndPreloadFuzzed(dataBlock, data, size))
      __builtin_trap();
   if (!dataBlock.clientScriptFile || !dataBlock.clientInitFunction)
      __builtin_trap();
   return 0;
}
