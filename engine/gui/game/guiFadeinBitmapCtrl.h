// GuiFadeinBitmapCtrl: a bitmap under an overlay that fades from a colour to clear, stays clear,
// and fades back (splash screens), restarting at every wake; then it runs "onDone" once. Inverted,
// the overlay runs the other way and hides the image in the middle phase. A click or any key runs
// "click" (the key is swallowed), so script can skip the screen.
#pragma once

#include "core/color.h"
#include "gui/controls/guiBitmapCtrl.h"

class GuiFadeinBitmapCtrl : public GuiBitmapCtrl
{
   typedef GuiBitmapCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiFadeinBitmapCtrl);
   static void registerFields();

   /// The overlay's alpha (0 .. 255) t milliseconds after the wake.
   U32 overlayAlpha(U32 t) const;

   bool onWake() override;
   void onPreRender() override;
   void onMouseDown(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;
   void onRender(Point2I offset, const RectI& updateRect) override;

   bool isDone() const { return mDone; }

private:
   S32 mFadeinTime = 1000;
   S32 mWaitTime = 2000;
   S32 mFadeoutTime = 1000;
   bool mDone = false;
   bool mInvert = false;
   ColorF mFadeColor = ColorF(0.0f, 0.0f, 0.0f, 0.0f);
   U32 mStartTime = 0; ///< real-time milliseconds of the wake
};
