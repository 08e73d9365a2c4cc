// GuiFrameSetCtrl: divides its area into a grid of frames by column and row offsets and puts
// one child in each frame, row by row. The borders between frames are dividers the user drags,
// kept within the frames' minimum extents; script adds and removes columns and rows, moves
// dividers and sets per-frame options.
//
// A divider occupies the last "borderWidth" pixels before the next column's (row's) offset.
// Children beyond columns x rows are parked just outside the bottom-right corner.
#pragma once

#include "core/vector.h"
#include "gui/core/guiControl.h"

class GuiFrameSetCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum FrameState
   {
      FrameStateOn = 0,
      FrameStateOff,
      FrameStateAuto,
   };
   enum Region
   {
      VerticalDivider = 0,
      HorizontalDivider,
      DividerIntersection,
      None,
   };
   /// Options of one frame; one record per child, found by the child's id.
   struct FrameDetail
   {
      SimObjectId child = 0;
      S32 borderWidth = 4;
      ColorI borderColor;
      S32 borderEnable = FrameStateAuto;
      S32 borderMovable = FrameStateAuto;
      Point2I minExtent;
   };

   GuiFrameSetCtrl();
   DECLARE_CONOBJECT(GuiFrameSetCtrl);
   static void registerFields();

   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   bool onWake() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override { onMouseMove(event); }
   void onMouseLeave(const GuiEvent& event) override { onMouseMove(event); }

   void layoutFrames(bool balance);
   /// The record of frame index (counting every child); null outside the children.
   FrameDetail* frameDetail(S32 index);
   /// The divider region under a control-local point, with the divider indices (-1 none).
   Region findHitRegion(const Point2I& point, S32* column, S32* row) const;

   Vector<S32>& columnOffsets() { return mColumnOffsets; }
   Vector<S32>& rowOffsets() { return mRowOffsets; }
   S32 getBorderWidth() const { return mBorderWidth; }
   Region getCurrentRegion() const { return mCurHitRegion; }

private:
   FrameDetail* detailOf(GuiControl* child);
   /// Pushes offsets back from the far edge so the frames there keep their minimum size.
   void keepMinimum(Vector<S32>& offsets, S32 length, bool columns);
   /// Moves divider index of offsets (its axis length long) to position, held where the frames on
   /// both sides keep their minimum size.
   void dragDivider(Vector<S32>& offsets, S32 index, S32 length, S32 position, bool columns);
   void endDrag();
   bool bordersLocked() const { return mBorderEnable == FrameStateOff || mBorderMovable == FrameStateOff; }

   Vector<S32> mColumnOffsets;
   Vector<S32> mRowOffsets;
   S32 mBorderWidth = 4;
   ColorI mBorderColor;
   S32 mBorderEnable = FrameStateAuto;
   S32 mBorderMovable = FrameStateAuto;
   bool mAutoBalance = false;
   S32 mFudgeFactor = 0;
   Vector<FrameDetail> mFrameDetails;
   Region mCurHitRegion = None;
   S32 mCurColumn = -1;
   S32 mCurRow = -1;
   Point2I mDragOffset;
};
