// The array control without a window: the cell under the mouse with headers, selection by
// clicks and keys (pages from the parent's height, clamping at the grid's edges), scrolling the
// selection into view inside a scroll control, the double-click alt command, the script
// callbacks, and callbacks that delete the control.
#include "guiTestFixture.h"
#include "gui/containers/guiArrayCtrl.h"
#include "gui/containers/guiScrollCtrl.h"

namespace
{
class GuiArrayTest : public GuiTest
{
protected:
   void SetUp() override
   {
      GuiTest::SetUp();
      run("function GuiArrayCtrl::onSelect(%this, %column, %row) { $selected = %column SPC %row; $selects++; }"
          "function GuiArrayCtrl::onRightMouseDown(%this, %column, %row, %point) { $right = %column SPC %row SPC %point; }");
   }

   /// A 3 x 10 grid of 80 x 20 cells with 40 x 20 headers at 10 10 on an awake screen.
   GuiArrayCtrl* makeGrid()
   {
      mCanvas = makeCanvas();
      run("new GuiControl(Screen) { extent = \"640 480\";"
          "  new GuiArrayCtrl(Grid) { position = \"10 10\"; altCommand = \"$alt++;\"; }; };");
      GuiArrayCtrl* grid = find<GuiArrayCtrl>("Grid");
      grid->setCellSize(Point2I(80, 20));
      grid->setHeaderSize(Point2I(40, 20));
      grid->setSize(Point2I(3, 10));
      mCanvas->setContent(find("Screen"));
      return grid;
   }

   static GuiEvent at(S32 x, S32 y, U8 clicks = 1)
   {
      GuiEvent event;
      event.mousePoint.set(x, y);
      event.mouseClickCount = clicks;
      return event;
   }

   static GuiEvent key(U8 code)
   {
      GuiEvent event;
      event.keyCode = code;
      return event;
   }

   GuiCanvas* mCanvas = nullptr;
};
} // namespace

TEST_F(GuiArrayTest, SetSizeFitsGridAndHeaders)
{
   GuiArrayCtrl* grid = makeGrid();
   EXPECT_EQ(grid->getExtent(), Point2I(280, 220));
   EXPECT_EQ(grid->getPosition(), Point2I(10, 10));
   grid->setSize(Point2I(0, 0));
   // Clamped up to the minimum extent.
   EXPECT_EQ(grid->getExtent(), Point2I(40, 20));
}

TEST_F(GuiArrayTest, ClicksSelectOnlyCellsOfTheGrid)
{
   GuiArrayCtrl* grid = makeGrid();
   struct Click
   {
      Point2I point;
      Point2I cell; ///< cell under the point
      bool selects;
   };
   const Click clicks[] = {
      {{15, 50}, {-1, 1}, false},   // row header
      {{60, 15}, {0, -1}, false},   // column header
      {{145, 55}, {1, 1}, true},
      {{50, 30}, {0, 0}, true},     // the first pixel of the first cell
      {{289, 229}, {2, 9}, true},   // its last
      {{290, 100}, {3, 3}, false},  // right of the grid
   };
   for (const Click& click : clicks)
   {
      EXPECT_EQ(grid->cellAt(click.point), click.cell) << click.point.x << " " << click.point.y;
      run("$selected = \"\";");
      grid->onMouseDown(at(click.point.x, click.point.y));
      EXPECT_EQ(eval("$selected"), click.selects ? std::to_string(click.cell.x) + " " + std::to_string(click.cell.y) : "");
   }
   EXPECT_EQ(grid->getSelectedCell(), Point2I(2, 9));
}

TEST_F(GuiArrayTest, DoubleClickRunsAltCommandOnlyOnTheSelectedCell)
{
   GuiArrayCtrl* grid = makeGrid();
   grid->onMouseDown(at(50, 30));
   grid->onMouseDown(at(145, 55, 2));
   EXPECT_EQ(eval("$alt"), "");
   grid->onMouseDown(at(145, 55, 2));
   EXPECT_EQ(eval("$alt"), "1");
}

TEST_F(GuiArrayTest, SelectionOutsideClearsWithoutCallback)
{
   GuiArrayCtrl* grid = makeGrid();
   EXPECT_TRUE(grid->setSelectedCell(Point2I(1, 2)));
   EXPECT_EQ(eval("$selects"), "1");
   EXPECT_FALSE(grid->setSelectedCell(Point2I(-1, 0)));
   EXPECT_EQ(grid->getSelectedCell(), Point2I(-1, -1));
   EXPECT_EQ(eval("$selects"), "1");
}

TEST_F(GuiArrayTest, KeysMoveTheSelectionByPagesFromTheScrollParent)
{
   mCanvas = makeCanvas();
   run("new GuiControl(Screen) { extent = \"640 480\";"
       "  new GuiScrollCtrl(List) { hScrollBar = \"alwaysOff\"; new GuiArrayCtrl(Rows) { position = \"1 1\"; }; }; };");
   GuiArrayCtrl* rows = find<GuiArrayCtrl>("Rows");
   rows->setCellSize(Point2I(80, 20));
   rows->setSize(Point2I(3, 100));
   mCanvas->setContent(find("Screen"));
   GuiScrollCtrl* list = find<GuiScrollCtrl>("List");
   struct Step
   {
      U8 key;
      Point2I cell;
      S32 scrollY;
   };
   // A page is 200 / 20 - 1 rows; the area shows 198 pixels of the 2000.
   const Step steps[] = {
      {KEY_DOWN, {0, 0}, 0},    {KEY_PAGE_DOWN, {0, 9}, 2},  {KEY_RIGHT, {1, 9}, 2},  {KEY_RIGHT, {2, 9}, 2},
      {KEY_RIGHT, {2, 9}, 2},   {KEY_END, {0, 99}, 1802},    {KEY_PAGE_DOWN, {0, 99}, 1802},
      {KEY_PAGE_UP, {0, 90}, 1800}, {KEY_UP, {0, 89}, 1780}, {KEY_HOME, {0, 0}, 0},  {KEY_LEFT, {0, 0}, 0},
   };
   for (const Step& step : steps)
   {
      EXPECT_TRUE(rows->onKeyDown(key(step.key)));
      EXPECT_EQ(rows->getSelectedCell(), step.cell) << int(step.key);
      EXPECT_EQ(list->getScrollOffset().y, step.scrollY) << int(step.key);
   }
   // Other keys go to the parent; an empty grid takes moving keys and selects nothing.
   EXPECT_FALSE(rows->onKeyDown(key(KEY_A)));
   rows->setSize(Point2I(0, 0));
   rows->setSelectedCell(Point2I(-1, -1));
   EXPECT_TRUE(rows->onKeyDown(key(KEY_DOWN)));
   EXPECT_EQ(rows->getSelectedCell(), Point2I(-1, -1));
}

TEST_F(GuiArrayTest, MouseOverFollowsTheCellAndRightClickReports)
{
   GuiArrayCtrl* grid = makeGrid();
   grid->onMouseEnter(at(145, 55));
   EXPECT_EQ(grid->getMouseOverCell(), Point2I(1, 1));
   grid->onMouseMove(at(20, 55));
   EXPECT_EQ(grid->getMouseOverCell(), Point2I(-1, -1));
   grid->onMouseDragged(at(230, 75));
   EXPECT_EQ(grid->getMouseOverCell(), Point2I(2, 2));
   grid->onMouseLeave(at(0, 0));
   EXPECT_EQ(grid->getMouseOverCell(), Point2I(-1, -1));
   grid->onRightMouseDown(at(145, 55));
   EXPECT_EQ(eval("$right"), "1 1 145 55");
   EXPECT_EQ(grid->getSelectedCell(), Point2I(-1, -1));
}

TEST_F(GuiArrayTest, ZeroCellSizeFindsNoCell)
{
   GuiArrayCtrl* grid = makeGrid();
   grid->setCellSize(Point2I(0, 0));
   EXPECT_EQ(grid->cellAt(Point2I(145, 55)), Point2I(-1, -1));
   EXPECT_TRUE(grid->onKeyDown(key(KEY_PAGE_DOWN)));
}

TEST_F(GuiArrayTest, CallbacksThatDeleteTheControlEndTheAction)
{
   const char* scripts[] = {
      "function Grid::onSelect(%this) { %this.delete(); }",
      "Grid.command = \"Grid.delete();\";",
      "Grid.command = \"Screen.delete();\";",
   };
   for (const char* script : scripts)
   {
      GuiArrayCtrl* grid = makeGrid();
      run(script);
      grid->onMouseDown(at(145, 55, 2));
      EXPECT_EQ(eval("isObject(Grid)"), "0") << script;
      run("if (isObject(Screen)) Screen.delete(); TestCanvas.delete(); function Grid::onSelect() {}");
   }
}
