// MemoryManager: the engine's heap, behind every operator new and Memory::malloc of the program.
//
// Large pages (at least 8 MiB) come from the C library and are never given back while the
// program runs. Each page is carved into blocks that sit back to back, each with a 16-byte
// header just before the memory handed out, so every handed-out address is 16-byte aligned.
// Free blocks are kept in a red-black tree keyed by payload size with one FIFO list of blocks per
// size: a request takes the smallest size that fits (best fit), the oldest free block of that
// size first, and a freed block merges with free neighbours in its page. One re-entrant lock
// inside the heap (constant-initialised: nothing to create or allocate) makes the heap safe for
// the few other threads.
//
// The program's heap is one constant-initialised instance (operator new runs before main);
// tests make their own instances to look at exact block layouts.
#pragma once

#include "platform/types.h"
#include <atomic>
#include <mutex>

class MemoryManager
{
public:
   /// What a block holds; bit 0 means allocated.
   enum BlockState : U32
   {
      FreeBlock = 0,
      NewBlock = 1,    // from operator new
      MallocBlock = 3, // from the malloc-style call
   };

   /// The largest request in bytes; anything larger fails like a refused page.
   static const size_t MaxRequest = 0xFFFFFFF0u;

   /// Free-block statistics over twenty size classes: class i holds free sizes up to 16 << i,
   /// the last every larger size. Depths count from the tree's root at 1.
   struct FreeStats
   {
      static const U32 ClassCount = 20;
      struct SizeClass
      {
         S32 size; // upper bound of the class in bytes, -1 for the last
         S32 blocks;
         S32 depthSum; // sum of depth x blocks
         S32 maxDepth;
         S32 minDepth; // 1000 while the class is empty
      };
      SizeClass classes[ClassCount];
   };

   /// Empty: the tree is the nil node alone (black, its own parent and children).
   constexpr MemoryManager() : mNil{0, 1, &mNil, {&mNil, &mNil}, nullptr, nullptr}, mRoot(&mNil) {}
   MemoryManager(const MemoryManager&) = delete;
   MemoryManager& operator=(const MemoryManager&) = delete;

   /// The program's heap.
   static MemoryManager& engine();

   /// A block of at least size bytes, null for size 0. A refused page ends the process.
   void* alloc(size_t size, BlockState kind);
   /// Frees a block of this heap; null is ignored.
   void free(void* ptr);
   /// Resizes a block: in place when it shrinks or its next neighbour is free and large enough,
   /// else moved. Size 0 frees and returns null; a null pointer allocates.
   void* reallocBlock(void* ptr, size_t size);

   /// operator new with an alignment above 16: the address is aligned inside a larger block and
   /// the 16 bytes before it lead back to the block. Free it only with freeAligned.
   void* allocAligned(size_t size, size_t align);
   void freeAligned(void* ptr);

   /// Gathers the free-block statistics (under the lock).
   void collectFreeStats(FreeStats& stats);
   /// Prints the free-block statistics to the console.
   void dumpFreeStats();

   /// Blocks handed out since the start (allocations and moving resizes), for benchmarks that
   /// show a steady state allocates nothing.
   U64 getBlocksAllocated() const { return mBlocksAllocated; }

   // Inspection, for tests.
   static U32 payloadSize(const void* ptr);
   static U32 blockState(const void* ptr);
   /// The payload of the next block in address order within the page, or null for the last.
   static void* nextBlock(const void* ptr);
   /// The C-library allocation size (page header included) of the page that holds ptr; 0 if
   /// ptr is in none of this heap's pages.
   size_t pageSizeOf(const void* ptr);
   /// Number of distinct free sizes, that is tree nodes.
   U32 freeSizeCount();
   /// Checks pages, address chains, size lists and the tree; null when all hold, else what broke.
   const char* verify();
   /// Gives every page back to the C library and starts empty; for heaps that tests make.
   void releasePages();

   /// The out-of-memory end: alert, flushed log, exit code -1.
   [[noreturn]] static void outOfMemory();

   struct Block; // the 16-byte header before each payload
   struct Page;  // the 32-byte header of each C-library allocation

private:

   /// One distinct free size: its place in the tree and its FIFO list of free blocks.
   struct TreeNode
   {
      U32 size;
      U32 color;          // 1 black, 0 red
      TreeNode* parent;   // also the link of the node pool
      TreeNode* child[2]; // left (smaller sizes), right (larger sizes)
      Block* first;
      Block* last;
   };

   /// Re-entrant for the thread that holds it: the out-of-memory alert may allocate while it is
   /// held. Taking a free lock is one atomic exchange. The heap holds it for a few hundred
   /// instructions, so the first waiter spins on it (yielding its time slice after a while);
   /// further waiters sleep in the queue behind it, and the next one is woken only when the
   /// spinner, now the holder, lets the lock go.
   class Lock
   {
   public:
      void enter();
      void leave();

   private:
      void wait();

      // Three cache lines: the word that waiters read, what the holder alone writes, and the
      // queue, so that neither the holder nor the sleepers take a line from the others.
      alignas(64) std::atomic<U32> mHeld{0};
      alignas(64) std::atomic<const void*> mOwner{nullptr}; // the holder's marker, null while free
      U32 mDepth = 0;                   // entries by the owner, written by it alone
      bool mQueueHeld = false;          // the owner came through the queue
      alignas(64) std::mutex mQueue;    // held by the spinning waiter, then while it holds the lock
   };
   class Locked;

   Block* allocBlock(U32 size, BlockState kind);
   void freeBlock(Block* block);
   Page* newPage(size_t dataSize);
   Block* newPageBlock(size_t size);
   void splitBlock(Block* block, U32 size);
   Block* findBestFit(U32 size);
   /// Files a free block under its payload size, which is passed in so that the walk does not
   /// wait for the header that was just written.
   void treeInsert(Block* block, U32 size);
   void treeRemove(Block* block);
   TreeNode* takeNode();
   /// Links a new node in as a red leaf below parent (nil for the root) and rebalances.
   void insertNode(TreeNode* node, TreeNode* parent);
   void deleteNode(TreeNode* node);
   /// Turns x down towards side (0 left, 1 right); its child on the other side takes its place.
   void rotate(TreeNode* x, U32 side);
   void insertFixup(TreeNode* z);
   void deleteFixup(TreeNode* x);
   void transplant(TreeNode* u, TreeNode* v);
   TreeNode* minimum(TreeNode* x) const;
   /// Grows block over its next neighbour, a free block already out of the tree; returns the
   /// new payload size.
   U32 absorbNext(Block* block);
   U32 countNodes(const TreeNode* node) const;
   void countNode(const TreeNode* node, S32 depth, FreeStats& stats) const;
   const char* verifyTree(const TreeNode* node, U32 low, U32 high, S32& blackHeight,
                          U32& blocks) const;

   // The lock has cache lines of its own: threads waiting on it do not slow the holder's work
   // on the heap's fields.
   alignas(64) Lock mLock;
   alignas(64) TreeNode mNil;     // stands for every empty child and the root's parent
   TreeNode* mRoot;
   TreeNode* mNodePool = nullptr; // spare nodes linked through parent
   Page* mPages = nullptr;        // newest first
   U64 mBlocksAllocated = 0;
};
