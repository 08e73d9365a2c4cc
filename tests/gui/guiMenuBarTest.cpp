// The menu bar: the model and its script methods, title layout, hover ticks, menus opened by
// the mouse, submenus, choices, and accelerator keys, on a windowless canvas.
#include "guiControlsFixture.h"
#include "gui/controls/guiMenuBar.h"

#include <sstream>

// Builds a small screen with one menu bar on it, feeds it mouse, key and tick input, and reads
// back what the bar reported. The script callbacks append to the globals $menuSel, $itemSel,
// $subSel and $inMenu, so their text shows the order and the number of calls since the start of a
// test. Each test calls makeBar first, and the helpers then find the bar by its name. Titles get
// their bounds in onPreRender, so that has to run before bounds are read or a title is aimed at.
class GuiMenuBarTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      // Entries in the first three globals end with a space, and $itemSel reads menu id:text/item
      // id:text. $inMenu has no separator, so a 1 followed by a 0 reads "10". A global that no
      // callback has touched evaluates to "".
      run("new GuiControlProfile(MenuProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; modal = true;"
          " canKeyFocus = true; opaque = true; fontColor = \"0 0 0 255\"; };"
          "function Bar::onMenuSelect(%this, %id, %text) { $menuSel = $menuSel @ %id @ \":\" @ %text @ \" \"; }"
          "function Bar::onMenuItemSelect(%this, %mid, %mtext, %id, %text)"
          " { $itemSel = $itemSel @ %mid @ \":\" @ %mtext @ \"/\" @ %id @ \":\" @ %text @ \" \"; }"
          "function Bar::onSubmenuSelect(%this, %id, %text) { $subSel = $subSel @ %id @ \":\" @ %text @ \" \"; }"
          "function Bar::onMouseInMenu(%this, %in) { $inMenu = $inMenu @ %in; }");
   }

   /// A bar 20 pixels high at the top (or at y) of a 640 x 480 screen.
   GuiMenuBar* makeBar(S32 y = 0, const std::string& script = "")
   {
      // The extra script is appended after the object declaration, so it can already refer to Bar
      // and Screen by name.
      mCanvas = show("new GuiControl(Screen) { extent = \"640 480\"; profile = MenuProfile; new GuiMenuBar(Bar) {"
                     " profile = MenuProfile; position = \"0 " + std::to_string(y) + "\"; extent = \"640 20\"; }; };" +
                     script);
      // The canvas gets the same 640 x 480 as the screen. The tests that open menus near the
      // bottom or right edge depend on this size.
      mCanvas->resize(Point2I(0, 0), Point2I(640, 480));
      return find<GuiMenuBar>("Bar");
   }

   // Lists the visible menus in list order as text@left+widthxheight, for example "File@4+37x18 ".
   // A pending layout is carried out by onPreRender first, otherwise old bounds would be printed.
   std::string titles()
   {
      GuiMenuBar* bar = find<GuiMenuBar>("Bar");
      bar->onPreRender();
      std::ostringstream out;
      for (GuiMenuBar::Menu* menu = bar->getMenuList(); menu; menu = menu->nextMenu)
         if (menu->visible)
            out << menu->text << "@" << menu->bounds.point.x << "+" << menu->bounds.extent.x << "x"
                << menu->bounds.extent.y << " ";
      return out.str();
   }

   // Measures with the font of the bar's own profile, so expected widths hold whatever face the
   // font name resolves to.
   U32 textWidth(const char* text) { return fontOf(find("Bar"))->getStrWidth(reinterpret_cast<const UTF8*>(text)); }

   /// Clicks the middle of the title.
   void clickTitle(const char* key)
   {
      // The bounds are in the bar's coordinates while the click takes global ones, hence the
      // conversion. The key may be an id or a text; a key that finds no menu would dereference
      // null here.
      GuiMenuBar* bar = find<GuiMenuBar>("Bar");
      bar->onPreRender();
      const RectI& b = bar->findMenu(key)->bounds;
      const Point2I p = bar->localToGlobalCoord(b.point + Point2I(b.extent.x / 2, b.extent.y / 2));
      click(mCanvas, p.x, p.y);
   }

   /// Clicks the middle of a row of the open list.
   void clickRow(GuiMenuTextListCtrl* list, S32 row)
   {
      // Only x is the middle; y lies two pixels below the top of the row. With cells 18 high, row
      // 1 is clicked at y 20. The click usually closes the menu, so callers must not use the list
      // afterwards.
      const Point2I p = list->localToGlobalCoord(Point2I(list->getCellSize().x / 2, row * list->getCellSize().y + 2));
      click(mCanvas, p.x, p.y);
   }

   // Null until makeBar has run; clickTitle and clickRow need it.
   GuiCanvas* mCanvas = nullptr;
};

// "1" is looked up as an id and "file" as a text, without regard to case. The refused menu must
// not be reachable by its id either, which the lookup of "2" shows.
TEST_F(GuiMenuBarTest, MenusAreFoundByIdOrTextAndDigitTextsAreRefused)
{
   GuiMenuBar* bar = makeBar();
   run("Bar.addMenu(\"File\", 1); Bar.addMenu(\"2nd\", 2);");
   EXPECT_TRUE(logContains("Cannot add menu 2nd (id = 2).  First character of a menu's text cannot be a digit."));
   // Two null results would also compare equal; the check after this one rules that out.
   EXPECT_EQ(bar->findMenu("1"), bar->findMenu("file"));
   EXPECT_NE(bar->findMenu("FILE"), nullptr);
   EXPECT_EQ(bar->findMenu("2"), nullptr);
   run("Bar.addMenuItem(\"Nope\", \"x\", 1);");
   EXPECT_TRUE(logContains("Cannot find menu Nope for addMenuItem."));
   // An item whose text is a single dash starts out disabled, although the script never disables
   // it.
   run("Bar.addMenuItem(\"File\", \"-\", 3);");
   EXPECT_FALSE(bar->findMenuItem(bar->findMenu("File"), "3")->enabled);
}

// The last argument of addMenuItem is the check group: A and B share group 2, C is alone in group
// 3. Checking B therefore takes the mark from A and leaves C's.
TEST_F(GuiMenuBarTest, CheckingAnItemUnchecksOnlyItsOwnGroup)
{
   GuiMenuBar* bar = makeBar();
   run("Bar.addMenu(\"View\", 1);"
       "Bar.addMenuItem(View, \"A\", 1, \"\", 2); Bar.addMenuItem(View, \"B\", 2, \"\", 2);"
       "Bar.addMenuItem(View, \"C\", 3, \"\", 3); Bar.setCheckmarkBitmapIndex(4);"
       "Bar.setMenuItemChecked(View, A, true); Bar.setMenuItemChecked(View, C, true);"
       "Bar.setMenuItemChecked(View, B, true);");
   // A checked item carries the checkmark index, set to 4 above, as its bitmap index; -1 means no
   // bitmap.
   GuiMenuBar::Menu* view = bar->findMenu("View");
   EXPECT_EQ(bar->findMenuItem(view, "A")->bitmapIndex, -1);
   EXPECT_EQ(bar->findMenuItem(view, "B")->bitmapIndex, 4);
   EXPECT_EQ(bar->findMenuItem(view, "C")->bitmapIndex, 4);
   // Unchecking clears whatever bitmap the item has, here 7, and not just the checkmark index.
   run("Bar.setMenuItemBitmap(View, C, 7); Bar.setMenuItemChecked(View, C, false);");
   EXPECT_EQ(bar->findMenuItem(view, "C")->bitmapIndex, -1);
   run("Bar.setMenuItemChecked(View, Zed, true);");
   EXPECT_TRUE(logContains("Cannot find menu item Zed for setMenuItemChecked."));
}

// The first title starts at the padding and each later one where the previous ends. If "File"
// measures 25 pixels, its title is 37 wide and Edit starts at 4 + 37 = 41.
TEST_F(GuiMenuBarTest, TitlesAreLaidOutFromThePaddingAndHiddenMenusTakeNoRoom)
{
   makeBar(0, "Bar.Padding = 4; Bar.addMenu(\"File\", 1); Bar.addMenu(\"Edit\", 2); Bar.addMenu(\"Help\", 3);");
   // The 12 is the horizontal margin counted on both sides of the text; further down a margin of
   // 10 adds 20 in the same way.
   const S32 file = S32(textWidth("File")) + 12;
   const S32 edit = S32(textWidth("Edit")) + 12;
   const S32 help = S32(textWidth("Help")) + 12;
   std::ostringstream expected;
   expected << "File@4+" << file << "x18 Edit@" << 4 + file << "+" << edit << "x18 Help@" << 4 + file + edit << "+"
            << help << "x18 ";
   EXPECT_EQ(titles(), expected.str());
   run("Bar.setMenuVisible(Edit, false);");
   // Empties the stream's buffer so that the next expected text does not follow the old one.
   expected.str("");
   expected << "File@4+" << file << "x18 Help@" << 4 + file << "+" << help << "x18 ";
   EXPECT_EQ(titles(), expected.str());
   // New margins wait for the next change that asks for a new layout.
   run("Bar.setMenuMargins(10, 2, 2);");
   EXPECT_EQ(titles(), expected.str());
   // The text stays the same, but setting it still asks for a new layout, and this brings in the
   // margins set before.
   run("Bar.setMenuText(File, \"File\");");
   // Compares the File title only as far as the "x". "File@4+" and "x" make 8 characters, to which
   // the digits of the width are added: a width of 45 gives 10.
   EXPECT_EQ(titles().substr(0, 8 + std::to_string(S32(textWidth("File")) + 20).size()),
             "File@4+" + std::to_string(S32(textWidth("File")) + 20) + "x");
}

// Thirty ticks of rest are still silent. Two more give a single "1", so the tick after the report
// does not repeat it, and leaving appends one "0".
TEST_F(GuiMenuBarTest, RestingOnATitleReportsOnceAfterTheThresholdAndLeavingReportsOnce)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1);");
   bar->onPreRender();
   moveTo(mCanvas, 10, 10);
   for (S32 i = 0; i < 30; i++)
      bar->processTick();
   EXPECT_EQ(eval("$inMenu"), "");
   bar->processTick();
   bar->processTick();
   EXPECT_EQ(eval("$inMenu"), "1");
   // At y 300 the cursor is far below the bar, which is 20 pixels high.
   moveTo(mCanvas, 10, 300);
   EXPECT_EQ(eval("$inMenu"), "10");
}

// Forty ticks are more than the rest threshold, so silence in the first round can only come from
// the ticks being off. Calling setProcessTicks without an argument turns them on again. The mouse
// is not moved in between: it already rests on the title.
TEST_F(GuiMenuBarTest, TheGlobalTicksCountTheRestUnlessScriptTurnsTheBarsTicksOff)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.setProcessTicks(false);");
   bar->onPreRender();
   moveTo(mCanvas, 10, 10);
   ITickable::advanceGlobalTime(40 * ITickable::TickMs);
   EXPECT_EQ(eval("$inMenu"), "");
   run("Bar.setProcessTicks();");
   ITickable::advanceGlobalTime(40 * ITickable::TickMs);
   EXPECT_EQ(eval("$inMenu"), "1");
}

// Hidden takes no row, so Open is row 0 and Dim is row 1, although they were added second and
// third.
TEST_F(GuiMenuBarTest, AClickOpensTheMenuAndAClickOnARowChoosesTheVisibleItem)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Hidden\", 1);"
                                "Bar.addMenuItem(File, \"Open\", 2, \"ctrl o\"); Bar.addMenuItem(File, \"Dim\", 3);"
                                "Bar.setMenuItemVisible(File, Hidden, false); Bar.setMenuItemEnable(File, Dim, false);");
   clickTitle("File");
   EXPECT_EQ(eval("$menuSel"), "1:File ");
   GuiMenuTextListCtrl* list = bar->getTextList();
   // Stops the test here if no menu opened, as the lines below dereference the list.
   ASSERT_NE(list, nullptr);
   ASSERT_EQ(list->rowCount(), 2u);
   // A row's text is two code bytes, then the item's text and its accelerator, each after a tab.
   // The second byte differs for an item with a submenu, as the submenu test checks.
   EXPECT_EQ(std::string(list->entry(0).text), "\x01\x01\tOpen\tctrl o");
   EXPECT_FALSE(list->entry(1).active);
   // The frame hangs below the title.
   EXPECT_EQ(list->getParent()->getPosition(), Point2I(0, bar->findMenu("File")->bounds.extent.y));
   // The choice closes the menu and its list, so the list pointer is not used past this click.
   clickRow(list, 0);
   EXPECT_EQ(eval("$itemSel"), "1:File/2:Open ");
   EXPECT_EQ(bar->getTextList(), nullptr);
   // A disabled row closes the menu without a choice.
   clickTitle("File");
   clickRow(bar->getTextList(), 1);
   EXPECT_EQ(eval("$itemSel"), "1:File/2:Open ");
   EXPECT_EQ(bar->getTextList(), nullptr);
}

TEST_F(GuiMenuBarTest, MenusWorkWhateverTheDefaultProfile)
{
   // The open menu's background takes GuiDefaultProfile. Not modal, it must still take every
   // point: the release of the opening click then cannot reach the bar, a row chooses its item,
   // and a click beside the menu closes it without reaching the button below.
   run("GuiDefaultProfile.modal = false;");
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Open\", 1);"
                                "Screen.add(new GuiTestButton(Under) { profile = MenuProfile; position = \"300 300\";"
                                "  extent = \"50 50\"; command = \"$under++;\"; });");
   clickTitle("File");
   ASSERT_NE(bar->getTextList(), nullptr);
   clickRow(bar->getTextList(), 0);
   EXPECT_EQ(eval("$itemSel"), "1:File/1:Open ");
   clickTitle("File");
   ASSERT_NE(bar->getTextList(), nullptr);
   // The point lies over the button, yet this click only closes the menu. The second click at the
   // same point presses the button, which shows that the open menu's background took the first.
   click(mCanvas, 320, 320);
   EXPECT_EQ(bar->getTextList(), nullptr);
   EXPECT_EQ(eval("$under"), "");
   EXPECT_EQ(eval("$itemSel"), "1:File/1:Open ");
   click(mCanvas, 320, 320);
   EXPECT_EQ(eval("$under"), "1");
}

// The bar covers y 460 to 480, the last 20 pixels of the screen, so no list fits below it.
TEST_F(GuiMenuBarTest, AMenuOfInvisibleItemsOpensNothingAndOneNearTheBottomOpensUpward)
{
   GuiMenuBar* bar = makeBar(460, "Bar.addMenu(\"Empty\", 1); Bar.addMenuItem(Empty, \"X\", 1);"
                                  "Bar.setMenuItemVisible(Empty, X, false); Bar.addMenu(\"Full\", 2);"
                                  "Bar.addMenuItem(Full, \"A\", 1); Bar.addMenuItem(Full, \"B\", 2);");
   clickTitle("Empty");
   // The menu is reported as selected even though it has no visible item and no list follows.
   EXPECT_EQ(eval("$menuSel"), "1:Empty ");
   EXPECT_EQ(bar->getTextList(), nullptr);
   clickTitle("Full");
   ASSERT_NE(bar->getTextList(), nullptr);
   const GuiControl* frame = bar->getTextList()->getParent();
   // Opening upward, the frame ends exactly at the top edge of the bar.
   EXPECT_EQ(frame->getPosition().y + frame->getExtent().y, 460);
}

// Row 1 is selected before each key. An empty $itemSel after Escape thus means that the selection
// was dropped, not that there was nothing to choose.
TEST_F(GuiMenuBarTest, EscapeClosesWithoutAChoiceAndReturnChoosesTheSelectedRow)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"A\", 1); Bar.addMenuItem(File, \"B\", 2);");
   clickTitle("File");
   const InputEvent escape = keyEvent(KEY_ESCAPE, MakeAction);
   bar->getTextList()->setSelectedCell(Point2I(0, 1));
   mCanvas->processInputEvent(&escape);
   EXPECT_EQ(bar->getTextList(), nullptr);
   EXPECT_EQ(eval("$itemSel"), "");
   clickTitle("File");
   bar->getTextList()->setSelectedCell(Point2I(0, 1));
   const InputEvent enter = keyEvent(KEY_RETURN, MakeAction);
   mCanvas->processInputEvent(&enter);
   EXPECT_EQ(eval("$itemSel"), "1:File/2:B ");
}

TEST_F(GuiMenuBarTest, TheListsKeysMoveTheSelectionWithoutOnSelectAndAClickReportsTheRowsPosition)
{
   // The item ids 11 to 13 differ from the row positions 0 to 2, so a mix-up of the two would show
   // in the results.
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"A\", 11);"
                                "Bar.addMenuItem(File, \"B\", 12); Bar.addMenuItem(File, \"C\", 13);"
                                "function GuiMenuTextListCtrl::onSelect(%this, %id, %text) { $listSel = $listSel @ %id; }");
   clickTitle("File");
   ASSERT_NE(bar->getTextList(), nullptr);
   // End selects row 2 and Up goes back to row 1.
   for (const U16 key : {KEY_END, KEY_UP})
   {
      const InputEvent press = keyEvent(key, MakeAction);
      mCanvas->processInputEvent(&press);
   }
   // The selected id is the row's position, 1; the item in that row has id 12, which is what the
   // choice reports.
   EXPECT_EQ(bar->getTextList()->getSelectedId(), 1);
   const InputEvent enter = keyEvent(KEY_RETURN, MakeAction);
   mCanvas->processInputEvent(&enter);
   EXPECT_EQ(eval("$itemSel"), "1:File/12:B ");
   EXPECT_EQ(eval("$listSel"), "");
   // A click selects through the list: "onSelect" gets the row's id, its position in the menu.
   clickTitle("File");
   clickRow(bar->getTextList(), 2);
   EXPECT_EQ(eval("$listSel"), "2");
   EXPECT_EQ(eval("$itemSel"), "1:File/12:B 1:File/13:C ");
}

// No click is needed to open the submenu: moving onto the row is enough. The choice names the top
// menu and the submenu's item, and Recent itself does not appear in it.
TEST_F(GuiMenuBarTest, HighlightingASubmenuRowOpensItAndChoosingReportsTheParentsMenu)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Recent\", 5);"
                                "Bar.setMenuItemSubmenuState(File, Recent, true);"
                                "Bar.addSubmenuItem(File, Recent, \"One\", 7); Bar.addSubmenuItem(File, Recent, \"Two\", 8);"
                                "Bar.addSubmenuItem(File, Nope, \"Bad\", 9);");
   EXPECT_TRUE(logContains("Cannot find menuitem Nope for addSubmenuItem."));
   clickTitle("File");
   GuiMenuTextListCtrl* list = bar->getTextList();
   // The second code byte marks an item that has a submenu.
   EXPECT_EQ(list->entry(0).text[1], '\x02');
   moveTo(mCanvas, list->localToGlobalCoord(Point2I(5, 2)).x, list->localToGlobalCoord(Point2I(5, 2)).y);
   EXPECT_EQ(eval("$subSel"), "5:Recent ");
   GuiMenuTextListCtrl* sub = bar->getSubmenuTextList();
   ASSERT_NE(sub, nullptr);
   // The submenu's frame starts at the right edge of the open list, compared in global
   // coordinates.
   EXPECT_EQ(sub->getParent()->getPosition().x, list->localToGlobalCoord(Point2I(0, 0)).x + list->getExtent().x);
   clickRow(sub, 1);
   EXPECT_EQ(eval("$itemSel"), "1:File/8:Two ");
   EXPECT_EQ(bar->getSubmenuTextList(), nullptr);
}

// A padding of 560 leaves the title 80 pixels of the 640, too few for a submenu to the right of
// the list. The item is addressed by its id 5 instead of its text.
TEST_F(GuiMenuBarTest, ASubmenuNearTheRightEdgeOpensToTheLeft)
{
   GuiMenuBar* bar = makeBar(0, "Bar.Padding = 560; Bar.addMenu(\"Tools\", 1); Bar.addMenuItem(Tools, \"More items\", 5);"
                                "Bar.setMenuItemSubmenuState(Tools, 5, true); Bar.addSubmenuItem(Tools, 5, \"Longer sub item\", 7);");
   clickTitle("Tools");
   GuiMenuTextListCtrl* list = bar->getTextList();
   const Point2I p = list->localToGlobalCoord(Point2I(5, 2));
   moveTo(mCanvas, p.x, p.y);
   ASSERT_NE(bar->getSubmenuTextList(), nullptr);
   const GuiControl* frame = bar->getSubmenuTextList()->getParent();
   // Only the side is checked, because the exact position depends on the text widths.
   EXPECT_LT(frame->getPosition().x, list->localToGlobalCoord(Point2I(0, 0)).x);
}

// Indices start at 1 and run on across menus, skipping items without a key: Open gets 1, Undo gets
// 2, and Plain keeps 0.
TEST_F(GuiMenuBarTest, AcceleratorsTakeIndicesInMenuOrderAndReportBothCallbacks)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Open\", 2, \"ctrl o\");"
                                "Bar.addMenuItem(File, \"Plain\", 3); Bar.addMenu(\"Edit\", 4);"
                                "Bar.addMenuItem(Edit, \"Undo\", 5, \"ctrl z\");");
   // The indices are handed out here, so acceleratorKeyPress has to come after it.
   bar->buildAcceleratorMap();
   EXPECT_EQ(bar->findMenuItem(bar->findMenu("File"), "Open")->acceleratorIndex, 1u);
   EXPECT_EQ(bar->findMenuItem(bar->findMenu("File"), "Plain")->acceleratorIndex, 0u);
   EXPECT_EQ(bar->findMenuItem(bar->findMenu("Edit"), "Undo")->acceleratorIndex, 2u);
   bar->acceleratorKeyPress(2);
   EXPECT_EQ(eval("$menuSel"), "4:Edit ");
   EXPECT_EQ(eval("$itemSel"), "4:Edit/5:Undo ");
   // Index 0 stands for no accelerator, so nothing is added to the globals.
   bar->acceleratorKeyPress(0);
   EXPECT_EQ(eval("$menuSel"), "4:Edit ");
}

// The callback runs while the bar is still handling the choice. After the click the bar pointer
// dangles, so its end is checked by name through script.
TEST_F(GuiMenuBarTest, AnItemCallbackThatDeletesTheBarIsSafe)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Quit\", 2, \"ctrl q\");"
                                "function Bar::onMenuItemSelect(%this) { %this.delete(); $deleted = 1; }");
   clickTitle("File");
   clickRow(bar->getTextList(), 0);
   EXPECT_EQ(eval("$deleted"), "1");
   EXPECT_EQ(eval("isObject(Bar)"), "0");
   click(mCanvas, 10, 200);
   // In the second round the callback clears the menus, which removes the very menu and item being
   // reported.
   makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Quit\", 2, \"ctrl q\");"
              "function Bar::onMenuItemSelect(%this) { %this.clearMenus(); $cleared = 1; }");
   // Before the map is built index 0 matches no item; afterwards Quit has index 1 and its callback
   // runs.
   find<GuiMenuBar>("Bar")->acceleratorKeyPress(0);
   find<GuiMenuBar>("Bar")->buildAcceleratorMap();
   find<GuiMenuBar>("Bar")->acceleratorKeyPress(1);
   EXPECT_EQ(eval("$cleared"), "1");
}

// Here the bar is deleted from the submenu callback, in the middle of a mouse move, with the
// menu's list still open.
TEST_F(GuiMenuBarTest, ABarDeletedWhileItsMenuIsOpenTakesItsLayersWithIt)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Recent\", 5);"
                                "Bar.setMenuItemSubmenuState(File, Recent, true); Bar.addSubmenuItem(File, Recent, \"One\", 7);"
                                "function Bar::onSubmenuSelect(%this) { %this.delete(); }");
   clickTitle("File");
   GuiMenuTextListCtrl* list = bar->getTextList();
   // Worked out before the move, since the list goes away with the bar; the later click reuses the
   // point.
   const Point2I p = list->localToGlobalCoord(Point2I(5, 2));
   moveTo(mCanvas, p.x, p.y);
   EXPECT_EQ(eval("isObject(Bar)"), "0");
   // Only the screen is left on the canvas: clicks anywhere reach no menu layer.
   EXPECT_EQ(mCanvas->size(), 1u);
   click(mCanvas, p.x, p.y);
   click(mCanvas, 300, 300);
}

// File has one item and Edit two, so a row count of 2 proves that the list now belongs to Edit.
TEST_F(GuiMenuBarTest, MovingAcrossTheTitlesWithAMenuOpenSwitchesMenus)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Open\", 1);"
                                "Bar.addMenu(\"Edit\", 2); Bar.addMenuItem(Edit, \"Undo\", 1); Bar.addMenuItem(Edit, \"Redo\", 2);");
   clickTitle("File");
   // The bounds are current because clickTitle has already had the titles laid out.
   const RectI& edit = bar->findMenu("Edit")->bounds;
   moveTo(mCanvas, edit.point.x + edit.extent.x / 2, 10);
   EXPECT_EQ(eval("$menuSel"), "1:File 2:Edit ");
   ASSERT_NE(bar->getTextList(), nullptr);
   EXPECT_EQ(bar->getTextList()->rowCount(), 2u);
   EXPECT_EQ(bar->getMouseDownMenu(), bar->findMenu("Edit"));
   EXPECT_EQ(eval("$itemSel"), "");
}

// The list opens on the press, and the release over a row makes the choice, all with a single
// press of the button.
TEST_F(GuiMenuBarTest, PressingATitleAndReleasingOnARowChoosesIt)
{
   GuiMenuBar* bar = makeBar(0, "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Open\", 1); Bar.addMenuItem(File, \"Save\", 2);");
   bar->onPreRender();
   const RectI& file = bar->findMenu("File")->bounds;
   const Point2I title(file.point.x + file.extent.x / 2, 10);
   // The button events are given no position, so the cursor has to be moved before the press and
   // again before the release.
   moveTo(mCanvas, title.x, title.y);
   const InputEvent down = buttonEvent(0, MakeAction);
   mCanvas->processInputEvent(&down);
   GuiMenuTextListCtrl* list = bar->getTextList();
   ASSERT_NE(list, nullptr);
   const Point2I row = list->localToGlobalCoord(Point2I(10, list->getCellSize().y + 2));
   moveTo(mCanvas, row.x, row.y);
   const InputEvent up = buttonEvent(0, BreakAction);
   mCanvas->processInputEvent(&up);
   EXPECT_EQ(eval("$itemSel"), "1:File/2:Save ");
   EXPECT_EQ(bar->getTextList(), nullptr);
}
