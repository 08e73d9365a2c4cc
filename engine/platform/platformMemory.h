// The engine allocator's entry points. Every operator new/delete of the program and every
// malloc-, free- and realloc-style call of the engine's own code goes through these (the heap
// itself is MemoryManager). With the VELMAR_SYSTEM_ALLOCATOR build option they forward to the
// C library (sanitizers, valgrind). A request that cannot be served ends the process.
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
/// Prints the engine heap's free-block statistics by size class to the console.
void freeMemoryDump();
} // namespace Memory

/// operator new with the allocating source file and line, which are ignored.
void* operator new(size_t size, const char* file, U32 line);
void* operator new[](size_t size, const char* file, U32 line);
void operator delete(void* ptr, const char* file, U32 line) noexcept;
void operator delete[](void* ptr, const char* file, U32 line) noexcept;
