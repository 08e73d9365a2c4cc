// GuiFilterCtrl: edits a FilterCurve with the mouse. The control shows the curve over the identity
// diagonal with its control points as red squares; a press picks the point nearest the mouse
// along the control's width and dragging sets its value from the height of the mouse (the top
// is 1, the bottom 0). Releasing the button runs the control's command with $ThisControl set.
//
// "controlPoints" says how many points the curve has and "filter" holds their values; whenever
// the two disagree (on construction, on wake and before each render) the values become the
// identity ramp of controlPoints points. Scripts read the curve with getValue and replace it with
// setValue, which also sets controlPoints.
#pragma once

#include "editor/filterCurve.h"
#include "gui/core/guiControl.h"

class GuiFilterCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   /// controlPoints is clamped to this; setValue keeps at most this many values.
   static constexpr S32 MaxControlPoints = 1024;

   GuiFilterCtrl();
   DECLARE_CONOBJECT(GuiFilterCtrl);
   static void registerFields();

   /// The curve at t (FilterCurve::evaluate of the current values).
   F32 getValue(F32 t) const { return FilterCurve::evaluate(mFilter, t); }
   /// Takes the values as the curve; controlPoints becomes their count (clamped).
   void set(const Vector<F32>& values);
   /// The identity ramp of controlPoints points.
   void identity();
   const Vector<F32>& getFilter() const { return mFilter; }
   S32 getControlPoints() const { return mControlPoints; }

   bool onWake() override;
   void onPreRender() override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onRender(Point2I offset, const RectI& updateRect) override;

private:
   static bool setControlPointsField(ConsoleObject* object, const char* data);
   /// Resets the values to the identity ramp when their count is not controlPoints.
   void matchPointCount();
   /// Whether the mouse can edit: at least two points and room to place them.
   bool takesMouse() const;
   /// Sets the dragged point's value from a canvas point's height.
   void dragTo(const Point2I& canvasPoint);

   S32 mControlPoints = 7;
   Vector<F32> mFilter;
   U32 mDragPoint = 0;
};
