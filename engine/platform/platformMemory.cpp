// The allocator's entry points on the C library, used by the VELMAR_SYSTEM_ALLOCATOR build
// (sanitizers, valgrind).
#include "platform/platformMemory.h"
#include <cstdlib>

namespace Memory
{
void* malloc(size_t size, const char*, U32) { return size ? std::malloc(size) : nullptr; }
void free(void* ptr) { std::free(ptr); }
void* realloc(void* ptr, size_t size)
{
   if (!size)
   {
      std::free(ptr);
      return nullptr;
   }
   return std::realloc(ptr, size);
}
} // namespace Memory
