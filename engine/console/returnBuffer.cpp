// Return buffers: room for the result texts of console types and console functions. A ring of
// heap buffers, each grown to the largest request it has served, so that a result stays valid
// while the next several results are made (long enough for a caller to copy it).
#include "console/console.h"
#include "platform/platformMemory.h"

namespace
{
const U32 RingSize = 16;

struct ReturnBuffer
{
   char* text;
   U32 size;
};

ReturnBuffer gRing[RingSize];
U32 gNext = 0;
} // namespace

namespace Con
{
char* getReturnBuffer(U32 size)
{
   if (size == 0)
      size = 1;
   ReturnBuffer& buffer = gRing[gNext];
   gNext = (gNext + 1) % RingSize;
   if (buffer.size < size)
   {
      buffer.text = static_cast<char*>(Memory::realloc(buffer.text, size));
      buffer.size = size;
   }
   return buffer.text;
}
} // namespace Con
