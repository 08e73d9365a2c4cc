// The engine allocator's entry points. Every operator new/delete of the program and every
// malloc-, free- and realloc-style call of the engine's own code goes through these. With the
// VELMAR_SYSTEM_ALLOCATOR build option they forward to the C library (sanitizers, valgrind).
#pragma once

#include "platform/types.h"

namespace Memory
{
/// A block for the malloc-style call; null for size 0. Ends the process when memory runs out.
void* malloc(size_t size, const char* file = nullptr, U32 line = 0);
/// Frees a block from malloc, realloc or operator new; null is ignored.
void free(void* ptr);
/// Resizes a block (may move it); size 0 frees it and returns null; null allocates.
void* realloc(void* ptr, size_t size);
} // namespace Memory
