// The pop-up menu without a window: the list opened below or, near the bottom, above in
// reverse order, widened by a long entry; choices by keys and clicks in the open list, a
// cancel by Escape and by a click on the background, with their callbacks, the command and
// the variable; the pop-up's own keys; entries, schemes, enumeration content and the cut of
// long texts; and callbacks that delete the pop-up while its list closes.
#include "guiControlsFixture.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiPopUpMenuCtrl.h"

namespace
{
class GuiPopUpTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      run("new GuiControlProfile(GuiPopUpMenuProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; canKeyFocus = true;"
          "  fontColor = \"1 2 3 255\"; fontColorHL = \"4 5 6 255\"; fontColorSEL = \"7 8 9 255\"; };"
          "GuiDefaultProfile.opaque = false;"
          "function GuiPopUpMenuCtrl::onSelect(%this, %id, %text) { $log = $log @ \"select \" @ %id @ \" \" @ %text @ \";\"; }"
          "function GuiPopUpMenuCtrl::onCancel(%this) { $log = $log @ \"cancel;\"; }"
          "$log = \"\";");
   }

   /// A pop-up of 100 x 20 at y with the entries "alpha" (10), "beta" (20), "gamma" (30).
   GuiPopUpMenuCtrl* showPopUp(S32 y, const char* fields = "")
   {
      mCanvas = show("new GuiControl(Screen) { extent = \"640 480\";"
                     "  new GuiPopUpMenuCtrl(Pop) { position = \"50 " + std::to_string(y) + "\"; extent = \"100 20\";" +
                     " command = \"$log = $log @ \\\"command \\\" @ $ThisControl @ \\\";\\\";\"; variable = \"$choice\"; " +
                     fields + " }; };");
      run("Pop.add(\"alpha\", 10); Pop.add(\"beta\", 20); Pop.add(\"gamma\", 30);");
      return find<GuiPopUpMenuCtrl>("Pop");
   }

   void key(U16 code, U8 modifiers = 0)
   {
      const InputEvent down = keyEvent(code, MakeAction, modifiers);
      mCanvas->processInputEvent(&down);
      const InputEvent up = keyEvent(code, BreakAction, modifiers);
      mCanvas->processInputEvent(&up);
   }

   static std::string log()
   {
      const std::string text = eval("$log");
      run("$log = \"\";");
      return text;
   }

   std::string commandLine() const { return "command " + eval("Pop.getId()") + ";"; }

   GuiCanvas* mCanvas = nullptr;
};
} // namespace

TEST_F(GuiPopUpTest, OpensBelowAndChoosesByKeys)
{
   GuiPopUpMenuCtrl* pop = showPopUp(40);
   run("Pop.forceOnAction();");
   ASSERT_TRUE(pop->isOpen());
   GuiScrollCtrl* scroll = pop->getScrollCtrl();
   GuiPopUpTextListCtrl* list = pop->getTextList();
   ASSERT_NE(scroll, nullptr);
   EXPECT_EQ(scroll->getPosition(), Point2I(50, 60));
   EXPECT_EQ(scroll->getExtent().x, 99);
   EXPECT_EQ(list->rowCount(), 3u);
   EXPECT_EQ(pop->getBackground()->getExtent(), mCanvas->getExtent());
   EXPECT_EQ(pop->getBackground()->getLayer(), 99);
   EXPECT_TRUE(list->isFirstResponder());
   key(KEY_DOWN);
   key(KEY_DOWN);
   key(KEY_RETURN);
   EXPECT_FALSE(pop->isOpen());
   EXPECT_EQ(pop->getTextList(), nullptr);
   EXPECT_EQ(log(), "select 20 beta;" + commandLine());
   EXPECT_EQ(eval("Pop.getText() SPC Pop.getSelected() SPC $choice"), "beta 20 20");
   // Opened again, the chosen row is selected.
   run("Pop.forceOnAction();");
   EXPECT_EQ(pop->getTextList()->getSelectedCell().y, 1);
   run("Pop.forceClose();");
   EXPECT_EQ(log(), "select 20 beta;" + commandLine());
}

TEST_F(GuiPopUpTest, NearTheBottomOpensAboveReversed)
{
   GuiPopUpMenuCtrl* pop = showPopUp(450);
   run("Pop.forceOnAction();");
   ASSERT_TRUE(pop->isOpen());
   GuiPopUpTextListCtrl* list = pop->getTextList();
   EXPECT_EQ(pop->getRevNum(), 2);
   EXPECT_EQ(std::string(list->entry(0).text), "gamma");
   // Placed by the list's height before it woke: rows of the font height plus 3.
   const S32 rows = 3 * (S32(fontOf(pop)->getHeight()) + 3);
   EXPECT_EQ(pop->getScrollCtrl()->getPosition().y, 450 - rows - 1);
   // The visually first row is the last entry.
   const Point2I row0 = list->localToGlobalCoord(Point2I(5, 2));
   click(mCanvas, row0.x, row0.y);
   EXPECT_FALSE(pop->isOpen());
   EXPECT_EQ(log(), "select 30 gamma;" + commandLine());
   // A later opening below maps rows to entries directly.
   run("Pop.position = \"50 40\"; Pop.forceOnAction();");
   EXPECT_EQ(pop->getRevNum(), 0);
   list = pop->getTextList();
   EXPECT_EQ(list->getSelectedCell().y, 2);
   const Point2I first = list->localToGlobalCoord(Point2I(5, 2));
   click(mCanvas, first.x, first.y);
   EXPECT_EQ(log(), "select 10 alpha;" + commandLine());
}

TEST_F(GuiPopUpTest, EscapeAndTheBackgroundCancel)
{
   GuiPopUpMenuCtrl* pop = showPopUp(40);
   run("Pop.setSelected(30);");
   EXPECT_EQ(log(), "select 30 gamma;");
   run("Pop.forceOnAction();");
   key(KEY_ESCAPE);
   EXPECT_FALSE(pop->isOpen());
   EXPECT_EQ(log(), "cancel;" + commandLine());
   EXPECT_EQ(eval("Pop.getText() SPC Pop.getSelected()"), "gamma 0");
   run("Pop.forceOnAction();");
   click(mCanvas, 600, 400);
   EXPECT_FALSE(pop->isOpen());
   EXPECT_EQ(log(), "cancel;" + commandLine());
   EXPECT_EQ(mCanvas->size(), 1u);
}

TEST_F(GuiPopUpTest, TheBackgroundTakesAClickBesideTheListWhateverTheDefaultProfile)
{
   // The open list's background takes GuiDefaultProfile; not modal, it must still take the
   // press, or a click beside the list would reach the button below and leave the list open.
   GuiPopUpMenuCtrl* pop = showPopUp(40);
   run("GuiDefaultProfile.modal = false; new GuiControlProfile(Solid) { modal = true; };"
       "Screen.add(new GuiTestButton(Under) { profile = Solid; position = \"500 300\"; extent = \"50 50\";"
       "  command = \"$under++;\"; });");
   run("Pop.forceOnAction();");
   ASSERT_TRUE(pop->isOpen());
   click(mCanvas, 520, 320);
   EXPECT_FALSE(pop->isOpen());
   EXPECT_EQ(eval("$under"), "");
   click(mCanvas, 520, 320);
   EXPECT_EQ(eval("$under"), "1");
}

TEST_F(GuiPopUpTest, ALongEntryWidensTheList)
{
   GuiPopUpMenuCtrl* pop = showPopUp(40);
   const char* wide = "an entry much wider than the pop-up control";
   run(std::string("Pop.add(\"") + wide + "\", 40); Pop.forceOnAction();");
   const S32 width = S32(fontOf(pop)->getStrWidth(reinterpret_cast<const UTF8*>(wide)));
   EXPECT_EQ(pop->getScrollCtrl()->getExtent().x, width + 10 - 1);
   run("Pop.forceClose();");
   // With the height limited, 20 more for the bar.
   for (S32 i = 0; i < 60; i++)
      run("Pop.add(\"more\", " + std::to_string(100 + i) + ");");
   run("Pop.forceOnAction();");
   EXPECT_EQ(pop->getScrollCtrl()->getExtent().x, width + 30 - 1);
   EXPECT_LE(pop->getScrollCtrl()->getPosition().y + pop->getScrollCtrl()->getExtent().y, 480);
}

TEST_F(GuiPopUpTest, ThePopUpsOwnKeys)
{
   GuiPopUpMenuCtrl* pop = showPopUp(40);
   pop->setFirstResponder();
   GuiEvent event;
   event.keyCode = KEY_DOWN;
   pop->onKeyDown(event);
   EXPECT_EQ(log(), "select 10 alpha;");
   event.keyCode = KEY_UP;
   pop->onKeyDown(event);
   EXPECT_EQ(log(), "");
   event.keyCode = KEY_RIGHT;
   pop->onKeyDown(event);
   event.keyCode = KEY_LEFT;
   pop->onKeyDown(event);
   EXPECT_EQ(log(), "select 20 beta;select 10 alpha;");
   event.keyCode = KEY_RETURN;
   EXPECT_TRUE(pop->onKeyDown(event));
   EXPECT_TRUE(pop->isOpen());
}

TEST_F(GuiPopUpTest, EntriesAndSelectionFromScript)
{
   showPopUp(40);
   EXPECT_EQ(eval("Pop.getSelected() SPC Pop.size() SPC Pop.findText(\"beta\") SPC Pop.findText(\"Beta\")"), "0 3 20 -1");
   EXPECT_EQ(eval("Pop.getTextById(30) @ Pop.getTextById(31)"), "gamma");
   run("Pop.setSelected(99);");
   EXPECT_EQ(log(), "cancel;" + commandLine());
   EXPECT_EQ(eval("Pop.getText()"), "");
   run("Pop.add(\"" + std::string(300, 'x') + "\", 5); Pop.add(\"~hot\", 6);");
   EXPECT_EQ(eval("strlen(Pop.getTextById(5))"), "255");
   GuiPopUpMenuCtrl* pop = find<GuiPopUpMenuCtrl>("Pop");
   EXPECT_EQ(pop->entry(4).ascii, U16('h'));
   run("Pop.clear(); Pop.add(\"b\", 1); Pop.add(\"C\", 2); Pop.add(\"a\", 3); Pop.sort();");
   EXPECT_EQ(pop->entry(0).id, 3);
   EXPECT_EQ(pop->entry(2).id, 2);
}

TEST_F(GuiPopUpTest, SchemesColourRows)
{
   GuiPopUpMenuCtrl* pop = showPopUp(40);
   run("Pop.addScheme(1, \"255 0 0\", \"0 255\", \"0 0 255\"); Pop.addScheme(0, \"1 1 1\", \"1 1 1\", \"1 1 1\");"
       "Pop.add(\"red\", 50, 1);");
   ColorI colour;
   ASSERT_TRUE(pop->getFontColor(colour, 50, false, false));
   EXPECT_EQ(colour, ColorI(255, 0, 0, 255));
   pop->getFontColor(colour, 50, false, true);
   EXPECT_EQ(colour, ColorI(0, 255, 0, 255));
   pop->getFontColor(colour, 50, true, true);
   EXPECT_EQ(colour, ColorI(0, 0, 255, 255));
   pop->getFontColor(colour, 10, true, false);
   EXPECT_EQ(colour, ColorI(7, 8, 9, 255));
   EXPECT_FALSE(pop->getFontColor(colour, 77, false, false));
}

TEST_F(GuiPopUpTest, EnumerationContent)
{
   GuiPopUpMenuCtrl* pop = showPopUp(40);
   run("Pop.clear(); Pop.setEnumContent(\"guiscrollctrl\", \"HSCROLLBAR\");");
   ASSERT_EQ(pop->size(), 3u);
   EXPECT_EQ(eval("Pop.getTextById(1)"), "alwaysOff");
   run("Pop.setEnumContent(\"NoSuchClass\", \"x\"); Pop.setEnumContent(\"GuiScrollCtrl\", \"nothing\");"
       "Pop.setEnumContent(\"GuiScrollCtrl\", \"willFirstRespond\");");
   EXPECT_EQ(pop->size(), 3u);
   EXPECT_TRUE(logContains("failed to locate class rep for 'NoSuchClass'"));
   EXPECT_TRUE(logContains("failed to locate field 'nothing' for class 'GuiScrollCtrl'"));
   EXPECT_TRUE(logContains("field 'willFirstRespond' is not an enumeration for class 'GuiScrollCtrl'"));
}

TEST_F(GuiPopUpTest, CallbacksMayDeleteThePopUpWhileItsListCloses)
{
   GuiPopUpMenuCtrl* pop = showPopUp(40);
   run("function Pop::onSelect(%this, %id, %text) { %this.delete(); }");
   run("Pop.forceOnAction();");
   GuiPopUpTextListCtrl* list = pop->getTextList();
   const Point2I row = list->localToGlobalCoord(Point2I(5, 2));
   click(mCanvas, row.x, row.y);
   EXPECT_EQ(eval("isObject(Pop)"), "0");
   EXPECT_EQ(mCanvas->size(), 1u);
   // A cancel by Escape whose callback deletes the pop-up.
   showPopUp(40);
   run("function Pop::onCancel(%this) { %this.delete(); } Pop.forceOnAction();");
   key(KEY_ESCAPE);
   EXPECT_EQ(eval("isObject(Pop)"), "0");
   // Deleting the pop-up while its list is open closes the list.
   showPopUp(40);
   run("function Pop::onCancel(%this) { $log = \"cancelled\"; } Pop.forceOnAction(); Pop.delete();");
   EXPECT_EQ(mCanvas->size(), 1u);
}

TEST_F(GuiPopUpTest, ALongListScrollsToTheChosenEntry)
{
   GuiPopUpMenuCtrl* pop = showPopUp(40);
   for (S32 i = 0; i < 60; i++)
      run("Pop.add(\"entry " + std::to_string(i) + "\", " + std::to_string(100 + i) + ");");
   run("Pop.setSelected(150); Pop.forceOnAction();");
   ASSERT_TRUE(pop->isOpen());
   GuiScrollCtrl* scroll = pop->getScrollCtrl();
   GuiPopUpTextListCtrl* list = pop->getTextList();
   // The list is taller than the room below: limited to it, with the chosen row in view.
   EXPECT_EQ(scroll->getPosition().y + scroll->getExtent().y, 480 - 5);
   EXPECT_EQ(list->getSelectedCell().y, 53);
   const S32 top = 53 * list->getCellSize().y - scroll->getScrollOffset().y;
   EXPECT_GT(scroll->getScrollOffset().y, 0);
   EXPECT_GE(top, 0);
   EXPECT_LE(top + list->getCellSize().y, scroll->getContentExtent().y);
   // Keys move on from there and the list follows.
   key(KEY_END);
   key(KEY_RETURN);
   EXPECT_EQ(log(), "select 150 entry 50;select 159 entry 59;" + commandLine());
}
