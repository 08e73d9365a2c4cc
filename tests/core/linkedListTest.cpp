// The linked list of item pointers: insertion before the first node holding an item (or at the
// tail), removal of the first node holding an item, and items that outlive the list.
#include "core/linkedList.h"
#include <gtest/gtest.h>
#include <vector>

namespace
{
std::vector<int*> items(const LinkedList<int>& list)
{
   std::vector<int*> out;
   for (auto* node = list.first(); node; node = node->next)
      out.push_back(node->item);
   return out;
}
} // namespace

TEST(LinkedListTest, AddsBeforeTheFirstHolderOrAtTheTailAndRemovesTheFirstHolder)
{
   int a = 1, b = 2, c = 3, d = 4;
   LinkedList<int> list;
   list.add(&a);
   list.add(&b);
   list.add(&c, &b);  // before b
   list.add(&d, &d);  // no node holds d: at the tail
   list.add(&a, &a);  // a twice, the new one first
   EXPECT_EQ(items(list), (std::vector<int*>{&a, &a, &c, &b, &d}));
   EXPECT_EQ(list.size(), 5u);
   EXPECT_EQ(list.last()->item, &d);

   list.remove(&a);
   EXPECT_EQ(items(list), (std::vector<int*>{&a, &c, &b, &d}));
   list.remove(&d);
   EXPECT_EQ(list.last()->item, &b);
   EXPECT_EQ(list.last()->next, nullptr);
   int absent = 0;
   list.remove(&absent);
   EXPECT_EQ(list.size(), 3u);
   list.remove(&a);
   EXPECT_EQ(list.first()->item, &c);
   EXPECT_EQ(list.first()->prev, nullptr);
   list.remove(&c);
   list.remove(&b);
   EXPECT_TRUE(list.empty());
   EXPECT_EQ(list.first(), nullptr);
   EXPECT_EQ(list.last(), nullptr);
   EXPECT_EQ(a + b + c + d, 10); // the items are the caller's, untouched
}
