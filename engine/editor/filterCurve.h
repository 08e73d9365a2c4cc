// FilterCurve: a response curve over 0..1 given by control values spaced evenly from t = 0 to
// t = 1 and joined by a Catmull-Rom spline. The terraformer shapes its masks with it, the terrain
// editor its soft brushes, and GuiFilterCtrl edits one with the mouse. Scripts hand curves
// around as texts of blank-separated control values ("1 0.5 0").
//
// The value at t is clamped to 0..1, as is t; before the first and after the last point the
// spline runs on in the direction of the neighbouring segment. The curve is F32 arithmetic in one
// fixed order, so the same text gives the same values on every machine.
#pragma once

#include "core/vector.h"
#include "platform/types.h"

class FilterCurve
{
public:
   /// An empty curve: every value is 0.
   FilterCurve() {}
   /// The curve of a text of blank-separated control values (see set).
   explicit FilterCurve(const char* text) { set(text); }

   /// The control values read from the text, at most maxCount of them; words that are no
   /// number read as 0.
   void set(const char* text, U32 maxCount = U32_MAX);
   /// count values rising evenly from 0 to 1 (a single value is 0).
   void setIdentity(U32 count);

   /// The curve at t: 0 with fewer than two points or for a t that is not a number.
   F32 getValue(F32 t) const { return evaluate(mValues, t); }
   /// The curve of these control values at t.
   static F32 evaluate(const Vector<F32>& values, F32 t);

   U32 size() const { return mValues.size(); }
   Vector<F32>& values() { return mValues; }
   const Vector<F32>& values() const { return mValues; }

private:
   Vector<F32> mValues;
};
