// Feeds arbitrary bytes as the network form of a shape base datablock to its unpack, then runs
// a client's preload. Whatever arrives, the strings stay within 255 characters, references to
// missing datablocks are reported and dropped, a missing shape fails the preload with its
// error, and a shape that loads has every derived index inside its arrays.
#include "core/bitStream.h"
#include "fuzzScratch.h"
#include "game/shapeBase.h"
#include "platform/platform.h"
#include "ts/tsShape.h"
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   std::vector<uint8_t> bytes(data, data + size);
   if (bytes.empty())
      bytes.push_back(0);
   BitStream stream(bytes.data(), S32(bytes.size()));
   ShapeBaseData dataBlock;
   dataBlock.unpackData(&stream);
   for (StringTableEntry text : {dataBlock.shapeName, dataBlock.cloakTexName, dataBlock.debrisShapeName})
      if (!text || Platform::strlen(text) > 255)
         __builtin_trap();
   char error[256] = "";
   if (dataBlock.preload(false, error))
   {
      if (dataBlock.explosion || dataBlock.underwaterExplosion || dataBlock.debris)
         __builtin_trap(); // no such datablocks exist here
      if (const TSShape* shape = dataBlock.getShape())
      {
         for (S32 node : dataBlock.mountPointNode)
            if (node < -1 || node >= S32(shape->nodes.size()))
               __builtin_trap();
         for (S32 detail : dataBlock.LOSDetails)
            if (detail < 0 || detail >= S32(shape->details.size()))
               __builtin_trap();
      }
   }
   return 0;
}
