#include "core/stringTable.h"
#include "core/dataChunker.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
struct StringTableTest : ::testing::Test
{
   _StringTable table;
};
} // namespace

TEST_F(StringTableTest, FirstSpellingWinsCaseInsensitively)
{
   StringTableEntry mixed = table.insert("FooBar");
   EXPECT_EQ(table.insert("FOOBAR"), mixed);
   EXPECT_STREQ(mixed, "FooBar");
   StringTableEntry caps = table.insert("FOOBAR", true);
   EXPECT_NE(caps, mixed);
   EXPECT_EQ(table.lookup("foobar"), mixed);
   EXPECT_EQ(table.lookup("FOOBAR", true), caps);
}

TEST_F(StringTableTest, GrowsAt59thStringAndKeepsPointers)
{
   std::vector<StringTableEntry> entries;
   for (int i = 0; i < 58; i++)
      entries.push_back(table.insert(("name" + std::to_string(i)).c_str()));
   EXPECT_EQ(table.getBucketCount(), 29u);
   table.insert("name58");
   EXPECT_EQ(table.getBucketCount(), 115u);
   for (int i = 0; i < 58; i++)
      EXPECT_EQ(table.lookup(("NAME" + std::to_string(i)).c_str()), entries[i]);
}

TEST_F(StringTableTest, LookupnMatchesExactPrefixOnly)
{
   StringTableEntry abc = table.insert("abc");
   table.insert("abcdef");
   EXPECT_EQ(table.lookupn("abcxyz", 3), abc);
   EXPECT_EQ(table.lookupn("abdxyz", 3), nullptr);
}

TEST_F(StringTableTest, HighBytesHashByUnsignedValue)
{
   const char text[] = {char(0x90), 0};
   EXPECT_EQ(_StringTable::hashString(text), (0x90u * 0x90u) & 0xFFu);
   EXPECT_EQ(_StringTable::hashString("A"), _StringTable::hashString("a"));
}

TEST(DataChunkerTest, AllocationsAreAlignedAndBlocksChain)
{
   DataChunker chunker(64);
   char* a = static_cast<char*>(chunker.alloc(5));
   char* b = static_cast<char*>(chunker.alloc(1));
   EXPECT_EQ(b - a, 8);
   char* c = static_cast<char*>(chunker.alloc(60)); // does not fit the rest: new block
   EXPECT_TRUE(c < a || c >= a + 64);
   char* big = static_cast<char*>(chunker.alloc(1000)); // larger than a block
   big[999] = 1;
   EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 8, 0u);
}
