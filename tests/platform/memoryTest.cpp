#include "console/console.h"
#include "core/stringTable.h"
#include "platform/memoryManager.h"
#include "platform/platformMemory.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <thread>
#include <vector>

namespace
{
const size_t MiB = 1u << 20;
const size_t FirstPagePayload = 8 * MiB - 16; // a fresh minimum page is one block of this size

/// Runs worker(0) .. worker(count - 1) on threads of their own and waits for all of them.
void runThreads(U32 count, const std::function<void(U32)>& worker)
{
   std::vector<std::thread> threads;
   for (U32 t = 0; t < count; t++)
      threads.emplace_back(worker, t);
   for (std::thread& t : threads)
      t.join();
}

/// A private heap per test, so block addresses and the tree are exactly what the test made.
class MemoryManagerTest : public ::testing::Test
{
protected:
   void TearDown() override
   {
      EXPECT_EQ(heap.verify(), nullptr);
      heap.releasePages();
   }
   void* alloc(size_t size) { return heap.alloc(size, MemoryManager::MallocBlock); }
   /// One block per size, each followed by a 16-byte spacer, so freeing them merges nothing.
   std::vector<void*> allocApart(std::initializer_list<size_t> sizes)
   {
      std::vector<void*> blocks;
      for (size_t size : sizes)
      {
         blocks.push_back(alloc(size));
         alloc(16);
      }
      return blocks;
   }
   bool isFree(const void* ptr) { return ptr && MemoryManager::blockState(ptr) == MemoryManager::FreeBlock; }

   MemoryManager heap;
};

TEST_F(MemoryManagerTest, RoundsRequestsUpTo16)
{
   const struct
   {
      size_t request, payload;
   } cases[] = {{1, 16}, {16, 16}, {17, 32}, {100, 112}, {4096, 4096}, {4097, 4112}};
   for (const auto& c : cases)
   {
      void* p = alloc(c.request);
      EXPECT_EQ(MemoryManager::payloadSize(p), c.payload) << c.request;
      EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % 16, 0u) << c.request;
      EXPECT_EQ(MemoryManager::blockState(p), U32(MemoryManager::MallocBlock));
   }
   EXPECT_EQ(alloc(0), nullptr);
   EXPECT_EQ(MemoryManager::blockState(heap.alloc(8, MemoryManager::NewBlock)), U32(MemoryManager::NewBlock));
}

TEST_F(MemoryManagerTest, RemainderOf16BytesIsHandedOutWhole)
{
   void* a = alloc(48);
   alloc(16); // keeps a's block apart from the page's free rest
   heap.free(a);
   // 48 bytes for 32: a split would leave a 0-byte free block.
   EXPECT_EQ(alloc(32), a);
   EXPECT_EQ(MemoryManager::payloadSize(a), 48u);
   heap.free(a);
   // 48 bytes for 16: the rest is a free block of 16.
   EXPECT_EQ(alloc(16), a);
   EXPECT_EQ(MemoryManager::payloadSize(a), 16u);
   void* rest = MemoryManager::nextBlock(a);
   ASSERT_TRUE(isFree(rest));
   EXPECT_EQ(MemoryManager::payloadSize(rest), 16u);
   // The page's last block behaves the same.
   MemoryManager big;
   void* whole = big.alloc(FirstPagePayload - 16, MemoryManager::MallocBlock);
   EXPECT_EQ(MemoryManager::payloadSize(whole), FirstPagePayload);
   EXPECT_EQ(MemoryManager::nextBlock(whole), nullptr);
   EXPECT_EQ(big.verify(), nullptr);
   big.releasePages();
}

TEST_F(MemoryManagerTest, BestFitTakesTheSmallestSizeThatFits)
{
   const std::vector<void*> blocks = allocApart({64, 32, 48});
   void* f64 = blocks[0];
   void* f32 = blocks[1];
   void* f48 = blocks[2];
   heap.free(f64);
   heap.free(f32);
   heap.free(f48);
   EXPECT_EQ(alloc(40), f48);
   EXPECT_EQ(alloc(32), f32);
   // Only 64 and the page's rest are left: 64 is split into 32 and a free 16.
   EXPECT_EQ(alloc(20), f64);
   EXPECT_EQ(MemoryManager::payloadSize(f64), 32u);
   EXPECT_TRUE(isFree(MemoryManager::nextBlock(f64)));
}

TEST_F(MemoryManagerTest, EqualSizesAreTakenInTheOrderFreed)
{
   const std::vector<void*> blocks = allocApart({64, 64, 64});
   heap.free(blocks[1]);
   heap.free(blocks[2]);
   heap.free(blocks[0]);
   EXPECT_EQ(heap.freeSizeCount(), 2u); // 64 and the page's rest
   EXPECT_EQ(alloc(64), blocks[1]);
   EXPECT_EQ(alloc(64), blocks[2]);
   EXPECT_EQ(alloc(64), blocks[0]);
}

TEST_F(MemoryManagerTest, FreedNeighboursMerge)
{
   void* a = alloc(16);
   void* b = alloc(16);
   void* c = alloc(16);
   heap.free(b);
   EXPECT_EQ(MemoryManager::nextBlock(a), b);
   EXPECT_TRUE(isFree(b));
   EXPECT_EQ(MemoryManager::payloadSize(b), 16u);
   heap.free(a);
   EXPECT_EQ(MemoryManager::payloadSize(a), 48u); // a, b's header and b
   EXPECT_EQ(MemoryManager::nextBlock(a), c);
   heap.free(c);
   // One free block spans the whole page again.
   EXPECT_EQ(heap.freeSizeCount(), 1u);
   EXPECT_EQ(MemoryManager::payloadSize(a), FirstPagePayload);
   EXPECT_EQ(MemoryManager::nextBlock(a), nullptr);
   EXPECT_EQ(alloc(FirstPagePayload), a);
}

TEST_F(MemoryManagerTest, PageSizes)
{
   const struct
   {
      size_t request, pageSize;
   } cases[] = {
      {16, 8 * MiB + 32},                   // the minimum page
      {FirstPagePayload, 8 * MiB + 32},     // still fits the minimum page
      {8 * MiB - 15, 8 * MiB + 16 + 32},    // rounded to 8 MiB, plus block and page headers
      {20 * MiB + 1, 20 * MiB + 16 + 16 + 32},
   };
   for (const auto& c : cases)
   {
      MemoryManager fresh;
      void* p = fresh.alloc(c.request, MemoryManager::MallocBlock);
      EXPECT_EQ(fresh.pageSizeOf(p), c.pageSize) << c.request;
      EXPECT_EQ(fresh.pageSizeOf(&fresh), 0u);
      EXPECT_EQ(fresh.verify(), nullptr);
      fresh.releasePages();
   }
}

TEST_F(MemoryManagerTest, ReallocInPlaceAndMoved)
{
   U8* a = static_cast<U8*>(alloc(256));
   alloc(16);
   std::memset(a, 0x5A, 256);

   EXPECT_EQ(heap.reallocBlock(a, 250), a); // same rounded size
   EXPECT_EQ(heap.reallocBlock(a, 64), a);  // shrinks, the tail becomes a free block
   EXPECT_EQ(MemoryManager::payloadSize(a), 64u);
   void* tail = MemoryManager::nextBlock(a);
   ASSERT_TRUE(isFree(tail));
   EXPECT_EQ(MemoryManager::payloadSize(tail), 256u - 64 - 16);

   EXPECT_EQ(heap.reallocBlock(a, 55), a); // a 16-byte tail stays with the block
   EXPECT_EQ(MemoryManager::payloadSize(a), 64u);

   EXPECT_EQ(heap.reallocBlock(a, 224), a); // grows into the free neighbour
   EXPECT_EQ(MemoryManager::payloadSize(a), 224u);
   EXPECT_TRUE(isFree(MemoryManager::nextBlock(a)));

   U8* moved = static_cast<U8*>(heap.reallocBlock(a, 1024)); // the neighbour is too small
   ASSERT_NE(moved, a);
   for (U32 i = 0; i < 64; i++)
      ASSERT_EQ(moved[i], 0x5A) << i;
   EXPECT_TRUE(isFree(a));
   EXPECT_EQ(MemoryManager::blockState(moved), U32(MemoryManager::MallocBlock));

   EXPECT_EQ(heap.reallocBlock(moved, 0), nullptr);
   EXPECT_TRUE(isFree(moved));
   void* fresh = heap.reallocBlock(nullptr, 40);
   EXPECT_EQ(MemoryManager::payloadSize(fresh), 48u);
   EXPECT_EQ(MemoryManager::blockState(fresh), U32(MemoryManager::NewBlock));
}

TEST_F(MemoryManagerTest, AlignedBlocks)
{
   for (size_t align : {32, 64, 256, 4096})
   {
      std::vector<void*> blocks;
      for (size_t size : {1, 40, 1000})
      {
         void* p = heap.allocAligned(size, align);
         EXPECT_EQ(reinterpret_cast<uintptr_t>(p) % align, 0u) << align;
         std::memset(p, 0xEE, size);
         blocks.push_back(p);
      }
      for (void* p : blocks)
         heap.freeAligned(p);
   }
   EXPECT_EQ(heap.freeSizeCount(), 1u); // everything merged back
}

/// Random allocations, resizes and frees of many sizes, checking contents and the heap's
/// structure (tree balance, size lists, address chains) as it goes.
TEST_F(MemoryManagerTest, RandomWorkloadKeepsTheHeapConsistent)
{
   struct Live
   {
      U8* ptr;
      size_t size;
      U8 fill;
   };
   std::vector<Live> live;
   std::mt19937 rng(1234);
   auto randomSize = [&] { return size_t(1) << (rng() % 17) | (rng() % 4096); };
   U8 nextFill = 1;
   auto fill = [&](Live& l) {
      l.fill = nextFill++;
      std::memset(l.ptr, l.fill, l.size);
   };
   auto intact = [](const Live& l) {
      for (size_t i = 0; i < l.size; i++)
         if (l.ptr[i] != l.fill)
            return false;
      return true;
   };
   for (U32 step = 0; step < 20000; step++)
   {
      const U32 op = rng() % 10;
      if (op < 5 || live.empty())
      {
         const size_t size = randomSize();
         Live l{static_cast<U8*>(alloc(size)), size, 0};
         fill(l);
         live.push_back(l);
         continue;
      }
      const size_t i = rng() % live.size();
      ASSERT_TRUE(intact(live[i])) << step;
      if (op < 8)
      {
         heap.free(live[i].ptr);
         live[i] = live.back();
         live.pop_back();
      }
      else
      {
         const size_t size = randomSize();
         live[i].ptr = static_cast<U8*>(heap.reallocBlock(live[i].ptr, size));
         live[i].size = getMin(live[i].size, size);
         ASSERT_TRUE(intact(live[i])) << step;
         live[i].size = size;
         fill(live[i]);
      }
      if (step % 500 == 0)
      {
         ASSERT_EQ(heap.verify(), nullptr) << step;
      }
   }
   for (const Live& l : live)
   {
      ASSERT_TRUE(intact(l));
      heap.free(l.ptr);
   }
   EXPECT_EQ(heap.freeSizeCount(), 1u) << "every page is one free block again";
}

/// Threads share one heap through its lock: allocations, resizes and frees of mixed sizes, each
/// block filled with its owner's pattern and checked before it is resized or freed, while one
/// thread also checks the whole heap's structure as it goes. This runs in every build, so the
/// lock is tested under the sanitizers too.
TEST_F(MemoryManagerTest, ThreadsShareOneHeap)
{
   const U32 ThreadCount = 4;
   const U32 Steps = 20000;
   std::atomic<U32> damaged{0};
   std::atomic<U32> broken{0};
   auto worker = [&](U32 thread) {
      struct Live
      {
         U8* ptr;
         size_t size;
      };
      std::vector<Live> live;
      std::mt19937 rng(thread + 77);
      const U8 fill = U8(thread + 1);
      auto intact = [&](const Live& l) {
         for (size_t i = 0; i < l.size; i++)
            if (l.ptr[i] != fill)
               return false;
         return true;
      };
      for (U32 step = 0; step < Steps; step++)
      {
         const size_t size = size_t(16) << (rng() % 12) | (rng() % 512);
         const U32 op = rng() % 8;
         if (op < 4 || live.empty())
         {
            live.push_back({static_cast<U8*>(alloc(size)), size});
            std::memset(live.back().ptr, fill, size);
            continue;
         }
         Live& l = live[rng() % live.size()];
         damaged += !intact(l);
         if (op < 7)
         {
            heap.free(l.ptr);
            l = live.back();
            live.pop_back();
         }
         else
         {
            l.ptr = static_cast<U8*>(heap.reallocBlock(l.ptr, size));
            l.size = getMin(l.size, size);
            damaged += !intact(l);
            l.size = size;
            std::memset(l.ptr, fill, size);
         }
         if (thread == 0 && step % 2000 == 0)
            broken += heap.verify() != nullptr;
      }
      for (const Live& l : live)
      {
         damaged += !intact(l);
         heap.free(l.ptr);
      }
   };
   runThreads(ThreadCount, worker);
   EXPECT_EQ(damaged.load(), 0u);
   EXPECT_EQ(broken.load(), 0u);
   EXPECT_EQ(heap.freeSizeCount(), 1u) << "every page is one free block again";
}

std::vector<std::string> sLines;
void collectLine(S32, const char* text) { sLines.push_back(text); }

TEST_F(MemoryManagerTest, FreeMemoryDumpLines)
{
   Con::addConsumer(collectLine);
   sLines.clear();
   heap.dumpFreeStats();
   ASSERT_EQ(sLines.size(), 1u);
   EXPECT_EQ(sLines[0].rfind("Total free blocks: 0  Max Depth: 0  Min Depth: 1000  Average Depth: ", 0), 0u);
   EXPECT_NE(sLines[0].find("nan"), std::string::npos);

   // Free 16, 16 and 48 between spacers: the tree holds 48 at the root, 16 (two blocks) and the
   // page's rest (over 4 MiB) below it.
   for (void* block : allocApart({16, 16, 48}))
      heap.free(block);
   sLines.clear();
   heap.dumpFreeStats();
   Con::removeConsumer(collectLine);
   const std::vector<std::string> expected = {
      "Size: 16 - Free blocks: 2  Max Depth: 2  Min Depth: 2  Average Depth: 2",
      "Size: 64 - Free blocks: 1  Max Depth: 1  Min Depth: 1  Average Depth: 1",
      "Size: -1 - Free blocks: 1  Max Depth: 2  Min Depth: 2  Average Depth: 2",
      "Total free blocks: 4  Max Depth: 2  Min Depth: 1  Average Depth: 1.75",
   };
   EXPECT_EQ(sLines, expected);
}

// ---------------------------------------------------------------------------------------------
// The program's heap

#ifdef VELMAR_SYSTEM_ALLOCATOR
#define SKIP_WITH_SYSTEM_ALLOCATOR() GTEST_SKIP() << "built with the system allocator: operator new is not the engine heap's"
#else
#define SKIP_WITH_SYSTEM_ALLOCATOR()
#endif

TEST(EngineHeapTest, ServesOperatorNewAndMalloc)
{
   SKIP_WITH_SYSTEM_ALLOCATOR();
   int* one = new int(5);
   EXPECT_EQ(MemoryManager::blockState(one), U32(MemoryManager::NewBlock));
   char* many = new char[17];
   // 17 bytes round up to 32; a best-fit free block that leaves too little to split off (what
   // earlier allocations of the program left behind) is handed out whole.
   const U32 payload = MemoryManager::payloadSize(many);
   EXPECT_TRUE(payload == 32u || payload == 48u) << payload;
   void* m = Memory::malloc(1);
   EXPECT_EQ(MemoryManager::blockState(m), U32(MemoryManager::MallocBlock));
   void* empty1 = ::operator new(0);
   void* empty2 = ::operator new(0);
   EXPECT_NE(empty1, nullptr);
   EXPECT_NE(empty1, empty2);
   EXPECT_EQ(Memory::malloc(0), nullptr);
   ::operator delete(empty1);
   ::operator delete(empty2);
   Memory::free(m);
   delete[] many;
   delete one;
   EXPECT_EQ(MemoryManager::engine().verify(), nullptr);
}

TEST(EngineHeapTest, AlignedNew)
{
   struct alignas(64) Line
   {
      U8 bytes[64];
   };
   struct alignas(256) Wide
   {
      U8 bytes[300];
   };
   Line* lines = new Line[5];
   Wide* wide = new Wide;
   Line* single = new (std::nothrow) Line;
   EXPECT_EQ(reinterpret_cast<uintptr_t>(lines) % 64, 0u);
   EXPECT_EQ(reinterpret_cast<uintptr_t>(wide) % 256, 0u);
   EXPECT_EQ(reinterpret_cast<uintptr_t>(single) % 64, 0u);
   std::memset(lines, 1, sizeof(Line) * 5);
   std::memset(wide, 2, sizeof(Wide));
   delete single;
   delete wide;
   delete[] lines;
#ifndef VELMAR_SYSTEM_ALLOCATOR
   EXPECT_EQ(MemoryManager::engine().verify(), nullptr);
#endif
}

TEST(EngineHeapTest, FreeMemoryDumpFromScript)
{
   StringTableImpl::create();
   Con::init();
   Con::addConsumer(collectLine);
   sLines.clear();
   Con::executef(1, "FreeMemoryDump");
   Con::removeConsumer(collectLine);
   Con::shutdown();
   ASSERT_FALSE(sLines.empty());
   EXPECT_EQ(sLines.back().rfind("Total free blocks: ", 0), 0u);
#ifndef VELMAR_SYSTEM_ALLOCATOR
   EXPECT_EQ(sLines.size(), 1u + std::count_if(sLines.begin(), sLines.end(), [](const std::string& line) {
                               return line.rfind("Size: ", 0) == 0;
                            }));
#endif
}

/// Threads allocate, resize and free blocks of mixed sizes through every entry point; each block
/// carries a pattern of its owner and serial number that is checked before it is resized or freed.
TEST(EngineHeapTest, ThreadsKeepEveryBlockIntact)
{
   const U32 ThreadCount = 8;
   const U32 Steps = 30000;
   std::atomic<U32> damaged{0};
   auto worker = [&](U32 thread) {
      struct Live
      {
         U8* ptr;
         size_t size;
         U8 fill;
         bool fromNew;
      };
      std::vector<Live> live;
      std::mt19937 rng(thread * 7919 + 1);
      auto randomSize = [&] { return size_t(16) << (rng() % 13) | (rng() % 1024); };
      auto fill = [&](Live& l, U32 serial) {
         l.fill = U8(thread * 31 + serial);
         std::memset(l.ptr, l.fill, l.size);
      };
      auto check = [&](const Live& l) {
         for (size_t i = 0; i < l.size; i++)
            if (l.ptr[i] != l.fill)
            {
               damaged++;
               return;
            }
      };
      auto release = [](const Live& l) {
         if (l.fromNew)
            delete[] l.ptr;
         else
            Memory::free(l.ptr);
      };
      for (U32 step = 0; step < Steps; step++)
      {
         const U32 op = rng() % 8;
         if (op < 4 || live.empty())
         {
            const size_t size = randomSize();
            const bool fromNew = op & 1;
            Live l{fromNew ? new U8[size] : static_cast<U8*>(Memory::malloc(size)), size, 0, fromNew};
            fill(l, step);
            live.push_back(l);
            continue;
         }
         const size_t i = rng() % live.size();
         check(live[i]);
         if (op < 7 || live[i].fromNew)
         {
            release(live[i]);
            live[i] = live.back();
            live.pop_back();
         }
         else
         {
            const size_t size = randomSize();
            live[i].ptr = static_cast<U8*>(Memory::realloc(live[i].ptr, size));
            live[i].size = getMin(live[i].size, size);
            check(live[i]);
            live[i].size = size;
            fill(live[i], step);
         }
      }
      for (const Live& l : live)
      {
         check(l);
         release(l);
      }
   };
   runThreads(ThreadCount, worker);
   EXPECT_EQ(damaged.load(), 0u);
#ifndef VELMAR_SYSTEM_ALLOCATOR
   EXPECT_EQ(MemoryManager::engine().verify(), nullptr);
#endif
}

// ---------------------------------------------------------------------------------------------
// Running out of memory: the helper program exhausts memory as told and must end with the
// alert on stderr and exit code -1.

struct Exhausted
{
   int status;
   std::string output;
   std::filesystem::path dir;
   std::string log;
};

/// Runs the helper in a fresh directory; the output is stdout and stderr together.
Exhausted runExhaust(const char* mode)
{
   Exhausted result{-1, "", std::filesystem::temp_directory_path() /
                               ("velmar_exhaust_" + std::to_string(getpid()) + "_" + mode), ""};
   std::filesystem::create_directories(result.dir);
   const std::string command = "cd '" + result.dir.string() + "' && " VELMAR_BINARY_DIR
                               "/tests/platform/memoryExhaust " + mode + " 2>&1";
   FILE* pipe = popen(command.c_str(), "r");
   if (!pipe)
      return result;
   char buffer[256];
   while (size_t n = fread(buffer, 1, sizeof(buffer), pipe))
      result.output.append(buffer, n);
   result.status = pclose(pipe);
   std::ifstream log(result.dir / "console.log");
   result.log.assign(std::istreambuf_iterator<char>(log), std::istreambuf_iterator<char>());
   std::filesystem::remove_all(result.dir);
   return result;
}

void expectOutOfMemoryEnd(const Exhausted& run, const char* mode)
{
   EXPECT_NE(run.log.find(std::string("Exhausting memory: ") + mode), std::string::npos) << run.log;
   ASSERT_TRUE(WIFEXITED(run.status)) << run.output;
   EXPECT_EQ(WEXITSTATUS(run.status), 255) << run.output;
   EXPECT_NE(run.output.find("Velmar Memory Error: Error allocating memory. Shutting down.\n"), std::string::npos)
      << run.output;
   EXPECT_EQ(run.output.find("survived"), std::string::npos) << run.output;
}

TEST(OutOfMemoryTest, RequestOf4GiBEndsTheProcess)
{
   expectOutOfMemoryEnd(runExhaust("huge"), "huge");
}

TEST(OutOfMemoryTest, RefusedPageEndsTheProcess)
{
#if defined(__SANITIZE_ADDRESS__)
   GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
   GTEST_SKIP() << "the address sanitizer needs more address space than the limit allows";
#endif
#endif
   expectOutOfMemoryEnd(runExhaust("limit"), "limit");
}
} // namespace
