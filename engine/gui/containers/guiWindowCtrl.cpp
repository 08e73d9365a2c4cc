/*
 * Draws a framed window from bitmap pieces and lets the mouse move, resize, close, minimize and
 * maximize it. onMouseDown records the press point, the bounds and one kind of action in the
 * flags; onMouseDragged works from that record, and onMouseUp clears the flags and carries out a
 * button's action. Minimizing and maximizing share mRestoreBounds, which holds the normal bounds
 * to go back to. The title height, the grips and the button rectangles come from the bitmap
 * pieces, so onWake must build those first and refuses to wake without them.
 */
#include "gui/containers/guiWindowCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/core/guiCanvas.h"
#include "math/mathTypes.h"
#include "platform/event.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(GuiWindowCtrl);

namespace
{
// Pieces of the profile's bitmap array.
const S32 ClosePiece = 0;
// Each button starts a group in which onRender uses the first piece at rest and the next one while
// pressed, so the maximize button draws 3 or 4.
const S32 MaximizePiece = 3;
const S32 RestorePiece = 6;
const S32 MinimizePiece = 9;
const S32 TitleFocused = 12;   ///< left end, right end, middle
const S32 TitleUnfocused = 15; ///< left end, right end, middle
const S32 LeftEdge = 18;
const S32 RightEdge = 19;
const S32 BottomLeft = 20;
const S32 BottomEdge = 21;
const S32 BottomRight = 22;

// Width of a parked title bar and the step between slots.
const S32 MinimizedWidth = 98;
const S32 MinimizedStep = 100;

GuiCursor* findCursor(const char* name)
{
   GuiCursor* cursor = nullptr;
   Sim::findObject(name, cursor);
   return cursor;
}

/// A piece's source without its outermost pixel on two sides (along x or along y).
RectI inset(RectI source, bool alongX)
{
   // Moves the start in by one and shortens by two, so a piece at 20 with a width of 8 becomes 21
   // with a width of 6. This keeps the stretched drawing away from the neighbouring pieces in the
   // bitmap.
   if (alongX)
   {
      source.point.x += 1;
      source.extent.x -= 2;
   }
   else
   {
      source.point.y += 1;
      source.extent.y -= 2;
   }
   return source;
}
} // namespace

GuiWindowCtrl::GuiWindowCtrl()
   : mMinSize(50, 50), mCloseRect(80, 2, 16, 16), mMinimizeRect(44, 2, 16, 16), mMaximizeRect(62, 2, 16, 16)
{
   mCloseCommand = StringTable->insert("");
   mBounds.extent.set(100, 200);
   mActive = true;
}

void GuiWindowCtrl::registerFields()
{
   Parent::registerFields();
   addField("resizeWidth", TypeBool, Offset(mResizeWidth, GuiWindowCtrl));
   addField("resizeHeight", TypeBool, Offset(mResizeHeight, GuiWindowCtrl));
   addField("canMove", TypeBool, Offset(mCanMove, GuiWindowCtrl));
   addField("canClose", TypeBool, Offset(mCanClose, GuiWindowCtrl));
   addField("canMinimize", TypeBool, Offset(mCanMinimize, GuiWindowCtrl));
   addField("canMaximize", TypeBool, Offset(mCanMaximize, GuiWindowCtrl));
   addField("minSize", TypePoint2I, Offset(mMinSize, GuiWindowCtrl));
   addField("closeCommand", TypeString, Offset(mCloseCommand, GuiWindowCtrl));
}

// Asked before the pieces are indexed. It covers a missing profile and a missing texture as well
// as a short array.
bool GuiWindowCtrl::hasPieces() const
{
   GuiControlProfile* profile = mProfile;
   return profile && profile->mTextureHandle && profile->mBitmapArrayRects.size() >= PieceCount;
}

bool GuiWindowCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   GuiControlProfile* profile = mProfile;
   mTextureHandle = profile->mTextureHandle;
   // Fills the rectangles that hasPieces counts, so it has to come first.
   profile->constructBitmapArray();
   if (!hasPieces())
   {
      Con::errorf("GuiWindowCtrl::onWake: the profile's bitmap holds fewer than %u pieces", PieceCount);
      // The parent class has already woken at this point, so its wake is undone before this one is
      // refused.
      onSleep();
      return false;
   }
   // A close piece 16 high gives a title bar of 20 and resize grips of 10 at the right and bottom
   // edges.
   mTitleHeight = profile->mBitmapArrayRects[ClosePiece].extent.y + 4;
   mResizeRightWidth = mResizeBottomHeight = mTitleHeight / 2;
   placeButtons();
   // Stays -1 for a window without a parent or a first responder, which keeps it out of the
   // numbered Ctrl+Tab order.
   mTabIndex = -1;
   GuiControl* parent = getParent();
   if (parent && getFirstResponder())
   {
      // Counts the earlier sibling windows that have a first responder; the third such window gets
      // index 2.
      S32 index = 0;
      for (U32 i = 0; i < parent->size(); i++)
      {
         GuiWindowCtrl* window = dynamic_cast<GuiWindowCtrl*>(parent->childAt(i));
         if (window == this)
            break;
         if (window && window->getFirstResponder())
            index++;
      }
      mTabIndex = index;
   }
   return true;
}

void GuiWindowCtrl::onSleep()
{
   mTextureHandle = TextureHandle();
   Parent::onSleep();
}

void GuiWindowCtrl::placeButtons()
{
   GuiControlProfile* profile = mProfile;
   // A resize can come before the piece array is built. The rectangles then keep the values they
   // had.
   if (!profile || profile->mBitmapArrayRects.size() < 1)
      return;
   const Point2I piece = profile->mBitmapArrayRects[ClosePiece].extent;
   const Point2I& textOffset = profile->mTextOffset;
   // The three buttons share the close piece's size and stand 2 apart. For a left-justified title
   // in a window 100 wide, with a text offset of 4 and a piece of 16, close is at 80, maximize at
   // 62 and minimize at 44. With another alignment they start from the left: close at 4, minimize
   // at 22, maximize at 40.
   const S32 step = piece.x + 2;
   S32 close;
   S32 minimize;
   S32 maximize;
   if (profile->mAlignment == GuiControlProfile::LeftJustify)
   {
      close = mBounds.extent.x - textOffset.x - piece.x;
      maximize = close - step;
      minimize = close - 2 * step;
   }
   else
   {
      close = textOffset.x;
      minimize = textOffset.x + step;
      maximize = textOffset.x + 2 * step;
   }
   mCloseRect.set(close, textOffset.y, piece.x, piece.y);
   mMinimizeRect.set(minimize, textOffset.y, piece.x, piece.y);
   mMaximizeRect.set(maximize, textOffset.y, piece.x, piece.y);
}

void GuiWindowCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   // Buttons on the right-hand side depend on the width, so they are placed again after the parent
   // class has set the new bounds.
   placeButtons();
}

void GuiWindowCtrl::selectWindow()
{
   SimObjectUse use(this);
   if (GuiControl* parent = getParent())
      parent->reorderChild(this, nullptr);
   // Reordering calls into the parent, so the window checks that it is still registered before it
   // touches the focus.
   if (!isRegistered())
      return;
   if (GuiControl* focus = getFirstResponder())
      setChildFirstResponder(focus);
}

// The index is written in either case and means something just when the result is true. A hidden
// window does not count as occupying its slot.
bool GuiWindowCtrl::isMinimizedAt(S32* index) const
{
   *index = mMinimizeIndex;
   return mMinimized && mVisible;
}

GuiControl* GuiWindowCtrl::findHitControl(const Point2I& point, S32 initialLayer)
{
   // A minimized window takes the mouse itself, because its children are not drawn and must not be
   // hit.
   if (mMinimized)
      return this;
   return Parent::findHitControl(point, initialLayer);
}

void GuiWindowCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event)
{
   showCursor = true;
   cursor = nullptr;
   GuiCursor* upDown = findCursor("UpDownCursor");
   GuiCursor* leftRight = findCursor("LeftRightCursor");
   GuiCursor* diagonal = findCursor("NWSECursor");
   // Five cursors are looked up, although three are used here; if one is missing, the cursor stays
   // null.
   if (!upDown || !leftRight || !diagonal || !findCursor("DefaultCursor") || !findCursor("NESWCursor"))
      return;
   // The stored rectangle, relative to the parent, against the canvas point, as the frame is
   // normally the canvas content's child.
   const Point2I& point = event.mousePoint;
   const bool right = point.x >= mBounds.point.x + mBounds.extent.x - mResizeRightWidth &&
                      point.x < mBounds.point.x + mBounds.extent.x;
   const bool bottom = point.y >= mBounds.point.y + mBounds.extent.y - mResizeBottomHeight &&
                       point.y < mBounds.point.y + mBounds.extent.y;
   // The corner comes first because it lies in both ranges. If just the width may change, a point
   // in the corner falls through to the left-right cursor.
   if (right && bottom && mResizeWidth && mResizeHeight)
      cursor = diagonal;
   else if (bottom && mResizeHeight)
      cursor = upDown;
   else if (right && mResizeWidth)
      cursor = leftRight;
}

void GuiWindowCtrl::onMouseDown(const GuiEvent& event)
{
   setUpdate();
   // Taken before the window is raised. Drags are measured from this record rather than from the
   // last position.
   mPressBounds = mBounds;
   mPressPoint = event.mousePoint;
   SimObjectUse use(this);
   selectWindow();
   if (!isRegistered())
      return;
   const Point2I local = globalToLocalCoord(event.mousePoint);
   mMovingWindow = mResizingWidth = mResizingHeight = false;
   // A press on a button merely arms it; the action waits for onMouseUp. A press elsewhere on the
   // title bar starts a move if moving is allowed.
   if (local.y < mTitleHeight)
   {
      if (mCanClose && mCloseRect.pointInRect(local))
         mClosePressed = true;
      else if (mCanMaximize && mMaximizeRect.pointInRect(local))
         mMaximizePressed = true;
      else if (mCanMinimize && mMinimizeRect.pointInRect(local))
         mMinimizePressed = true;
      else
         mMovingWindow = mCanMove;
   }
   else
   {
      // Both flags are set in the bottom right corner, so a drag from there changes width and
      // height together.
      mResizingWidth = mResizeWidth && local.x > mBounds.extent.x - mResizeRightWidth;
      mResizingHeight = mResizeHeight && local.y > mBounds.extent.y - mResizeBottomHeight;
   }
   if (mClosePressed || mMaximizePressed || mMinimizePressed || mMovingWindow || mResizingWidth || mResizingHeight)
   {
      // With the mouse locked, the drag and the release arrive here even when the pointer leaves
      // the window.
      mouseLock();
      return;
   }
   GuiControl* hit = findHitControl(local, -1);
   // Passes the press to the child under it. The window itself is excluded, or this method would
   // call itself.
   if (hit && hit != this)
      hit->onMouseDown(event);
}

void GuiWindowCtrl::onMouseDragged(const GuiEvent& event)
{
   GuiControl* parent = getParent();
   const Point2I delta = event.mousePoint - mPressPoint;
   Point2I position = mBounds.point;
   Point2I extent = mBounds.extent;
   if (mMovingWindow && parent)
   {
      const Point2I& room = parent->getExtent();
      // Uses the whole distance since the press, so clamping leaves no drift. With a parent 640
      // wide and a window 100 wide pressed at 500, a drag of 80 stops at 540, and going back to 30
      // gives 530. The lower limit is applied last, so a window wider than its parent sits at 0.
      position.x = getMax(getMin(mPressBounds.point.x + delta.x, room.x - mBounds.extent.x), 0);
      position.y = getMax(getMin(mPressBounds.point.y + delta.y, room.y - mBounds.extent.y), 0);
   }
   else if (mClosePressed || mMaximizePressed || mMinimizePressed)
   {
      // The pressed look depends on whether the pointer is over the button, so each drag asks for
      // a redraw.
      setUpdate();
      return;
   }
   else
   {
      if (!mResizingWidth && !mResizingHeight)
         return;
      const Point2I room = parent ? parent->getExtent() : Point2I(S32_MAX, S32_MAX);
      // The minimum size is applied after the parent's limit and wins over it. A width of 200
      // dragged by -180 would be 20 and becomes 50 with the default minimum.
      if (mResizingWidth)
         extent.x = getMax(getMax(getMin(mPressBounds.extent.x + delta.x, room.x), mMinSize.x), 0);
      if (mResizingHeight)
         extent.y = getMax(getMax(getMin(mPressBounds.extent.y + delta.y, room.y), mMinSize.y), 0);
   }
   // The old area is marked before the bounds change, as the part the window leaves must be
   // redrawn too.
   if (GuiCanvas* root = getRoot())
   {
      const Point2I corner = parent ? parent->localToGlobalCoord(mBounds.point) : mBounds.point;
      root->addUpdateRegion(corner.x, corner.y, mBounds.extent.x, mBounds.extent.y);
   }
   resize(position, extent);
}

// Needs a parent, which onMouseUp has checked, and leaves the minimized and maximized flags to its
// caller. The position is fitted to the parent's present size, which may differ from before: 500
// with a width of 200 in a parent of 640 becomes 440.
void GuiWindowCtrl::restore()
{
   GuiControl* parent = getParent();
   const Point2I& room = parent->getExtent();
   const Point2I position(getMax(getMin(mRestoreBounds.point.x, room.x - mRestoreBounds.extent.x), 0),
                          getMax(getMin(mRestoreBounds.point.y, room.y - mRestoreBounds.extent.y), 0));
   resize(position, mRestoreBounds.extent);
}

void GuiWindowCtrl::onMouseUp(const GuiEvent& event)
{
   // The flags are copied and cleared before anything else, so that each early return below leaves
   // the window with no action pending.
   const bool closing = mClosePressed;
   const bool maximizing = mMaximizePressed;
   const bool minimizing = mMinimizePressed;
   mClosePressed = mMaximizePressed = mMinimizePressed = false;
   mouseUnlock();
   mMovingWindow = mResizingWidth = mResizingHeight = false;
   GuiControl* parent = getParent();
   if (!parent)
      return;
   const Point2I local = globalToLocalCoord(event.mousePoint);
   // The release must fall on the button that was pressed; letting go elsewhere cancels the
   // action.
   if (closing && mCloseRect.pointInRect(local))
   {
      // The command may delete the window, so no member is used after it has run.
      if (mCloseCommand && *mCloseCommand)
         Con::evaluate(mCloseCommand, false);
      return;
   }
   if (maximizing && mMaximizeRect.pointInRect(local))
   {
      if (mMaximized)
      {
         restore();
         mMaximized = false;
         return;
      }
      // A minimized window has just the parked bar as its bounds, so mRestoreBounds is left alone
      // and still holds the normal ones. Minimizing a maximized window below follows the same
      // rule.
      if (mMinimized)
         mMinimized = false;
      else
         mRestoreBounds = mBounds;
      resize(Point2I(0, 0), parent->getExtent());
      mMaximized = true;
      return;
   }
   if (minimizing && mMinimizeRect.pointInRect(local))
   {
      if (mMinimized)
      {
         restore();
         mMinimized = false;
         return;
      }
      const Point2I& room = parent->getExtent();
      if (room.x < 100 || room.y < mTitleHeight + 3)
         return;
      if (mMaximized)
         mMaximized = false;
      else
         mRestoreBounds = mBounds;
      // One bit for each occupied slot, gathered from the parent's first 32 children. This window
      // is not counted, as its own mMinimized is still false.
      U32 taken = 0;
      for (U32 i = 0; i < parent->size() && i < 32; i++)
      {
         GuiWindowCtrl* window = dynamic_cast<GuiWindowCtrl*>(parent->childAt(i));
         S32 index;
         if (window && window->isMinimizedAt(&index))
            taken |= 1u << (U32(index) % 32);
      }
      S32 slot = 0;
      // Takes the lowest free slot: with 0, 1 and 3 occupied the mask is 11 and the window gets
      // slot 2.
      while (slot < 32 && (taken & (1u << slot)))
         slot++;
      const S32 perRow = getMax(room.x / MinimizedWidth + 2, 1);
      // Slots run from left to right with a gap of 2, and further rows stack upwards from the
      // parent's bottom edge. Slot 2 in a parent 480 high with a title height of 20 goes to x 202
      // and y 480 - 22 - 2 = 456.
      resize(Point2I((slot % perRow) * MinimizedStep + 2, room.y - (slot / perRow + 1) * (mTitleHeight + 2) - 2),
             Point2I(MinimizedWidth, mTitleHeight));
      mMinimizeIndex = slot;
      mMinimized = true;
   }
}

bool GuiWindowCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake)
      return true;
   // Ctrl+Tab selects the window with the next index, or the one with index 0 when there is none:
   // of 0, 1 and 2, window 1 leads to 2 and window 2 back to 0. The indices date from waking, so
   // raising a window does not change the cycle.
   if (event.keyCode == KEY_TAB && (event.modifier & (LCtrlModifier | RCtrlModifier)))
   {
      GuiControl* parent = getParent();
      if (!parent)
         return true;
      GuiWindowCtrl* next = nullptr;
      GuiWindowCtrl* first = nullptr;
      for (U32 i = 0; i < parent->size(); i++)
      {
         GuiWindowCtrl* window = dynamic_cast<GuiWindowCtrl*>(parent->childAt(i));
         if (!window)
            continue;
         if (window->mTabIndex == mTabIndex + 1)
            next = window;
         else if (window->mTabIndex == 0)
            first = window;
      }
      if (next)
         next->selectWindow();
      else if (first && first != this)
         first->selectWindow();
      return true;
   }
   return Parent::onKeyDown(event);
}

GuiControl* GuiWindowCtrl::findNextTabable(GuiControl* current, bool firstCall)
{
   if (!current || !controlIsChild(current))
      return nullptr;
   // The first child's search starts the shared walk afresh on a first call.
   GuiControl* answer = nullptr;
   for (U32 i = 0; !answer && i < size(); i++)
      answer = childAt(i)->findNextTabable(current, firstCall && i == 0);
   // When the search runs past the last control, it wraps to the first one that takes tabs. The
   // result is also remembered as the window's first responder.
   mFirstResponder = answer ? answer : findFirstTabable();
   return mFirstResponder;
}

void GuiWindowCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   // This also rules out a null profile, so the code below uses the profile without another test.
   if (!hasPieces())
      return;
   const Vector<RectI>& rects = profile->mBitmapArrayRects;
   TextureObject* texture = profile->mTextureHandle;
   GuiCanvas* root = getRoot();
   GuiControl* focus = root ? root->getFirstResponder() : nullptr;
   // The title is drawn as focused when the focus lies inside the window, and also when nothing
   // has the focus.
   const S32 title = (!focus || controlIsChild(focus)) ? TitleFocused : TitleUnfocused;
   const Point2I& extent = mBounds.extent;

   // The area inside the frame. A window of 200 by 100 with side edges of 4, a title of 20 and a
   // bottom edge of 6 leaves 192 by 74. It is not filled when the pieces leave no valid rectangle.
   const RectI inside(offset.x + rects[LeftEdge].extent.x, offset.y + rects[title + 2].extent.y,
                      extent.x - rects[LeftEdge].extent.x - rects[RightEdge].extent.x,
                      extent.y - rects[title + 2].extent.y - rects[BottomEdge].extent.y);
   if (inside.isValidRect())
      dglDrawRectFill(inside, profile->mFillColor);

   dglClearBitmapModulation();
   const RectI& titleLeft = rects[title];
   const RectI& titleRight = rects[title + 1];
   const S32 right = offset.x + extent.x;
   const S32 bottom = offset.y + extent.y;
   dglDrawBitmapSR(texture, offset, titleLeft);
   dglDrawBitmapSR(texture, Point2I(right - titleRight.extent.x, offset.y), titleRight);
   // The title's ends keep their natural size and the middle stretches over the rest: ends of 10
   // and 30 in a width of 200 leave 160. The side and bottom edges are fitted between their
   // corners in the same way.
   const S32 titleMiddle = extent.x - titleLeft.extent.x - titleRight.extent.x;
   if (titleMiddle > 0)
      dglDrawBitmapStretchSR(texture, RectI(offset.x + titleLeft.extent.x, offset.y, titleMiddle, rects[title + 2].extent.y),
                             inset(rects[title + 2], true));
   const RectI& cornerLeft = rects[BottomLeft];
   const RectI& cornerRight = rects[BottomRight];
   const S32 leftTop = offset.y + titleLeft.extent.y;
   const S32 leftLength = bottom - cornerLeft.extent.y - leftTop;
   if (leftLength > 0)
      dglDrawBitmapStretchSR(texture, RectI(offset.x, leftTop, rects[LeftEdge].extent.x, leftLength),
                             inset(rects[LeftEdge], false));
   const S32 rightTop = offset.y + titleRight.extent.y;
   const S32 rightLength = bottom - cornerRight.extent.y - rightTop;
   if (rightLength > 0)
      dglDrawBitmapStretchSR(texture, RectI(right - rects[RightEdge].extent.x, rightTop, rects[RightEdge].extent.x, rightLength),
                             inset(rects[RightEdge], false));
   dglDrawBitmapSR(texture, Point2I(offset.x, bottom - cornerLeft.extent.y), cornerLeft);
   dglDrawBitmapSR(texture, Point2I(right - cornerRight.extent.x, bottom - cornerRight.extent.y), cornerRight);
   const S32 bottomLength = extent.x - cornerLeft.extent.x - cornerRight.extent.x;
   if (bottomLength > 0)
      dglDrawBitmapStretchSR(texture,
                             RectI(offset.x + cornerLeft.extent.x, bottom - rects[BottomEdge].extent.y, bottomLength,
                                   rects[BottomEdge].extent.y),
                             inset(rects[BottomEdge], true));

   if (mFont)
   {
      const S32 textWidth = S32(mFont->getStrWidth(mTextBuffer));
      S32 x = 0;
      // A title wider than the inner area starts at the left whatever the alignment, so its
      // beginning stays in view.
      if (textWidth <= inside.extent.x)
      {
         if (profile->mAlignment == GuiControlProfile::RightJustify)
            x = inside.extent.x - textWidth;
         else if (profile->mAlignment == GuiControlProfile::CenterJustify)
            x = (inside.extent.x - textWidth) / 2;
      }
      dglSetBitmapModulation(profile->mFontColor.toColorF());
      dglDrawText(mFont, offset + profile->mTextOffset + Point2I(x, 0), mTextBuffer);
   }

   dglClearBitmapModulation();
   const Point2I mouse = root ? globalToLocalCoord(root->getCursorPos()) : Point2I(-1, -1);
   const auto button = [&](bool shown, const RectI& rect, S32 piece, bool pressed) {
      // An armed button looks pressed while the pointer is over it, which matches the test in
      // onMouseUp: releasing outside does nothing.
      if (shown)
         dglDrawBitmapSR(texture, offset + rect.point, rects[piece + (pressed && rect.pointInRect(mouse) ? 1 : 0)]);
   };
   button(mCanClose, mCloseRect, ClosePiece, mClosePressed);
   // The button that caused the present state shows the restore picture, since pressing it again
   // brings the normal bounds back.
   button(mCanMaximize, mMaximizeRect, mMaximized ? RestorePiece : MaximizePiece, mMaximizePressed);
   button(mCanMinimize, mMinimizeRect, mMinimized ? RestorePiece : MinimizePiece, mMinimizePressed);

   if (!mMinimized)
      renderChildren(offset, updateRect);
}
