// Copies of blocks that may be long, such as script texts, which avoid the slow cases of the C
// library's long copies: the block-copy instruction it chooses for them runs at a speed that
// depends on where the destination lies against the source (some twenty times slower on some
// processors when it lies up to 63 bytes past the source modulo the page size, a fifth slower
// at other places), which a text copied between a variable and the interpreter's string stack
// meets at random, as the heap places them. A long copy goes by pieces too short for that
// instruction, whose speed does not depend on the places; every shorter copy is the library's.
#pragma once

#include "platform/types.h"

namespace Platform
{
enum
{
   /// The longest piece, which the C library still copies without that instruction; copies
   /// from this length on go by pieces.
   LongCopy = 2048,
};
/// memmove of a block in pieces of at most LongCopy bytes, in the order that overlapping
/// blocks need.
void* moveByPieces(void* dst, const void* src, size_t n);
/// memmove of a block that may be long.
inline void* moveBlock(void* dst, const void* src, size_t n)
{
   if (__builtin_expect(n >= size_t(LongCopy), false))
      return moveByPieces(dst, src, n);
   return __builtin_memmove(dst, src, n);
}
} // namespace Platform
