/*
 * Hands out scratch memory from one block by rounding the watermark up to 16 and moving it past
 * the request; blocks are not freed singly. FrameScratch builds on this: it takes frame memory
 * when the request fits and heap memory otherwise, and its destructor undoes whichever it took.
 * Scratch objects have to end in reverse order of creation, since one that used the frame puts
 * back the watermark it found.
 */
#include "core/frameAllocator.h"
#include "platform/platformMemory.h"
#include "console/console.h"

U8* FrameAllocator::smBuffer = nullptr;
void* FrameAllocator::smAllocation = nullptr;
U32 FrameAllocator::smWaterMark = 0;
U32 FrameAllocator::smSize = 0;
U32 FrameAllocator::smHighWaterMark = 0;

void FrameAllocator::init(U32 size)
{
   if (smBuffer)
      return;
   smAllocation = Memory::malloc(size_t(size) + Alignment);
   smBuffer = reinterpret_cast<U8*>((reinterpret_cast<uintptr_t>(smAllocation) + Alignment - 1) &
                                    ~uintptr_t(Alignment - 1));
   smSize = size;
   smWaterMark = 0;
   smHighWaterMark = 0;
}

void FrameAllocator::destroy()
{
   Memory::free(smAllocation);
   smAllocation = nullptr;
   smBuffer = nullptr;
   smSize = 0;
   smWaterMark = 0;
   smHighWaterMark = 0;
}

void* FrameAllocator::alloc(U32 n)
{
   if (!smBuffer)
      init();
   // Computed in 64 bits so that a huge n cannot wrap past the size test. With the watermark at 5
   // the block starts at 16, and n = 10 leaves the watermark at 26.
   const U64 start = (U64(smWaterMark) + Alignment - 1) & ~U64(Alignment - 1);
   if (start + n > smSize)
   {
      Con::errorf("FrameAllocator::alloc: %u bytes do not fit (%u of %u in use)", n, smWaterMark, smSize);
      return nullptr;
   }
   smWaterMark = U32(start + n);
   if (smWaterMark > smHighWaterMark)
      smHighWaterMark = smWaterMark;
   return smBuffer + start;
}

void FrameAllocator::setWaterMark(U32 waterMark)
{
   smWaterMark = waterMark <= smSize ? waterMark : smSize;
}

FrameScratch::FrameScratch(U32 n) : mWaterMark(FrameAllocator::getWaterMark()), mMemory(nullptr), mHeap(false)
{
   if (FrameAllocator::getSize() == 0)
      FrameAllocator::init();
   // Room left after aligning the watermark.
   const U64 start = (U64(mWaterMark) + FrameAllocator::Alignment - 1) & ~U64(FrameAllocator::Alignment - 1);
   if (start + n <= FrameAllocator::getSize())
      mMemory = FrameAllocator::alloc(n);
   else
   {
      mMemory = Memory::malloc(n ? n : 1);
      mHeap = true;
   }
}

FrameScratch::~FrameScratch()
{
   if (mHeap)
      Memory::free(mMemory);
   else
      FrameAllocator::setWaterMark(mWaterMark);
}
