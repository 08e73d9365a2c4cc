// Feeds arbitrary bytes to the lighting cache reader, once with interior light maps as PNG and
// once in the raw form with vertex lighting on (the first byte chooses). A file the reader
// accepts must write and read back to the same chunk list.
#include "../consoleStart.h"
#include "core/memStream.h"
#include "lightingSystem/persistInfo.h"
#include <cstdint>
#include <vector>

namespace
{
/// Room for what an accepted file writes back; a larger one is not written.
const U32 WriteRoom = 8u << 20;
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   startConsole();
   if (size < 1)
      return 0;
   PersistInfo::Options options;
   options.quality = data[0] & 1;
   options.vertexLighting = (data[0] & 2) != 0;
   std::vector<uint8_t> bytes(data + 1, data + size);
   MemStream in(U32(bytes.size()), bytes.data(), true, false);
   PersistInfo info;
   if (!info.read(in, "fuzz.ml", options))
      return 0;

   std::vector<uint8_t> written(WriteRoom);
   MemStream out(WriteRoom, written.data(), false, true);
   // Vertex lighting reads no light maps, so the light-map lists write empty and read back so.
   if (!info.write(out, options))
      return 0;
   MemStream back(out.getPosition(), written.data(), true, false);
   PersistInfo again;
   if (!again.read(back, "written.ml", options) || again.mChunks.size() != info.mChunks.size())
      __builtin_trap();
   for (U32 i = 0; i < info.mChunks.size(); i++)
      if (again.mChunks[i]->mChunkType != info.mChunks[i]->mChunkType ||
          again.mChunks[i]->mChunkCRC != info.mChunks[i]->mChunkCRC)
         __builtin_trap();
   return 0;
}
