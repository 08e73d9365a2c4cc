// What the GUI editor draws and which cursor it shows, and the ruler.
#include "gui/editor/guiEditCtrl.h"

#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiCanvas.h"

IMPLEMENT_CONOBJECT(GuiEditorRuler);

namespace
{
// The order must match CursorIndex, because findCursors uses one index for both arrays.
const char* const CursorNames[] = {"MoveCursor",    "UpDownCursor", "LeftRightCursor",
                                   "DefaultCursor", "NESWCursor",   "NWSECursor"};

const ColorI GuideColor(0, 255, 0, 153);     ///< 0.6 alpha
const ColorI FarGuideColor(0, 255, 0, 76);   ///< 0.3 alpha
} // namespace

void GuiEditCtrl::findCursors()
{
   // Only empty slots are looked up, so a cursor created later is found on a later call and a
   // deleted one, which reads null, is searched for again.
   for (S32 i = 0; i < CursorCount; i++)
      if (!mCursors[i])
         mCursors[i] = dynamic_cast<GuiCursor*>(Sim::findObject(CursorNames[i]));
}

void GuiEditCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event)
{
   showCursor = true;
   cursor = nullptr;
   findCursors();
   U32 knob = 0;
   // While sizing, the held knob decides, so the cursor keeps its shape when the pointer runs off
   // the knob, for instance at the minimum size.
   if (GuiControl* only = singleSelected())
      knob = mMouseMode == MouseSizing ? mSizingKnob : knobAt(canvasRectOf(only), event.mousePoint);
   const bool horizontal = (knob & (KnobLeft | KnobRight)) != 0, vertical = (knob & (KnobTop | KnobBottom)) != 0;
   // Two bits mean a corner. Codes 5 (left and top) and 10 (right and bottom) lie on the NWSE
   // diagonal; 6 and 9 lie on the other.
   if (horizontal && vertical)
      cursor = knob == (KnobLeft | KnobTop) || knob == (KnobRight | KnobBottom) ? mCursors[CursorNWSE]
                                                                                 : mCursors[CursorNESW];
   else if (horizontal)
      cursor = mCursors[CursorLeftRight];
   else if (vertical)
      cursor = mCursors[CursorUpDown];
   else if (mMouseMode == MouseMoving)
      cursor = mCursors[CursorMove];
}

void GuiEditCtrl::renderSelection(GuiControl* control, bool several)
{
   const RectI rect = canvasRectOf(control);
   const S32 x = rect.point.x, y = rect.point.y;
   // These are the last pixels inside the control, computed as in knobAt, so guides and knobs sit
   // on its edges.
   const S32 r = x + rect.extent.x - 1, b = y + rect.extent.y - 1;
   const Point2I origin = localToGlobalCoord(Point2I(0, 0));
   const S32 editorRight = origin.x + mBounds.extent.x - 1, editorBottom = origin.y + mBounds.extent.y - 1;
   if (x > 0 && y > 0)
   {
      dglDrawLine(0, y, x, y, GuideColor);
      dglDrawLine(0, b, x, b, GuideColor);
      dglDrawLine(x, 0, x, y, GuideColor);
      dglDrawLine(r, 0, r, y, GuideColor);
   }
   const RectI editor(origin, mBounds.extent);
   // Each far guide starts at a corner and is drawn only if that corner lies within the editor,
   // where it runs on to the editor's edge.
   if (editor.pointInRect(Point2I(x, b)))
      dglDrawLine(x, b, x, editorBottom, FarGuideColor);
   if (editor.pointInRect(Point2I(r, b)))
   {
      dglDrawLine(r, b, r, editorBottom, FarGuideColor);
      dglDrawLine(r, b, editorRight, b, FarGuideColor);
   }
   if (editor.pointInRect(Point2I(r, y)))
      dglDrawLine(r, y, editorRight, y, FarGuideColor);

   // The same eight points as in knobAt, so the drawn knobs are where a press finds them.
   const S32 mx = (x + r) >> 1, my = (y + b) >> 1;
   const Point2I knobs[] = {{x, y}, {mx, y}, {r, y}, {x, b}, {mx, b}, {r, b}, {x, my}, {r, my}};
   const ColorI black(0, 0, 0, 255), white(255, 255, 255, 255), grey(128, 128, 128, 255);
   // Grey shows that the editor is not the first responder. Otherwise one selected control gets
   // black knobs with white outlines, and several get the reverse.
   const ColorI fill = !isFirstResponder() ? grey : several ? white : black;
   const ColorI outline = several ? black : white;
   for (const Point2I& knob : knobs)
   {
      dglDrawRectFill(RectI(knob.x - 2, knob.y - 2, 5, 5), fill);
      // The outline covers 3 pixels to each side of the knob's point, which equals KnobReach, so
      // the visible square is the area that can be hit.
      dglDrawRect(RectI(knob.x - 3, knob.y - 3, 7, 7), outline);
   }
}

void GuiEditCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   if (mActive)
   {
      if (GuiControl* addSet = getCurrentAddSet())
      {
         const RectI rect = canvasRectOf(addSet);
         const ColorI rings[] = {ColorI(0, 0, 128, 140), ColorI(0, 0, 128, 140), ColorI(0, 255, 0, 140),
                                 ColorI(255, 255, 0, 140), ColorI(255, 255, 0, 140)};
         // Each ring is one pixel further in than the one before. For an add set 100 wide the
         // widths are 104, 102, 100, 98 and 96, so the third ring lies on its border.
         for (S32 k = 0; k < 5; k++)
            dglDrawRect(RectI(rect.point.x - 2 + k, rect.point.y - 2 + k, rect.extent.x + 4 - 2 * k,
                              rect.extent.y + 4 - 2 * k),
                        rings[k]);
      }
      // The call to selection also drops deleted controls, so the loop below can walk mSelection
      // without null checks.
      const bool several = selection().size() > 1;
      for (const SimObjectPtr<GuiControl>& entry : mSelection)
         renderSelection(entry, several);
      if (mMouseMode == MouseSelecting)
      {
         const Point2I low(getMin(mSelectionCorner.x, mLastPoint.x), getMin(mSelectionCorner.y, mLastPoint.y));
         const Point2I high(getMax(mSelectionCorner.x, mLastPoint.x), getMax(mSelectionCorner.y, mLastPoint.y));
         // Both corners belong to the rectangle, hence the added pixel: equal corners still draw
         // one pixel.
         dglDrawRect(RectI(localToGlobalCoord(low), high - low + Point2I(1, 1)), ColorI(255, 255, 255, 255));
      }
   }
   // Children are drawn last, over the guides and knobs, and also while editing is switched off.
   renderChildren(offset, updateRect);
}

// ---------------------------------------------------------------------------------------------
// Ruler

void GuiEditorRuler::registerFields()
{
   Parent::registerFields();
   addField("refCtrl", TypeString, Offset(mRefCtrl, GuiEditorRuler));
}

void GuiEditorRuler::onRender(Point2I offset, const RectI& updateRect)
{
   dglDrawRectFill(updateRect, ColorI(255, 255, 255, 255));
   Point2I scroll(0, 0);
   GuiScrollCtrl* ref = nullptr;
   // The name is looked up on each draw, so the scroll control may appear or vanish at run time.
   // Without it the ruler counts from zero.
   if (mRefCtrl && *mRefCtrl && Sim::findObject(mRefCtrl, ref))
      scroll = ref->getScrollOffset();
   const ColorI black(0, 0, 0, 255);
   // The longer side decides the direction; a square ruler counts as vertical.
   const bool across = mBounds.extent.x > mBounds.extent.y;
   const S32 length = across ? mBounds.extent.x : mBounds.extent.y;
   for (S32 i = 0; i < length; i++)
   {
      const S32 f = i - (across ? scroll.x : scroll.y);
      // Only multiples of 10 get a tick. Negative values work too, since -20 % 10 is 0.
      if (f % 10)
         continue;
      // All ticks end at 10, so a smaller start makes a longer one: 200 starts at 1, 40 at 4 and
      // 30 at 6.
      const S32 from = f % 100 == 0 ? 1 : f % 20 == 0 ? 4 : 6;
      if (across)
         dglDrawLine(offset.x + i, offset.y + from, offset.x + i, offset.y + 10, black);
      else
         dglDrawLine(offset.x + from, offset.y + i, offset.x + 10, offset.y + i, black);
   }
}
