/*
 * Resizes a Vector's storage as raw bytes; no constructors or destructors run here, so the calling
 * Vector handles element lifetimes.
 */
#include "core/vector.h"
#include "platform/platformMemory.h"

bool VectorResize(U32* capacity, U32* count, void** storage, U32 newCount, U32 elemSize)
{
   if (newCount == 0)
   {
      Memory::free(*storage);
      *storage = nullptr;
      *capacity = 0;
      *count = 0;
      return true;
   }
   // Rounds up: 17 elements give 32 / 16 = 2 blocks, capacity 32.
   const U32 blocks = (newCount + 15) / 16;
   *capacity = blocks * 16;
   *storage = *storage ? Memory::realloc(*storage, size_t(*capacity) * elemSize)
                       : Memory::malloc(size_t(*capacity) * elemSize);
   *count = newCount;
   return true;
}
