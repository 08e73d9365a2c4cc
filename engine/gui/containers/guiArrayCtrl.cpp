/*
 * Lays out a grid of equally sized cells below and beside optional header strips, and turns mouse
 * and key input into one selected and one hovered cell. Cells are written as (column, row), with
 * (-1, -1) for none. Mouse handlers turn a canvas point into a cell with cellAt and check it with
 * isValidCell; clicks and keys then meet in setSelectedCell, which stores the cell, scrolls to it
 * and runs the script callbacks. Those callbacks may unregister the control, so code that goes on
 * afterwards tests isRegistered first. Drawing walks the rows and columns that touch the update
 * rectangle and clips each cell on its own.
 */
#include "gui/containers/guiArrayCtrl.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(GuiArrayCtrl);

GuiArrayCtrl::GuiArrayCtrl()
   : mHeaderDim(0, 0), mSize(5, 30), mCellSize(80, 30), mSelectedCell(-1, -1), mMouseOverCell(-1, -1)
{
   mActive = true;
}

bool GuiArrayCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   GuiControlProfile* profile = mProfile;
   // The font is held only while the control is awake: onSleep drops it, and each wake takes the
   // profile's current one.
   mFont = profile->mFont;
   return true;
}

void GuiArrayCtrl::onSleep()
{
   Parent::onSleep();
   mFont = ResourceHandle<GFont>();
}

bool GuiArrayCtrl::isValidCell(const Point2I& cell) const
{
   return cell.x >= 0 && cell.x < mSize.x && cell.y >= 0 && cell.y < mSize.y;
}

Point2I GuiArrayCtrl::cellAt(const Point2I& canvasPoint) const
{
   // With a header of (40, 20) and cells of 80 by 30, the local point (130, 75) becomes (90, 55)
   // and names column 1, row 1.
   const Point2I local = globalToLocalCoord(canvasPoint) - mHeaderDim;
   // Cell sizes come from derived controls and scripts: a size below 1 finds no cell.
   const S32 row = local.y < 0 || mCellSize.y < 1 ? -1 : local.y / mCellSize.y;
   // The sign is tested before dividing because integer division rounds towards zero: -10 / 80 is
   // 0, and a point over the header would name the first column.
   const S32 column = local.x < 0 || mCellSize.x < 1 ? -1 : local.x / mCellSize.x;
   // There is no upper check here, so a point past the last cell gives an index beyond the grid;
   // callers must pass the result through isValidCell.
   return Point2I(column, row);
}

void GuiArrayCtrl::updateCell(Point2I cell)
{
   // Passing (-1, -1) is allowed and does nothing, which lets the hover code hand over its old
   // cell without a check.
   if (isValidCell(cell))
      setUpdateRegion(Point2I(cell.x * mCellSize.x + mHeaderDim.x, cell.y * mCellSize.y + mHeaderDim.y), mCellSize);
}

void GuiArrayCtrl::onCellSelected(Point2I cell)
{
   SimObjectUse use(this);
   char column[16];
   char row[16];
   Platform::sprintf(column, sizeof(column), "%d", cell.x);
   Platform::sprintf(row, sizeof(row), "%d", cell.y);
   Con::executef(this, 3, "onSelect", column, row);
   // The onSelect callback may have unregistered this control; its console command is then not
   // run.
   if (!isRegistered())
      return;
   if (mConsoleCommand && *mConsoleCommand)
   {
      Con::setIntVariable("$ThisControl", S32(getId()));
      Con::evaluate(mConsoleCommand, false);
   }
}

void GuiArrayCtrl::setSize(Point2I size)
{
   mSize = size;
   resize(mBounds.point, Point2I(size.x * mCellSize.x + mHeaderDim.x, size.y * mCellSize.y + mHeaderDim.y));
}

bool GuiArrayCtrl::setSelectedCell(Point2I cell)
{
   // An invalid cell clears the selection, without scrolling and without a script callback.
   if (!isValidCell(cell))
   {
      mSelectedCell.set(-1, -1);
      return false;
   }
   // Stored before the callbacks run, so script that asks for the selection sees the new cell.
   // Selecting the same cell again still calls them.
   mSelectedCell = cell;
   scrollCellVisible(cell);
   SimObjectUse use(this);
   onCellSelected(cell);
   if (isRegistered())
      setUpdate();
   return true;
}

void GuiArrayCtrl::scrollCellVisible(Point2I cell)
{
   GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
   if (scroll && cell.x >= 0 && cell.y >= 0)
      scroll->ensureRectVisible(RectI(cell.x * mCellSize.x, cell.y * mCellSize.y, mCellSize.x, mCellSize.y));
}

void GuiArrayCtrl::onRenderColumnHeaders(Point2I offset, Point2I parentOffset, Point2I headerSize)
{
   GuiControlProfile* profile = mProfile;
   // Starts to the right of the corner above the row headers and takes its y from the parent, so
   // it stays in place while the cells scroll. A header wider than the control leaves no valid
   // strip.
   const RectI strip(offset.x + headerSize.x, parentOffset.y, mBounds.extent.x - headerSize.x, headerSize.y);
   if (profile && profile->mBorder && strip.isValidRect())
      dglDrawRectFill(strip, profile->mBorderColor);
}

void GuiArrayCtrl::onRenderRowHeader(Point2I offset, Point2I parentOffset, Point2I headerSize, Point2I cell)
{
   const ColorI colour = (cell.x % 2) ? ColorI(255, 0, 0, 255) : ColorI(0, 255, 0, 255);
   dglDrawRectFill(RectI(parentOffset.x, offset.y, headerSize.x, mCellSize.y), colour);
}

void GuiArrayCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   // Neighbouring cells differ by parity: (0, 0) is black, (1, 0) magenta, (0, 1) cyan and (1, 1)
   // yellow. Selection wins over hover.
   ColorI colour(cell.x % 2 ? 255 : 0, cell.y % 2 ? 255 : 0, (cell.x + cell.y) % 2 ? 255 : 0, 255);
   if (selected)
      colour.set(255, 0, 0, 255);
   else if (mouseOver)
      colour.set(0, 0, 255, 255);
   dglDrawRectFill(RectI(offset, mCellSize), colour);
}

void GuiArrayCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControl* parent = getParent();
   // Zero cell sizes draw nothing (and would never end the row and column walks).
   if (!parent || mCellSize.x < 1 || mCellSize.y < 1)
      return;
   const Point2I parentOffset = parent->localToGlobalCoord(Point2I(0, 0));
   // Shrinks to the area left for cells as the header strips are cut off, while origin moves to
   // the corner of cell (0, 0).
   RectI clip = updateRect;
   Point2I origin = offset;
   if (mHeaderDim.y > 0)
   {
      RectI header(parentOffset.x + mHeaderDim.x, parentOffset.y, clip.extent.x, mHeaderDim.y);
      if (header.intersect(clip))
      {
         dglSetClipRect(header);
         onRenderColumnHeaders(offset, parentOffset, mHeaderDim);
         // The bottom is saved before the top moves, so the area shrinks and does not slide down.
         // A clip from y = 100 to 300 under a header ending at 120 starts at 119 with a height of
         // 181, sharing the header's last pixel row.
         const S32 bottom = clip.point.y + clip.extent.y;
         clip.point.y = header.point.y + header.extent.y - 1;
         clip.extent.y = bottom - clip.point.y;
      }
      origin.y += mHeaderDim.y;
   }
   if (mHeaderDim.x > 0)
   {
      const S32 left = getMax(clip.point.x, parentOffset.x + mHeaderDim.x);
      // The width must be cut while clip.point.x still holds the old left edge; after the next
      // line the difference would be 0.
      clip.extent.x -= left - clip.point.x;
      clip.point.x = left;
      origin.x += mHeaderDim.x;
   }
   const S32 updateBottom = updateRect.point.y + updateRect.extent.y;
   const S32 updateRight = updateRect.point.x + updateRect.extent.x;
   for (S32 row = 0; row < mSize.y; row++)
   {
      const S32 rowTop = origin.y + row * mCellSize.y;
      if (rowTop + mCellSize.y < updateRect.point.y)
         continue;
      // Row tops only grow, so the first row at or below the bottom edge ends the walk. The
      // columns do the same at the right edge.
      if (rowTop >= updateBottom)
         break;
      if (mHeaderDim.x > 0)
      {
         RectI rowHeader(parentOffset.x, rowTop, mHeaderDim.x, mCellSize.y);
         if (rowHeader.intersect(clip))
         {
            dglSetClipRect(rowHeader);
            onRenderRowHeader(Point2I(origin.x, rowTop), parentOffset, mHeaderDim, Point2I(0, row));
         }
      }
      for (S32 column = 0; column < mSize.x; column++)
      {
         const S32 cellLeft = origin.x + column * mCellSize.x;
         if (cellLeft + mCellSize.x < updateRect.point.x)
            continue;
         if (cellLeft >= updateRight)
            break;
         RectI cellRect(cellLeft, rowTop, mCellSize.x, mCellSize.y);
         // The intersection trims cellRect to its visible part for clipping, while onRenderCell
         // gets the untrimmed corner, so a half-hidden cell is cut off and not shifted.
         if (!cellRect.intersect(clip))
            continue;
         dglSetClipRect(cellRect);
         const Point2I cell(column, row);
         onRenderCell(Point2I(cellLeft, rowTop), cell, cell == mSelectedCell, cell == mMouseOverCell);
      }
   }
}

void GuiArrayCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mActive || !mAwake || !mVisible)
      return;
   const Point2I cell = cellAt(event.mousePoint);
   if (!isValidCell(cell))
      return;
   // Read before setSelectedCell overwrites it: the double-click command runs only if the cell
   // under the second click was already selected, so two quick clicks on different cells do not
   // trigger it.
   const Point2I previous = mSelectedCell;
   SimObjectUse use(this);
   setSelectedCell(cell);
   if (!isRegistered())
      return;
   if (event.mouseClickCount >= 2 && previous == cell && mAltConsoleCommand && *mAltConsoleCommand)
   {
      Con::setIntVariable("$ThisControl", S32(getId()));
      Con::evaluate(mAltConsoleCommand, false);
   }
}

void GuiArrayCtrl::onMouseMove(const GuiEvent& event)
{
   Point2I cell = cellAt(event.mousePoint);
   if (!isValidCell(cell))
      cell.set(-1, -1);
   if (cell != mMouseOverCell)
   {
      // Both the cell left and the cell entered need redrawing, so the old one is marked before
      // the member changes. onCellHighlighted runs on every move, even within one cell.
      updateCell(mMouseOverCell);
      mMouseOverCell = cell;
      updateCell(cell);
   }
   onCellHighlighted(mMouseOverCell);
}

void GuiArrayCtrl::onMouseEnter(const GuiEvent& event)
{
   const Point2I cell = cellAt(event.mousePoint);
   if (!isValidCell(cell))
      return;
   mMouseOverCell = cell;
   updateCell(cell);
   onCellHighlighted(cell);
}

void GuiArrayCtrl::onMouseLeave(const GuiEvent&)
{
   // Has to come before the reset, which would lose the cell whose highlight must be redrawn.
   updateCell(mMouseOverCell);
   mMouseOverCell.set(-1, -1);
   onCellHighlighted(mMouseOverCell);
}

void GuiArrayCtrl::onRightMouseDown(const GuiEvent& event)
{
   if (!mActive || !mAwake || !mVisible)
      return;
   const Point2I cell = cellAt(event.mousePoint);
   if (!isValidCell(cell))
      return;
   char column[16];
   char row[16];
   char point[32];
   Platform::sprintf(column, sizeof(column), "%d", cell.x);
   Platform::sprintf(row, sizeof(row), "%d", cell.y);
   Platform::sprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
   // A right click leaves the selection alone; script gets the column, the row and the canvas
   // point as one "x y" string.
   Con::executef(this, 4, "onRightMouseDown", column, row, point);
}

bool GuiArrayCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake)
      return true;
   S32 page = 1;
   GuiControl* parent = getParent();
   // A page is one row less than fits in the parent, so a row stays in view: 300 / 30 - 1 = 9. It
   // is at least 1, so the page keys still move in a very short parent.
   if (parent && mCellSize.y >= 1)
      page = getMax(parent->getExtent().y / mCellSize.y - 1, 1);
   Point2I move(0, 0);
   bool absolute = false;
   Point2I target(0, 0);
   switch (event.keyCode)
   {
   case KEY_PAGE_DOWN: move.y = page; break;
   case KEY_PAGE_UP: move.y = -page; break;
   case KEY_END:
      absolute = true;
      // End goes to the first column of the last row; Home uses the (0, 0) that target starts
      // with.
      target.set(0, mSize.y - 1);
      break;
   case KEY_HOME: absolute = true; break;
   case KEY_LEFT: move.x = -1; break;
   case KEY_UP: move.y = -1; break;
   case KEY_RIGHT: move.x = 1; break;
   case KEY_DOWN: move.y = 1; break;
   default: return Parent::onKeyDown(event);
   }
   // An empty grid has no cell to select, and the clamps below would get an upper limit of -1.
   if (mSize.x < 1 || mSize.y < 1)
      return true;
   if (!absolute)
   {
      // With nothing selected, the first movement key picks cell (0, 0), whatever its direction.
      // Otherwise the move stops at the edges, where the same cell is selected again and its
      // callbacks run again.
      if (mSelectedCell.x == -1 || mSelectedCell.y == -1)
         target.set(0, 0);
      else
         target.set(mClamp(mSelectedCell.x + move.x, 0, mSize.x - 1), mClamp(mSelectedCell.y + move.y, 0, mSize.y - 1));
   }
   setSelectedCell(target);
   return true;
}
