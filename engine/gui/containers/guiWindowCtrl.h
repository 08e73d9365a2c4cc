// GuiWindowCtrl: a movable, resizable frame with a title bar inside another control. The title
// bar shows the window's text and up to three buttons (close, minimise, maximise); the title bar
// drags the window, the right and bottom edges resize it, maximising fills the parent,
// minimising parks the title bar in a row at the parent's bottom, a press brings the window to
// the front and control-tab cycles between sibling windows.
//
// The frame is cut from 23 pieces of the profile's bitmap array: without them the window does
// not wake. Positions are relative to the parent; drags compare canvas points.
#pragma once

#include "gui/controls/guiTextCtrl.h"

class GuiWindowCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   /// Pieces the frame reads from the profile's bitmap array.
   static const U32 PieceCount = 23;

   GuiWindowCtrl();
   DECLARE_CONOBJECT(GuiWindowCtrl);
   static void registerFields();

   bool onWake() override;
   void onSleep() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
   GuiControl* findHitControl(const Point2I& point, S32 initialLayer = -1) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;
   GuiControl* findNextTabable(GuiControl* current, bool firstCall = true) override;

   /// Brings the window to the front and gives the focus back to its remembered control.
   void selectWindow();
   /// The minimised-row slot when minimised and visible.
   bool isMinimizedAt(S32* index) const;

   bool isMinimized() const { return mMinimized; }
   bool isMaximized() const { return mMaximized; }
   S32 getTitleHeight() const { return mTitleHeight; }
   S32 getTabIndex() const { return mTabIndex; }
   const RectI& getCloseRect() const { return mCloseRect; }
   const RectI& getMinimizeRect() const { return mMinimizeRect; }
   const RectI& getMaximizeRect() const { return mMaximizeRect; }

private:
   void placeButtons();
   /// restoreBounds moved back inside the parent.
   void restore();
   bool hasPieces() const;

   bool mResizeWidth = true;
   bool mResizeHeight = true;
   bool mCanMove = true;
   bool mCanClose = true;
   bool mCanMinimize = true;
   bool mCanMaximize = true;
   Point2I mMinSize;
   StringTableEntry mCloseCommand;

   bool mClosePressed = false;
   bool mMinimizePressed = false;
   bool mMaximizePressed = false;
   S32 mTitleHeight = 20;
   S32 mResizeRightWidth = 10;
   S32 mResizeBottomHeight = 10;
   bool mMovingWindow = false;
   bool mResizingWidth = false;
   bool mResizingHeight = false;
   bool mMinimized = false;
   bool mMaximized = false;
   Point2I mPressPoint;
   RectI mPressBounds;
   RectI mRestoreBounds;
   RectI mCloseRect;
   RectI mMinimizeRect;
   RectI mMaximizeRect;
   S32 mMinimizeIndex = -1;
   S32 mTabIndex = -1;
   TextureHandle mTextureHandle;
};
