// GuiHealthBarHud: the health (or energy) bar of the player the client controls. The bar fills
// the control's width from the left (from the right when flipped) when the control is wider
// than high, else its height from the bottom (from the top when flipped), in proportion to the
// value: 1 - damage percent, or the energy percent. Below a threshold the bar's alpha can pulse
// as a triangle wave on the virtual clock. It draws only while the client's control object is
// a player.
#pragma once

#include "core/color.h"
#include "gui/core/guiControl.h"

class GuiHealthBarHud : public GuiControl
{
   typedef GuiControl Parent;

public:
   GuiHealthBarHud();
   DECLARE_CONOBJECT(GuiHealthBarHud);
   static void registerFields();

   void onRender(Point2I offset, const RectI& updateRect) override;

   /// The bar of a value (0..1) inside the bounds.
   RectI getBarRect(const RectI& bounds, F32 value) const;
   /// The bar's alpha at the virtual time now for a value; the last alpha with no pulse.
   F32 getPulseAlpha(F32 value, U32 now) const;

private:
   ColorF mFillColor = ColorF(0.0f, 0.0f, 0.0f, 0.5f);
   ColorF mFrameColor = ColorF(0.0f, 1.0f, 0.0f, 1.0f);
   ColorF mDamageFillColor = ColorF(0.0f, 1.0f, 0.0f, 1.0f);
   S32 mPulseRate = 0; // ms
   F32 mPulseThreshold = 0.3f;
   bool mFlipped = false;
   bool mShowFill = true;
   bool mShowFrame = true;
   bool mDisplayEnergy = false;
   F32 mValue = 0.0f; // the last value shown
};
