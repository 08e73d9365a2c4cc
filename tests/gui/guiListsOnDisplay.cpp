// Lists, the pop-up menu and the message view in a real window: a text list row clicked and
// the selection moved by real keys, its highlight read back from the frame; a list box item
// clicked with Ctrl held; a pop-up opened by a click, its list drawn over the screen and a row
// chosen by a click; an address in a chat line clicked and reported to script, and a colour
// code carried into the later rows of its message.
#include "guiDisplayFixture.h"

namespace
{
class GuiListsDisplayTest : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      Con::evaluate("$selected = \"\"; $url = \"\"; $boxLog = \"\"; $chosen = \"\";"
                    "if (isObject(Screen)) Screen.delete();"
                    "if (!isObject(ListProfile)) new GuiControlProfile(ListProfile) { fontType = \"DejaVu Sans\";"
                    "  fontSize = 14; fontColor = \"0 0 0 255\"; fontColorHL = \"255 255 255 255\";"
                    "  fillColorHL = \"0 0 200 255\"; borderColorHL = \"0 0 200 255\"; canKeyFocus = true;"
                    "  fillColor = \"200 0 0 255\"; fontColorSEL = \"255 255 255 255\"; };"
                    "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new GuiScrollCtrl(Scroll) { profile = ListProfile; position = \"50 50\"; extent = \"200 150\";"
                    "    hScrollBar = \"alwaysOff\"; vScrollBar = \"dynamic\";"
                    "    new GuiTextListCtrl(List) { profile = ListProfile; }; };"
                    "  new GuiListBoxCtrl(Box) { profile = ListProfile; position = \"300 50\"; extent = \"150 100\"; };"
                    "  new GuiPopUpMenuCtrl(Pop) { profile = ListProfile; position = \"500 50\"; extent = \"120 22\";"
                    "    command = \"$chosen = Pop.getText();\"; };"
                    "  new GuiScrollCtrl(ChatScroll) { profile = ListProfile; position = \"50 300\"; extent = \"400 100\";"
                    "    hScrollBar = \"alwaysOff\";"
                    "    new GuiMessageVectorCtrl(Chat) { profile = ListProfile; extent = \"380 20\";"
                    "      allowedMatches[0] = \"http\"; matchColor = \"0 0 255 255\"; }; }; };"
                    "for ($i = 0; $i < 20; $i++) List.addRow($i + 100, \"row \" @ $i);"
                    "for ($i = 0; $i < 4; $i++) Box.addItem(\"item \" @ $i);"
                    "Pop.add(\"red\", 1); Pop.add(\"green\", 2); Pop.add(\"blue\", 3);"
                    "function List::onSelect(%this, %id, %text) { $selected = %id SPC %text; }"
                    "function Box::onSelect(%this, %index, %text) { $boxLog = $boxLog @ \"+\" @ %index; }"
                    "function Chat::urlClickCallback(%this, %url) { $url = %url; }"
                    "Canvas.setContent(Screen); Canvas.hideCursor();"
                    "if (isObject(ChatLines)) ChatLines.delete(); new MessageVector(ChatLines); Chat.attach(ChatLines);"
                    "ChatLines.pushBackLine(\"hello there\", 0);"
                    "ChatLines.pushBackLine(\"see http://example.org/page for more\", 1);");
      pump(300);
   }

   void clickAt(S32 x, S32 y, const std::string& modifiers = "")
   {
      if (modifiers.empty())
         xdo(windowRelative(x, y) + " click 1");
      else
         xdo(windowRelative(x, y) + " keydown " + modifiers + " click 1 keyup " + modifiers);
      pump(200);
   }
};
} // namespace

TEST_F(GuiListsDisplayTest, ATextListRowClickedThenMovedByKeys)
{
   GFont* font = static_cast<GuiControlProfile*>(Sim::findObject("ListProfile"))->mFont;
   ASSERT_NE(font, nullptr);
   const S32 cell = S32(font->getHeight()) + 2;
   // The scroll's border is one pixel: row 2 starts at 51 + 2 cells.
   clickAt(60, 51 + 2 * cell + cell / 2);
   EXPECT_EQ(eval("$selected"), "102 row 2");
   EXPECT_EQ(eval("List.getSelectedRow()"), "2");
   // The selected row is highlighted in the list's fill colour.
   const ColorI highlight = pixelAt(180, 51 + 2 * cell + cell / 2);
   EXPECT_TRUE(highlight == ColorI(0, 0, 200, 255)) << int(highlight.red) << " " << int(highlight.blue);
   Con::evaluate("List.makeFirstResponder(true);");
   xdo("key Down Down Down");
   pump(200);
   EXPECT_EQ(eval("List.getSelectedRow()"), "5");
   xdo("key End");
   pump(200);
   EXPECT_EQ(eval("List.getSelectedRow()"), "19");
   // The keys run no "onSelect"; the last row is scrolled into view.
   EXPECT_EQ(eval("$selected"), "102 row 2");
   EXPECT_NE(eval("Scroll.getScrollPositionY()"), "0");
   xdo("key Home");
   pump(200);
   EXPECT_EQ(eval("List.getSelectedRow() SPC Scroll.getScrollPositionY()"), "0 0");
}

TEST_F(GuiListsDisplayTest, AListBoxItemClickedAndCtrlClicked)
{
   GFont* font = static_cast<GuiControlProfile*>(Sim::findObject("ListProfile"))->mFont;
   const S32 item = S32(font->getHeight()) + 2;
   clickAt(310, 50 + item / 2);
   clickAt(310, 50 + 2 * item + item / 2, "ctrl");
   EXPECT_EQ(eval("$boxLog"), "+0+2");
   EXPECT_EQ(eval("Box.getSelectedItems()"), "0 2 ");
   // A selected item is filled in the profile's fill colour.
   // (The text starts 2 pixels into the item.)
   const ColorI fill = pixelAt(301, 50 + 2 * item + item / 2);
   EXPECT_TRUE(fill == ColorI(200, 0, 0, 255)) << int(fill.red) << " " << int(fill.green);
}

TEST_F(GuiListsDisplayTest, APopUpOpenedByAClickAndARowChosen)
{
   clickAt(560, 60);
   ASSERT_EQ(eval("isObject(Pop.getParent()) && Canvas.getCount()"), "2");
   GFont* font = static_cast<GuiControlProfile*>(Sim::findObject("ListProfile"))->mFont;
   const S32 row = S32(font->getHeight()) + 2;
   // The list opens just below the control; the third row is "blue".
   clickAt(520, 72 + 2 * row + row / 2);
   EXPECT_EQ(eval("Pop.getText() SPC Pop.getSelected() SPC $chosen"), "blue 3 blue");
   EXPECT_EQ(eval("Canvas.getCount()"), "1");
   // Opened again and dismissed by a click elsewhere.
   clickAt(560, 60);
   clickAt(700, 500);
   EXPECT_EQ(eval("Canvas.getCount() SPC Pop.getText()"), "1 blue");
}

TEST_F(GuiListsDisplayTest, AChatAddressClickedIsReported)
{
   GFont* font = static_cast<GuiControlProfile*>(Sim::findObject("ListProfile"))->mFont;
   const S32 row = S32(font->getHeight());
   const S32 x = S32(font->getStrWidth(reinterpret_cast<const UTF8*>("see http://exa")));
   // The chat view sits at 51 301 inside its scroll's border; the address is on row 1.
   clickAt(51 + x, 301 + row + row / 2);
   EXPECT_EQ(eval("$url"), "http://example.org/page");
   // Its underline is drawn in the match colour at the baseline.
   const S32 underline = 301 + row + S32(font->getBaseline()) + 1;
   EXPECT_TRUE(pixelAt(51 + x, underline) == ColorI(0, 0, 255, 255));
   Con::evaluate("$url = \"\";");
   clickAt(51 + 5, 301 + row / 2);
   EXPECT_EQ(eval("$url"), "");
}

TEST_F(GuiListsDisplayTest, AColourCodeColoursTheContinuationRowsOfItsMessage)
{
   GFont* font = static_cast<GuiControlProfile*>(Sim::findObject("ListProfile"))->mFont;
   const S32 row = S32(font->getHeight());
   // Code 2 selects the second colour of the profile (fontColorHL, white); the message's second
   // row, after a newline and past an address, starts indented by 10 with full blocks.
   Con::evaluate("ChatLines.pushBackLine(\"\\x02go http://a.b\\n\xe2\x96\x88\xe2\x96\x88\", 2);"
                 "ChatLines.pushBackLine(\"\xe2\x96\x88\xe2\x96\x88\", 3);");
   pump(100);
   const S32 blockWidth = S32(font->getStrWidth(reinterpret_cast<const UTF8*>("\xe2\x96\x88")));
   const ColorI coloured = pixelAt(51 + 10 + blockWidth / 2, 301 + 3 * row + row / 2);
   EXPECT_TRUE(coloured == ColorI(255, 255, 255, 255))
      << int(coloured.red) << " " << int(coloured.green) << " " << int(coloured.blue);
   // The next message starts again in the font colour.
   const ColorI plain = pixelAt(51 + blockWidth / 2, 301 + 4 * row + row / 2);
   EXPECT_TRUE(plain == ColorI(0, 0, 0, 255)) << int(plain.red) << " " << int(plain.green) << " " << int(plain.blue);
}

TEST_F(GuiListsDisplayTest, ColumnsAreDrawnAtTheirOffsetsAndNegativeOnesHidden)
{
   GFont* font = static_cast<GuiControlProfile*>(Sim::findObject("ListProfile"))->mFont;
   const S32 cell = S32(font->getHeight()) + 2;
   const S32 block = S32(font->getStrWidth(reinterpret_cast<const UTF8*>("\xe2\x96\x88")));
   Con::evaluate("List.clear(); List.columns = \"0 -1 60\";"
                 "List.addRow(1, \"\xe2\x96\x88\t\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\xe2\x96\x88\t\xe2\x96\x88\");");
   pump(100);
   // The list's cells start inside the scroll's border at 51 51; text 4 pixels into a column.
   const S32 y = 51 + cell / 2;
   const ColorI black(0, 0, 0, 255);
   const ColorI first = pixelAt(51 + 4 + block / 2, y);
   const ColorI third = pixelAt(51 + 60 + 4 + block / 2, y);
   const ColorI between = pixelAt(51 + 4 + block + 8, y);
   EXPECT_TRUE(first == black) << int(first.red);
   EXPECT_TRUE(third == black) << int(third.red);
   // The hidden second column would have started right after the first.
   EXPECT_FALSE(between == black);
}

TEST_F(GuiListsDisplayTest, AColourCodeCarriesOnWhenItsRowIsScrolledOutOfView)
{
   GFont* font = static_cast<GuiControlProfile*>(Sim::findObject("ListProfile"))->mFont;
   const S32 row = S32(font->getHeight());
   // Nine rows, more than the 100-pixel view holds: at the bottom the coloured first row is
   // above the view, and the last row must still be drawn in its colour.
   std::string message = "\\x02first";
   for (int i = 0; i < 8; i++)
      message += "\\n\xe2\x96\x88";
   Con::evaluate(("ChatLines.pushBackLine(\"" + message + "\", 4);").c_str());
   pump(100);
   ASSERT_NE(eval("ChatScroll.getScrollPositionY()"), "0");
   const S32 block = S32(font->getStrWidth(reinterpret_cast<const UTF8*>("\xe2\x96\x88")));
   // The view's bottom row lies at the bottom of the scroll's content.
   const ColorI last = pixelAt(51 + 10 + block / 2, 301 + 98 - row / 2);
   EXPECT_TRUE(last == ColorI(255, 255, 255, 255)) << int(last.red) << " " << int(last.green) << " " << int(last.blue);
}
