// GuiTreeViewCtrl rows: connector lines, node pieces, icons and text, and the drop line of a drag.
#include "gui/controls/guiTreeViewCtrl.h"

#include "console/simSet.h"
#include "core/frameAllocator.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/glApi.h"

namespace
{
/// Profile bitmap-array pieces of a row.
enum TreePiece
{
   // The values index the profile's bitmap array and take part in arithmetic: onRenderCell adds 1
   // when the item has a next sibling. An expanded item that is not first and has a sibling below
   // draws piece 5 + 1 = 6, so these pairs must stay adjacent.
   LeafLast = 1,
   LeafWithNext = 2,
   ExpandedFirst = 3,      ///< +1 with a next sibling
   ExpandedOther = 5,      ///< +1 likewise
   CollapsedFirst = 7,
   CollapsedOther = 9,
   AncestorLine = 11,
   NodeHover = 12,
};

/// Icon table slots the rows use beside the class icons.
enum TreeIcon
{
   // Slot 0 is left out because drawIcon takes an index of 0 or less to mean no icon.
   OpenGroupIcon = 1,
   ClosedGroupIcon = 2,
   OpenInstantGroupIcon = 3,
   ClosedInstantGroupIcon = 4,
   HiddenIcon = 11,
   LockedIcon = 14,
};
} // namespace

// Returns the width drawn so the caller can advance past the piece. An index outside the array
// draws nothing and returns 0, so a missing piece takes no room.
S32 GuiTreeViewCtrl::drawBitmapRect(S32 index, const Point2I& at)
{
   if (index < 0 || index >= bitmapRectCount())
      return 0;
   const RectI& rect = bitmapRect(index);
   dglDrawBitmapSR(mProfile->mTextureHandle, at, rect);
   return rect.extent.x;
}

void GuiTreeViewCtrl::onRenderCell(Point2I offset, Point2I cell, bool, bool)
{
   GuiControlProfile* profile = mProfile;
   if (mVisibleItems.empty() || !profile || cell.y < 0 || cell.y >= S32(mVisibleItems.size()))
      return;
   Item* item = mVisibleItems[U32(cell.y)];
   // The icon code below dereferences mObject without another test, so an inspector item with no
   // object must stop here.
   if (!isLive(item) || (item->isInspectorData() && !item->mObject))
      return;
   // Text drawing ends with its colour set as modulation, which would otherwise tint the next
   // row's pieces and icons.
   dglClearBitmapModulation();

   Point2I at = offset;
   if (mTreeFlags & ShowTreeLines)
   {
      // Starts at the item's own indent and steps left one tab per ancestor. At level 3 with 16
      // pixel tabs the lines fall at 32, 16 and 0, and an ancestor without a next sibling leaves
      // its column blank.
      at.x = offset.x + S32(item->mTabLevel) * mTabSize;
      U32 level = 0;
      for (Item* ancestor = item->mParent; ancestor && level < item->mTabLevel; ancestor = ancestor->mParent, level++)
      {
         at.x -= mTabSize;
         if (ancestor->mNext)
            drawBitmapRect(AncestorLine, at);
      }
   }
   // The walk above left the position at the outermost column, so the indent is computed afresh;
   // with tree lines off this is where it is first applied.
   at.x = offset.x + S32(item->mTabLevel) * mTabSize;
   const bool parent = item->isParent();
   if (parent && (item->mState & Item::MouseOverBmp))
      drawBitmapRect(NodeHover, at);

   S32 node;
   if (!parent)
      node = item->mNext ? LeafWithNext : LeafLast;
   else
   {
      // Only the topmost root item counts as first, having neither parent nor previous sibling.
      const bool first = !item->mParent && !item->mPrevious;
      node = (item->isExpanded() ? (first ? ExpandedFirst : ExpandedOther) : (first ? CollapsedFirst : CollapsedOther)) +
             (item->mNext ? 1 : 0);
   }
   const S32 nodeWidth = drawBitmapRect(node, at);

   // An icon: its width is added before it is drawn, centred in the row when it is shorter.
   auto drawIcon = [&](S32 index, bool centre) {
      if (index <= 0 || index >= MaxIcons || !mIconTable[index])
         return;
      const TextureHandle& icon = mIconTable[index];
      // A 16 pixel icon in a 20 pixel row drops by 2. A taller icon gives a negative lift, which
      // the getMax below turns into 0.
      const S32 lift = centre ? (mItemHeight - S32(icon.getHeight())) / 2 : 0;
      at.x += S32(icon.getWidth());
      dglDrawBitmap(icon, Point2I(at.x, at.y + getMax(lift, 0)));
   };
   if (item->isInspectorData())
   {
      SimObject* object = item->mObject;
      if (object->isLocked())
         drawIcon(LockedIcon, false);
      if (object->isHidden())
         drawIcon(HiddenIcon, false);
      // The choice is stored in the item, so it follows expansion and instant group changes at the
      // next draw. Childless sets keep the icon they have.
      if (parent && dynamic_cast<SimSet*>(object))
      {
         const bool group = dynamic_cast<SimGroup*>(object) != nullptr;
         if (group && item->mId == mInstantGroup)
            item->mIcon = item->isExpanded() ? OpenInstantGroupIcon : ClosedInstantGroupIcon;
         else if (group)
            item->mIcon = item->isExpanded() ? OpenGroupIcon : ClosedGroupIcon;
         else
            item->mIcon = ClosedGroupIcon;
      }
      drawIcon(item->mIcon, true);
   }
   else
      drawIcon(item->isExpanded() ? item->mExpandedImage : item->mNormalImage, true);
   // With a node piece and one icon both 16 wide, the icon lands at 16 and the text area starts at
   // 32, before mTextOffset.
   at.x += nodeWidth;

   // The text, in a frame-temporary buffer as long as the measured width allows.
   const U32 watermark = FrameAllocator::getWaterMark();
   // A width of zero or less still yields a one byte buffer.
   const U32 size = U32(getMax(item->mDataRenderWidth, 0)) + 1;
   char* text = static_cast<char*>(FrameAllocator::alloc(size));
   item->getDisplayText(text, size);
   const S32 width = S32(profile->mFont ? profile->mFont->getStrWidth(reinterpret_cast<const UTF8*>(text)) : 0);
   at.x += mTextOffset;
   const RectI highlight(at.x, at.y, width + 2 * mTextOffset, mCellSize.y);
   ColorI color = profile->mFontColor;
   if (item->isSelected())
   {
      dglDrawRectFill(highlight, profile->mFillColorHL);
      color = profile->mFontColorSEL;
   }
   else if (item->mState & Item::MouseOverText)
   {
      dglDrawRectFill(highlight, profile->mFontColorNA);
      color = profile->mFontColorHL;
   }
   // Tested last, so the instant group's colour wins over the selected and hover colours while
   // their fill stays.
   if (item->mId == mInstantGroup)
      color = profile->mFontColorHL;
   dglSetBitmapModulation(color.toColorF());
   if (profile->mFont)
   {
      const S32 lift = (mItemHeight - S32(profile->mFont->getHeight())) / 2;
      dglDrawText(profile->mFont, Point2I(at.x + 2, at.y + getMax(lift, 0)), reinterpret_cast<const UTF8*>(text),
                  profile->mFontColors);
   }
   // Releases the buffer; text must not be used after this, and a return added above would skip
   // the release.
   FrameAllocator::setWaterMark(watermark);
}

void GuiTreeViewCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   dglSetClipRect(updateRect);
   if ((mDragMidPoint != DragAbove && mDragMidPoint != DragBelow) || !mSupportMouseDragging)
      return;
   // Dropping below a row uses the top of the next one. With offset.y 10, row 3 and height 20,
   // above gives 70 and below gives 90.
   const S32 y = offset.y + (mDragMidPoint == DragAbove ? mCurrentDragCell : mCurrentDragCell + 1) * mItemHeight;
   const ColorI grey(128, 128, 128, 255);
   glLineWidth(2.0f);
   dglDrawLine(offset.x, y, offset.x + 250, y, grey);
   glDisable(GL_TEXTURE_2D);
   glColor4f(0.5f, 0.5f, 0.5f, 1.0f);
   dglDraw2DSquare(Point2F(F32(offset.x + 125), F32(y)), 6.0f, M_PI_F / 2.0f);
   // Line width is lasting GL state, so it is put back for later drawing.
   glLineWidth(1.0f);
}
