// The light-key grouper: keys dealt round-robin to the dirty bits 3 to 10, a key's mask, and the
// groups of the bits, empty beyond the keys.
#include "interior/lightKeyGrouper.h"

#include <gtest/gtest.h>
#include <vector>

namespace
{
// Collects the keys in index order, so the comparisons below also pin the order in which a bit's
// keys were added.
std::vector<U32> groupOf(const LightKeyGrouper& grouper, U32 bit)
{
   std::vector<U32> keys;
   for (U32 i = 0; i < grouper.getGroupSize(bit); i++)
      keys.push_back(grouper.getGroupKey(bit, i));
   return keys;
}
} // namespace

TEST(LightKeyGrouperTest, TenLightsShareTheEightBitsRoundRobin)
{
   LightKeyGrouper grouper(3, 10);
   for (U32 light = 0; light < 10; light++)
      grouper.addKey(LightKeyGrouper::makeKey(0, light));
   // Bits 3 to 10 are eight groups, so the ninth key, 8, wraps back to bit 3 behind key 0.
   EXPECT_EQ(groupOf(grouper, 3), (std::vector<U32>{0, 8}));
   EXPECT_EQ(groupOf(grouper, 4), (std::vector<U32>{1, 9}));
   EXPECT_EQ(groupOf(grouper, 5), (std::vector<U32>{2}));
   EXPECT_EQ(groupOf(grouper, 10), (std::vector<U32>{7}));
   // The plain 8 works as a key because makeKey(0, 8) has nothing in its upper half.
   EXPECT_EQ(grouper.getKeyMask(8), 1u << 3);
   EXPECT_EQ(grouper.getKeyMask(9), 1u << 4);
   // This key was never added, so its mask is empty.
   EXPECT_EQ(grouper.getKeyMask(LightKeyGrouper::makeKey(1, 0)), 0u);
   EXPECT_FALSE(grouper.hasGroup(11));
   EXPECT_FALSE(grouper.hasGroup(2));
}

TEST(LightKeyGrouperTest, BitsBeyondTheKeysHaveNoGroup)
{
   LightKeyGrouper grouper(3, 10);
   grouper.addKey(LightKeyGrouper::makeKey(0, 0));
   grouper.addKey(LightKeyGrouper::makeKey(1, 4));
   EXPECT_TRUE(grouper.hasGroup(4));
   // makeKey puts its first argument above the low 16 bits: 1 and 4 give 0x10004.
   EXPECT_EQ(groupOf(grouper, 4), (std::vector<U32>{0x10004}));
   EXPECT_FALSE(grouper.hasGroup(5));
   EXPECT_EQ(grouper.getGroupSize(5), 0u);
   LightKeyGrouper none(3, 10);
   EXPECT_FALSE(none.hasGroup(3));
}
