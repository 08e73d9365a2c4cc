// The engine heap against the C library's malloc on the same mixed workload: each thread keeps
// 1,024 live blocks and replaces one per step with a block of a random size from 16 B to
// 64 KiB (log-uniform, so small blocks dominate as they do in the engine). Run with one and
// four threads; compare items per second of the Engine and System rows.
#include "platform/platformMemory.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <random>
#include <vector>

namespace
{
const size_t LiveBlocks = 1024;
const size_t SizeCount = 1 << 16;

std::vector<U32> makeSizes(U32 seed)
{
   std::mt19937 rng(seed);
   std::vector<U32> sizes(SizeCount);
   for (U32& size : sizes)
   {
      const U32 bits = 4 + rng() % 13; // 16 B .. 64 KiB
      size = (1u << bits) + rng() % (1u << bits);
      size = size > 65536 ? 65536 : size;
   }
   return sizes;
}

struct EngineHeap
{
   static void* alloc(size_t size) { return Memory::malloc(size); }
   static void release(void* ptr) { Memory::free(ptr); }
};

struct SystemHeap
{
   static void* alloc(size_t size) { return std::malloc(size); }
   static void release(void* ptr) { std::free(ptr); }
};

template <class Heap> void mixedSizes(benchmark::State& state)
{
   const std::vector<U32> sizes = makeSizes(U32(state.thread_index()) + 1);
   std::vector<void*> live(LiveBlocks);
   for (size_t i = 0; i < LiveBlocks; i++)
      live[i] = Heap::alloc(sizes[i]);
   size_t step = LiveBlocks;
   for (auto _ : state)
   {
      const size_t slot = step % LiveBlocks;
      Heap::release(live[slot]);
      void* block = Heap::alloc(sizes[step % SizeCount]);
      *static_cast<volatile U8*>(block) = U8(step);
      live[slot] = block;
      step++;
   }
   for (void* block : live)
      Heap::release(block);
   state.SetItemsProcessed(state.iterations());
}

void Engine(benchmark::State& state) { mixedSizes<EngineHeap>(state); }
void System(benchmark::State& state) { mixedSizes<SystemHeap>(state); }
} // namespace

BENCHMARK(Engine)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK(System)->Threads(1)->Threads(4)->UseRealTime();
BENCHMARK_MAIN();
