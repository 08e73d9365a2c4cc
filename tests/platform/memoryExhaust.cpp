// Runs the engine heap out of memory, for the out-of-memory tests:
//   memoryExhaust huge   asks for 4 GiB at once
//   memoryExhaust limit  caps the address space at 1 GiB and allocates 64 MiB blocks until a
//                        page is refused
// Either must end the process through the allocator's out-of-memory path; printing "survived"
// means it did not. The console logs to "console.log" in the working directory meanwhile.
#include "console/console.h"
#include "core/stringTable.h"
#include "platform/platformMemory.h"
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

int main(int argc, char** argv)
{
   if (argc != 2)
      return 2;
   StringTableImpl::create();
   Con::init();
   Con::setLogMode(Con::LogModeKeepOpen);
   Con::printf("Exhausting memory: %s", argv[1]);
   // Some ordinary traffic first, so the heap has pages and free blocks of its own.
   void* blocks[64];
   for (int i = 0; i < 64; i++)
      blocks[i] = Memory::malloc(size_t(i + 1) * 1000);
   for (int i = 0; i < 64; i += 2)
      Memory::free(blocks[i]);

   if (!std::strcmp(argv[1], "huge"))
      Memory::malloc(size_t(4) << 30);
   else if (!std::strcmp(argv[1], "limit"))
   {
      const rlimit limit = {1ul << 30, 1ul << 30};
      if (setrlimit(RLIMIT_AS, &limit))
         return 3;
      for (int i = 0; i < 64; i++)
         Memory::malloc(64u << 20);
   }
   else
      return 2;
   std::printf("survived\n");
   return 0;
}
