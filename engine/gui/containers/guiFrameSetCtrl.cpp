/*
 * Arranges children in a grid held as two offset lists, the left edges of the columns and the top
 * edges of the rows. Resizing, dragging and script edits of the offsets end in layoutFrames, which
 * spaces the offsets evenly or keeps the present ones, then resizes the children. A press on a
 * divider stores which one was hit and the grab distance; drags use these to move at most one
 * offset per axis, and release clears the hit. Per-child records, matched by object id, supply the
 * minimum extents and the movable state.
 */
#include "gui/containers/guiFrameSetCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "dgl/dgl.h"
#include "platform/platform.h"

#include <cstring>

IMPLEMENT_CONOBJECT(GuiFrameSetCtrl);

namespace
{
const EnumTable::Enums sStateEnums[] = {
   {GuiFrameSetCtrl::FrameStateOn, "alwaysOn"},
   {GuiFrameSetCtrl::FrameStateOff, "alwaysOff"},
   {GuiFrameSetCtrl::FrameStateAuto, "dynamic"},
};
// The count must match the entries above: the console fields use this table, while stateOf walks
// the array itself.
const EnumTable sStateTable(3, sStateEnums);

/// The state of a label, compared case-sensitively; -1 for an unknown label.
S32 stateOf(const char* label)
{
   for (const EnumTable::Enums& entry : sStateEnums)
      if (std::strcmp(entry.label, label) == 0)
         return entry.index;
   return -1;
}

GuiCursor* findCursor(const char* name)
{
   // Starts as null because getCursor tests for null to detect a missing cursor.
   GuiCursor* cursor = nullptr;
   Sim::findObject(name, cursor);
   return cursor;
}

/// Evenly spaced offsets: frames of equal size between dividers of width border.
void balance(Vector<S32>& offsets, S32 length, S32 border)
{
   const S32 count = S32(offsets.size());
   // Less room than the dividers take gives frames of no size rather than wrapped offsets.
   const S32 room = getMax(length - (count - 1) * border, 0);
   // The count must not be zero, which layoutFrames checks before calling. Two offsets in a length
   // of 304 with a border of 4 leave room for 300, so each frame gets 150 and the offsets become 0
   // and 154.
   const F32 frame = F32(room) / F32(count);
   for (S32 i = 0; i < count; i++)
      offsets[i] = S32((frame + F32(border)) * F32(i));
}
} // namespace

GuiFrameSetCtrl::GuiFrameSetCtrl()
{
   // One offset per axis makes a single frame that fills the control. Entry 0 of each list is the
   // start of the first frame and not a divider, which is why the divider loops start at 1.
   mColumnOffsets.push_back(0);
   mRowOffsets.push_back(0);
}

void GuiFrameSetCtrl::registerFields()
{
   Parent::registerFields();
   addField("columns", TypeS32Vector, Offset(mColumnOffsets, GuiFrameSetCtrl));
   addField("rows", TypeS32Vector, Offset(mRowOffsets, GuiFrameSetCtrl));
   addField("borderWidth", TypeS32, Offset(mBorderWidth, GuiFrameSetCtrl));
   addField("borderColor", TypeColorI, Offset(mBorderColor, GuiFrameSetCtrl));
   addField("borderEnable", TypeEnum, Offset(mBorderEnable, GuiFrameSetCtrl), 1, &sStateTable);
   addField("borderMovable", TypeEnum, Offset(mBorderMovable, GuiFrameSetCtrl), 1, &sStateTable);
   addField("autoBalance", TypeBool, Offset(mAutoBalance, GuiFrameSetCtrl));
   addField("fudgeFactor", TypeS32, Offset(mFudgeFactor, GuiFrameSetCtrl));
}

// Searches by id because the records stand in the order of adding, which need not stay the order
// of the children. The result points into mFrameDetails, so don't keep it across adding or
// removing a child.
GuiFrameSetCtrl::FrameDetail* GuiFrameSetCtrl::detailOf(GuiControl* child)
{
   for (U32 i = 0; i < mFrameDetails.size(); i++)
      if (mFrameDetails[i].child == child->getId())
         return &mFrameDetails[i];
   return nullptr;
}

GuiFrameSetCtrl::FrameDetail* GuiFrameSetCtrl::frameDetail(S32 index)
{
   if (index < 0 || U32(index) >= size())
      return nullptr;
   return detailOf(childAt(U32(index)));
}

void GuiFrameSetCtrl::addObject(SimObject* object)
{
   GuiControl* child = dynamic_cast<GuiControl*>(object);
   // Read before the parent class adds the object, because afterwards a new child and one that was
   // already here look the same. A child added twice must not get a second record.
   const bool wasMine = child && child->getGroup() == this;
   Parent::addObject(object);
   if (!child || wasMine || child->getGroup() != this)
      return;
   FrameDetail detail;
   detail.child = child->getId();
   // The minimum is copied once, when the child is added; later changes come through
   // frameMinExtent and not from the child.
   detail.minExtent = child->getMinExtent();
   mFrameDetails.push_back(detail);
   // While asleep no layout is done here; onWake does it for all children at once.
   if (mAwake)
      layoutFrames(false);
}

void GuiFrameSetCtrl::removeObject(SimObject* object)
{
   // An object that has no record here erases nothing. The pointer difference turns the record's
   // address into the index that erase takes.
   if (GuiControl* child = dynamic_cast<GuiControl*>(object))
      if (FrameDetail* detail = detailOf(child))
         mFrameDetails.erase(U32(detail - mFrameDetails.begin()));
   Parent::removeObject(object);
}

bool GuiFrameSetCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   layoutFrames(false);
   return true;
}

void GuiFrameSetCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // Copied before the parent class resizes, since the ratios compare the old extent with the new
   // one.
   const Point2I oldExtent = mBounds.extent;
   // A zero old size has no ratio: the offsets stay where they are.
   if (mAutoBalance && oldExtent.x > 0 && oldExtent.y > 0)
   {
      const F32 xRatio = F32(newExtent.x) / F32(oldExtent.x);
      const F32 yRatio = F32(newExtent.y) / F32(oldExtent.y);
      // Scales the dividers in proportion: when the width goes from 400 to 600, an offset of 200
      // becomes 300.
      for (U32 i = 1; i < mColumnOffsets.size(); i++)
         mColumnOffsets[i] = S32(F32(mColumnOffsets[i]) * xRatio);
      for (U32 i = 1; i < mRowOffsets.size(); i++)
         mRowOffsets[i] = S32(F32(mRowOffsets[i]) * yRatio);
   }
   Parent::resize(newPosition, newExtent);
   // Without auto balance a resize spaces the offsets evenly again, replacing positions set by
   // dragging or script. With it the scaled offsets are kept, subject to the minimum extents.
   layoutFrames(!mAutoBalance);
}

// Needs at least one offset, as it starts from the last entry.
void GuiFrameSetCtrl::keepMinimum(Vector<S32>& offsets, S32 length, bool columns)
{
   const S32 count = S32(offsets.size());
   const S32 cols = S32(mColumnOffsets.size());
   // The frame in the first row of column i, or the first frame of row i.
   const auto minimum = [&](S32 i) {
      const FrameDetail* detail = frameDetail(columns ? i : i * cols);
      return detail ? (columns ? detail->minExtent.x : detail->minExtent.y) : 0;
   };
   S32 i = count - 1;
   // How far the last frame's minimum reaches past the far edge. With a length of 100, an offset
   // of 90 and a minimum of 30 the excess is 20, so the offset moves back to 70.
   S32 excess = minimum(i) + offsets[i] - length;
   // Moving an offset back narrows the frame before it, so that one is checked next. The walk
   // stops at the first frame with no excess, because the offsets before it have not been
   // disturbed.
   while (excess > 0 && i >= 0)
   {
      offsets[i] -= excess;
      i--;
      if (i >= 0)
         excess = minimum(i) + offsets[i] - offsets[i + 1];
   }
}

// Passing true discards the present offsets for even spacing and does not look at minimum extents;
// passing false keeps them and only applies the minimums.
void GuiFrameSetCtrl::layoutFrames(bool balanceOffsets)
{
   const S32 cols = S32(mColumnOffsets.size());
   const S32 rows = S32(mRowOffsets.size());
   if (balanceOffsets)
   {
      if (cols > 0 && rows > 0)
      {
         balance(mColumnOffsets, mBounds.extent.x, mBorderWidth);
         balance(mRowOffsets, mBounds.extent.y, mBorderWidth);
      }
   }
   else if (cols > 0 && rows > 0 && mFrameDetails.size() == U32(cols * rows))
   {
      // Minimums are applied only when there is exactly one record per grid cell; with too few or
      // too many children the offsets are used as they stand.
      keepMinimum(mColumnOffsets, mBounds.extent.x, true);
      keepMinimum(mRowOffsets, mBounds.extent.y, false);
   }
   for (S32 k = 0; k < S32(size()); k++)
   {
      GuiControl* child = childAt(U32(k));
      const S32 column = cols > 0 ? k % cols : 0;
      // Without columns there is nothing to divide by, so the row is set to one past the last and
      // the child is parked below.
      const S32 row = cols > 0 ? k / cols : rows;
      if (row >= rows)
      {
         child->resize(mBounds.extent, Point2I(64, 64));
         continue;
      }
      const S32 left = mColumnOffsets[column];
      const S32 top = mRowOffsets[row];
      // A frame ends where the divider before the next offset begins, and the last one ends at the
      // control's edge. Offsets 0 and 154 with a border of 4 give the first frame a width of 150.
      const S32 right = column + 1 < cols ? mColumnOffsets[column + 1] - mBorderWidth : mBounds.extent.x;
      const S32 bottom = row + 1 < rows ? mRowOffsets[row + 1] - mBorderWidth : mBounds.extent.y;
      child->resize(Point2I(left, top), Point2I(right - left, bottom - top));
   }
}

GuiFrameSetCtrl::Region GuiFrameSetCtrl::findHitRegion(const Point2I& point, S32* column, S32* row) const
{
   *column = -1;
   *row = -1;
   // A column divider counts only while the point is within the control's height, and a row
   // divider only within its width. With an offset of 154 and a border of 4, x from 150 to 153
   // hits. Both axes are tested on their own, so a crossing reports both indices.
   if (point.y >= 0 && point.y < mBounds.extent.y)
      for (U32 i = 1; i < mColumnOffsets.size(); i++)
         if (point.x >= mColumnOffsets[i] - mBorderWidth && point.x < mColumnOffsets[i])
         {
            *column = S32(i);
            break;
         }
   if (point.x >= 0 && point.x < mBounds.extent.x)
      for (U32 i = 1; i < mRowOffsets.size(); i++)
         if (point.y >= mRowOffsets[i] - mBorderWidth && point.y < mRowOffsets[i])
         {
            *row = S32(i);
            break;
         }
   if (*column >= 0)
      return *row >= 0 ? DividerIntersection : VerticalDivider;
   return *row >= 0 ? HorizontalDivider : None;
}

void GuiFrameSetCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event)
{
   showCursor = true;
   cursor = nullptr;
   if (bordersLocked())
      return;
   // The order must follow the Region enum, since the hit region is used as the index below; None
   // picks the default cursor.
   GuiCursor* cursors[4] = {findCursor("LeftRightCursor"), findCursor("UpDownCursor"), findCursor("MoveCursor"),
                            findCursor("DefaultCursor")};
   // If one of the four cursors is missing, none is set and the cursor stays null.
   for (GuiCursor* each : cursors)
      if (!each)
         return;
   S32 column;
   S32 row;
   cursor = cursors[findHitRegion(globalToLocalCoord(event.mousePoint), &column, &row)];
}

void GuiFrameSetCtrl::onMouseDown(const GuiEvent& event)
{
   if (bordersLocked())
      return;
   const Point2I point = globalToLocalCoord(event.mousePoint);
   mCurHitRegion = findHitRegion(point, &mCurColumn, &mCurRow);
   // Keeps the distance between the grab point and the offset so the divider doesn't jump when the
   // drag starts. Grabbing offset 154 at x 151 stores -3, and dragging to 171 then asks for 174.
   mDragOffset.set(mCurColumn >= 0 ? point.x - mColumnOffsets[mCurColumn] : 0,
                   mCurRow >= 0 ? point.y - mRowOffsets[mCurRow] : 0);
   if (mCurHitRegion == None)
      return;
   // The lock is taken only for a divider hit, and endDrag releases it.
   mouseLock();
   setFirstResponder();
   setUpdate();
}

void GuiFrameSetCtrl::endDrag()
{
   mCurHitRegion = None;
   mCurColumn = -1;
   mCurRow = -1;
   mouseUnlock();
   setUpdate();
}

void GuiFrameSetCtrl::onMouseUp(const GuiEvent&)
{
   // A press that hit no divider took no mouse lock, so there is nothing to release.
   if (mCurHitRegion != None)
      endDrag();
}

void GuiFrameSetCtrl::onMouseDragged(const GuiEvent& event)
{
   if (mCurHitRegion == None)
      return;
   const S32 cols = S32(mColumnOffsets.size());
   const S32 rows = S32(mRowOffsets.size());
   // Guards the modulo and division below; script can remove columns after the press.
   if (cols <= 0)
      return;
   // Frames that may not move turn the drag down or into the other divider's drag.
   for (S32 k = 0; k < S32(size()); k++)
   {
      const FrameDetail* detail = frameDetail(k);
      if (!detail || detail->borderMovable != FrameStateOff)
         continue;
      const S32 column = k % cols;
      const S32 row = k / cols;
      // Divider n lies between lines n - 1 and n, so a locked frame on either side counts,
      // wherever it sits along the divider.
      const bool besideColumn = mCurColumn >= 0 && (column == mCurColumn - 1 || column == mCurColumn);
      const bool besideRow = mCurRow >= 0 && (row == mCurRow - 1 || row == mCurRow);
      if (mCurHitRegion == VerticalDivider && besideColumn)
         return endDrag();
      if (mCurHitRegion == HorizontalDivider && besideRow)
         return endDrag();
      if (mCurHitRegion == DividerIntersection)
      {
         if (besideColumn && besideRow)
            return endDrag();
         // At a crossing, a locked frame that touches only one divider drops that one and the
         // other goes on moving. For the crossing of column 1 and row 1 in a 3 by 3 grid, frame 7
         // is in column 1, row 2, so the column is dropped. The frames that follow are tested
         // against the new region.
         if (besideColumn)
         {
            mCurHitRegion = HorizontalDivider;
            mCurColumn = -1;
         }
         else if (besideRow)
         {
            mCurHitRegion = VerticalDivider;
            mCurRow = -1;
         }
      }
   }
   const Point2I point = globalToLocalCoord(event.mousePoint);
   // The index is compared with the present count because the list may have become shorter since
   // the press.
   if (mCurColumn >= 0 && mCurColumn < cols)
      dragDivider(mColumnOffsets, mCurColumn, mBounds.extent.x, point.x - mDragOffset.x, true);
   if (mCurRow >= 0 && mCurRow < rows)
      dragDivider(mRowOffsets, mCurRow, mBounds.extent.y, point.y - mDragOffset.y, false);
   layoutFrames(false);
}

void GuiFrameSetCtrl::dragDivider(Vector<S32>& offsets, S32 index, S32 length, S32 position, bool columns)
{
   const S32 cols = S32(mColumnOffsets.size());
   const S32 count = S32(offsets.size());
   // The lower limit includes the border because the divider's own pixels lie before its offset.
   // For divider 1 the first frame is taken to start at 0.
   const S32 lower = index < 2 ? mBorderWidth : offsets[index - 1] + mBorderWidth;
   const S32 upper = index + 1 < count ? offsets[index + 1] - mBorderWidth : length;
   S32 low = lower;
   S32 high = upper;
   // Narrows the limits by the largest minimum found on each side. In a length of 300 with a
   // border of 4 and two columns of minimum 80, the offset is held between 84 and 220.
   for (S32 k = 0; k < S32(size()); k++)
   {
      const FrameDetail* detail = frameDetail(k);
      if (!detail)
         continue;
      const S32 line = columns ? k % cols : k / cols;
      const S32 minimum = columns ? detail->minExtent.x : detail->minExtent.y;
      if (line == index - 1)
         low = getMax(low, lower + minimum);
      else if (line == index)
         high = getMin(high, upper - minimum);
   }
   // The upper limit is applied last, so when both minimums cannot be met the frame after the
   // divider keeps its own.
   offsets[index] = getMin(getMax(position, low), high);
}

void GuiFrameSetCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   const RectI bounds(offset, mBounds.extent);
   if (profile && profile->mOpaque)
      dglDrawRectFill(bounds, profile->mFillColor);
   // The alwaysOn and dynamic states both draw the dividers.
   if (mBorderEnable != FrameStateOff)
   {
      // Script-set widths and fudge factors may leave a divider no size: it is not drawn.
      const auto fill = [this](const RectI& rect) {
         if (rect.isValidRect())
            dglDrawRectFill(rect, mBorderColor);
      };
      // The fudge factor shortens a divider at both ends: a factor of 10 in a height of 200 draws
      // it 180 long.
      for (U32 i = 1; i < mColumnOffsets.size(); i++)
         fill(RectI(offset.x + mColumnOffsets[i] - mBorderWidth, offset.y + mFudgeFactor, mBorderWidth,
                    mBounds.extent.y - 2 * mFudgeFactor));
      for (U32 i = 1; i < mRowOffsets.size(); i++)
         fill(RectI(offset.x + mFudgeFactor, offset.y + mRowOffsets[i] - mBorderWidth, mBounds.extent.x - 2 * mFudgeFactor,
                    mBorderWidth));
   }
   if (profile && profile->mBorder)
      dglDrawRect(bounds, profile->mBorderColor);
   // Children are drawn last, on top of the fill, dividers and border.
   renderChildren(offset, updateRect);
}

namespace
{
void setFrameState(GuiFrameSetCtrl* object, S32 argc, const char** argv, bool movable)
{
   GuiFrameSetCtrl::FrameDetail* detail = object->frameDetail(Platform::atoi(argv[2]));
   if (!detail)
      return;
   // A call without a state label selects dynamic, while an unknown label leaves the frame
   // unchanged.
   const S32 state = argc > 3 ? stateOf(argv[3]) : GuiFrameSetCtrl::FrameStateAuto;
   if (state < 0)
      return;
   (movable ? detail->borderMovable : detail->borderEnable) = state;
}

void removeLast(GuiFrameSetCtrl* object, Vector<S32>& offsets, const char* method, const char* message)
{
   if (offsets.size() == 0)
   {
      Con::errorf("GuiFrameSetCtrl::%s: %s", method, message);
      return;
   }
   // The last entry can go too, leaving an axis with no offsets; layoutFrames then parks all the
   // children.
   offsets.pop_back();
   object->layoutFrames(true);
}

S32 getOffset(const Vector<S32>& offsets, const char* index, const char* method, const char* message)
{
   const S32 i = Platform::atoi(index);
   if (i < 0 || U32(i) >= offsets.size())
   {
      Con::errorf("GuiFrameSetCtrl::%s: %s", method, message);
      return 0;
   }
   return offsets[i];
}

void setOffset(GuiFrameSetCtrl* object, Vector<S32>& offsets, const char** argv, const char* method,
               const char* rangeMessage, const char* invalidMessage)
{
   const S32 i = Platform::atoi(argv[2]);
   const S32 offset = Platform::atoi(argv[3]);
   if (i < 0 || U32(i) >= offsets.size())
   {
      Con::errorf("GuiFrameSetCtrl::%s: %s", method, rangeMessage);
      return;
   }
   // An offset may equal its neighbours but not pass them, which keeps the list in order. With 0,
   // 100 and 200, setting entry 1 to 200 is accepted and 250 is refused.
   if ((i > 0 && offset < offsets[i - 1]) || (U32(i + 1) < offsets.size() && offset > offsets[i + 1]))
   {
      Con::errorf("GuiFrameSetCtrl::%s: %s", method, invalidMessage);
      return;
   }
   offsets[i] = offset;
   // Lays out without balancing, which would overwrite the offset just set; minimum extents may
   // still move it.
   object->layoutFrames(false);
}
} // namespace

ConsoleMethod(GuiFrameSetCtrl, frameBorder, void, 3, 4) { setFrameState(object, argc, argv, false); }

ConsoleMethod(GuiFrameSetCtrl, frameMovable, void, 3, 4) { setFrameState(object, argc, argv, true); }

ConsoleMethod(GuiFrameSetCtrl, frameMinExtent, void, 5, 5)
{
   // Negative sizes become 0. The values are only stored here and take effect at the next drag or
   // unbalanced layout.
   if (GuiFrameSetCtrl::FrameDetail* detail = object->frameDetail(Platform::atoi(argv[2])))
      detail->minExtent.set(getMax(Platform::atoi(argv[3]), 0), getMax(Platform::atoi(argv[4]), 0));
}

ConsoleMethod(GuiFrameSetCtrl, addColumn, void, 2, 2)
{
   // The 0 is a placeholder that balancing overwrites when there are rows. Children also change
   // places: going from two columns to three moves child 2 from the start of row 1 to the end of
   // row 0.
   object->columnOffsets().push_back(0);
   object->layoutFrames(true);
}

ConsoleMethod(GuiFrameSetCtrl, addRow, void, 2, 2)
{
   object->rowOffsets().push_back(0);
   object->layoutFrames(true);
}

ConsoleMethod(GuiFrameSetCtrl, removeColumn, void, 2, 2)
{
   removeLast(object, object->columnOffsets(), "removeColumn", "No columns exist to remove");
}

ConsoleMethod(GuiFrameSetCtrl, removeRow, void, 2, 2)
{
   removeLast(object, object->rowOffsets(), "removeRow", "No rows exist to remove");
}

ConsoleMethod(GuiFrameSetCtrl, getColumnCount, S32, 2, 2) { return S32(object->columnOffsets().size()); }

ConsoleMethod(GuiFrameSetCtrl, getRowCount, S32, 2, 2) { return S32(object->rowOffsets().size()); }

ConsoleMethod(GuiFrameSetCtrl, getColumnOffset, S32, 3, 3)
{
   return getOffset(object->columnOffsets(), argv[2], "getColumnOffset", "Column index out of range");
}

ConsoleMethod(GuiFrameSetCtrl, getRowOffset, S32, 3, 3)
{
   return getOffset(object->rowOffsets(), argv[2], "getRowOffset", "Row index out of range");
}

ConsoleMethod(GuiFrameSetCtrl, setColumnOffset, void, 4, 4)
{
   setOffset(object, object->columnOffsets(), argv, "setColumnOffset", "Column index out of range",
             "Invalid column offset");
}

ConsoleMethod(GuiFrameSetCtrl, setRowOffset, void, 4, 4)
{
   setOffset(object, object->rowOffsets(), argv, "setRowOffset", "Row index out of range", "Invalid row offset");
}
