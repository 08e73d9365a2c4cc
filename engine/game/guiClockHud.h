// GuiClockHud: a mission clock over the game view, "hh:mm:ss" centred in the control, over an
// optional fill and under an optional frame. It counts up from a time that script sets, or
// down to zero, where it turns into a clock counting up from zero; it can be paused and goes
// on from the paused reading. Every reading comes from the virtual clock (which advances with
// the frames, not with timeScale), through an offset kept in 64-bit milliseconds so that no
// reading wraps.
#pragma once

#include "core/color.h"
#include "gui/core/guiControl.h"

class GuiClockHud : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiClockHud();
   DECLARE_CONOBJECT(GuiClockHud);
   static void registerFields();

   /// Counts up from seconds.
   void setTime(F64 seconds);
   /// Counts down from seconds.
   void setReverseTime(F64 seconds);
   /// Seconds of the forward and the reverse reading.
   F64 getTime() const;
   F64 getReverseTime() const;
   F64 getTimeOffset() const { return F64(mTimeOffset) / 1000.0; }
   bool isReversed() const { return mReversed; }
   bool isPaused() const { return mPaused; }
   /// A change of state only: pausing keeps the whole seconds of the reading, un-pausing
   /// moves the offset so that the reading goes on from them.
   void pauseTime(bool pause);

   /// The whole seconds the clock shows now (a running countdown at or below zero turns into
   /// a forward clock at zero first).
   S64 getShownSeconds();

   void onRender(Point2I offset, const RectI& updateRect) override;

private:
   /// The whole seconds (rounded down) of the running reading.
   S64 getReadingSeconds() const;

   bool mShowFill = true;
   bool mShowFrame = true;
   ColorF mFillColor = ColorF(0.0f, 0.0f, 0.0f, 0.5f);
   ColorF mFrameColor = ColorF(0.0f, 1.0f, 0.0f, 1.0f);
   ColorF mTextColor = ColorF(0.0f, 1.0f, 0.0f, 1.0f);

   S64 mTimeOffset = 0; // ms
   bool mPaused = false;
   S64 mPausedValue = 0; // whole seconds
   bool mReversed = false;
};
