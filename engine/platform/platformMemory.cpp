// Memory:: and every operator new and delete of the program on the engine heap; with
// VELMAR_SYSTEM_ALLOCATOR, Memory:: on the C library and operator new left to the C++ run time
// (or to the sanitizer that replaces it).
#include "platform/platformMemory.h"
#include "console/consoleFunctions.h"
#include "platform/memoryManager.h"
#include <cstdlib>
#include <new>

#ifdef VELMAR_SYSTEM_ALLOCATOR

namespace Memory
{
void* malloc(size_t size, const char*, U32)
{
   // The C library may return either null or a unique pointer for size 0; this settles on null and
   // keeps it from being taken for exhaustion below.
   if (!size)
      return nullptr;
   // A size above MaxRequest never reaches the C library and ends up in outOfMemory like a failed
   // allocation.
   void* ptr = size <= MemoryManager::MaxRequest ? std::malloc(size) : nullptr;
   if (!ptr)
      MemoryManager::outOfMemory();
   return ptr;
}

void free(void* ptr) { std::free(ptr); }

void* realloc(void* ptr, size_t size)
{
   // What std::realloc does with size 0 varies between C libraries, so the block is freed
   // explicitly.
   if (!size)
   {
      std::free(ptr);
      return nullptr;
   }
   // A failed std::realloc leaves the old block allocated, but that does not matter here because
   // outOfMemory ends the process.
   void* resized = size <= MemoryManager::MaxRequest ? std::realloc(ptr, size) : nullptr;
   if (!resized)
      MemoryManager::outOfMemory();
   return resized;
}
} // namespace Memory

#else

namespace Memory
{
// The file and line are ignored. The block is tagged MallocBlock, while operator new tags its
// blocks NewBlock.
void* malloc(size_t size, const char*, U32)
{
   return MemoryManager::engine().alloc(size, MemoryManager::MallocBlock);
}
void free(void* ptr) { MemoryManager::engine().free(ptr); }
void* realloc(void* ptr, size_t size) { return MemoryManager::engine().reallocBlock(ptr, size); }
} // namespace Memory

namespace
{
// operator new must give a distinct address even for size 0, so it takes the smallest block.
inline void* newBlock(size_t size)
{
   return MemoryManager::engine().alloc(size ? size : 1, MemoryManager::NewBlock);
}
// Blocks from here must go back through deleteAligned, not deleteBlock. The language keeps the
// pairs matched: a type that needs more than the default new alignment uses the align_val_t forms
// of both new and delete.
inline void* newAligned(size_t size, std::align_val_t align)
{
   return MemoryManager::engine().allocAligned(size, size_t(align));
}
inline void deleteBlock(void* ptr) { MemoryManager::engine().free(ptr); }
inline void deleteAligned(void* ptr) { MemoryManager::engine().freeAligned(ptr); }
} // namespace

// Running out of memory ends the process, so the nothrow forms never return null.
void* operator new(size_t size) { return newBlock(size); }
void* operator new[](size_t size) { return newBlock(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept { return newBlock(size); }
void* operator new[](size_t size, const std::nothrow_t&) noexcept { return newBlock(size); }
void* operator new(size_t size, std::align_val_t align) { return newAligned(size, align); }
void* operator new[](size_t size, std::align_val_t align) { return newAligned(size, align); }
void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
   return newAligned(size, align);
}
void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
   return newAligned(size, align);
}

void operator delete(void* ptr) noexcept { deleteBlock(ptr); }
void operator delete[](void* ptr) noexcept { deleteBlock(ptr); }
void operator delete(void* ptr, const std::nothrow_t&) noexcept { deleteBlock(ptr); }
void operator delete[](void* ptr, const std::nothrow_t&) noexcept { deleteBlock(ptr); }
// The sized forms ignore the size and free by pointer alone, just like the unsized ones.
void operator delete(void* ptr, size_t) noexcept { deleteBlock(ptr); }
void operator delete[](void* ptr, size_t) noexcept { deleteBlock(ptr); }
void operator delete(void* ptr, std::align_val_t) noexcept { deleteAligned(ptr); }
void operator delete[](void* ptr, std::align_val_t) noexcept { deleteAligned(ptr); }
void operator delete(void* ptr, size_t, std::align_val_t) noexcept { deleteAligned(ptr); }
void operator delete[](void* ptr, size_t, std::align_val_t) noexcept { deleteAligned(ptr); }
void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { deleteAligned(ptr); }
void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept { deleteAligned(ptr); }

#endif

// Stands outside the build switch, so it exists in both builds. It reports on the engine heap,
// which with VELMAR_SYSTEM_ALLOCATOR does not serve Memory::malloc or operator new.
void Memory::freeMemoryDump() { MemoryManager::engine().dumpFreeStats(); }

ConsoleFunction(FreeMemoryDump, void, 1, 1)
{
   Memory::freeMemoryDump();
}

// Forwards to the ordinary operator, so an object made this way is released with a plain delete in
// either build.
void* operator new(size_t size, const char*, U32) { return ::operator new(size); }
void* operator new[](size_t size, const char*, U32) { return ::operator new[](size); }
// The language calls these two forms by itself only when a constructor throws inside the matching
// new expression; an ordinary delete expression does not pick them.
void operator delete(void* ptr, const char*, U32) noexcept { ::operator delete(ptr); }
void operator delete[](void* ptr, const char*, U32) noexcept { ::operator delete[](ptr); }
