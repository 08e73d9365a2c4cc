// GuiArrayCtrl: the base of controls that show a grid of equal cells (lists, tree views,
// console and directory views), with an optional column-header strip on top and row-header
// strip on the left. It finds the cell under the mouse, draws only the cells that meet the
// area being drawn, keeps the selected and the mouse-over cell, moves the selection by keys and
// scrolls the selection into view inside a parent scroll control. Derived controls draw the
// cells and headers (the base drawings are coloured placeholders) and react to selection.
//
// Cells are (column, row); -1, -1 means none. The control's extent is the grid plus headers.
#pragma once

#include "dgl/gFont.h"
#include "gui/core/guiControl.h"

class GuiArrayCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiArrayCtrl();
   DECLARE_CONOBJECT(GuiArrayCtrl);

   /// Runs "onSelect" (column, row), then the command.
   virtual void onCellSelected(Point2I cell);
   virtual void onCellHighlighted(Point2I) {}
   /// Stores the grid size and sizes the control to fit it and the headers.
   virtual void setSize(Point2I size);
   virtual void onRenderColumnHeaders(Point2I offset, Point2I parentOffset, Point2I headerSize);
   virtual void onRenderRowHeader(Point2I offset, Point2I parentOffset, Point2I headerSize, Point2I cell);
   virtual void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver);

   bool onWake() override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override { onMouseMove(event); }
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;

   Point2I getSelectedCell() const { return mSelectedCell; }
   /// Selects a cell inside the grid (false and no selection outside it).
   bool setSelectedCell(Point2I cell);
   void scrollCellVisible(Point2I cell);
   /// The cell under a canvas point (may lie outside the grid).
   Point2I cellAt(const Point2I& canvasPoint) const;
   bool isValidCell(const Point2I& cell) const;
   Point2I getSize() const { return mSize; }
   Point2I getCellSize() const { return mCellSize; }
   Point2I getHeaderSize() const { return mHeaderDim; }
   Point2I getMouseOverCell() const { return mMouseOverCell; }
   void setCellSize(Point2I size) { mCellSize = size; }
   void setHeaderSize(Point2I size) { mHeaderDim = size; }

protected:
   /// Redraws one cell (nothing for a cell outside the grid).
   void updateCell(Point2I cell);

   Point2I mHeaderDim;
   Point2I mSize;
   Point2I mCellSize;
   Point2I mSelectedCell;
   Point2I mMouseOverCell;
   ResourceHandle<GFont> mFont;
};
