// The ban list through its script functions: what a ban keeps, when it ends, and the exported
// script that restores the same list when executed.
#include "../../console/simTestFixture.h"
#include "game/net/banList.h"
#include "platform/platform.h"
#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
// Each test starts with a new empty list, changes it by running script functions, then reads the
// entries straight from gBanList. Reading them directly shows what is stored without going through
// isBanned, which drops ended bans as it searches.
class BanListTest : public SimTest
{
protected:
   void SetUp() override
   {
      // The console and simulation must be up before the list is made, and TearDown undoes the two
      // in reverse.
      SimTest::SetUp();
      BanList::create();
   }
   void TearDown() override
   {
      BanList::destroy();
      SimTest::TearDown();
   }

   // Returns the first entry with the id, or null. The pointer leads into the live list, so tests
   // look the entry up again after a script call that may change it.
   static const BanList::Entry* entryOf(S32 id)
   {
      for (const BanList::Entry& entry : gBanList->getEntries())
         if (entry.uniqueId == id)
            return &entry;
      return nullptr;
   }

   // Signed 64 bits, so that it compares directly with bannedUntil, whose values here go past the
   // 32-bit range.
   static S64 now() { return S64(Platform::getTime()); }
};

struct AddressCase
{
   const char* name;
   std::string given;
   std::string kept;
};

void PrintTo(const AddressCase& c, std::ostream* out)
{
   *out << c.name;
}

// An address with the ip prefix in any case has its port replaced by a star, and other kinds stay
// as given. The length limit applies to the result: in the last row 3 + 123 + 1 = 127 characters
// fill it, so the star would be the 128th and is lost.
const AddressCase sAddressCases[] = {
   {"PortReplaced", "IP:10.0.0.1:28000", "IP:10.0.0.1:*"},
   {"AnyCasePrefix", "iP:host.example:1", "iP:host.example:*"},
   {"EmptyPort", "ip:host:", "ip:host:*"},
   {"NoPortUnchanged", "ip:10.0.0.1", "ip:10.0.0.1"},
   {"OtherKindUnchanged", "local:28000", "local:28000"},
   {"CutToTheLimit", std::string(200, 'h'), std::string(BanList::MaxAddressLength, 'h')},
   {"CutBeforeThePortStar", "ip:" + std::string(123, 'h') + ":28000", "ip:" + std::string(123, 'h') + ":"},
};

class BanAddressTest : public BanListTest, public ::testing::WithParamInterface<AddressCase>
{
};

TEST_P(BanAddressTest, AddressAsKept)
{
   run("BanList::add(5, \"" + GetParam().given + "\", 60);");
   const BanList::Entry* entry = entryOf(5);
   ASSERT_NE(entry, nullptr);
   EXPECT_EQ(entry->transportAddress, GetParam().kept);
}

INSTANTIATE_TEST_SUITE_P(Cases, BanAddressTest, ::testing::ValuesIn(sAddressCases),
                         [](const ::testing::TestParamInfo<AddressCase>& info) { return std::string(info.param.name); });

TEST_F(BanListTest, AddSetsTheEndAndALaterAddMovesOnlyTheEnd)
{
   const S64 before = now();
   run("BanList::add(5, \"IP:1.2.3.4:28000\", 60);");
   const BanList::Entry* entry = entryOf(5);
   ASSERT_NE(entry, nullptr);
   // The clock may move on while the script runs, so the end is held between readings taken before
   // and after the call.
   EXPECT_GE(entry->bannedUntil, before + 60);
   EXPECT_LE(entry->bannedUntil, now() + 60);
   // Only the id decides: id 5 is banned under any address, and id 6 is not, even with the address
   // stored for id 5.
   EXPECT_EQ(eval("BanList::isBanned(5, \"anything\")"), "1");
   EXPECT_EQ(eval("BanList::isBanned(6, \"IP:1.2.3.4:*\")"), "0");

   // A length of -1 means permanent, stored as an end of 0. The new address is ignored, and no
   // second entry appears for the same id.
   run("BanList::add(5, \"IP:9.9.9.9:1\", -1);");
   ASSERT_EQ(gBanList->getEntries().size(), 1u);
   EXPECT_EQ(entryOf(5)->bannedUntil, 0);
   EXPECT_STREQ(entryOf(5)->transportAddress, "IP:1.2.3.4:*");
}

TEST_F(BanListTest, AbsoluteTimesPastZeroAndBeyond2038)
{
   // Both large times exceed 2147483647, the highest signed 32-bit value, and would turn negative
   // if held in one. One is given as a number and one as a string to cover both ways in.
   run("BanList::addAbsolute(1, \"a\", 1000);"      // long over: nothing
       "BanList::addAbsolute(2, \"b\", 0);"         // permanent
       "BanList::addAbsolute(3, \"c\", 3000000000);" // a literal past 2038
       "BanList::addAbsolute(4, \"d\", \"4000000000\");");
   EXPECT_EQ(entryOf(1), nullptr);
   ASSERT_NE(entryOf(2), nullptr);
   EXPECT_EQ(entryOf(2)->bannedUntil, 0);
   ASSERT_NE(entryOf(3), nullptr);
   EXPECT_EQ(entryOf(3)->bannedUntil, 3000000000ll);
   ASSERT_NE(entryOf(4), nullptr);
   EXPECT_EQ(entryOf(4)->bannedUntil, 4000000000ll);
   EXPECT_EQ(eval("BanList::isBanned(3, \"\")"), "1");
   // Not a number reads as 0: permanent.
   run("BanList::addAbsolute(7, \"e\", \"soon\");");
   ASSERT_NE(entryOf(7), nullptr);
   EXPECT_EQ(entryOf(7)->bannedUntil, 0);
}

TEST_F(BanListTest, RemoveBanLiftsTheFirstEntryOfTheId)
{
   run("BanList::add(1, \"a\", -1); BanList::add(2, \"b\", -1);");
   run("BanList::removeBan(1, \"not compared\");");
   EXPECT_EQ(eval("BanList::isBanned(1, \"a\")"), "0");
   EXPECT_EQ(eval("BanList::isBanned(2, \"b\")"), "1");
   // Removing an id that is not listed changes nothing, so the entry of id 2 remains.
   run("BanList::removeBan(99, \"\");");
   EXPECT_EQ(gBanList->getEntries().size(), 1u);
}

TEST_F(BanListTest, ExportedScriptRestoresTheList)
{
   // After the C++ escapes, the script sees \"hi\"\\\n\t, which it decodes to quotes, a backslash,
   // a line feed and a tab. The export has to escape each of these again.
   run("BanList::add(5, \"IP:10.0.0.1:28000\", 60);"
       "BanList::addAbsolute(6, \"say \\\"hi\\\"\\\\\\n\\tthere\", 0);"
       "BanList::addAbsolute(7, \"late\", 2200000000);");
   // The end of the 60 second ban depends on the clock, so it is read back here to build the
   // expected text.
   const S64 until5 = entryOf(5)->bannedUntil;
   const std::string file = at("bans/banlist.cs");
   run("BanList::export(\"" + file + "\");");

   std::ifstream in(file, std::ios::binary);
   std::stringstream text;
   text << in.rdbuf();
   // The relative ban is written with its absolute end, so executing the file later does not
   // extend it. The file was opened as binary to keep the carriage returns visible.
   EXPECT_EQ(text.str(), "BanList::addAbsolute(5, \"IP:10.0.0.1:*\", " + std::to_string(until5) +
                            ");\r\n"
                            "BanList::addAbsolute(6, \"say \\\"hi\\\"\\\\\\n\\tthere\", 0);\r\n"
                            "BanList::addAbsolute(7, \"late\", 2200000000);\r\n");

   // A copy, because the list itself is destroyed before the comparison.
   const std::vector<BanList::Entry> exported(gBanList->getEntries().begin(), gBanList->getEntries().end());
   BanList::destroy();
   BanList::create();
   run("exec(\"" + file + "\");");
   ASSERT_EQ(gBanList->getEntries().size(), exported.size());
   // Comparing by index also checks that the order survives.
   for (U32 i = 0; i < exported.size(); i++)
   {
      const BanList::Entry& back = gBanList->getEntries()[i];
      EXPECT_EQ(back.uniqueId, exported[i].uniqueId);
      EXPECT_STREQ(back.transportAddress, exported[i].transportAddress);
      EXPECT_EQ(back.bannedUntil, exported[i].bannedUntil);
   }
   EXPECT_STREQ(entryOf(6)->transportAddress, "say \"hi\"\\\n\tthere");
}

TEST_F(BanListTest, ExportOfAnEmptyListAndAnUnsafeName)
{
   const std::string file = at("empty.cs");
   run("BanList::export(\"" + file + "\");");
   ASSERT_TRUE(std::filesystem::exists(file));
   // An empty list still creates the file, with no bytes in it.
   EXPECT_EQ(std::filesystem::file_size(file), 0u);

   run("BanList::add(1, \"a\", -1); BanList::export(\"../outside.cs\");");
   EXPECT_FALSE(std::filesystem::exists("../outside.cs"));
   EXPECT_TRUE(logContains("BanList::export - unable to open ../outside.cs"));
}

/// Waits for the calendar clock to pass a ban's end.
class BanListSlowTest : public BanListTest
{
};

TEST_F(BanListSlowTest, EndedBanIsDroppedOnTheWay)
{
   // The order matters: the short ban comes first, so a search for id 2 has to pass it.
   run("BanList::add(1, \"a\", 1); BanList::add(2, \"b\", -1);");
   EXPECT_EQ(eval("BanList::isBanned(1, \"\")"), "1");
   const S64 end = entryOf(1)->bannedUntil;
   // Waits until the clock is strictly past the end, so the result does not depend on whether the
   // last second still counts as banned.
   while (now() <= end)
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
   // Looking for the later entry passes the ended one and drops it.
   EXPECT_EQ(eval("BanList::isBanned(2, \"\")"), "1");
   // entryOf removes nothing itself, so the null shows that the search for id 2 dropped the entry.
   EXPECT_EQ(entryOf(1), nullptr);
   EXPECT_EQ(eval("BanList::isBanned(1, \"\")"), "0");
}
} // namespace
