/*
 * Checks that a string table gives one id to each distinct text and keeps it while references
 * remain. addString takes a reference, removeString drops one, and lookupString returns null once
 * the id is free. Each test starts with an empty table, which is why ids can be expected to begin
 * at 1.
 */
#include "consoleTestFixture.h"
#include "sim/netStringTable.h"
#include <set>

namespace
{
class NetStringTableTest : public ConsoleTest
{
protected:
   NetStringTable table;
};
} // namespace

TEST_F(NetStringTableTest, EqualTextsShareOneIdAndCountReferences)
{
   const U32 id = table.addString("hello");
   EXPECT_GT(id, 0u);
   EXPECT_EQ(table.addString("hello"), id);
   EXPECT_NE(table.addString("Hello"), id); // compared with case
   EXPECT_STREQ(table.lookupString(id), "hello");
   table.removeString(id);
   EXPECT_STREQ(table.lookupString(id), "hello"); // one reference left
   table.removeString(id);
   EXPECT_EQ(table.lookupString(id), nullptr);
   EXPECT_EQ(table.addString("again"), id); // the freed id is taken first
}

TEST_F(NetStringTableTest, TheTableDoublesWhenFull)
{
   std::set<U32> ids;
   for (int i = 0; i < 100; i++)
      ids.insert(table.addString(("text " + std::to_string(i)).c_str()));
   EXPECT_EQ(ids.size(), 100u);
   EXPECT_EQ(*ids.begin(), 1u);
   // The hundred texts take ids 1 to 100 and id 0 stays unused, so 101 slots are the least that
   // can hold them.
   EXPECT_GE(table.getCapacity(), 101u);
   for (int i = 0; i < 100; i++)
      EXPECT_EQ(table.addString(("text " + std::to_string(i)).c_str()), U32(i + 1));
   EXPECT_EQ(table.lookupString(0), nullptr);
   EXPECT_EQ(table.lookupString(100000), nullptr);
}

TEST_F(NetStringTableTest, ScriptReferencesAreCountedApart)
{
   const U32 id = table.addString("tag");
   table.incScriptRef(id);
   // After this the reference from incScriptRef alone keeps the text; removing with true gives
   // that one up.
   table.removeString(id); // the code reference
   EXPECT_STREQ(table.lookupString(id), "tag");
   table.removeString(id, true);
   EXPECT_EQ(table.lookupString(id), nullptr);

   const U32 held = table.addString("held");
   table.removeString(held, true); // no script reference held
   EXPECT_STREQ(table.lookupString(held), "held");
   const std::vector<std::string> log = logBufferTexts();
   ASSERT_FALSE(log.empty());
   EXPECT_EQ(log.back(), "removeTaggedString failed!  Ref count is already 0 for string: held");
}
