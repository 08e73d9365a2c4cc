// The spell button without a window: what it answers about its slot with a book, an empty slot
// and no book (the description as the book formats it, the datablock ids, free targeting), the
// page taken from the book's owner and turned, the book's deletion, the two preferences keeping
// what script set before the first button, and the cooldown frame a client's cooling book shows
// (none loaded without a base name).
#include "kitTest.h"

#include "gui/core/guiCanvas.h"
#include "zph/zphSpellBook.h"
#include "zph/zphSpellButton.h"

#include <string>

namespace
{
class SpellButtonTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      run("new GuiControlProfile(GuiDefaultProfile) { category = \"kit\"; };"
          "datablock zphMagicSpellData(BoltQuarry) { category = \"kit\"; };"
          "datablock zphRPGMagicSpellData(BoltLore) { spellName = \"Emberlash\"; desc = \"Scorches Quarry\";"
          "  target = \"enemy\"; targetOptional = 1; range = 20; manaCost = 5; castingDur = 2;"
          "  iconBitmap = \"quarryIcons/bolt\"; };"
          "datablock zphRPGMagicSpellData(WardLore) { spellName = \"Hearthward\"; target = \"free\";"
          "  freeTargetStyle = 3; };"
          "datablock zphSpellBookData(PagedBook) { spellsPerPage = 8; pagesPerBook = 4;"
          "  spells[21] = BoltQuarry; rpgSpells[21] = BoltLore; rpgSpells[29] = WardLore; };"
          "new zphSpellBook(QuarryBook) { dataBlock = PagedBook; };"
          "new zphSpellButton(QuarryButton) { book_slot = \"2 5\"; };");
   }

   void TearDown() override
   {
      run("if (isObject(QuarryButton)) QuarryButton.delete(); if (isObject(QuarryBook)) QuarryBook.delete();"
          "if (isObject(TestCanvas)) TestCanvas.delete();");
      KitTest::TearDown();
   }

   static std::string description() { return eval("strreplace(QuarryButton.getSpellDescription(), \"\\n\", \"|\")"); }
};

const char* const kBoltText =
   "<just:left><font:Arial:20><color:FFD200>Emberlash<just:right><font:Arial:20><color:ACACAC>enemy (opt)|"
   "<font:Arial:4>|<just:left><font:Arial:16><color:FFFFFF>5 Mana<just:right><font:Arial:16><color:FFFFFF>"
   "20 meter range|<just:left><font:Arial:16><color:FFFFFF>2.0 sec cast|<font:Arial:4>|<font:Arial:4>|"
   "<just:left><font:Arial:16><color:ACACAC>Scorches Quarry|<font:Arial:4>|<just:right><font:Arial:14><color:ACACAC>"
   "source: <color:FFD200>unknown";
const char* const kNotFoundText = "|<just:center><font:Arial:20><color:FF0000>** Spell data not found **||||";

TEST_F(SpellButtonTest, WithoutABookItAnswersNeutrally)
{
   const struct
   {
      const char* expression;
      const char* result;
   } cases[] = {
      {"QuarryButton.getSpellDataBlock()", "-1"},    {"QuarryButton.getSpellRPGDataBlock()", "-1"},
      {"QuarryButton.getSpellDescription()", ""},    {"QuarryButton.useFreeTargeting()", "0"},
      {"QuarryButton.getFreeTargetStyle()", "0"},    {"QuarryButton.extent", "140 30"},
   };
   for (const auto& c : cases)
      EXPECT_EQ(eval(c.expression), c.result) << c.expression;
}

TEST_F(SpellButtonTest, ShowsTheSlotOfTheBooksPage)
{
   run("QuarryButton.onSpellbookChange(QuarryBook, 2);");
   EXPECT_EQ(description(), kBoltText);
   EXPECT_EQ(eval("QuarryButton.getSpellDataBlock()"), eval("BoltQuarry.getId()"));
   EXPECT_EQ(eval("QuarryButton.getSpellRPGDataBlock()"), eval("BoltLore.getId()"));
   EXPECT_EQ(eval("QuarryButton.useFreeTargeting()"), "0");

   // Page 3's slot 5 is the free-target spell; the page is taken modulo 256.
   run("QuarryButton.onTurnPage(259);");
   EXPECT_EQ(eval("QuarryButton.useFreeTargeting()"), "1");
   EXPECT_EQ(eval("QuarryButton.getFreeTargetStyle()"), "3");
   EXPECT_EQ(eval("QuarryButton.getSpellDataBlock()"), "-1");

   // An empty slot: the book's not-found text, no datablocks.
   run("QuarryButton.onTurnPage(1);");
   EXPECT_EQ(description(), kNotFoundText);
   EXPECT_EQ(eval("QuarryButton.getSpellRPGDataBlock()"), "-1");

   // A name that is no spell book leaves the button without one.
   run("QuarryButton.onSpellbookChange(\"NoSuchQuarry\", 2);");
   EXPECT_EQ(eval("QuarryButton.getSpellDescription()"), "");
}

TEST_F(SpellButtonTest, AwakeItShowsOnlyASlotWithRPGDataAndDropsADeletedBook)
{
   ASSERT_NE(run("new GuiCanvas(TestCanvas); TestCanvas.setContent(QuarryButton);"), "x");
   EXPECT_EQ(eval("QuarryButton.isVisible()"), "0");
   run("QuarryButton.onSpellbookChange(QuarryBook, 2);");
   EXPECT_EQ(eval("QuarryButton.isVisible()"), "1");
   EXPECT_EQ(eval("QuarryButton.isActive()"), "1");
   run("QuarryButton.onTurnPage(1);");
   EXPECT_EQ(eval("QuarryButton.isVisible()"), "0");
   run("QuarryButton.onTurnPage(2); QuarryBook.delete();");
   EXPECT_EQ(eval("QuarryButton.isVisible()"), "0");
   EXPECT_EQ(eval("QuarryButton.getSpellDescription()"), "");
   EXPECT_EQ(eval("QuarryButton.bitmap"), "");
}

TEST_F(SpellButtonTest, PreferencesKeepWhatScriptSetBeforeTheFirstButton)
{
   // The fixture made a button before this one, so a fresh start of the kit comes first.
   run("QuarryButton.delete();");
   initEffectsKit();
   run("$pref::zphSpellButton::unknownSpellBitmap = \"quarryIcons/unknown\";");
   run("new zphSpellButton(QuarryButton);");
   EXPECT_EQ(eval("$pref::zphSpellButton::unknownSpellBitmap"), "quarryIcons/unknown");
   EXPECT_EQ(eval("$pref::zphSpellButton::spellCooldownBitmaps"), "");
   run("$pref::zphSpellButton::spellCooldownBitmaps = \"quarryIcons/cd\";");
   EXPECT_EQ(eval("$pref::zphSpellButton::spellCooldownBitmaps"), "quarryIcons/cd");
}

TEST_F(SpellButtonTest, ACoolingBookShowsTheFrameOfItsCooldown)
{
   connectLocally();
   exchange(4);
   zphSpellBook* server = dynamic_cast<zphSpellBook*>(Sim::findObject("QuarryBook"));
   ASSERT_NE(server, nullptr);
   exchange(4);
   zphSpellBook* client = dynamic_cast<zphSpellBook*>(mClient->resolveGhost(mServer->getGhostIndex(server)));
   ASSERT_NE(client, nullptr);
   zphSpellButton* button = dynamic_cast<zphSpellButton*>(Sim::findObject("QuarryButton"));
   ASSERT_NE(button, nullptr);
   button->setSpellBook(client, 2);
   EXPECT_EQ(button->getCooldownFrame(), -1);
   // No cooldown base name was given: no frame was loaded, so none is drawn over the icon.
   for (S32 frame = 0; frame < zphSpellButton::CooldownFrames; frame++)
      EXPECT_FALSE(button->hasCooldownFrame(frame)) << frame;
   run("QuarryBook.startAllSpellCooldown();");
   exchange(4);
   const struct
   {
      F32 seconds; ///< advanced before the reading
      S32 frame;
   } steps[] = {{0.0f, 0}, {0.5f, 9}, {0.5f, 18}, {0.98f, 35}, {0.5f, -1}};
   for (const auto& step : steps)
   {
      client->advanceTime(step.seconds);
      EXPECT_EQ(button->getCooldownFrame(), step.frame) << client->getCooldownFactor(2, 5);
   }
}
} // namespace
