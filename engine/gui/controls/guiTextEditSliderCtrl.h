// GuiTextEditSliderCtrl: a numeric entry field. A text edit holds a value within a range, shown
// with a printf-style format; a column of two arrows at the right edge steps the value by the
// increment, repeating faster the longer an arrow is held (the ramp runs in onRender, once per
// frame, on simulation time); a drag that starts in the text and leaves the control above or
// below changes the value continuously, faster the farther the pointer is. Typed text is taken
// as the value at the next arrow press or set.
#pragma once

#include "gui/controls/guiTextEditCtrl.h"

class GuiTextEditSliderCtrl : public GuiTextEditCtrl
{
   typedef GuiTextEditCtrl Parent;

public:
   enum SliderState
   {
      NoHit = 0,
      SliderHit,    ///< changing the value by a vertical drag
      ArrowUpHit,   ///< the up arrow is held
      ArrowDownHit, ///< the down arrow is held
   };
   /// Width of the arrow column at the right edge, in pixels.
   static const S32 ArrowColumnWidth = 14;

   GuiTextEditSliderCtrl();
   DECLARE_CONOBJECT(GuiTextEditSliderCtrl);
   static void registerFields();

   /// Reads the text as the value, clamps it and shows it formatted.
   void setText(const char* text) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;

   F32 getValue() const { return mValue; }
   F32 getMulInc() const { return mMulInc; }
   SliderState getSliderState() const { return mSliderState; }

   /// Whether the format holds exactly one floating conversion ("%%" aside) and nothing that
   /// reads another argument.
   static bool isValueFormat(const char* format);

   /// One frame of an arrow's repeat or a drag's change (onRender runs it each frame while
   /// the button is down).
   void stepValue();

private:
   void clampValue();
   /// Shows the value in the format (cut to 19 characters).
   void updateText();

   Point2F mRange;
   F32 mIncrement = 1.0f;
   F32 mValue = 0.0f;
   F32 mIncCounter = 0.0f;
   F32 mMulInc = 0.0f;
   StringTableEntry mFormat;
   U32 mMouseDownTime = 0;
   SliderState mSliderState = NoHit;
};
