/*
 * Checks a string table that returns one lasting pointer per stored text, and the chunk allocator
 * DataChunker. EXPECT_EQ on entries compares addresses, so it asks whether two calls gave the same
 * entry, while EXPECT_STREQ checks which spelling was kept. Inserts and lookups ignore ASCII
 * letter case unless told otherwise.
 */
#include "core/stringTable.h"
#include "core/dataChunker.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <vector>
#include <string>

namespace
{
struct StringTableTest : ::testing::Test
{
   StringTableImpl table;
};
} // namespace

TEST_F(StringTableTest, FirstSpellingWinsCaseInsensitively)
{
   StringTableEntry mixed = table.insert("FooBar");
   EXPECT_EQ(table.insert("FOOBAR"), mixed);
   EXPECT_STREQ(mixed, "FooBar");
   // A case-sensitive insert adds a second spelling beside the first. Lookups that ignore case
   // must still find the older one.
   StringTableEntry caps = table.insert("FOOBAR", true);
   EXPECT_NE(caps, mixed);
   EXPECT_EQ(table.lookup("foobar"), mixed);
   EXPECT_EQ(table.lookup("FOOBAR", true), caps);
}

// The table starts with 29 buckets and holds 2 * 29 = 58 strings before it grows to 4 * 29 - 1 =
// 115. Entries are moved to new buckets, but callers keep the pointers, so these must not change.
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
   // "abd" shares only two characters with "abc", which is not enough.
   EXPECT_EQ(table.lookupn("abdxyz", 3), nullptr);
}

TEST_F(StringTableTest, LookupnComparesOnlyTheFirstNCharacters)
{
   StringTableEntry mixed = table.insert("BenchObject");
   StringTableEntry caps = table.insert("BENCHOBJECT", true);
   StringTableEntry empty = table.insert("");
   StringTableEntry high = table.insert("\xC4x");
   struct Case
   {
      const char* text;
      S32 n;
      bool caseSensitive;
      StringTableEntry expected;
   };
   const Case cases[] = {
      {"benchobject/child", 11, false, mixed},
      {"BENCHOBJECT", 11, false, mixed}, // the first spelling, though the text is another entry
      {"BENCHOBJECT", 11, true, caps},
      {"benchobject", 11, true, nullptr},
      {"BenchObjec", 11, false, nullptr}, // the text ends inside the n characters
      {"BenchObjectX", 12, false, nullptr},
      {"BenchObjectX", 10, false, nullptr},
      {"anything", 0, false, empty},
      {"BenchObject", -1, false, nullptr},
      {"\xE4x", 2, false, nullptr}, // bytes above 0x7F have no letter case
      {"\xC4X", 2, false, high},
   };
   for (const Case& c : cases)
      EXPECT_EQ(table.lookupn(c.text, c.n, c.caseSensitive), c.expected) << c.text << " " << c.n;
   EXPECT_EQ(table.lookupn(caps, 11), mixed);
   EXPECT_EQ(table.lookup(caps), mixed);
   StringTableEntry otherHigh = table.insert("\xE4x");
   EXPECT_NE(otherHigh, high);
   // The X matches x, but 0xE4 must match exactly, so the entry with 0xC4 is not found.
   EXPECT_EQ(table.lookup("\xE4X"), otherHigh);
}

TEST_F(StringTableTest, TheHashIgnoresLetterCaseAndTakesHighBytesAsTheyAre)
{
   // The two bytes differ only in the top bit, which a hash limited to 7 bits would lose.
   const char high[] = {char(0x90), 0}, low[] = {char(0x10), 0};
   EXPECT_EQ(StringTableImpl::hashString("BenchObject"), StringTableImpl::hashString("bENCHoBJECT"));
   EXPECT_EQ(StringTableImpl::hashString("BenchObject"), StringTableImpl::hashStringn("BenchObjectX", 11));
   EXPECT_NE(StringTableImpl::hashString(high), StringTableImpl::hashString(low));
   // These differ by 0x20, the distance between ASCII upper and lower case, yet must not be
   // folded.
   EXPECT_NE(StringTableImpl::hashString("\xC4"), StringTableImpl::hashString("\xE4"));
}

// Short names spread over the buckets: 20,000 distinct names of two to four letters in mixed
// case fill the table with no chain longer than a handful (a hash that gives short names few
// values makes chains of dozens).
TEST_F(StringTableTest, ShortNamesSpreadOverTheBuckets)
{
   StringTableImpl table;
   std::vector<std::string> names;
   for (U32 i = 0; names.size() < 20000; i++)
   {
      std::string name;
      // Writes i in base 26, lowest digit first; the empty() test gives i = 0 its one letter. For
      // example, 26 becomes "aB". One-letter names are dropped below.
      for (U32 v = i; name.empty() || v; v /= 26)
         name += char(((name.size() + i) % 3 == 0 ? 'A' : 'a') + v % 26);
      if (name.size() >= 2)
         names.push_back(name);
   }
   for (const std::string& name : names)
      table.insert(name.c_str());
   // Equal counts prove that no two names merged when case is ignored.
   ASSERT_EQ(table.getItemCount(), names.size());
   std::vector<U32> chains(table.getBucketCount(), 0);
   for (const std::string& name : names)
      chains[StringTableImpl::hashString(name.c_str()) % table.getBucketCount()]++;
   EXPECT_LE(*std::max_element(chains.begin(), chains.end()), 12u);
}

TEST(DataChunkerTest, AllocationsAreAlignedAndBlocksChain)
{
   DataChunker chunker(64);
   char* a = static_cast<char*>(chunker.alloc(5));
   char* b = static_cast<char*>(chunker.alloc(1));
   // Five bytes are rounded up to 8, so the next allocation starts there.
   EXPECT_EQ(b - a, 8);
   char* c = static_cast<char*>(chunker.alloc(60)); // does not fit the rest: new block
   EXPECT_TRUE(c < a || c >= a + 64);
   char* big = static_cast<char*>(chunker.alloc(1000)); // larger than a block
   // Touches the last byte, so the block must really be 1000 bytes long.
   big[999] = 1;
   EXPECT_EQ(reinterpret_cast<uintptr_t>(big) % 8, 0u);
}
