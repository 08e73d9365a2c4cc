// DebugView: a text overlay for debugging, up to 64 numbered lines each in its own colour,
// drawn one font height apart from the control's top (an empty line keeps its place). Scripts
// set and clear the lines; they may also hand it 3D line segments, which it keeps in a list
// (and clears on request) but does not draw.
//
// Texts are cut at 255 bytes, on a character boundary; colours are clamped to 0..1. A line
// index outside 0..63 changes nothing.
#pragma once

#include "core/color.h"
#include "core/vector.h"
#include "gui/controls/guiTextCtrl.h"
#include "math/mPoint.h"

class DebugView : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   static constexpr S32 LineCount = 64;
   static constexpr U32 LineBytes = 255; ///< the longest text of a line

   /// A 3D segment handed in by script; its colour channels are multiples of 1/255.
   struct DebugLine
   {
      Point3F start;
      Point3F end;
      ColorF color;
   };

   DebugView();
   DECLARE_CONOBJECT(DebugView);

   /// The text (cut) and colour of a line; null colour: the profile's font colour.
   void setLineText(S32 line, const char* text, const ColorF* color);
   /// Empties one line, or every line for a negative index.
   void clearLineText(S32 line);
   void addDebugLine(const Point3F& start, const Point3F& end, const ColorF& color);
   void clearDebugLines() { mLines.clear(); }

   const char* getLineText(S32 line) const { return mText[line]; }
   const ColorF& getLineColor(S32 line) const { return mTextColor[line]; }
   const Vector<DebugLine>& getDebugLines() const { return mLines; }

   void onRender(Point2I offset, const RectI& updateRect) override;

private:
   char mText[LineCount][LineBytes + 1];
   ColorF mTextColor[LineCount];
   Vector<DebugLine> mLines;
};
