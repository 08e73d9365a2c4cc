// The pane without a window: collapsing to the header and expanding back to the kept size,
// the content placed under the header and hidden while collapsed, header clicks under a
// canvas, panes that may not collapse, and saving.
#include "guiTestFixture.h"
#include "gui/containers/guiPaneCtrl.h"

#include <fstream>
#include <sstream>

namespace
{
class GuiPaneTest : public GuiTest
{
protected:
   GuiPaneControl* makePane(const char* fields = "")
   {
      GuiCanvas* canvas = makeCanvas();
      run(std::string("new GuiControl(Screen) { extent = \"640 480\";"
                      "  new GuiPaneControl(Pane) { position = \"10 10\"; extent = \"200 150\"; ") +
          fields + " new GuiControl(Body); }; };");
      canvas->setContent(find("Screen"));
      GuiPaneControl* pane = find<GuiPaneControl>("Pane");
      pane->resize(pane->getPosition(), pane->getExtent());
      return pane;
   }

   static GuiEvent mouseAt(S32 x, S32 y)
   {
      GuiEvent event;
      event.mousePoint.set(x, y);
      return event;
   }
};
} // namespace

TEST_F(GuiPaneTest, CollapsesToTheHeaderAndExpandsBack)
{
   GuiPaneControl* pane = makePane();
   // No bitmap: a 20-pixel header.
   EXPECT_EQ(pane->getHeaderHeight(), 20);
   EXPECT_EQ(eval("Body.position SPC Body.extent"), "0 20 200 130");
   run("Pane.setCollapsed(true);");
   EXPECT_EQ(eval("Pane.extent"), "200 20");
   EXPECT_EQ(eval("Body.visible"), "0");
   run("Pane.setCollapsed(true);");
   EXPECT_EQ(eval("Pane.extent"), "200 20");
   // Widening while collapsed carries over to the expanded size; the content is not resized.
   pane->resize(Point2I(10, 10), Point2I(300, 20));
   EXPECT_EQ(eval("Body.extent"), "200 130");
   run("Pane.setCollapsed(false);");
   EXPECT_EQ(eval("Pane.extent"), "300 150");
   EXPECT_EQ(eval("Body.visible"), "1");
   EXPECT_EQ(eval("Body.position SPC Body.extent"), "0 20 300 130");
}

TEST_F(GuiPaneTest, HeaderClicksToggleWhileBodyClicksDoNot)
{
   GuiPaneControl* pane = makePane();
   struct Click
   {
      Point2I down;
      Point2I up;
      bool collapsedAfter;
   };
   const Click clicks[] = {
      {{50, 15}, {50, 15}, true},   // header press and release
      {{50, 15}, {50, 15}, false},  // again: expanded
      {{50, 80}, {50, 15}, false},  // pressed below the header
      {{50, 15}, {50, 80}, false},  // released below it
      {{50, 29}, {60, 29}, true},   // the header's last row
   };
   for (const Click& click : clicks)
   {
      pane->onMouseDown(mouseAt(click.down.x, click.down.y));
      pane->onMouseUp(mouseAt(click.up.x, click.up.y));
      EXPECT_EQ(pane->isCollapsed(), click.collapsedAfter) << click.down.y << " " << click.up.y;
   }
}

TEST_F(GuiPaneTest, LeavingWhilePressedCancelsTheClick)
{
   GuiPaneControl* pane = makePane();
   pane->onMouseDown(mouseAt(50, 15));
   EXPECT_TRUE(pane->isHeaderPressed());
   pane->onMouseLeave(mouseAt(500, 15));
   EXPECT_FALSE(pane->isHeaderPressed());
   pane->onMouseUp(mouseAt(50, 15));
   EXPECT_FALSE(pane->isCollapsed());
}

TEST_F(GuiPaneTest, NotCollapsableOrEmptyPanesStayOpen)
{
   GuiPaneControl* pane = makePane("collapsable = false;");
   pane->onMouseDown(mouseAt(50, 15));
   pane->onMouseUp(mouseAt(50, 15));
   run("Pane.setCollapsed(true);");
   EXPECT_FALSE(pane->isCollapsed());
   EXPECT_EQ(eval("Pane.extent"), "200 150");
   run("new GuiPaneControl(Empty); Empty.setCollapsed(true);");
   EXPECT_FALSE(find<GuiPaneControl>("Empty")->isCollapsed());
}

TEST_F(GuiPaneTest, CaptionIdWithoutTextKeepsTheCaption)
{
   GuiPaneControl* pane = makePane("caption = \"Tools\";");
   run("$noId = -1;");
   pane->setCaptionID("$noId");
   run("$someId = 4;");
   pane->setCaptionID("$someId");
   // No language table: the caption stays.
   EXPECT_STREQ(pane->getCaption(), "Tools");
   EXPECT_EQ(eval("Pane.captionID"), "$someId");
}

TEST_F(GuiPaneTest, SavesItsFields)
{
   makePane("caption = \"Tools\"; barBehindText = false;");
   const char* mods[] = {mScratch.c_str()};
   ResourceManager->setModPaths(1, mods);
   run("Pane.save(\"" + at("pane.gui") + "\");");
   std::stringstream saved;
   saved << std::ifstream(at("pane.gui")).rdbuf();
   std::string text = saved.str();
   for (char& ch : text)
      ch = char(tolower(ch));
   EXPECT_NE(text.find("caption = \"tools\";"), std::string::npos) << text;
   EXPECT_NE(text.find("barbehindtext = \"0\";"), std::string::npos) << text;
   EXPECT_NE(text.find("collapsable = \"1\";"), std::string::npos) << text;
}
