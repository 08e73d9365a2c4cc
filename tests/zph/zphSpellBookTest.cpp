// The spell book: its page-and-slot indices and their range rule, the capacity limit, the
// slots' spells on the server, a client's copy of the datablock (only the RPG half; bad
// contents refused or emptied), and over a local connection the client's ghost book, which
// starts ready, restarts its cooldown from the server's update and fills it at half a unit a
// second.
#include "kitTest.h"

#include "zph/zphRPGMagicSpellData.h"
#include "zph/zphSpellBook.h"

#include <cstdio>
#include <string>
#include <vector>

namespace
{
// Gives each test two books: PagedBook, 4 pages of 8 with only index 21 filled (page 2, slot 5: 2
// * 8 + 5), and PlainBook, which leaves the layout at its defaults and so shows what those are.
class SpellBookTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      run("datablock zphMagicSpellData(BoltQuarry) { category = \"kit\"; };"
          "datablock zphRPGMagicSpellData(BoltLore) { spellName = \"Emberlash\"; };"
          "datablock zphSpellBookData(PagedBook) { spellsPerPage = 8; pagesPerBook = 4;"
          "  spells[21] = BoltQuarry; rpgSpells[21] = BoltLore; };"
          "datablock zphSpellBookData(PlainBook) { category = \"kit\"; };");
   }
};

TEST_F(SpellBookTest, PageSlotIndicesFollowTheRangeRule)
{
   // Page and slot are each checked, not just the resulting index. "0 8" is refused although 8 is
   // below the capacity of 32, and "-1 9" although -1 * 8 + 9 = 1 would be a valid index. A
   // missing slot number also gives -1. PlainBook's answers show that the default is a single page
   // of 64.
   const struct
   {
      const char* expression;
      const char* result;
   } cases[] = {
      {"PagedBook.getPageSlotIndex(\"2 5\")", "21"}, {"PagedBook.getPageSlotIndex(\"4 0\")", "-1"},
      {"PagedBook.getPageSlotIndex(\"0 8\")", "-1"}, {"PagedBook.getPageSlotIndex(\"2\")", "-1"},
      {"PagedBook.getPageSlotIndex(\"-1 9\")", "-1"}, {"PagedBook.getCapacity()", "32"},
      {"PlainBook.getPageSlotIndex(\"0 63\")", "63"}, {"PlainBook.getPageSlotIndex(\"1 0\")", "-1"},
      {"PlainBook.getCapacity()", "64"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(eval(c.expression), c.result) << c.expression;
}

TEST_F(SpellBookTest, ACapacityAboveTheSlotsIsRefused)
{
   // 64 * 2 = 128, twice the number of slots. The refused datablock must not remain findable by
   // name, which the isObject check confirms.
   run("datablock zphSpellBookData(HugeBook) { spellsPerPage = 64; pagesPerBook = 2; };");
   EXPECT_TRUE(printed("zphSpellBookData(HugeBook) capacity 128 is above 64, invalid datablock"));
   EXPECT_EQ(eval("isObject(HugeBook)"), "0");
}

// Slot "2 6" is in range but empty and "9 9" is out of range; a script gets 0 for both and cannot
// tell them apart from this call.
TEST_F(SpellBookTest, TheServersBookAnswersForItsSlots)
{
   run("new zphSpellBook(QuarryBook) { dataBlock = PagedBook; };");
   EXPECT_EQ(eval("QuarryBook.getSpellData(\"2 5\")"), eval("BoltQuarry.getId()"));
   EXPECT_EQ(eval("QuarryBook.getSpellRPGData(\"2 5\")"), eval("BoltLore.getId()"));
   EXPECT_EQ(eval("QuarryBook.getSpellData(\"2 6\")"), "0");
   EXPECT_EQ(eval("QuarryBook.getSpellData(\"9 9\")"), "0");
   zphSpellBook* book = dynamic_cast<zphSpellBook*>(Sim::findObject("QuarryBook"));
   ASSERT_NE(book, nullptr);
   char text[1024];
   EXPECT_STREQ(book->formatDescription(2, 6, text, sizeof(text)),
                "\n<just:center><font:Arial:20><color:FF0000>** Spell data not found **\n\n\n\n");
   // A null icon means that the slot has no spell data, while an empty string means that there is
   // data with no icon set, as with BoltLore. Callers have to handle both.
   EXPECT_EQ(book->getSpellIcon(2, 6), nullptr);
   EXPECT_STREQ(book->getSpellIcon(2, 5), "");
   run("QuarryBook.delete();");
   // A book that was given no datablock must answer -1 even for the first slot.
   const zphSpellBook unbound;
   EXPECT_EQ(unbound.getPageSlotIndex(0, 0), -1);
}

// Packs the server's datablock into a buffer and unpacks it into a separate object, as a remote
// client would. The order is fixed: unpackData reads the ids, and preload then turns them into
// pointers, so the slots are checked only after preload.
TEST_F(SpellBookTest, AClientsCopyHasOnlyTheRPGHalf)
{
   zphSpellBookData* paged = dynamic_cast<zphSpellBookData*>(Sim::findObject("PagedBook"));
   ASSERT_NE(paged, nullptr);
   std::vector<U8> bytes(4096);
   BitStream out(bytes.data(), S32(bytes.size()));
   paged->packData(&out);
   zphSpellBookData copy;
   BitStream in(bytes.data(), S32(bytes.size()));
   copy.unpackData(&in);
   char error[256] = "";
   ASSERT_TRUE(copy.preload(false, error)) << error;
   EXPECT_EQ(copy.getCapacity(), 32);
   // Goes through all 64 slots, not just the 32 in use, so that anything left in the unused ones
   // would show too.
   for (S32 slot = 0; slot < 64; slot++)
      EXPECT_EQ(copy.spells[slot], nullptr) << slot;
   ASSERT_NE(copy.rpgSpells[21], nullptr);
   EXPECT_EQ(copy.rpgSpells[21]->getId(), paged->rpgSpells[21]->getId());
   EXPECT_EQ(copy.rpgSpells[20], nullptr);
}

TEST_F(SpellBookTest, TheServersOwnDatablockRunThroughItsNetworkFormKeepsItsSpells)
{
   // A listen server's local client shares the server's datablocks, each packed and unpacked in
   // place: the server still casts the slot's spell afterwards.
   zphSpellBookData* paged = dynamic_cast<zphSpellBookData*>(Sim::findObject("PagedBook"));
   ASSERT_NE(paged, nullptr);
   std::vector<U8> bytes(4096);
   BitStream out(bytes.data(), S32(bytes.size()));
   paged->packData(&out);
   BitStream in(bytes.data(), S32(bytes.size()));
   paged->unpackData(&in);
   char error[256] = "";
   ASSERT_TRUE(paged->preload(false, error)) << error;
   // The same round trip leaves a separate copy with no spells, as the test before this one shows;
   // here the object is the server's own, and unpacking must not clear what the stream does not
   // carry.
   EXPECT_EQ(paged->spells[21], Sim::findObject("BoltQuarry"));
   EXPECT_EQ(paged->rpgSpells[21], Sim::findObject("BoltLore"));
   EXPECT_EQ(paged->spells[20], nullptr);
}

TEST_F(SpellBookTest, ReceivedCopiesWithBadContentsAreRefusedOrEmptied)
{
   // A received capacity above the slots fails the copy; an id that names no RPG data empties
   // its slot with the preload's error.
   run("datablock zphSpellBookData(OddBook) { spellsPerPage = 2; rpgSpells[1] = BoltQuarry; };");
   zphSpellBookData* odd = dynamic_cast<zphSpellBookData*>(Sim::findObject("OddBook"));
   ASSERT_NE(odd, nullptr);
   std::vector<U8> bytes(4096);
   BitStream out(bytes.data(), S32(bytes.size()));
   odd->packData(&out);
   zphSpellBookData copy;
   BitStream in(bytes.data(), S32(bytes.size()));
   copy.unpackData(&in);
   char error[256] = "";
   // Preload succeeds here: an id of the wrong type costs only its slot, and the rest of the book
   // stays usable.
   EXPECT_TRUE(copy.preload(false, error));
   EXPECT_EQ(copy.rpgSpells[1], nullptr);
   char expected[128];
   // The id is printed in hexadecimal, so the expected text is built from the id that was packed.
   std::snprintf(expected, sizeof(expected),
                 "zphSpellBookData::preload() -- bad datablockId: 0x%x (zphRPGMagicSpellData)", odd->rpgSpells[1]->getId());
   EXPECT_TRUE(printed(expected));

   // Set directly on the members, since a declaration with 64 * 3 = 192 slots would be refused as
   // HugeBook was. This way the oversized layout reaches the stream.
   odd->spellsPerPage = 64;
   odd->pagesPerBook = 3;
   std::vector<U8> huge(4096);
   BitStream hugeOut(huge.data(), S32(huge.size()));
   odd->packData(&hugeOut);
   zphSpellBookData hugeCopy;
   BitStream hugeIn(huge.data(), S32(huge.size()));
   hugeCopy.unpackData(&hugeIn);
   // The unpacking finds the problem but it is preload that reports it, which is why the error
   // text names unpackData.
   EXPECT_FALSE(hugeCopy.preload(false, error));
   EXPECT_STREQ(error, "Invalid packet zphSpellBookData::unpackData()");
}

// Follows one book as two objects, the server's and the client's ghost, found through the ghost
// index. Each exchange carries the server's pending state across, so one must come between a
// change on the server and the check on the client.
TEST_F(SpellBookTest, TheClientsBookRestartsItsOwnCooldown)
{
   connectLocally();
   exchange(4);
   run("new zphSpellBook(QuarryBook) { dataBlock = PagedBook; };");
   zphSpellBook* server = dynamic_cast<zphSpellBook*>(Sim::findObject("QuarryBook"));
   ASSERT_NE(server, nullptr);
   exchange(4);
   const S32 index = mServer->getGhostIndex(server);
   ASSERT_GE(index, 0);
   zphSpellBook* client = dynamic_cast<zphSpellBook*>(mClient->resolveGhost(index));
   ASSERT_NE(client, nullptr);
   EXPECT_FLOAT_EQ(client->getCooldownFactor(2, 5), 1.0f);
   run("QuarryBook.startAllSpellCooldown();");
   exchange(4);
   EXPECT_FLOAT_EQ(client->getCooldownFactor(2, 5), 0.0f);
   // Starting the cooldown on the server leaves the server's own factor at 1; only the ghost
   // counts it.
   EXPECT_FLOAT_EQ(server->getCooldownFactor(2, 5), 1.0f);
   // Time is advanced by hand on the ghost: from 0, one second at half a unit a second gives 0.5,
   // and the next fills it to 1.
   client->advanceTime(1.0f);
   EXPECT_FLOAT_EQ(client->getCooldownFactor(2, 5), 0.5f);
   client->advanceTime(1.0f);
   EXPECT_FLOAT_EQ(client->getCooldownFactor(2, 5), 1.0f);
   run("QuarryBook.delete();");
}
} // namespace
