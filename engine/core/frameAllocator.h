// FrameAllocator: the global linear scratch memory (8 MiB) for temporaries that live no longer
// than the code that takes them. A block is taken at base + watermark by advancing the
// watermark; the taker reads the watermark first and puts it back to release everything
// taken since, also when it abandons its work part-way. Blocks start on 16-byte boundaries.
//
//    const U32 mark = FrameAllocator::getWaterMark();
//    UTF16* tmp = (UTF16*)FrameAllocator::alloc(bytes);
//    ...
//    FrameAllocator::setWaterMark(mark);
#pragma once

#include "platform/types.h"

class FrameAllocator
{
public:
   enum
   {
      DefaultSize = 8 << 20,
      Alignment = 16,
   };

   /// Makes the block (start-up); later calls with the block in place do nothing.
   static void init(U32 size = DefaultSize);
   /// Frees the block and zeroes the state (shutdown).
   static void destroy();

   /// n bytes at the 16-byte aligned watermark; null with a console error when they do not fit.
   /// The block is made with the default size when nothing made it before.
   static void* alloc(U32 n);
   static U32 getWaterMark() { return smWaterMark; }
   /// Puts an earlier watermark back, releasing everything taken after it.
   static void setWaterMark(U32 waterMark);
   static U32 getSize() { return smSize; }
   static U32 getHighWaterMark() { return smHighWaterMark; }

private:
   static U8* smBuffer;     // 16-byte aligned start of the block
   static void* smAllocation;
   static U32 smWaterMark;  // bytes in use
   static U32 smSize;
   static U32 smHighWaterMark;
};

/// Restores the watermark it found when it leaves scope.
class FrameAllocatorMarker
{
public:
   FrameAllocatorMarker() : mWaterMark(FrameAllocator::getWaterMark()) {}
   ~FrameAllocatorMarker() { FrameAllocator::setWaterMark(mWaterMark); }
   void* alloc(U32 n) { return FrameAllocator::alloc(n); }

private:
   FrameAllocatorMarker(const FrameAllocatorMarker&) = delete;
   FrameAllocatorMarker& operator=(const FrameAllocatorMarker&) = delete;
   U32 mWaterMark;
};

/// Scratch memory for one conversion: from the frame allocator when it fits, else from the
/// heap, so a long text never fails for want of frame memory. Released when it leaves scope.
class FrameScratch
{
public:
   explicit FrameScratch(U32 n);
   ~FrameScratch();
   void* get() const { return mMemory; }

private:
   FrameScratch(const FrameScratch&) = delete;
   FrameScratch& operator=(const FrameScratch&) = delete;
   U32 mWaterMark;
   void* mMemory;
   bool mHeap;
};
