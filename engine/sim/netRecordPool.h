// NetRecordPool: the free-list pool behind the connections' small per-packet records (event
// notes, ghost update records). Records come from blocks of about 16 KB and go back to a free
// list, so a connection in its steady state allocates nothing; when no record of a pool is in
// use, every block but one is returned to the allocator.
#pragma once

#include "platform/types.h"
#include <new>

template <class T> class NetRecordPool
{
public:
   enum
   {
      BlockBytes = 16376,
   };

   NetRecordPool() = default;
   /// Records still in use at exit (connections alive when the process ends) keep their
   /// blocks: what they hold stays reachable, and nothing later touches freed memory.
   ~NetRecordPool()
   {
      if (mInUse == 0)
         releaseBlocks(nullptr);
   }
   NetRecordPool(const NetRecordPool&) = delete;
   NetRecordPool& operator=(const NetRecordPool&) = delete;

   /// A value-initialised record.
   T* alloc()
   {
      if (!mFree)
         addBlock();
      Slot* slot = mFree;
      mFree = slot->nextFree;
      mInUse++;
      return new (slot->storage) T();
   }

   void free(T* record)
   {
      record->~T();
      Slot* slot = reinterpret_cast<Slot*>(record);
      slot->nextFree = mFree;
      mFree = slot;
      if (--mInUse == 0 && mBlocks && mBlocks->next)
      {
         Block* keep = mBlocks;
         releaseBlocks(keep);
         keep->next = nullptr;
         mBlocks = keep;
         threadFreeList(keep);
      }
   }

   U32 getInUse() const { return mInUse; }

private:
   union Slot
   {
      Slot* nextFree;
      alignas(T) unsigned char storage[sizeof(T)];
   };
   struct Block
   {
      Block* next;
      Slot slots[1];
   };
   static constexpr U32 SlotsPerBlock =
      (BlockBytes - sizeof(Block)) / sizeof(Slot) + 1 > 1 ? (BlockBytes - sizeof(Block)) / sizeof(Slot) + 1 : 1;
   static constexpr size_t BlockSize = sizeof(Block) + (SlotsPerBlock - 1) * sizeof(Slot);

   void addBlock()
   {
      Block* block = static_cast<Block*>(::operator new(BlockSize));
      block->next = mBlocks;
      mBlocks = block;
      threadFreeList(block);
   }

   /// Puts every slot of the block on the free list, which must hold nothing of other blocks.
   void threadFreeList(Block* block)
   {
      mFree = nullptr;
      for (U32 i = SlotsPerBlock; i-- > 0;)
      {
         block->slots[i].nextFree = mFree;
         mFree = &block->slots[i];
      }
   }

   /// Frees every block except keep.
   void releaseBlocks(Block* keep)
   {
      for (Block* block = mBlocks; block;)
      {
         Block* next = block->next;
         if (block != keep)
            ::operator delete(block);
         block = next;
      }
      mBlocks = nullptr;
      mFree = nullptr;
   }

   Block* mBlocks = nullptr;
   Slot* mFree = nullptr;
   U32 mInUse = 0;
};
