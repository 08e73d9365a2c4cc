// The engine heap: pages, blocks, the tree of free sizes, statistics and the out-of-memory end.
#include "platform/memoryManager.h"
#include "console/console.h"
#include "platform/platform.h"
#include <cstdlib>
#include <cstring>
#include <thread>

// Fails the build unless the object is initialised at compile time: operator new may run before
// any dynamic initialiser.
#if defined(__clang__)
#define VELMAR_CONSTINIT [[clang::require_constant_initialization]]
#else
#define VELMAR_CONSTINIT __constinit
#endif

namespace
{
const U32 BlockAlign = 16;
const size_t MinPageData = 8u << 20; // data area of a block page, its first block's header included
const size_t NodePageData = 64u << 10;
const U32 LockSpins = 1000; // reads of the lock word before the spinning waiter yields instead
const U32 MaxBackoff = 64;  // pauses (about 30 ns each) between two reads
const U32 Red = 0;
const U32 Black = 1;
/// Not a block state: marks the 16 bytes before an over-aligned address (see allocAligned).
const U32 AlignedMark = 0x80000000u;

/// Lets the other hyper-thread run while this one waits for the lock.
inline void cpuRelax()
{
#if defined(__x86_64__) || defined(__i386__)
   __builtin_ia32_pause();
#endif
}

/// Its address tells the threads apart for the lock's owner check.
thread_local U8 tThreadMarker;

inline U32 roundToBlock(size_t size) { return U32((size + BlockAlign - 1) & ~size_t(BlockAlign - 1)); }

VELMAR_CONSTINIT MemoryManager sEngineHeap;
} // namespace

/// Block header, 16 bytes right before the payload. The address links are distances within the
/// page, so the header stays 16 bytes with 64-bit pointers.
struct MemoryManager::Block
{
   U32 nextOffset; // bytes from this header to the next block's; 0 for the last in the page
   U32 prevOffset; // bytes back to the previous block's header; 0 for the first
   U32 size;       // payload bytes, a multiple of 16
   U32 state;      // BlockState

   U8* payload() { return reinterpret_cast<U8*>(this + 1); }
   Block* next() { return nextOffset ? reinterpret_cast<Block*>(reinterpret_cast<U8*>(this) + nextOffset) : nullptr; }
   Block* prev() { return prevOffset ? reinterpret_cast<Block*>(reinterpret_cast<U8*>(this) - prevOffset) : nullptr; }
   static Block* of(const void* payload)
   {
      return reinterpret_cast<Block*>(const_cast<U8*>(static_cast<const U8*>(payload))) - 1;
   }
};
static_assert(sizeof(MemoryManager::Block) == 16, "block header is 16 bytes");

/// One C-library allocation: this header, then the data area.
struct MemoryManager::Page
{
   size_t size;       // bytes of the allocation, header included
   Page* next;        // the next older page
   Block* firstBlock; // null for a page of tree nodes
   U8* dataStart;
};
static_assert(sizeof(MemoryManager::Page) == 32, "page header is 32 bytes");
static_assert(alignof(std::max_align_t) >= 16, "the C library's blocks must be 16-byte aligned");

namespace
{
/// The first 16 bytes of a free block's payload: its neighbours in the FIFO list of its size.
/// The ends of a list point at the list's tree node instead, tagged with bit 0 (nodes and blocks
/// are at least 16-byte aligned), so a block finds its node without a search.
struct FreeLinks
{
   uintptr_t next;
   uintptr_t prev;
};
inline bool isNodeLink(uintptr_t link) { return link & 1; }
} // namespace

inline void MemoryManager::Lock::enter()
{
   const void* self = &tThreadMarker;
   // Only this thread stores its own marker, so seeing it means this thread holds the lock.
   if (mOwner.load(std::memory_order_relaxed) == self)
   {
      mDepth++;
      return;
   }
   // Reading first leaves the line with the holder when the lock is taken.
   if (mHeld.load(std::memory_order_relaxed) || mHeld.exchange(1, std::memory_order_acquire))
      wait();
   mOwner.store(self, std::memory_order_relaxed);
   mDepth = 1;
}

void MemoryManager::Lock::wait()
{
   mQueue.lock();
   // Read the lock word more and more rarely (up to every MaxBackoff pauses): each read takes
   // its line from the holder, which writes it twice per heap call.
   U32 backoff = 1;
   for (U32 spin = 0; mHeld.load(std::memory_order_relaxed) || mHeld.exchange(1, std::memory_order_acquire); spin++)
   {
      if (spin < LockSpins)
      {
         for (U32 i = 0; i < backoff; i++)
            cpuRelax();
         backoff = getMin(backoff * 2, MaxBackoff);
      }
      else
         std::this_thread::yield();
   }
   // The queue is let go after the lock, so waking the next waiter is not part of the heap's work.
   mQueueHeld = true;
}

inline void MemoryManager::Lock::leave()
{
   if (--mDepth)
      return;
   const bool queueHeld = mQueueHeld;
   mQueueHeld = false;
   mOwner.store(nullptr, std::memory_order_relaxed);
   mHeld.store(0, std::memory_order_release);
   if (queueHeld)
      mQueue.unlock();
}

/// Holds the heap's lock for a scope.
class MemoryManager::Locked
{
public:
   explicit Locked(Lock& lock) : mLock(lock) { mLock.enter(); }
   ~Locked() { mLock.leave(); }
   Locked(const Locked&) = delete;
   Locked& operator=(const Locked&) = delete;

private:
   Lock& mLock;
};

MemoryManager& MemoryManager::engine() { return sEngineHeap; }

// ---------------------------------------------------------------------------------------------
// Allocation, free, resize

void* MemoryManager::alloc(size_t size, BlockState kind)
{
   if (!size)
      return nullptr;
   if (size > MaxRequest)
      outOfMemory();
   Locked locked(mLock);
   return allocBlock(roundToBlock(size), kind)->payload();
}

void MemoryManager::free(void* ptr)
{
   if (!ptr)
      return;
   Locked locked(mLock);
   freeBlock(Block::of(ptr));
}

void* MemoryManager::reallocBlock(void* ptr, size_t size)
{
   if (!size)
   {
      free(ptr);
      return nullptr;
   }
   if (!ptr)
      return alloc(size, NewBlock);
   if (size > MaxRequest)
      outOfMemory();

   const U32 rounded = roundToBlock(size);
   Block* block = Block::of(ptr);
   Locked locked(mLock);
   if (rounded == block->size)
      return ptr;
   Block* next = block->next();
   if (next && next->state == FreeBlock && size_t(block->size) + sizeof(Block) + next->size >= rounded)
   {
      treeRemove(next);
      absorbNext(block);
      splitBlock(block, rounded);
      return ptr;
   }
   if (rounded < block->size)
   {
      splitBlock(block, rounded);
      return ptr;
   }
   Block* moved = allocBlock(rounded, BlockState(block->state));
   std::memcpy(moved->payload(), ptr, block->size);
   freeBlock(block);
   return moved->payload();
}

/// The heap's lock is held. size is rounded.
inline MemoryManager::Block* MemoryManager::allocBlock(U32 size, BlockState kind)
{
   Block* block = findBestFit(size);
   if (!block)
      block = newPageBlock(size);
   splitBlock(block, size);
   block->state = kind;
   mBlocksAllocated++;
   return block;
}

/// The heap's lock is held.
inline void MemoryManager::freeBlock(Block* block)
{
   block->state = FreeBlock;
   U32 size = block->size;
   Block* next = block->next();
   if (next && next->state == FreeBlock)
   {
      treeRemove(next);
      size = absorbNext(block);
   }
   Block* prev = block->prev();
   if (prev && prev->state == FreeBlock)
   {
      treeRemove(prev);
      size = absorbNext(prev);
      block = prev;
   }
   treeInsert(block, size);
}

void* MemoryManager::allocAligned(size_t size, size_t align)
{
   if (align <= BlockAlign)
      return alloc(size ? size : 1, NewBlock);
   if (align > MaxRequest || size > MaxRequest - align)
      outOfMemory();
   // The payload starts 16-byte aligned, so the aligned address lies at most align - 16 bytes in.
   U8* base = static_cast<U8*>(alloc(size + align - BlockAlign, NewBlock));
   const uintptr_t mask = uintptr_t(align) - 1;
   U8* aligned = reinterpret_cast<U8*>((reinterpret_cast<uintptr_t>(base) + mask) & ~mask);
   if (aligned != base)
   {
      Block* mark = Block::of(aligned);
      mark->nextOffset = 0;
      mark->prevOffset = U32(aligned - base);
      mark->size = 0;
      mark->state = AlignedMark;
   }
   return aligned;
}

void MemoryManager::freeAligned(void* ptr)
{
   if (!ptr)
      return;
   const Block* mark = Block::of(ptr);
   free(mark->state == AlignedMark ? static_cast<U8*>(ptr) - mark->prevOffset : ptr);
}

// ---------------------------------------------------------------------------------------------
// Pages and blocks

MemoryManager::Page* MemoryManager::newPage(size_t dataSize)
{
   const size_t total = dataSize + sizeof(Page);
   Page* page = static_cast<Page*>(std::malloc(total));
   if (!page)
      outOfMemory();
   page->size = total;
   page->next = mPages;
   page->firstBlock = nullptr;
   page->dataStart = reinterpret_cast<U8*>(page + 1);
   mPages = page;
   return page;
}

MemoryManager::Block* MemoryManager::newPageBlock(size_t size)
{
   const size_t dataSize = getMax(size + sizeof(Block), MinPageData);
   Page* page = newPage(dataSize);
   Block* block = reinterpret_cast<Block*>(page->dataStart);
   block->nextOffset = 0;
   block->prevOffset = 0;
   block->size = U32(dataSize - sizeof(Block));
   block->state = FreeBlock;
   page->firstBlock = block;
   return block;
}

inline void MemoryManager::splitBlock(Block* block, U32 size)
{
   // A remainder of only a header and 16 bytes or less would leave a free block too small to
   // hold its list links; the block is handed out whole instead.
   if (size_t(block->size) < size_t(size) + 2 * sizeof(Block))
      return;
   const U32 step = size + U32(sizeof(Block));
   const U32 restSize = block->size - step;
   Block* rest = reinterpret_cast<Block*>(block->payload() + size);
   rest->size = restSize;
   rest->state = FreeBlock;
   rest->prevOffset = step;
   rest->nextOffset = block->nextOffset ? block->nextOffset - step : 0;
   if (Block* after = rest->next())
      after->prevOffset = rest->nextOffset;
   block->size = size;
   block->nextOffset = step;
   treeInsert(rest, restSize);
}

inline U32 MemoryManager::absorbNext(Block* block)
{
   Block* next = block->next();
   const U32 size = block->size + next->size + U32(sizeof(Block));
   block->size = size;
   block->nextOffset = next->nextOffset ? block->nextOffset + next->nextOffset : 0;
   if (Block* after = block->next())
      after->prevOffset = block->nextOffset;
   return size;
}

// ---------------------------------------------------------------------------------------------
// Free blocks: size lists and the tree of sizes

inline MemoryManager::Block* MemoryManager::findBestFit(U32 size)
{
   TreeNode* candidate = nullptr;
   for (TreeNode* x = mRoot; x != &mNil;)
   {
      if (x->size == size)
      {
         candidate = x;
         break;
      }
      if (x->size > size)
      {
         candidate = x;
         x = x->child[0];
      }
      else
         x = x->child[1];
   }
   if (!candidate)
      return nullptr;
   Block* block = candidate->first;
   treeRemove(block);
   return block;
}

inline void MemoryManager::treeInsert(Block* block, U32 size)
{
   // One walk finds the size's node or the leaf position for a new one.
   TreeNode* parent = &mNil;
   TreeNode* node = mRoot;
   while (node != &mNil && node->size != size)
   {
      parent = node;
      node = node->child[size >= node->size];
   }
   if (node == &mNil)
   {
      node = takeNode();
      node->size = size;
      node->first = nullptr;
      node->last = nullptr;
      insertNode(node, parent);
   }
   FreeLinks& links = *reinterpret_cast<FreeLinks*>(block->payload());
   const uintptr_t nodeLink = reinterpret_cast<uintptr_t>(node) | 1;
   links.next = nodeLink;
   if (node->last)
   {
      links.prev = reinterpret_cast<uintptr_t>(node->last);
      reinterpret_cast<FreeLinks*>(node->last->payload())->next = reinterpret_cast<uintptr_t>(block);
   }
   else
   {
      links.prev = nodeLink;
      node->first = block;
   }
   node->last = block;
}

inline void MemoryManager::treeRemove(Block* block)
{
   const FreeLinks& links = *reinterpret_cast<FreeLinks*>(block->payload());
   TreeNode* node = nullptr;
   Block* const next = isNodeLink(links.next) ? nullptr : reinterpret_cast<Block*>(links.next);
   Block* const prev = isNodeLink(links.prev) ? nullptr : reinterpret_cast<Block*>(links.prev);
   if (prev)
      reinterpret_cast<FreeLinks*>(prev->payload())->next = links.next;
   else
   {
      node = reinterpret_cast<TreeNode*>(links.prev & ~uintptr_t(1));
      node->first = next;
   }
   if (next)
      reinterpret_cast<FreeLinks*>(next->payload())->prev = links.prev;
   else
   {
      node = reinterpret_cast<TreeNode*>(links.next & ~uintptr_t(1));
      node->last = prev;
   }
   if (node && !node->first)
   {
      deleteNode(node);
      node->parent = mNodePool;
      mNodePool = node;
   }
}

inline MemoryManager::TreeNode* MemoryManager::takeNode()
{
   if (!mNodePool)
   {
      Page* page = newPage(NodePageData);
      TreeNode* nodes = reinterpret_cast<TreeNode*>(page->dataStart);
      const size_t count = NodePageData / sizeof(TreeNode);
      for (size_t i = 0; i < count; i++)
         nodes[i].parent = i + 1 < count ? &nodes[i + 1] : nullptr;
      mNodePool = nodes;
   }
   TreeNode* node = mNodePool;
   mNodePool = node->parent;
   return node;
}

// Red-black insertion and deletion. Deletion moves nodes instead of copying keys between them,
// so a node stays with its size list and the lists' end links stay valid.

inline void MemoryManager::insertNode(TreeNode* z, TreeNode* y)
{
   z->parent = y;
   if (y == &mNil)
      mRoot = z;
   else
      y->child[z->size >= y->size] = z;
   z->child[0] = &mNil;
   z->child[1] = &mNil;
   z->color = Red;
   insertFixup(z);
}

// The fix-ups below handle both mirror images at once: side is the side of the parent (insertion)
// or of x (deletion) below its own parent, 0 for left; 1 - side is the other.

void MemoryManager::insertFixup(TreeNode* z)
{
   while (z->parent->color == Red)
   {
      TreeNode* grand = z->parent->parent;
      const U32 side = z->parent == grand->child[0] ? 0 : 1;
      TreeNode* uncle = grand->child[1 - side];
      if (uncle->color == Red)
      {
         z->parent->color = Black;
         uncle->color = Black;
         grand->color = Red;
         z = grand;
         continue;
      }
      if (z == z->parent->child[1 - side])
      {
         z = z->parent;
         rotate(z, side);
      }
      z->parent->color = Black;
      z->parent->parent->color = Red;
      rotate(z->parent->parent, 1 - side);
   }
   mRoot->color = Black;
}

void MemoryManager::deleteNode(TreeNode* z)
{
   TreeNode* y = z;
   U32 removedColor = y->color;
   TreeNode* x;
   if (z->child[0] == &mNil)
   {
      x = z->child[1];
      transplant(z, x);
   }
   else if (z->child[1] == &mNil)
   {
      x = z->child[0];
      transplant(z, x);
   }
   else
   {
      y = minimum(z->child[1]);
      removedColor = y->color;
      x = y->child[1];
      if (y->parent == z)
         x->parent = y;
      else
      {
         transplant(y, x);
         y->child[1] = z->child[1];
         y->child[1]->parent = y;
      }
      transplant(z, y);
      y->child[0] = z->child[0];
      y->child[0]->parent = y;
      y->color = z->color;
   }
   if (removedColor == Black)
      deleteFixup(x);
}

void MemoryManager::deleteFixup(TreeNode* x)
{
   while (x != mRoot && x->color == Black)
   {
      const U32 side = x == x->parent->child[0] ? 0 : 1;
      TreeNode* w = x->parent->child[1 - side];
      if (w->color == Red)
      {
         w->color = Black;
         x->parent->color = Red;
         rotate(x->parent, side);
         w = x->parent->child[1 - side];
      }
      if (w->child[side]->color == Black && w->child[1 - side]->color == Black)
      {
         w->color = Red;
         x = x->parent;
         continue;
      }
      if (w->child[1 - side]->color == Black)
      {
         w->child[side]->color = Black;
         w->color = Red;
         rotate(w, 1 - side);
         w = x->parent->child[1 - side];
      }
      w->color = x->parent->color;
      x->parent->color = Black;
      w->child[1 - side]->color = Black;
      rotate(x->parent, side);
      x = mRoot;
   }
   x->color = Black;
}

inline void MemoryManager::rotate(TreeNode* x, U32 side)
{
   TreeNode* y = x->child[1 - side];
   x->child[1 - side] = y->child[side];
   if (y->child[side] != &mNil)
      y->child[side]->parent = x;
   transplant(x, y);
   y->child[side] = x;
   x->parent = y;
}

inline void MemoryManager::transplant(TreeNode* u, TreeNode* v)
{
   if (u->parent == &mNil)
      mRoot = v;
   else
      u->parent->child[u == u->parent->child[0] ? 0 : 1] = v;
   v->parent = u->parent;
}

inline MemoryManager::TreeNode* MemoryManager::minimum(TreeNode* x) const
{
   while (x->child[0] != &mNil)
      x = x->child[0];
   return x;
}

// ---------------------------------------------------------------------------------------------
// Statistics

void MemoryManager::countNode(const TreeNode* node, S32 depth, FreeStats& stats) const
{
   if (node == &mNil)
      return;
   U32 index = 0;
   while (index + 1 < FreeStats::ClassCount && (U32(BlockAlign) << index) < node->size)
      index++;
   S32 blocks = 0;
   for (const Block* b = node->first; b;)
   {
      blocks++;
      const uintptr_t next = reinterpret_cast<const FreeLinks*>(b + 1)->next;
      b = isNodeLink(next) ? nullptr : reinterpret_cast<const Block*>(next);
   }
   FreeStats::SizeClass& c = stats.classes[index];
   c.blocks += blocks;
   c.depthSum += depth * blocks;
   c.maxDepth = getMax(c.maxDepth, depth);
   c.minDepth = getMin(c.minDepth, depth);
   countNode(node->child[0], depth + 1, stats);
   countNode(node->child[1], depth + 1, stats);
}

void MemoryManager::collectFreeStats(FreeStats& stats)
{
   for (U32 i = 0; i < FreeStats::ClassCount; i++)
      stats.classes[i] = {i + 1 < FreeStats::ClassCount ? S32(BlockAlign << i) : -1, 0, 0, 0, 1000};
   Locked locked(mLock);
   countNode(mRoot, 1, stats);
}

void MemoryManager::dumpFreeStats()
{
   // Gathered under the heap's lock, printed after it: printing may allocate and take the
   // console's own lock.
   FreeStats stats;
   collectFreeStats(stats);
   S32 blocks = 0, depthSum = 0, maxDepth = 0, minDepth = 1000;
   for (const FreeStats::SizeClass& c : stats.classes)
   {
      if (!c.blocks)
         continue;
      Con::printf("Size: %d - Free blocks: %d  Max Depth: %d  Min Depth: %d  Average Depth: %g",
                  c.size, c.blocks, c.maxDepth, c.minDepth, F64(c.depthSum) / F64(c.blocks));
      blocks += c.blocks;
      depthSum += c.depthSum;
      maxDepth = getMax(maxDepth, c.maxDepth);
      minDepth = getMin(minDepth, c.minDepth);
   }
   // With no free block the average is 0/0, printed as the C library prints a NaN.
   Con::printf("Total free blocks: %d  Max Depth: %d  Min Depth: %d  Average Depth: %g", blocks,
               maxDepth, minDepth, F64(depthSum) / F64(blocks));
}

// ---------------------------------------------------------------------------------------------
// Inspection

U32 MemoryManager::payloadSize(const void* ptr) { return Block::of(ptr)->size; }
U32 MemoryManager::blockState(const void* ptr) { return Block::of(ptr)->state; }

void* MemoryManager::nextBlock(const void* ptr)
{
   Block* next = Block::of(ptr)->next();
   return next ? next->payload() : nullptr;
}

size_t MemoryManager::pageSizeOf(const void* ptr)
{
   Locked locked(mLock);
   const U8* p = static_cast<const U8*>(ptr);
   for (const Page* page = mPages; page; page = page->next)
   {
      const U8* start = reinterpret_cast<const U8*>(page);
      if (p >= start && p < start + page->size)
         return page->size;
   }
   return 0;
}

U32 MemoryManager::countNodes(const TreeNode* node) const
{
   return node == &mNil ? 0 : 1 + countNodes(node->child[0]) + countNodes(node->child[1]);
}

U32 MemoryManager::freeSizeCount()
{
   Locked locked(mLock);
   return countNodes(mRoot);
}

const char* MemoryManager::verify()
{
   Locked locked(mLock);
   U32 freeInPages = 0;
   for (Page* page = mPages; page; page = page->next)
   {
      Block* block = page->firstBlock;
      if (!block)
         continue;
      if (reinterpret_cast<U8*>(block) != page->dataStart || block->prevOffset)
         return "first block is not at the page's data start";
      const U8* pageEnd = reinterpret_cast<U8*>(page) + page->size;
      bool prevFree = false;
      for (; block; block = block->next())
      {
         if (block->size < BlockAlign || block->size % BlockAlign)
            return "block size is not a positive multiple of 16";
         if (block->state != FreeBlock && block->state != NewBlock && block->state != MallocBlock)
            return "block state is not free, new or malloc";
         if (block->payload() + block->size > pageEnd)
            return "block runs past its page";
         const bool isFree = block->state == FreeBlock;
         if (isFree && prevFree)
            return "two free blocks are neighbours";
         prevFree = isFree;
         freeInPages += isFree;
         if (!block->nextOffset && block->payload() + block->size != pageEnd)
            return "last block does not end at the page's end";
         if (block->nextOffset && (block->nextOffset != block->size + sizeof(Block) ||
                                   block->next()->prevOffset != block->nextOffset))
            return "address chain is inconsistent";
      }
   }
   if (mRoot->color != Black || mNil.color != Black)
      return "root is not black";
   S32 blackHeight = 0;
   U32 freeInTree = 0;
   if (const char* problem = verifyTree(mRoot, 0, U32_MAX, blackHeight, freeInTree))
      return problem;
   if (freeInTree != freeInPages)
      return "size lists and pages disagree on the number of free blocks";
   return nullptr;
}

const char* MemoryManager::verifyTree(const TreeNode* node, U32 low, U32 high, S32& blackHeight,
                                      U32& blocks) const
{
   if (node == &mNil)
   {
      blackHeight = 1;
      return nullptr;
   }
   if (node->size < low || node->size > high)
      return "tree is out of size order";
   if (node->color == Red && (node->child[0]->color == Red || node->child[1]->color == Red))
      return "red node has a red child";
   if ((node->child[0] != &mNil && node->child[0]->parent != node) ||
       (node->child[1] != &mNil && node->child[1]->parent != node))
      return "parent link is wrong";
   if (!node->first || !node->last)
      return "tree node has an empty size list";
   const uintptr_t nodeLink = reinterpret_cast<uintptr_t>(node) | 1;
   uintptr_t expectPrev = nodeLink;
   for (Block* b = node->first; b;)
   {
      const FreeLinks& links = *reinterpret_cast<const FreeLinks*>(b->payload());
      if (b->state != FreeBlock || b->size != node->size || links.prev != expectPrev)
         return "size list is inconsistent";
      blocks++;
      expectPrev = reinterpret_cast<uintptr_t>(b);
      if (isNodeLink(links.next))
      {
         if (links.next != nodeLink || b != node->last)
            return "size list does not end at its node";
         break;
      }
      b = reinterpret_cast<Block*>(links.next);
   }
   S32 leftHeight = 0, rightHeight = 0;
   if (const char* problem = verifyTree(node->child[0], low, node->size - 1, leftHeight, blocks))
      return problem;
   if (const char* problem = verifyTree(node->child[1], node->size + 1, high, rightHeight, blocks))
      return problem;
   if (leftHeight != rightHeight)
      return "black heights differ";
   blackHeight = leftHeight + (node->color == Black);
   return nullptr;
}

void MemoryManager::releasePages()
{
   while (mPages)
   {
      Page* next = mPages->next;
      std::free(mPages);
      mPages = next;
   }
   mRoot = &mNil;
   mNodePool = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Out of memory

void MemoryManager::outOfMemory()
{
   // The pages stay with the process: the alert and the log flush may still use blocks in them,
   // and the operating system takes them back at exit.
   static std::atomic<bool> sEnding{false};
   if (sEnding.exchange(true))
      std::_Exit(-1); // the alert or the flush ran out of memory in turn
   Platform::AlertOK("Velmar Memory Error", "Error allocating memory. Shutting down.\n");
   Platform::forceShutdown(-1);
}
