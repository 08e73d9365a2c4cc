// The list box without a window: single selection by clicks, Ctrl toggling and Shift ranges
// with multiple selection, the callbacks of each, the double click with its alt command, the
// selected indices as script reads them, ranges from script, colour parsing, deleting a
// selected item, indices out of range refused with warnings, sizes from the font and the
// scroll parent, and callbacks that delete the list box.
#include "guiControlsFixture.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/controls/guiListBoxCtrl.h"

namespace
{
class GuiListBoxTest : public GuiControlsTest
{
protected:
   void SetUp() override
   {
      GuiControlsTest::SetUp();
      run("new GuiControlProfile(GuiListBoxProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
          "function GuiListBoxCtrl::onSelect(%this, %index, %text) { $log = $log @ \"+\" @ %index; }"
          "function GuiListBoxCtrl::onUnSelect(%this, %index, %text) { $log = $log @ \"-\" @ %index; }"
          "function GuiListBoxCtrl::onDoubleClick(%this) { $log = $log @ \"D\"; }"
          "$log = \"\";");
   }

   /// A box of six items ("item0" .. "item5") in a scroll control, awake.
   GuiListBoxCtrl* showBox(const char* fields = "")
   {
      mCanvas = show(std::string("new GuiControl(Screen) { extent = \"640 480\";"
                                 "  new GuiScrollCtrl(Scroll) { position = \"10 10\"; extent = \"200 300\";"
                                 "    new GuiListBoxCtrl(Box) { ") +
                     fields + " }; }; };");
      run("for ($i = 0; $i < 6; $i++) Box.addItem(\"item\" @ $i);");
      return find<GuiListBoxCtrl>("Box");
   }

   /// Presses the left button on the item with the modifiers and click count.
   void pressItem(GuiListBoxCtrl* box, S32 index, U8 modifiers = 0, U8 clicks = 1)
   {
      GuiEvent event;
      event.mousePoint = box->localToGlobalCoord(Point2I(4, index * box->getItemHeight() + 2));
      event.modifier = modifiers;
      event.mouseClickCount = clicks;
      box->onMouseDown(event);
   }

   static std::string log()
   {
      const std::string text = eval("$log");
      run("$log = \"\";");
      return text;
   }

   GuiCanvas* mCanvas = nullptr;
};
} // namespace

TEST_F(GuiListBoxTest, SingleSelectionMovesWithoutUnselectCallbacks)
{
   GuiListBoxCtrl* box = showBox("AllowMultipleSelections = false;");
   pressItem(box, 2);
   pressItem(box, 4);
   EXPECT_EQ(log(), "+2+4");
   EXPECT_EQ(eval("Box.getSelCount() SPC Box.getSelectedItem() SPC Box.getSelectedItems()"), "1 4 4");
}

TEST_F(GuiListBoxTest, DoubleClickOnTheSelectedItemInSingleMode)
{
   GuiListBoxCtrl* box = showBox("AllowMultipleSelections = false; altCommand = \"$alt = $ThisControl;\";");
   pressItem(box, 1);
   pressItem(box, 1, 0, 2);
   EXPECT_EQ(log(), "+1D");
   EXPECT_EQ(eval("$alt"), eval("Box.getId()"));
}

TEST_F(GuiListBoxTest, CtrlTogglesAndShiftSelectsARange)
{
   GuiListBoxCtrl* box = showBox();
   pressItem(box, 1);
   pressItem(box, 3, LCtrlModifier);
   EXPECT_EQ(log(), "+1+3");
   // Ctrl on a selected item unselects only it and keeps the anchor: item 3, the last click
   // that selected.
   pressItem(box, 3, RCtrlModifier);
   EXPECT_EQ(log(), "-3");
   pressItem(box, 5, LShiftModifier);
   EXPECT_EQ(log(), "+3+4+5");
   EXPECT_EQ(eval("Box.getSelectedItems()"), "1 3 4 5 ");
   // A click, then Shift: the range from it in increasing order, each item not yet selected.
   pressItem(box, 2);
   pressItem(box, 0, LShiftModifier);
   EXPECT_EQ(eval("Box.getSelectedItems()"), "0 1 2 ");
   // A plain click keeps the selection when it hits the lowest selected item, else starts over.
   pressItem(box, 0);
   EXPECT_EQ(eval("Box.getSelectedItems()"), "0 1 2 ");
   pressItem(box, 4);
   EXPECT_EQ(eval("Box.getSelectedItems()"), "4");
   // Shift without an anchor selects the item.
   run("Box.clearItems(); Box.addItem(\"a\"); Box.addItem(\"b\");");
   log();
   pressItem(box, 1, LShiftModifier);
   EXPECT_EQ(log(), "+1");
}

TEST_F(GuiListBoxTest, SelectionFromScript)
{
   showBox();
   run("Box.setSelected(3); Box.setSelected(1);");
   EXPECT_EQ(eval("Box.getSelectedItems()"), "1 3 ");
   run("Box.setSelected(3, false);");
   EXPECT_EQ(log(), "+3+1-3");
   run("Box.clearSelection(); Box.setCurSelRange(2);");
   EXPECT_EQ(eval("Box.getSelectedItems()"), "2 3 4 5 ");
   run("Box.clearSelection(); Box.setCurSelRange(4, 1);");
   EXPECT_EQ(eval("Box.getSelectedItems()"), "1 2 3 4 ");
   run("Box.setCurSel(-1);");
   EXPECT_EQ(eval("Box.getSelectedItems() SPC Box.getSelectedItem()"), "-1 -1");
   // With single selection a range leaves only its last item.
   run("Box.setMultipleSelection(false); Box.setCurSelRange(0, 2);");
   EXPECT_EQ(eval("Box.getSelectedItems()"), "2");
}

TEST_F(GuiListBoxTest, DeletingASelectedItemDropsItSilently)
{
   showBox();
   run("Box.setSelected(2); Box.setSelected(4);");
   log();
   run("Box.deleteItem(2);");
   EXPECT_EQ(log(), "");
   EXPECT_EQ(eval("Box.getItemCount() SPC Box.getSelCount() SPC Box.getSelectedItems()"), "5 1 3");
}

TEST_F(GuiListBoxTest, ItemsTextsAndColours)
{
   GuiListBoxCtrl* box = showBox();
   run("Box.insertItem(\"first\", 0); Box.insertItem(\"last\", -1);");
   EXPECT_EQ(eval("Box.getItemText(0) SPC Box.getItemText(7)"), "first last");
   EXPECT_EQ(eval("Box.findItemText(\"ITEM2\") SPC Box.findItemText(\"ITEM2\", true) SPC Box.findItemText(\"item2\", true)"),
             "3 -1 3");
   run("Box.setItemText(1, \"renamed\");");
   EXPECT_EQ(eval("Box.getItemText(1)"), "renamed");
   run("Box.addItem(\"red\", \"1 0 0\");");
   ASSERT_EQ(box->getItemCount(), 9u);
   EXPECT_TRUE(box->itemAt(8)->hasColor);
   EXPECT_EQ(box->itemAt(8)->color, ColorF(1, 0, 0, 1));
   run("Box.addItem(\"two\", \"1 0\"); Box.addItem(\"four\", \"1\t0\n0 1\");");
   EXPECT_EQ(box->getItemCount(), 9u);
   EXPECT_TRUE(logContains("GuiListBoxCtrl::addItem() - Invalid number of parameters for the color!"));
   run("Box.setItemColor(0, \"0 1 0\"); Box.clearItemColor(8);");
   EXPECT_TRUE(box->itemAt(0)->hasColor);
   EXPECT_FALSE(box->itemAt(8)->hasColor);
}

TEST_F(GuiListBoxTest, IndicesOutOfRangeAreRefusedWithWarnings)
{
   showBox();
   struct Call
   {
      const char* script;
      const char* warning;
   };
   const Call calls[] = {
      {"Box.deleteItem(6);", "GuiListBoxCtrl::deleteItem - index out of range!"},
      {"Box.setSelected(-2);", "GuiListBoxCtrl::addSelection- index out of range!"},
      {"Box.setSelected(9, false);", "GuiListBoxCtrl::removeSelection - index out of range!"},
      {"Box.setCurSel(6);", "GuiListBoxCtrl::setCurSel - index out of range!"},
      {"Box.setCurSel(-5);", "GuiListBoxCtrl::setCurSel - index out of range!"},
      {"Box.getItemText(-1);", "GuiListBoxCtrl::getItemText - index out of range!"},
      {"Box.setItemText(6, \"x\");", "GuiListBoxCtrl::setItemText - index out of range!"},
      {"Box.setItemColor(6, \"1 1 1\");", "GuiListBoxCtrl::setItemColor - invalid index"},
      {"Box.clearItemColor(-1);", "GuiListBoxCtrl::setItemColor - invalid index"},
      {"Box.findItemText(\"\");", "GuiListBoxCtrl::findItemText - No Text Specified!"},
   };
   for (const Call& call : calls)
   {
      run(call.script);
      EXPECT_TRUE(logContains(call.warning)) << call.script;
   }
   EXPECT_EQ(eval("Box.getItemCount() SPC Box.getSelCount()"), "6 0");
}

TEST_F(GuiListBoxTest, SizesFollowTheFontAndTheScrollWidth)
{
   GuiListBoxCtrl* box = showBox();
   GFont* font = fontOf(box);
   ASSERT_NE(font, nullptr);
   EXPECT_EQ(box->getItemHeight(), S32(font->getHeight()) + 2);
   EXPECT_EQ(box->getItemWidth(), find<GuiScrollCtrl>("Scroll")->getContentExtent().x);
   EXPECT_EQ(box->getExtent().y, 6 * box->getItemHeight());
   run("Box.FitParentWidth = false; Box.addItem(\"a much wider item than the rest\");");
   EXPECT_EQ(box->getItemWidth(),
             S32(font->getStrWidth(reinterpret_cast<const UTF8*>("a much wider item than the rest"))) + 6);
}

TEST_F(GuiListBoxTest, CallbacksMayDeleteTheListBox)
{
   GuiListBoxCtrl* box = showBox("AllowMultipleSelections = false;");
   run("function Box::onDoubleClick(%this) { %this.delete(); }");
   pressItem(box, 3);
   SimObjectUse hold(box);
   pressItem(box, 3, 0, 2);
   EXPECT_FALSE(box->isRegistered());
   log();
   // A range whose selection callback deletes the box stops at once.
   box = showBox();
   run("function Box::onSelect(%this, %index, %text) { $log = $log @ %index; %this.delete(); }");
   run("Box.setCurSelRange(0, 5);");
   EXPECT_EQ(log(), "0");
   EXPECT_EQ(eval("isObject(Box)"), "0");
}

TEST_F(GuiListBoxTest, SelectionCallbackMayDeleteItems)
{
   GuiListBoxCtrl* box = showBox();
   run("function Box::onSelect(%this, %index, %text) { $log = $log @ %index; %this.clearItems(); }");
   pressItem(box, 4, LShiftModifier);
   pressItem(box, 0);
   EXPECT_EQ(log(), "4");
   pressItem(box, 0);
   EXPECT_EQ(box->getItemCount(), 0u);
}
