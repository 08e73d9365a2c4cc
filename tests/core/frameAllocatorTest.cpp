/*
 * Checks that FrameAllocator hands out 16-byte aligned blocks and frees them by moving the
 * watermark back.
 */
#include "core/frameAllocator.h"
#include <gtest/gtest.h>

TEST(FrameAllocator, BlocksAreAlignedAndReleasedByTheWatermark)
{
   FrameAllocator::init();
   EXPECT_EQ(FrameAllocator::getSize(), 8u << 20);
   const U32 mark = FrameAllocator::getWaterMark();
   U8* a = static_cast<U8*>(FrameAllocator::alloc(3));
   U8* b = static_cast<U8*>(FrameAllocator::alloc(5));
   ASSERT_TRUE(a && b);
   EXPECT_EQ(reinterpret_cast<uintptr_t>(a) % 16, 0u);
   EXPECT_EQ(b - a, 16);
   // The mark is rounded up to 16, the second block starts 16 bytes later and takes 5: from a mark
   // of 0 this gives 21.
   EXPECT_EQ(FrameAllocator::getWaterMark(), ((mark + 15) & ~15u) + 21);
   FrameAllocator::setWaterMark(mark);
   EXPECT_EQ(FrameAllocator::alloc(1), a);
   FrameAllocator::setWaterMark(mark);
}

TEST(FrameAllocator, RefusesWhatDoesNotFit)
{
   FrameAllocator::init();
   const U32 mark = FrameAllocator::getWaterMark();
   EXPECT_EQ(FrameAllocator::alloc(FrameAllocator::getSize() + 1), nullptr);
   EXPECT_EQ(FrameAllocator::getWaterMark(), mark);
   {
      FrameAllocatorMarker marker;
      EXPECT_NE(marker.alloc(100), nullptr);
   }
   // The marker has put the watermark back at the end of its scope.
   EXPECT_EQ(FrameAllocator::getWaterMark(), mark);
}
