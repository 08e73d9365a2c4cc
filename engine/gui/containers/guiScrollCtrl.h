// GuiScrollCtrl: a window onto a first child (the content) larger than the control. Up to two
// scroll bars, cut from 39 pieces of the profile's bitmap array (13 pieces in the states
// normal, pressed and disabled at 3 x piece + state), scroll every child by arrows, track pages,
// thumb drags, the wheel and the arrow and page keys. Other controls call ensureRectVisible,
// moveContentBy, moveContentTo and stepRegion to keep their selection in view.
//
// Offsets are whole pixels: scrollOffset = contentOrigin - childOrigin, (0, 0) at the top-left.
// A profile without the 39 pieces draws no bars; the layout works without a canvas or texture
// (bar thickness and arrow length stay 16 until wake).
#pragma once

#include "gui/core/guiControl.h"

class GuiScrollCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum ScrollBarMode
   {
      ScrollBarAlwaysOn = 0,
      ScrollBarAlwaysOff,
      ScrollBarDynamic,
   };
   enum ScrollRegion
   {
      ArrowUp = 0,
      ArrowDown,
      ArrowLeft,
      ArrowRight,
      PageUp,
      PageDown,
      PageLeft,
      PageRight,
      ThumbV,
      ThumbH,
      Outside,
   };
   /// Pieces the bars read from the profile's bitmap array.
   static const S32 PieceCount = 39;

   GuiScrollCtrl();
   DECLARE_CONOBJECT(GuiScrollCtrl);
   static void registerFields();

   // The scroll control's own operations.
   virtual bool measureContent();
   virtual void layoutBarRects();
   virtual void renderBorderHook(Point2I, bool) {}
   virtual void renderVBar(Point2I offset);
   virtual void renderHBar(Point2I offset);
   virtual void renderCorner(Point2I offset);

   void addObject(SimObject* object) override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void childResized(GuiControl* child) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   GuiControl* findHitControl(const Point2I& point, S32 initialLayer = -1) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   bool onMouseWheelUp(const GuiEvent& event) override;
   bool onMouseWheelDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;

   /// Scrolls to (x, y), clamped to the content; children move without resize notices.
   void moveContentTo(S32 x, S32 y);
   void moveContentBy(S32 dx, S32 dy) { moveContentTo(mScrollOffset.x + dx, mScrollOffset.y + dy); }
   /// One step of an arrow or a page; thumbs and Outside do nothing.
   void stepRegion(ScrollRegion region);
   /// Scrolls the least that brings rect (content coordinates) into view.
   void ensureRectVisible(RectI rect);
   /// The bar part under a control-local point.
   ScrollRegion regionAt(const Point2I& point) const;
   void updateLayout();

   const Point2I& getScrollOffset() const { return mScrollOffset; }
   S32 getBarThickness() const { return mBarThickness; }
   const Point2I& getContentOrigin() const { return mContentOrigin; }
   const Point2I& getContentExtent() const { return mContentExtent; }
   const Point2I& getChildOrigin() const { return mChildOrigin; }
   const Point2I& getChildExtent() const { return mChildExtent; }
   bool hasHBar() const { return mHasHBar; }
   bool hasVBar() const { return mHasVBar; }
   bool isHBarActive() const { return mHBarActive; }
   bool isVBarActive() const { return mVBarActive; }
   S32 getHThumbPos() const { return mHThumbPos; }
   S32 getHThumbLength() const { return mHThumbLength; }
   S32 getVThumbPos() const { return mVThumbPos; }
   S32 getVThumbLength() const { return mVThumbLength; }
   const RectI& getVTrackRect() const { return mVTrackRect; }
   const RectI& getHTrackRect() const { return mHTrackRect; }
   const RectI& getUpArrowRect() const { return mUpArrowRect; }
   const RectI& getDownArrowRect() const { return mDownArrowRect; }
   const RectI& getLeftArrowRect() const { return mLeftArrowRect; }
   const RectI& getRightArrowRect() const { return mRightArrowRect; }
   ScrollRegion getHitRegion() const { return mHitRegion; }
   bool isPressed() const { return mPressed; }

protected:
   void updateThumbs();
   /// Moves every child and the content origin by delta.
   void moveChildren(const Point2I& delta);
   /// The borderThickness of the profile, 1 without one.
   S32 borderWidth() const;
   /// Whether the profile's bitmap array holds every bar piece.
   bool hasPieces() const;
   void drawPiece(S32 index, const Point2I& at);
   void drawPieceStretched(S32 index, const RectI& destination);
   bool wheel(const GuiEvent& event, ScrollRegion page, ScrollRegion arrow, bool up);

   TextureHandle mBarTexture;
   Point2I mChildMargin;
   S32 mBarThickness = 16;
   S32 mArrowLength = 16;
   S32 mDragTolerance = 130;
   bool mHBarActive = false;
   bool mVBarActive = false;
   bool mHasHBar = false;
   bool mHasVBar = false;
   Point2I mContentOrigin;
   Point2I mContentExtent;
   Point2I mChildOrigin;
   Point2I mChildExtent;
   Point2I mScrollOffset;
   Point2I mDragStartOffset;
   S32 mThumbGrab = 0;
   U32 mStepTime = 0;
   S32 mHThumbLength = 0;
   S32 mHThumbPos = 0;
   S32 mVThumbLength = 0;
   S32 mVThumbPos = 0;
   S32 mMinThumbLength = 0;
   RectI mUpArrowRect;
   RectI mDownArrowRect;
   RectI mLeftArrowRect;
   RectI mRightArrowRect;
   RectI mHTrackRect;
   RectI mVTrackRect;
   bool mPressed = false;
   ScrollRegion mHitRegion = Outside;
   S32 mHScrollBar = ScrollBarAlwaysOn;
   S32 mVScrollBar = ScrollBarAlwaysOn;
   bool mConstantThumbHeight = false;
   bool mWillFirstRespond = true;
};
