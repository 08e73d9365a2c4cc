// Feeds arbitrary bytes to the chunk file loader. Whatever tree it accepts is saved again,
// and the loader must accept what the saver wrote.
#include "core/chunkFile.h"
#include "core/fileStream.h"
#include "core/memStream.h"
#include "fuzzScratch.h"
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzSimSetup();
   ChunkFile::initChunkMappings();
   std::vector<uint8_t> bytes(data, data + size);
   MemStream stream(U32(bytes.size()), bytes.data(), true, false);
   ChunkFile file;
   if (!file.load(stream))
      return 0;

   if (!file.save("out/saved.chunk"))
      __builtin_trap();
   FileStream saved;
   ChunkFile again;
   if (!saved.open("out/saved.chunk", FileStream::Read) || !again.load(saved))
      __builtin_trap(); // the loader refused what the saver wrote
   again.getRoot()->deleteObject();
   file.getRoot()->deleteObject();
   return 0;
}
