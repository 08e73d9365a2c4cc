/*
 * Checks a set of up to 192 small numbers kept as bits in six 32-bit words: walking its members,
 * bounded fills and clears, combining sets and reading one from a stream. Most tests turn the set
 * into a list through membersOf, so they depend on first() and next() working. The read tests
 * build their bytes with words() and also check the cursor's error text.
 */
#include "ts/tsMemberSet.h"
#include "ts/tsReadCursor.h"

#include <gtest/gtest.h>
#include <cstring>
#include <vector>

namespace
{
// Relies on next() giving at least Capacity after the last member; an empty set stops at once
// because first() is then 192.
std::vector<U32> membersOf(const TSMemberSet& set)
{
   std::vector<U32> members;
   for (U32 i = set.first(); i < TSMemberSet::Capacity; i = set.next(i))
      members.push_back(i);
   return members;
}

std::vector<U8> words(std::initializer_list<U32> values)
{
   std::vector<U8> bytes(values.size() * 4);
   U32 at = 0;
   for (U32 v : values)
   {
      std::memcpy(&bytes[at], &v, 4);
      at += 4;
   }
   return bytes;
}
} // namespace

TEST(TSMemberSetTest, AnEmptySetHasFirst192AndEnd0)
{
   const TSMemberSet set;
   EXPECT_EQ(set.first(), 192u);
   EXPECT_EQ(set.end(), 0u);
   EXPECT_TRUE(set.isEmpty());
   EXPECT_TRUE(membersOf(set).empty());
}

TEST(TSMemberSetTest, TheLastMemberEndsTheWalk)
{
   TSMemberSet set;
   set.set(191);
   EXPECT_EQ(set.first(), 191u);
   EXPECT_EQ(set.end(), 192u);
   EXPECT_GE(set.next(191), 192u);
   EXPECT_EQ(set.next(191) % 32, 0u);
}

TEST(TSMemberSetTest, TheWalkVisitsMembersAcrossWordsInOrder)
{
   TSMemberSet set;
   // Both ends of a word are covered: 31 and 32 lie on either side of a border, as 63 does on the
   // end of the second word.
   for (U32 m : {0u, 31u, 32u, 63u, 100u, 160u, 190u})
      set.set(m);
   EXPECT_EQ(membersOf(set), (std::vector<U32>{0, 31, 32, 63, 100, 160, 190}));
   EXPECT_EQ(set.end(), 191u);
   EXPECT_EQ(set.count(), 7u);
   // rank() counts the members below its argument: 0, 31, 32 and 63 for 100, and 100 itself as
   // well for 101.
   EXPECT_EQ(set.rank(100), 4u);
   EXPECT_EQ(set.rank(101), 5u);
   set.set(192); // beyond the capacity: nothing
   EXPECT_EQ(set.count(), 7u);
}

TEST(TSMemberSetTest, BoundedOperationsStopInsideAWord)
{
   TSMemberSet set;
   // Sets 0 to 32, one whole word and a single bit of the next.
   set.fillUpTo(33);
   EXPECT_EQ(set.count(), 33u);
   EXPECT_TRUE(set.test(32));
   EXPECT_FALSE(set.test(33));
   EXPECT_FALSE(set.anyBelow(0));
   EXPECT_TRUE(set.anyBelow(1));

   set.clearUpTo(32);
   EXPECT_EQ(membersOf(set), (std::vector<U32>{32}));
   EXPECT_FALSE(set.anyBelow(32));
   EXPECT_TRUE(set.anyBelow(33));

   set.fillUpTo(500);
   EXPECT_EQ(set.count(), 192u);
   set.clearUpTo(192);
   EXPECT_TRUE(set.isEmpty());
}

TEST(TSMemberSetTest, AddAndRemoveAllWorkWordByWord)
{
   TSMemberSet a, b;
   a.set(1);
   a.set(70);
   b.set(70);
   b.set(150);
   TSMemberSet both = a;
   both.addAll(b);
   EXPECT_EQ(membersOf(both), (std::vector<U32>{1, 70, 150}));
   both.removeAll(a);
   EXPECT_EQ(membersOf(both), (std::vector<U32>{150}));
}

TEST(TSMemberSetTest, ReadingTwoWordsLeavesTheOthersZero)
{
   TSMemberSet set;
   // Filled beforehand so that any word the read fails to zero would show up.
   set.fillUpTo(192);
   // The second word is the count. 0x80000001 gives members 0 and 31, and bit 1 of the next word
   // gives 32 + 1 = 33.
   const std::vector<U8> bytes = words({77, 2, 0x80000001u, 0x2u});
   TSReadCursor in(bytes.data(), bytes.size());
   ASSERT_TRUE(set.read(in));
   EXPECT_TRUE(in.atEnd());
   EXPECT_EQ(membersOf(set), (std::vector<U32>{0, 31, 33}));
}

TEST(TSMemberSetTest, AWordCountOutsideZeroToSixOrShortDataIsRefused)
{
   struct Case
   {
      std::vector<U8> bytes;
      const char* error;
   };
   const Case cases[] = {
      {words({0, 7, 1, 2, 3, 4, 5, 6, 7}), "member set of 7 words"},
      {words({0, U32(-1)}), "member set of -1 words"},
      {words({0, 3, 1, 2}), "member set word"},
      {words({0}), "member set word count"},
   };
   for (const Case& c : cases)
   {
      TSMemberSet set;
      TSReadCursor in(c.bytes.data(), c.bytes.size());
      EXPECT_FALSE(set.read(in)) << c.error;
      EXPECT_NE(std::strstr(in.getError(), c.error), nullptr) << in.getError();
      EXPECT_TRUE(set.isEmpty());
   }
   // Six is the largest count accepted; bit 0 of each word makes six members.
   const std::vector<U8> six = words({0, 6, 1, 1, 1, 1, 1, 1});
   TSMemberSet set;
   TSReadCursor in(six.data(), six.size());
   EXPECT_TRUE(set.read(in));
   EXPECT_EQ(set.count(), 6u);
}
