// Copies of blocks that may be long, such as script texts, which avoid the slow case of the C
// library's long copies: the block-copy instruction it chooses for them runs some twenty times
// slower on some processors when the destination lies up to 63 bytes past the source modulo
// the page size, which a text copied between a variable and the interpreter's string stack
// meets at random, as the heap places them. Such a copy goes by pieces too short for that
// instruction; every other copy is the library's.
#pragma once

#include "platform/types.h"

namespace Platform
{
enum
{
   /// The longest piece, which the C library still copies without that instruction; copies
   /// from this length on are checked.
   LongCopy = 2048,
};
/// True for a copy of n bytes from src to dst that moveAliased makes.
inline bool copiesAliased(const void* dst, const void* src, size_t n)
{
   return n >= size_t(LongCopy) &&
          ((reinterpret_cast<uintptr_t>(dst) - reinterpret_cast<uintptr_t>(src)) & 4095u) - 1u < 63u;
}
/// memmove of a block in pieces of at most LongCopy bytes, in the order that overlapping
/// blocks need.
void* moveAliased(void* dst, const void* src, size_t n);
/// memmove of a block that may be long.
inline void* moveBlock(void* dst, const void* src, size_t n)
{
   if (__builtin_expect(copiesAliased(dst, src, n), false))
      return moveAliased(dst, src, n);
   return __builtin_memmove(dst, src, n);
}
} // namespace Platform
