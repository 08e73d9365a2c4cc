// The frame set without a window: balanced columns and rows, frames placed row by row with the
// extra children parked outside, divider drags within the frames' minimum sizes, immovable
// frames refusing or redirecting a drag, resizes with and without proportional offsets, the
// script methods and their errors, and saving.
#include "guiTestFixture.h"
#include "gui/containers/guiFrameSetCtrl.h"

#include <fstream>
#include <sstream>

namespace
{
class GuiFrameSetTest : public GuiTest
{
protected:
   /// A frame set of the given size with four children A to D, awake under a canvas.
   GuiFrameSetCtrl* makeFrames(const char* fields, const char* children = "A B C D")
   {
      GuiCanvas* canvas = makeCanvas();
      std::string script = std::string("new GuiControl(Screen) { extent = \"800 600\"; new GuiFrameSetCtrl(Frames) { ") +
                           fields + ";";
      std::istringstream names(children);
      for (std::string name; names >> name;)
         script += " new GuiControl(" + name + ");";
      run(script + " }; };");
      canvas->setContent(find("Screen"));
      return find<GuiFrameSetCtrl>("Frames");
   }

   static std::string bounds(const char* name)
   {
      return eval(std::string(name) + ".position SPC " + name + ".extent");
   }

   static GuiEvent mouseAt(S32 x, S32 y)
   {
      GuiEvent event;
      event.mousePoint.set(x, y);
      return event;
   }

   /// Presses at one point, drags to another and releases.
   static void drag(GuiFrameSetCtrl* frames, Point2I from, Point2I to)
   {
      frames->onMouseDown(mouseAt(from.x, from.y));
      frames->onMouseDragged(mouseAt(to.x, to.y));
      frames->onMouseUp(mouseAt(to.x, to.y));
   }
};
} // namespace

TEST_F(GuiFrameSetTest, BalancedColumnsSplitTheWidth)
{
   GuiFrameSetCtrl* frames = makeFrames("extent = \"300 200\"", "A B");
   run("Frames.addColumn();");
   EXPECT_EQ(eval("Frames.getColumnCount() SPC Frames.getColumnOffset(1)"), "2 152");
   EXPECT_EQ(bounds("A"), "0 0 148 200");
   EXPECT_EQ(bounds("B"), "152 0 148 200");
   // Dragging the divider to the left edge stops at the border plus the left frame's minimum.
   drag(frames, Point2I(150, 10), Point2I(0, 10));
   EXPECT_EQ(eval("Frames.getColumnOffset(1)"), "12");
   EXPECT_EQ(bounds("A"), "0 0 8 200");
   EXPECT_EQ(frames->getCurrentRegion(), GuiFrameSetCtrl::None);
   // The divider now covers 8 to 11; the right frame keeps 100.
   run("Frames.frameMinExtent(1, 100, -5);");
   drag(frames, Point2I(10, 10), Point2I(299, 10));
   EXPECT_EQ(eval("Frames.getColumnOffset(1)"), "200");
}

TEST_F(GuiFrameSetTest, ExtraChildrenAreParkedOutsideTheCorner)
{
   makeFrames("extent = \"300 200\"; columns = \"0 100\"; rows = \"0 50\"", "A B C D E");
   EXPECT_EQ(bounds("A"), "0 0 96 46");
   EXPECT_EQ(bounds("B"), "100 0 200 46");
   EXPECT_EQ(bounds("C"), "0 50 96 150");
   EXPECT_EQ(bounds("D"), "100 50 200 150");
   EXPECT_EQ(bounds("E"), "300 200 64 64");
}

TEST_F(GuiFrameSetTest, ImmovableFramesRefuseOrRedirectDrags)
{
   // Two columns, three rows; frame 0 (column 0, row 0) may not move.
   GuiFrameSetCtrl* frames = makeFrames("extent = \"300 300\"; columns = \"0 150\"; rows = \"0 100 200\"", "A B C D E F");
   run("Frames.frameMovable(0, \"alwaysOff\");");
   drag(frames, Point2I(148, 250), Point2I(100, 250));
   EXPECT_EQ(eval("Frames.getColumnOffset(1)"), "150");
   drag(frames, Point2I(50, 98), Point2I(50, 60));
   EXPECT_EQ(eval("Frames.getRowOffset(1)"), "100");
   // The crossing of the column divider and the lower row divider: only the row moves (grabbed
   // 2 pixels above its offset).
   drag(frames, Point2I(148, 198), Point2I(100, 160));
   EXPECT_EQ(eval("Frames.getColumnOffset(1) SPC Frames.getRowOffset(2)"), "150 162");
   // Labels are compared case-sensitively; no label means "dynamic".
   run("Frames.frameMovable(0, \"ALWAYSON\");");
   drag(frames, Point2I(148, 250), Point2I(100, 250));
   EXPECT_EQ(eval("Frames.getColumnOffset(1)"), "150");
   run("Frames.frameMovable(0);");
   drag(frames, Point2I(148, 250), Point2I(100, 250));
   EXPECT_EQ(eval("Frames.getColumnOffset(1)"), "102");
   // Dividers locked for the whole set.
   run("Frames.borderMovable = \"alwaysOff\";");
   drag(frames, Point2I(100, 250), Point2I(200, 250));
   EXPECT_EQ(eval("Frames.getColumnOffset(1)"), "102");
}

TEST_F(GuiFrameSetTest, ResizeRespacesOrKeepsProportions)
{
   GuiFrameSetCtrl* frames = makeFrames("extent = \"300 200\"; columns = \"0 100\"", "A B");
   frames->resize(Point2I(0, 0), Point2I(600, 200));
   EXPECT_EQ(eval("Frames.getColumnOffset(1)"), "302");
   run("Frames.autoBalance = true; Frames.setColumnOffset(1, 150);");
   frames->resize(Point2I(0, 0), Point2I(300, 100));
   EXPECT_EQ(eval("Frames.getColumnOffset(1)"), "75");
   EXPECT_EQ(bounds("B"), "75 0 225 100");
}

TEST_F(GuiFrameSetTest, ScriptMethodsReportBadIndicesAndOffsets)
{
   makeFrames("extent = \"300 200\"; columns = \"0 100 200\"", "A");
   struct Case
   {
      const char* script;
      const char* error;
   };
   const Case cases[] = {
      {"$r = Frames.getColumnOffset(3);", "Column index out of range"},
      {"$r = Frames.getRowOffset(-1);", "Row index out of range"},
      {"Frames.setColumnOffset(1, 250);", "Invalid column offset"},
      {"Frames.setRowOffset(1, 5);", "Row index out of range"},
      {"Frames.removeRow(); Frames.removeRow();", "No rows exist to remove"},
   };
   for (const Case& c : cases)
   {
      run(c.script);
      EXPECT_TRUE(logContains(c.error)) << c.script;
   }
   EXPECT_EQ(eval("Frames.getColumnOffset(1) SPC Frames.getColumnOffset(2)"), "100 200");
   run("Frames.setColumnOffset(1, 180);");
   EXPECT_EQ(eval("Frames.getColumnOffset(1)"), "180");
   // Out-of-range frames change nothing.
   run("Frames.frameMinExtent(5, 10, 10); Frames.frameBorder(-1, \"alwaysOff\");");
}

TEST_F(GuiFrameSetTest, SavesOffsetsAndOptions)
{
   makeFrames("extent = \"300 200\"; columns = \"0 152\"; borderEnable = \"alwaysOff\"; borderColor = \"1 2 3 255\"", "A B");
   const char* mods[] = {mScratch.c_str()};
   ResourceManager->setModPaths(1, mods);
   run("Frames.save(\"" + at("frames.gui") + "\");");
   std::stringstream saved;
   saved << std::ifstream(at("frames.gui")).rdbuf();
   std::string text = saved.str();
   for (char& ch : text)
      ch = char(tolower(ch));
   EXPECT_NE(text.find("columns = \"0 152\";"), std::string::npos) << text;
   EXPECT_NE(text.find("borderenable = \"alwaysoff\";"), std::string::npos) << text;
   EXPECT_NE(text.find("bordermovable = \"dynamic\";"), std::string::npos) << text;
   EXPECT_NE(text.find("bordercolor = \"1 2 3 255\";"), std::string::npos) << text;
}

TEST_F(GuiFrameSetTest, CursorNamesTheDividerUnderTheMouse)
{
   GuiFrameSetCtrl* frames = makeFrames("extent = \"300 300\"; columns = \"0 150\"; rows = \"0 100\"");
   const char* names[] = {"LeftRightCursor", "UpDownCursor", "MoveCursor", "DefaultCursor"};
   for (const char* name : names)
      run(std::string("new GuiCursor(") + name + ");");
   struct Case
   {
      Point2I point;
      const char* cursor;
   };
   const Case cases[] = {
      {{147, 50}, "LeftRightCursor"}, {{50, 97}, "UpDownCursor"}, {{149, 99}, "MoveCursor"}, {{50, 50}, "DefaultCursor"},
   };
   GuiCursor* cursor = nullptr;
   bool show = false;
   for (const Case& c : cases)
   {
      frames->getCursor(cursor, show, mouseAt(c.point.x, c.point.y));
      EXPECT_EQ(cursor, find<GuiCursor>(c.cursor)) << c.cursor;
   }
   // Locked dividers, or a cursor missing: none chosen.
   run("Frames.borderEnable = \"alwaysOff\";");
   frames->getCursor(cursor, show, mouseAt(147, 50));
   EXPECT_EQ(cursor, nullptr);
   run("Frames.borderEnable = \"dynamic\"; MoveCursor.delete();");
   frames->getCursor(cursor, show, mouseAt(147, 50));
   EXPECT_EQ(cursor, nullptr);
}

TEST_F(GuiFrameSetTest, RowDividerDragKeepsBothRowsMinimum)
{
   GuiFrameSetCtrl* frames = makeFrames("extent = \"300 200\"; columns = \"0\"; rows = \"0 100\"", "A B");
   drag(frames, Point2I(10, 98), Point2I(10, 0));
   EXPECT_EQ(eval("Frames.getRowOffset(1)"), "6");
   run("Frames.frameMinExtent(1, -5, 60);");
   drag(frames, Point2I(10, 4), Point2I(10, 199));
   EXPECT_EQ(eval("Frames.getRowOffset(1)"), "140");
}
