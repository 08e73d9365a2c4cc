/*
 * Checks when the vector's storage grows, stays or is released, and that elements survive the
 * moves.
 */
#include "core/vector.h"
#include <gtest/gtest.h>

TEST(VectorTest, GrowsInStepsOf16AndCompacts)
{
   Vector<int> v;
   for (int i = 0; i < 17; i++)
      v.push_back(i);
   // The 17th element no longer fits in 16, so a second step makes 32.
   EXPECT_EQ(v.capacity(), 32u);
   v.setSize(0);
   EXPECT_EQ(v.capacity(), 32u); // setting the count to 0 keeps the storage
   v.compact();
   EXPECT_EQ(v.capacity(), 0u);
   EXPECT_EQ(v.address(), nullptr);
}

TEST(VectorTest, ReserveKeepsCount)
{
   Vector<int> v;
   v.reserve(20);
   EXPECT_EQ(v.capacity(), 32u);
   EXPECT_EQ(v.size(), 0u);
}

TEST(VectorTest, PopFrontShiftsAndKeepsStorage)
{
   Vector<int> v;
   v.push_back(7);
   v.pop_front();
   EXPECT_EQ(v.size(), 0u);
   EXPECT_EQ(v.capacity(), 16u);
   for (int i = 0; i < 3; i++)
      v.push_back(i);
   v.pop_front();
   ASSERT_EQ(v.size(), 2u);
   EXPECT_EQ(v[0], 1);
   EXPECT_EQ(v[1], 2);
}

TEST(VectorTest, PushBackOfOwnElementAcrossGrowth)
{
   Vector<int> v;
   for (int i = 0; i < 16; i++)
      v.push_back(i);
   // The storage is full, so this push reallocates while its argument still refers to the old
   // block; the value must be taken before that block goes.
   v.push_back(v[3]);
   EXPECT_EQ(v.last(), 3);
}
