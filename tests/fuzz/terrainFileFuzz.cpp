// Feeds arbitrary bytes to the ".ter" create function. A terrain it accepts is handed to a block
// and queried (fuzzTerrainQueries.h). Each input is a whole file of 200 KB or more, so this
// target runs slowly; terrainSections reaches the same checks through compact inputs.
#include "core/memStream.h"
#include "fuzzTerrainQueries.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   TerrainFile* file = static_cast<TerrainFile*>(constructTerrainFile(stream));
   if (file)
      queryFuzzTerrain(file, data, size);
   return 0;
}
