// Marked-up text and the menu bar in a real window: a real X click on a link runs "onURL" with
// the link's target, a div line is drawn in the highlight fill, and a menu opened by a click on
// its title or by its accelerator key reports the chosen item; its list draws the row the keys
// select highlighted and a separator row as a line.
#include "guiDisplayFixture.h"
#include "gui/controls/guiMenuBar.h"

namespace
{
class GuiMarkupDisplayTest : public GuiDisplayTest
{
protected:
   void SetUp() override
   {
      ASSERT_TRUE(sCreated);
      ASSERT_NE(Canvas, nullptr);
      Con::evaluate("$url = \"\"; $menuSel = \"\"; $itemSel = \"\";"
                    "if (isObject(Screen)) Screen.delete();"
                    "if (!isObject(MarkupProfile)) new GuiControlProfile(MarkupProfile) { fontType = \"DejaVu Sans\";"
                    "  fontSize = 14; fontColor = \"0 0 0 255\"; fontColorLink = \"0 0 255 255\";"
                    "  fontColorLinkHL = \"255 0 0 255\"; fillColorHL = \"0 200 0 255\"; modal = true;"
                    "  canKeyFocus = true; opaque = true; fillColor = \"230 230 230 255\"; fontColorHL = \"255 255 255 255\";"
                    "  borderColor = \"0 0 0 255\"; borderColorHL = \"0 0 0 255\"; };"
                    "new GuiControl(Screen) { profile = PanelProfile; extent = \"800 600\";"
                    "  new GuiMenuBar(Bar) { profile = MarkupProfile; position = \"0 0\"; extent = \"800 22\"; };"
                    "  new GuiMLTextCtrl(Text) { profile = MarkupProfile; position = \"100 100\"; extent = \"400 20\"; }; };"
                    "Bar.addMenu(\"File\", 1); Bar.addMenuItem(File, \"Open\", 10, \"ctrl o\");"
                    "Bar.addMenuItem(File, \"Save\", 11, \"ctrl s\");"
                    "function Bar::onMenuSelect(%this, %id, %text) { $menuSel = $menuSel @ %text @ \" \"; }"
                    "function Bar::onMenuItemSelect(%this, %mid, %mtext, %id, %text) { $itemSel = $itemSel @ %text @ \" \"; }"
                    "function Text::onURL(%this, %url) { $url = %url; }"
                    "Text.setText(\"Read <a:gamelink page two>the second page</a> now.\\n<div:1>highlighted\");"
                    "Canvas.setContent(Screen); Canvas.hideCursor();");
      pump(300);
   }
};
} // namespace

TEST_F(GuiMarkupDisplayTest, AClickOnALinkRunsOnURLWithItsTarget)
{
   // "Read " is about 35 pixels wide: the link starts after it.
   xdo(windowRelative(100 + 70, 107) + " click 1");
   pump(200);
   EXPECT_EQ(eval("$url"), "gamelink page two");
   // A press on plain text and a release there run nothing.
   Con::evaluate("$url = \"\";");
   xdo(windowRelative(103, 107) + " click 1");
   pump(200);
   EXPECT_EQ(eval("$url"), "");
}

TEST_F(GuiMarkupDisplayTest, ADivLineIsFilledAcrossTheControl)
{
   EXPECT_TRUE(pixelAt(495, 100 + 17 + 3) == ColorI(0, 200, 0, 255));
   EXPECT_FALSE(pixelAt(495, 100 + 3) == ColorI(0, 200, 0, 255));
}

TEST_F(GuiMarkupDisplayTest, AMenuOpenedByTheMouseReportsTheClickedItem)
{
   xdo(windowRelative(15, 10) + " click 1");
   pump(200);
   EXPECT_EQ(eval("$menuSel"), "File ");
   // The second row of the list below the title (rows are the font height plus 2 high).
   xdo(windowRelative(30, 22 + 3 + 17 + 8) + " click 1");
   pump(200);
   EXPECT_EQ(eval("$itemSel"), "Save ");
}

TEST_F(GuiMarkupDisplayTest, AnAcceleratorKeyReportsTheMenuAndItsItem)
{
   xdo("key ctrl+o");
   pump(200);
   EXPECT_EQ(eval("$menuSel"), "File ");
   EXPECT_EQ(eval("$itemSel"), "Open ");
}

TEST_F(GuiMarkupDisplayTest, AnOpenMenuDrawsTheSelectedRowHighlightedAndASeparatorAsALine)
{
   Con::evaluate("Bar.addMenuItem(File, \"-\", 12);");
   xdo(windowRelative(15, 10) + " click 1");
   pump(200);
   GuiMenuTextListCtrl* list = static_cast<GuiMenuBar*>(Sim::findObject("Bar"))->getTextList();
   ASSERT_NE(list, nullptr);
   xdo("key Down");
   pump(200);
   EXPECT_EQ(list->getSelectedCell().y, 0);
   const Point2I origin = list->localToGlobalCoord(Point2I(0, 0));
   const S32 h = list->getCellSize().y;
   // Left of the text, inside the highlight's one-pixel border.
   EXPECT_TRUE(pixelAt(origin.x + 2, origin.y + h / 2) == ColorI(0, 200, 0, 255));
   EXPECT_FALSE(pixelAt(origin.x + 2, origin.y + h + h / 2) == ColorI(0, 200, 0, 255));
   EXPECT_TRUE(pixelAt(origin.x + 2, origin.y + 2 * h + h / 2) == ColorI(128, 128, 128, 255));
   EXPECT_TRUE(pixelAt(origin.x + 2, origin.y + 2 * h + h / 2 + 1) == ColorI(255, 255, 255, 255));
   xdo("key Escape");
   pump(200);
   EXPECT_EQ(eval("$itemSel"), "");
}
