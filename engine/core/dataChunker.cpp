/*
 * Carves records from the front block of a linked list by advancing its used count. A request that
 * no longer fits pushes a fresh block to the front, and older blocks stay linked so that
 * freeBlocks can release them. After that call the list is empty and alloc can start it again.
 */
#include "core/dataChunker.h"
#include "platform/platformMemory.h"

DataChunker::DataChunker(S32 blockSize) : mBlockSize(blockSize)
{
   mCurBlock = newBlock(mBlockSize);
}

DataChunker::~DataChunker()
{
   freeBlocks();
}

DataChunker::Block* DataChunker::newBlock(S32 capacity)
{
   Block* block = static_cast<Block*>(Memory::malloc(sizeof(Block)));
   block->data = static_cast<U8*>(Memory::malloc(size_t(capacity)));
   block->used = 0;
   block->capacity = capacity;
   block->next = nullptr;
   return block;
}

void* DataChunker::alloc(S32 size)
{
   // Rounds up to a multiple of 8, so 13 becomes (13 + 7) & ~7 = 16.
   const S32 rounded = (size + Alignment - 1) & ~S32(Alignment - 1);
   if (rounded > mBlockSize)
   {
      // Oversized: a block of its own, kept behind the current one so the current block's
      // free tail stays usable.
      Block* big = newBlock(rounded);
      big->used = rounded;
      if (mCurBlock)
      {
         big->next = mCurBlock->next;
         mCurBlock->next = big;
      }
      else
         mCurBlock = big;
      return big->data;
   }
   if (!mCurBlock || mCurBlock->used + size > mCurBlock->capacity)
   {
      Block* block = newBlock(mBlockSize);
      block->next = mCurBlock;
      mCurBlock = block;
   }
   void* result = mCurBlock->data + mCurBlock->used;
   mCurBlock->used += rounded;
   // The fit test uses the unrounded size, so rounding may pass the end: with capacity 20, used 16
   // and size 3, used would become 24 and is held at 20.
   if (mCurBlock->used > mCurBlock->capacity)
      mCurBlock->used = mCurBlock->capacity;
   return result;
}

void DataChunker::freeBlocks()
{
   while (mCurBlock)
   {
      Block* next = mCurBlock->next;
      Memory::free(mCurBlock->data);
      Memory::free(mCurBlock);
      mCurBlock = next;
   }
}
