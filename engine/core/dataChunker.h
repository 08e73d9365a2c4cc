// DataChunker: an arena that hands out small records that are never freed one by one (the
// interned strings, the log buffer's texts). Memory comes in blocks from the engine allocator
// and is released only as a whole.
#pragma once

#include "platform/types.h"

class DataChunker
{
public:
   enum
   {
      ChunkSize = 16376, // default block size in bytes
      Alignment = 8,     // every allocation is aligned to this
   };

   explicit DataChunker(S32 blockSize = ChunkSize);
   ~DataChunker();
   DataChunker(const DataChunker&) = delete;
   DataChunker& operator=(const DataChunker&) = delete;

   /// size bytes, 8-byte aligned, valid until the chunker is freed. A request larger than the
   /// block size gets a block of its own.
   void* alloc(S32 size);
   /// Frees every block.
   void freeBlocks();

private:
   struct Block
   {
      Block* next;
      U8* data;
      S32 used;     // multiple of Alignment
      S32 capacity; // bytes of data
   };
   Block* newBlock(S32 capacity);

   Block* mCurBlock = nullptr;
   S32 mBlockSize;
};
