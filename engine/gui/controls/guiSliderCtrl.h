// GuiSliderCtrl: picks a floating-point value in a range by dragging a thumb along a track with
// tick marks. It is horizontal when at least as wide as high, else vertical with the thumb on its
// side. Shift-dragging snaps to the ticks. A horizontal slider tall enough for the thumb and a
// line of text shows the value under the thumb.
#pragma once

#include "gui/core/guiControl.h"

class GuiSliderCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiSliderCtrl();
   DECLARE_CONOBJECT(GuiSliderCtrl);
   static void registerFields();

   /// Clamps into the range, places the thumb, writes the variable and redraws; unless silent
   /// the alt command runs.
   void setValue(F32 value, bool silent = false);
   F32 getValue() const { return mValue; }
   const RectI& getThumb() const { return mThumb; }
   bool isDisplayingValue() const { return mDisplayValue; }
   bool isVertical() const { return mBounds.extent.x < mBounds.extent.y; }
   /// Left edge (control-local) of a value text this wide: centred under the thumb, kept inside.
   S32 valueTextLeft(S32 textWidth) const;

   bool onWake() override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void setScriptValue(const char* value) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRender(Point2I offset, const RectI& updateRect) override;

private:
   bool takesMouse() const { return mActive && mAwake && mVisible; }
   /// The value under a canvas point, clamped into the range.
   F32 valueAt(const Point2I& canvasPoint) const;
   /// The value's place in the range, 0 .. 1; 0 for an empty range.
   F32 rangeFraction(F32 value) const;
   void placeThumb();
   void renderTrack(const Point2I& offset);

   Point2F mRange;
   S32 mTicks = 10;
   F32 mValue = 0.5f;
   RectI mThumb;
   Point2I mThumbSize;
   S32 mShiftPoint = 5;   ///< left inset of the track, half-length of a tick mark
   S32 mShiftExtent = 10; ///< the track is this much shorter than the control
   bool mDisplayValue = false;
   bool mDepressed = false;
   bool mMouseOver = false;
   bool mHasTexture = false;
};
