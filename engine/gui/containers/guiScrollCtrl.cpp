/*
 * Scrolls by moving the children under a fixed content area. updateLayout is the centre: adding or
 * resizing a child, resizing the control and waking all lead to it, and it decides which bars
 * show, measures the area, pulls the content snug and then places the bar rectangles and thumbs.
 * The mouse, wheel and keys turn into a ScrollRegion for stepRegion or into a thumb drag, and both
 * end in moveContentTo, which clamps the offset, moves the children and refreshes the thumbs.
 * Painting and hit testing read the same rectangles, so layout has to run before either.
 */
#include "gui/containers/guiScrollCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "gui/core/guiDefaultControlRender.h"
#include "math/mathTypes.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(GuiScrollCtrl);

namespace
{
const EnumTable::Enums sBarModeEnums[] = {
   {GuiScrollCtrl::ScrollBarAlwaysOn, "alwaysOn"},
   {GuiScrollCtrl::ScrollBarAlwaysOff, "alwaysOff"},
   {GuiScrollCtrl::ScrollBarDynamic, "dynamic"},
};
// The count must match the entries above.
const EnumTable sBarModeTable(3, sBarModeEnums);

// Piece indices: 3 x piece + state.
enum Piece
{
   UpArrow = 0,
   DownArrow = 3,
   VThumbTop = 6,
   VThumbMiddle = 9,
   VThumbBottom = 12,
   VTrack = 15,
   LeftArrow = 18,
   RightArrow = 21,
   HThumbLeft = 24,
   HThumbMiddle = 27,
   HThumbRight = 30,
   HTrack = 33,
   Corner = 36,
};
const S32 StateNormal = 0;
const S32 StatePressed = 1;
const S32 StateDisabled = 2;

// Automatic repeat intervals and the delay before the first, in virtual milliseconds.
const S32 ArrowRepeatMs = 20;
const S32 PageRepeatMs = 200;
const U32 FirstRepeatDelayMs = 500;
} // namespace

void GuiScrollCtrl::moveChildren(const Point2I& delta)
{
   // Scrolling writes positions directly: no resize notices, no minimum extent applied.
   RectI GuiControl::*bounds = &GuiScrollCtrl::mBounds;
   // The pointer to member, formed through GuiScrollCtrl, reaches mBounds of any GuiControl, where
   // protected access would refuse a plain childAt(i)->mBounds.
   for (U32 i = 0; i < size(); i++)
      (childAt(i)->*bounds).point += delta;
   mChildOrigin += delta;
}

GuiScrollCtrl::GuiScrollCtrl() { mBounds.extent.set(200, 200); }

void GuiScrollCtrl::registerFields()
{
   Parent::registerFields();
   addField("willFirstRespond", TypeBool, Offset(mWillFirstRespond, GuiScrollCtrl));
   addField("hScrollBar", TypeEnum, Offset(mHScrollBar, GuiScrollCtrl), 1, &sBarModeTable);
   addField("vScrollBar", TypeEnum, Offset(mVScrollBar, GuiScrollCtrl), 1, &sBarModeTable);
   addField("constantThumbHeight", TypeBool, Offset(mConstantThumbHeight, GuiScrollCtrl));
   addField("childMargin", TypePoint2I, Offset(mChildMargin, GuiScrollCtrl));
}

// The thickness takes up room in the layout even when the profile's mBorder is off and onRender
// draws no border.
S32 GuiScrollCtrl::borderWidth() const
{
   GuiControlProfile* profile = mProfile;
   return profile ? profile->mBorderThickness : 1;
}

bool GuiScrollCtrl::hasPieces() const
{
   GuiControlProfile* profile = mProfile;
   return profile && profile->mTextureHandle && profile->mBitmapArrayRects.size() >= U32(PieceCount);
}

void GuiScrollCtrl::addObject(SimObject* object)
{
   Parent::addObject(object);
   updateLayout();
}

// Runs for a child's resize but not for scrolling, since moveChildren bypasses it; otherwise a
// scroll step would start a new layout.
void GuiScrollCtrl::childResized(GuiControl* child)
{
   Parent::childResized(child);
   updateLayout();
}

void GuiScrollCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   // Reads mBounds, so the first Parent::resize must already have stored the new extent.
   updateLayout();
   Parent::resize(newPosition, newExtent);
}

bool GuiScrollCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   GuiControlProfile* profile = mProfile;
   mBarTexture = profile->mTextureHandle;
   if (mBarTexture)
      mBarTexture.setFilterNearest();
   profile->constructBitmapArray();
   if (hasPieces())
   {
      const Vector<RectI>& rects = profile->mBitmapArrayRects;
      // The vertical thumb is at least as long as its two end pieces, so they do not overlap; the
      // horizontal thumb shares this minimum.
      mMinThumbLength = rects[VThumbBottom].extent.y + rects[VThumbTop].extent.y;
      mBarThickness = rects[VTrack].extent.x;
      mArrowLength = rects[UpArrow].extent.y;
   }
   updateLayout();
   return true;
}

void GuiScrollCtrl::onSleep()
{
   Parent::onSleep();
   mBarTexture = TextureHandle();
}

bool GuiScrollCtrl::measureContent()
{
   if (size() == 0)
      return false;
   mChildExtent = childAt(0)->getExtent();
   mChildOrigin = childAt(0)->getPosition();
   return true;
}

void GuiScrollCtrl::updateLayout()
{
   const S32 b = borderWidth();
   mContentOrigin.set(b + mChildMargin.x, b + mChildMargin.y);
   mContentExtent.set(mBounds.extent.x - 2 * mChildMargin.x - 2 * b, mBounds.extent.y - 2 * mChildMargin.y - 2 * b);
   mHasVBar = mVScrollBar == ScrollBarAlwaysOn;
   mHasHBar = mHScrollBar == ScrollBarAlwaysOn;
   mHBarActive = mVBarActive = false;
   setUpdate();
   if (measureContent())
   {
      if (mHasVBar)
         mContentExtent.x -= mBarThickness;
      if (mHasHBar)
         mContentExtent.y -= mBarThickness;
      if (mContentExtent.x < mChildExtent.x && mHScrollBar == ScrollBarDynamic)
      {
         mContentExtent.y -= mBarThickness;
         mHasHBar = true;
      }
      // The vertical bar narrows the area, which can call for the horizontal one after all.
      // Content of 190x300 in 198x198 fits across at first; the vertical bar, 16 thick, leaves
      // 182, less than 190, so both appear and the area ends at 182x182.
      if (mContentExtent.y < mChildExtent.y && mVScrollBar == ScrollBarDynamic)
      {
         mHasVBar = true;
         mContentExtent.x -= mBarThickness;
         if (mContentExtent.x < mChildExtent.x && !mHasHBar && mHScrollBar == ScrollBarDynamic)
         {
            mHasHBar = true;
            mContentExtent.y -= mBarThickness;
         }
      }
      // Keep the content snug: it never starts right of the area, and leaves no empty space
      // after it while it is scrolled.
      Point2I shift(0, 0);
      for (S32 axis = 0; axis < 2; axis++)
      {
         const S32 origin = axis ? mChildOrigin.y : mChildOrigin.x;
         const S32 extent = axis ? mChildExtent.y : mChildExtent.x;
         const S32 areaOrigin = axis ? mContentOrigin.y : mContentOrigin.x;
         const S32 areaExtent = axis ? mContentExtent.y : mContentExtent.x;
         // Take an area from 1 to 101. Content 200 long at -150 ends at 50, so it moves by min(51,
         // 151) = 51 and ends exactly at 101. Content 60 long at -20 ends at 40 and moves by
         // min(61, 21) = 21: the second limit stops it at the area's start.
         S32 delta = 0;
         if (origin > areaOrigin)
            delta = areaOrigin - origin;
         else if (origin + extent < areaOrigin + areaExtent)
            delta = getMin(areaOrigin + areaExtent - (origin + extent), areaOrigin - origin);
         (axis ? shift.y : shift.x) = delta;
      }
      if (shift.x || shift.y)
      {
         moveChildren(shift);
      }
      // Active means there is something to scroll, whether or not a bar shows: with alwaysOff the
      // wheel and keys still work.
      mHBarActive = mContentExtent.x < mChildExtent.x;
      mVBarActive = mContentExtent.y < mChildExtent.y;
      mScrollOffset = mContentOrigin - mChildOrigin;
   }
   // Tracks come first, since updateThumbs measures against them. This runs without content too,
   // so that always-on bars have their places.
   layoutBarRects();
   updateThumbs();
}

// With extent 200x200, border 1, sizes of 16 and both bars, the horizontal bar has y = 182, its
// right arrow x = 167 and its track runs 150 from 17. The vertical bar has x = 183, its down arrow
// y = 166 and its track runs 149 from 17. Rectangles of a bar that is not shown keep their old
// values.
void GuiScrollCtrl::layoutBarRects()
{
   const S32 b = borderWidth();
   const S32 t = mBarThickness;
   const S32 a = mArrowLength;
   const Point2I& extent = mBounds.extent;
   if (mHasHBar)
   {
      const S32 y = extent.y - t - b - 1;
      mLeftArrowRect.set(b, y, a, t);
      mRightArrowRect.set(extent.x - a - (mHasVBar ? t : 0) - b, y, a, t);
      mHTrackRect.set(b + a, y, mRightArrowRect.point.x - b - a, t);
   }
   if (mHasVBar)
   {
      const S32 x = extent.x - t - b;
      mUpArrowRect.set(x, b, t, a);
      // The extra 1 matches the one in the horizontal bar's y, so the down arrow ends at 182,
      // where that bar begins.
      mDownArrowRect.set(x, extent.y - a - (mHasHBar ? t + 1 : 0) - b, t, a);
      mVTrackRect.set(x, b + a, t, mDownArrowRect.point.y - b - a);
   }
}

void GuiScrollCtrl::updateThumbs()
{
   // Active bars have childExtent > contentExtent, so the divisions below are by positive
   // numbers; a content of zero size never makes a bar active.
   if (mVBarActive)
   {
      const S32 track = mVTrackRect.extent.y;
      S32 length = mMinThumbLength;
      // Track 149, area 182 and content 728 give 149 * 182 / 728 = 37. The 64-bit product keeps
      // tall content from overflowing.
      if (!mConstantThumbHeight && mChildExtent.y > 0)
         length = getMax(S32(S64(track) * mContentExtent.y / mChildExtent.y), mMinThumbLength);
      mVThumbLength = length;
      // The offset range maps onto the free track: at offset 273 of 546, (149 - 37) * 273 / 546 =
      // 56, and the track start 17 makes it 73. The position is control-local, as regionAt and the
      // drag expect.
      mVThumbPos = S32(S64(track - length) * mScrollOffset.y / (mChildExtent.y - mContentExtent.y)) + mVTrackRect.point.y;
   }
   if (mHBarActive)
   {
      const S32 track = mHTrackRect.extent.x;
      S32 length = mMinThumbLength;
      if (!mConstantThumbHeight && mChildExtent.x > 0)
         length = getMax(S32(S64(track) * mContentExtent.x / mChildExtent.x), mMinThumbLength);
      mHThumbLength = length;
      mHThumbPos = S32(S64(track - length) * mScrollOffset.x / (mChildExtent.x - mContentExtent.x)) + mHTrackRect.point.x;
   }
}

void GuiScrollCtrl::moveContentTo(S32 x, S32 y)
{
   if (size() == 0)
      return;
   setUpdate();
   // The outer getMax wins when the content is smaller than the area, so the offset falls to 0
   // instead of going negative.
   x = getMax(getMin(x, mChildExtent.x - mContentExtent.x), 0);
   y = getMax(getMin(y, mChildExtent.y - mContentExtent.y), 0);
   const Point2I delta = mScrollOffset - Point2I(x, y);
   moveChildren(delta);
   mScrollOffset.set(x, y);
   updateThumbs();
}

void GuiScrollCtrl::ensureRectVisible(RectI rect)
{
   // Cut to the area size so that, for an oversized rectangle, its top-left part is what ends up
   // in view.
   rect.extent.set(getMin(rect.extent.x, mContentExtent.x), getMin(rect.extent.y, mContentExtent.y));
   Point2I step(0, 0);
   if (rect.point.x < mScrollOffset.x)
      step.x = rect.point.x - mScrollOffset.x;
   else if (rect.point.x + rect.extent.x > mScrollOffset.x + mContentExtent.x)
      step.x = rect.point.x + rect.extent.x - (mScrollOffset.x + mContentExtent.x);
   if (rect.point.y < mScrollOffset.y)
      step.y = rect.point.y - mScrollOffset.y;
   else if (rect.point.y + rect.extent.y > mScrollOffset.y + mContentExtent.y)
      step.y = rect.point.y + rect.extent.y - (mScrollOffset.y + mContentExtent.y);
   if (step.x || step.y)
      moveContentBy(step.x, step.y);
}

void GuiScrollCtrl::stepRegion(ScrollRegion region)
{
   setUpdate();
   if (size() == 0)
      return;
   U32 rowHeight = 30;
   U32 columnWidth = 30;
   childAt(0)->getScrollLineSizes(&rowHeight, &columnWidth);
   // Signed copies, because negating the unsigned values for an upward step would wrap.
   const S32 r = S32(rowHeight);
   const S32 c = S32(columnWidth);
   // Unsigned comparisons: a negative content extent gives a page of 1.
   const S32 vPage = rowHeight < U32(mContentExtent.y) ? mContentExtent.y - r : 1;
   // A page is the area less one line, so a line of context remains: 182 with lines of 30 moves
   // 152.
   const S32 hPage = columnWidth < U32(mContentExtent.x) ? mContentExtent.x - c : 1;
   if (mVBarActive)
   {
      switch (region)
      {
      case ArrowUp: moveContentBy(0, -r); break;
      case ArrowDown: moveContentBy(0, r); break;
      case PageUp: moveContentBy(0, -vPage); break;
      case PageDown: moveContentBy(0, vPage); break;
      default: break;
      }
   }
   if (mHBarActive)
   {
      switch (region)
      {
      case ArrowLeft: moveContentBy(-c, 0); break;
      case ArrowRight: moveContentBy(c, 0); break;
      case PageLeft: moveContentBy(-hPage, 0); break;
      case PageRight: moveContentBy(hPage, 0); break;
      default: break;
      }
   }
}

GuiScrollCtrl::ScrollRegion GuiScrollCtrl::regionAt(const Point2I& point) const
{
   // Both flags are needed: an inactive bar has no current thumb, and a hidden one keeps old
   // rectangles.
   if (mVBarActive && mHasVBar)
   {
      if (mUpArrowRect.pointInRect(point))
         return ArrowUp;
      if (mDownArrowRect.pointInRect(point))
         return ArrowDown;
      if (mVTrackRect.pointInRect(point))
      {
         if (point.y < mVThumbPos)
            return PageUp;
         if (point.y >= mVThumbPos + mVThumbLength)
            return PageDown;
         return ThumbV;
      }
   }
   if (!(mHBarActive && mHasHBar))
      return Outside;
   if (mLeftArrowRect.pointInRect(point))
      return ArrowLeft;
   if (mRightArrowRect.pointInRect(point))
      return ArrowRight;
   if (mHTrackRect.pointInRect(point))
   {
      if (point.x < mHThumbPos)
         return PageLeft;
      if (point.x >= mHThumbPos + mHThumbLength)
         return PageRight;
      return ThumbH;
   }
   return Outside;
}

GuiControl* GuiScrollCtrl::findHitControl(const Point2I& point, S32 initialLayer)
{
   const S32 b = borderWidth();
   const S32 t = mBarThickness;
   // Scrolled children can extend beneath the border and bars; claiming these strips here keeps
   // clicks on a bar from reaching them.
   if (point.x < b || point.y < b || point.x >= mBounds.extent.x - b - (mHasVBar ? t : 0) ||
       point.y >= mBounds.extent.y - b - (mHasHBar ? t : 0))
      return this;
   return Parent::findHitControl(point, initialLayer);
}

void GuiScrollCtrl::onMouseDown(const GuiEvent& event)
{
   mouseLock();
   setUpdate();
   const Point2I point = globalToLocalCoord(event.mousePoint);
   mHitRegion = regionAt(point);
   mPressed = true;
   // Set 500 ms into the future: onPreRender waits until this time plus the interval has passed,
   // so an arrow first repeats after more than 520 ms and a page after more than 700.
   mStepTime = Platform::getVirtualMilliseconds() + FirstRepeatDelayMs;
   stepRegion(mHitRegion);
   // Remembers where in the thumb the pointer took hold, so that the thumb does not jump under it
   // at the first drag.
   if (mHitRegion == ThumbV)
      mThumbGrab = point.y - mVThumbPos;
   else if (mHitRegion == ThumbH)
      mThumbGrab = point.x - mHThumbPos;
   // Serves two ends: the place to return to when the drag strays, and the fixed offset of the
   // other axis.
   if (mHitRegion == ThumbV || mHitRegion == ThumbH)
      mDragStartOffset = mScrollOffset;
}

void GuiScrollCtrl::onMouseDragged(const GuiEvent& event)
{
   setUpdate();
   const Point2I point = globalToLocalCoord(event.mousePoint);
   if (mHitRegion != ThumbV && mHitRegion != ThumbH)
   {
      // Sliding off the pressed part pauses the repeat without forgetting the region; sliding back
      // resumes it.
      mPressed = regionAt(point) == mHitRegion;
      return;
   }
   const bool vertical = mHitRegion == ThumbV;
   const RectI& track = vertical ? mVTrackRect : mHTrackRect;
   const S32 tol = mDragTolerance;
   // More than mDragTolerance pixels outside the track, the content returns to its starting
   // offset; the drag goes on once the pointer comes back.
   if (point.x < track.point.x - tol || point.x > track.point.x + track.extent.x + tol - 1 ||
       point.y < track.point.y - tol || point.y > track.point.y + track.extent.y + tol - 1)
   {
      moveContentTo(mDragStartOffset.x, mDragStartOffset.y);
      return;
   }
   const S32 along = vertical ? point.y : point.x;
   const S32 thumbPos = vertical ? mVThumbPos : mHThumbPos;
   // Converting a thumb position back to an offset rounds, so an unmoved thumb leaves the offset
   // alone.
   if (along - mThumbGrab == thumbPos)
      return;
   // No free track (the thumb fills it): the offset stays as it is.
   const S32 freeTrack = vertical ? track.extent.y - mVThumbLength : track.extent.x - mHThumbLength;
   if (freeTrack <= 0)
      return;
   const S32 range = vertical ? mChildExtent.y - mContentExtent.y : mChildExtent.x - mContentExtent.x;
   const S32 start = vertical ? track.point.y : track.point.x;
   // Inverse of the formula in updateThumbs: a thumb wanted at 73 gives 546 * (73 - 17) / 112 =
   // 273. moveContentTo clamps results beyond either end.
   const S32 offset = S32(S64(range) * (along - mThumbGrab - start) / freeTrack);
   if (vertical)
      moveContentTo(mDragStartOffset.x, offset);
   else
      moveContentTo(offset, mDragStartOffset.y);
}

void GuiScrollCtrl::onMouseUp(const GuiEvent&)
{
   mouseUnlock();
   setUpdate();
   mHitRegion = Outside;
   mPressed = false;
}

void GuiScrollCtrl::onPreRender()
{
   Parent::onPreRender();
   // Relies on the enum order: arrows and pages come before the thumbs and Outside, and the arrows
   // come first.
   if (!mPressed || mHitRegion > PageRight)
      return;
   const U32 now = Platform::getVirtualMilliseconds();
   // Signed, because mStepTime lies ahead of now during the first delay; unsigned, the difference
   // would wrap to a huge value and repeat at once.
   const S32 elapsed = S32(now - mStepTime);
   const S32 interval = mHitRegion <= ArrowRight ? ArrowRepeatMs : PageRepeatMs;
   if (elapsed > 0 && elapsed > interval)
   {
      mStepTime = now;
      stepRegion(mHitRegion);
   }
}

bool GuiScrollCtrl::wheel(const GuiEvent& event, ScrollRegion page, ScrollRegion arrow, bool up)
{
   if (!mAwake || !mVisible)
      return false;
   const Point2I before = mChildOrigin;
   stepRegion((event.modifier & (LCtrlModifier | RCtrlModifier)) ? page : arrow);
   // Hover states follow the moved content; the move may delete controls.
   SimObjectUse use(this);
   for (U32 i = 0; i < size(); i++)
   {
      SimObjectUse child(childAt(i));
      childAt(i)->onMouseMove(event);
      // A child's handler can remove this control; its members are then left alone.
      if (!isRegistered())
         return true;
   }
   GuiControl* parent = getParent();
   // When the step moved nothing, as at the end of the range, the event goes to the parent, so an
   // inner scroll control hands over to an outer one.
   if (parent && mChildOrigin == before)
      return up ? parent->onMouseWheelUp(event) : parent->onMouseWheelDown(event);
   return true;
}

bool GuiScrollCtrl::onMouseWheelUp(const GuiEvent& event) { return wheel(event, PageUp, ArrowUp, true); }

bool GuiScrollCtrl::onMouseWheelDown(const GuiEvent& event) { return wheel(event, PageDown, ArrowDown, false); }

bool GuiScrollCtrl::onKeyDown(const GuiEvent& event)
{
   if (mWillFirstRespond)
   {
      switch (event.keyCode)
      {
      case KEY_PAGE_DOWN: stepRegion(PageDown); return true;
      case KEY_PAGE_UP: stepRegion(PageUp); return true;
      case KEY_LEFT: stepRegion(ArrowLeft); return true;
      case KEY_UP: stepRegion(ArrowUp); return true;
      case KEY_RIGHT: stepRegion(ArrowRight); return true;
      case KEY_DOWN: stepRegion(ArrowDown); return true;
      default: break;
      }
   }
   return Parent::onKeyDown(event);
}

void GuiScrollCtrl::drawPiece(S32 index, const Point2I& at)
{
   GuiControlProfile* profile = mProfile;
   dglDrawBitmapSR(mBarTexture, at, profile->mBitmapArrayRects[index]);
}

void GuiScrollCtrl::drawPieceStretched(S32 index, const RectI& destination)
{
   // renderVBar and renderHBar depend on this for the last track section, whose length can drop
   // below 1 when scrolled to the end.
   if (destination.extent.x <= 0 || destination.extent.y <= 0)
      return;
   GuiControlProfile* profile = mProfile;
   dglDrawBitmapStretchSR(mBarTexture, destination, profile->mBitmapArrayRects[index]);
}

void GuiScrollCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (profile)
   {
      const RectI bounds(offset, mBounds.extent);
      if (profile->mOpaque)
         dglDrawRectFill(bounds, profile->mFillColor);
      if (profile->mBorder)
         renderFilledBorder(bounds, profile);
   }
   if (hasPieces() && mBarTexture)
   {
      if (mHasVBar)
         renderVBar(offset);
      if (mHasHBar)
         renderHBar(offset);
      if (mHasVBar && mHasHBar)
         renderCorner(offset);
   }
   // intersect trims this to the update region and reports whether anything is left; the clip then
   // keeps scrolled children from painting over the bars and border.
   RectI content(mContentOrigin + offset, mContentExtent);
   if (content.intersect(updateRect))
   {
      dglSetClipRect(content);
      renderChildren(offset, content);
   }
}

void GuiScrollCtrl::renderCorner(Point2I offset)
{
   dglClearBitmapModulation();
   drawPiece(Corner, Point2I(mRightArrowRect.point.x + mRightArrowRect.extent.x, mRightArrowRect.point.y) + offset);
}

void GuiScrollCtrl::renderVBar(Point2I offset)
{
   dglClearBitmapModulation();
   // A part looks pressed while it is the hit region and mPressed holds, so a pointer dragged off
   // an arrow shows it normal again.
   const auto state = [this](bool active, ScrollRegion region) {
      return !active ? StateDisabled : (mHitRegion == region && mPressed ? StatePressed : StateNormal);
   };
   const GuiControlProfile* profile = mProfile;
   const Vector<RectI>& rects = profile->mBitmapArrayRects;
   const S32 x = mUpArrowRect.point.x + offset.x;
   const S32 width = rects[VTrack].extent.x;
   S32 y = mUpArrowRect.point.y + offset.y;
   drawPiece(UpArrow + state(mVBarActive, ArrowUp), Point2I(x, y));
   y += mArrowLength;
   const S32 upperEnd = (mVBarActive ? mVThumbPos : mDownArrowRect.point.y) + offset.y;
   if (upperEnd > y)
      drawPieceStretched(VTrack + state(mVBarActive, PageUp), RectI(x, y, width, upperEnd - y));
   y = upperEnd;
   if (!mVBarActive)
   {
      drawPiece(DownArrow + StateDisabled, Point2I(x, mDownArrowRect.point.y + offset.y));
      return;
   }
   const S32 thumbState = mHitRegion == ThumbV && mPressed ? StatePressed : StateNormal;
   drawPiece(VThumbTop + thumbState, Point2I(x, y));
   y += rects[VThumbTop + thumbState].extent.y;
   const S32 bottomHeight = rects[VThumbBottom + thumbState].extent.y;
   // The middle fills what the end pieces leave: a thumb of 37 with ends of 5 gets 27, and one of
   // the minimum length gets none.
   const S32 middleEnd = mVThumbPos + mVThumbLength + offset.y - bottomHeight;
   if (middleEnd > y)
      drawPieceStretched(VThumbMiddle + thumbState, RectI(x, y, rects[VThumbMiddle].extent.x, middleEnd - y));
   y = middleEnd;
   drawPiece(VThumbBottom + thumbState, Point2I(x, y));
   y += bottomHeight;
   const S32 lowerEnd = mVTrackRect.point.y + mVTrackRect.extent.y + offset.y - 1;
   drawPieceStretched(VTrack + state(true, PageDown), RectI(x, y, width, lowerEnd - y));
   y = lowerEnd;
   drawPiece(DownArrow + state(true, ArrowDown), Point2I(x, y));
}

// Same walk as renderVBar, with x as the running edge. mArrowLength comes from the up arrow's
// height but advances x here.
void GuiScrollCtrl::renderHBar(Point2I offset)
{
   dglClearBitmapModulation();
   const auto state = [this](bool active, ScrollRegion region) {
      return !active ? StateDisabled : (mHitRegion == region && mPressed ? StatePressed : StateNormal);
   };
   const GuiControlProfile* profile = mProfile;
   const Vector<RectI>& rects = profile->mBitmapArrayRects;
   const S32 y = mLeftArrowRect.point.y + offset.y;
   const S32 height = rects[HTrack].extent.y;
   S32 x = mLeftArrowRect.point.x + offset.x;
   drawPiece(LeftArrow + state(mHBarActive, ArrowLeft), Point2I(x, y));
   x += mArrowLength;
   const S32 leftEnd = (mHBarActive ? mHThumbPos : mRightArrowRect.point.x) + offset.x;
   if (leftEnd > x)
      drawPieceStretched(HTrack + state(mHBarActive, PageLeft), RectI(x, y, leftEnd - x, height));
   x = leftEnd;
   if (!mHBarActive)
   {
      drawPiece(RightArrow + StateDisabled, Point2I(mRightArrowRect.point.x + offset.x, y));
      return;
   }
   const S32 thumbState = mHitRegion == ThumbH && mPressed ? StatePressed : StateNormal;
   drawPiece(HThumbLeft + thumbState, Point2I(x, y));
   x += rects[HThumbLeft + thumbState].extent.x;
   const S32 rightWidth = rects[HThumbRight + thumbState].extent.x;
   const S32 middleEnd = mHThumbPos + mHThumbLength + offset.x - rightWidth;
   if (middleEnd > x)
      drawPieceStretched(HThumbMiddle + thumbState, RectI(x, y, middleEnd - x, rects[HThumbMiddle].extent.y));
   x = middleEnd;
   drawPiece(HThumbRight + thumbState, Point2I(x, y));
   x += rightWidth;
   const S32 rightEnd = mHTrackRect.point.x + mHTrackRect.extent.x + offset.x - 1;
   drawPieceStretched(HTrack + state(true, PageRight), RectI(x, y, rightEnd - x, height));
   x = rightEnd;
   drawPiece(RightArrow + state(true, ArrowRight), Point2I(x, y));
}

ConsoleMethod(GuiScrollCtrl, scrollToTop, void, 2, 2) { object->moveContentTo(0, 0); }

// The largest S32; moveContentTo clamps it to the last offset and, x being 0, also scrolls fully
// left.
ConsoleMethod(GuiScrollCtrl, scrollToBottom, void, 2, 2) { object->moveContentTo(0, 2147483647); }

ConsoleMethod(GuiScrollCtrl, setScrollPosition, void, 4, 4)
{
   object->moveContentTo(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
}

ConsoleMethod(GuiScrollCtrl, getScrollPositionX, S32, 2, 2) { return object->getScrollOffset().x; }

ConsoleMethod(GuiScrollCtrl, getScrollPositionY, S32, 2, 2) { return object->getScrollOffset().y; }
