// Feeds arbitrary bytes as the network form of a shape constructor datablock to its unpack.
// Whatever arrives, the base shape and every entry are strings of at most 255 characters (an
// entry whose restored directory would make it longer is refused), and nothing is read beyond
// the packet.
#include "../consoleStart.h"
#include "core/bitStream.h"
#include "platform/platform.h"
#include "ts/tsShapeConstructor.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   std::vector<uint8_t> bytes(data, data + size);
   if (bytes.empty())
      bytes.push_back(0);
   BitStream stream(bytes.data(), S32(bytes.size()));
   TSShapeConstructor constructor;
   constructor.unpackData(&stream);
   if (!constructor.mBaseShape || Platform::strlen(constructor.mBaseShape) > TSShapeConstructor::MaxNameLength)
      __builtin_trap();
   for (StringTableEntry entry : constructor.mSequences)
      if (!entry || Platform::strlen(entry) > TSShapeConstructor::MaxNameLength)
         __builtin_trap();
   return 0;
}
