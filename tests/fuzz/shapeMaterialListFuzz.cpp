// Feeds arbitrary bytes to the shape material list reader at each version where its stream
// form changes (the first byte picks the version). A list read in full has every array at its
// material count and every map index -1 or below it; a failed read leaves the list empty.
#include "../consoleStart.h"
#include "core/memStream.h"
#include "ts/tsMaterialList.h"
#include <vector>

namespace
{
const S32 sVersions[] = {1, 2, 4, 5, 6, 11, 12, 15, 16, 20, 21, 24, 25};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   if (!size)
      return 0;
   startConsole();
   const S32 version = sVersions[data[0] % (sizeof(sVersions) / sizeof(sVersions[0]))];
   std::vector<uint8_t> bytes(data + 1, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   TSMaterialList list;
   if (!list.read(stream, version))
   {
      if (list.size() != 0)
         __builtin_trap();
      return 0;
   }
   const S32 count = S32(list.size());
   for (S32 i = 0; i < count; i++)
      for (S32 map : {list.getReflectanceMap(U32(i)), list.getBumpMap(U32(i)), list.getDetailMap(U32(i)),
                      list.getLightMap(U32(i))})
         if (map < -1 || map >= count)
            __builtin_trap();
   return 0;
}
