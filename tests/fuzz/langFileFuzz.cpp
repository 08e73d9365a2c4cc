// Feeds arbitrary bytes as a language file, from memory and from a file on disk. The two
// streams show their end differently, yet both loads must agree on whether the file is
// accepted and on every string.
#include "core/fileStream.h"
#include "core/memStream.h"
#include "i18n/lang.h"
#include "fuzzScratch.h"
#include <cstring>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   fuzzScratchDirectory();
   std::vector<uint8_t> bytes(data, data + size);
   MemStream memory(U32(bytes.size()), bytes.data(), true, false);
   LangFile fromMemory;
   const bool memoryLoaded = fromMemory.load(memory);

   fuzzWriteFile("fuzz.lng", data, size);
   FileStream file;
   if (!file.open("fuzz.lng", FileStream::Read))
      return 0;
   LangFile fromFile;
   const bool fileLoaded = fromFile.load(file);

   if (memoryLoaded != fileLoaded || fromMemory.getNumStrings() != fromFile.getNumStrings())
      __builtin_trap();
   for (U32 id = 0; id < fromMemory.getNumStrings(); id++)
      if (std::strcmp(fromMemory.getString(S32(id)), fromFile.getString(S32(id))))
         __builtin_trap();
   return 0;
}
