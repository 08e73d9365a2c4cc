/*
 * Draws the two button variants from the pressed, hover and on flags that the base class keeps;
 * nothing here changes those flags. GuiButtonCtrl decides once, on waking, whether the profile's
 * bitmaps can frame it, and each render then picks the bitmap or the plain border from that stored
 * answer.
 */
#include "gui/controls/guiButtonCtrl.h"

#include "dgl/dgl.h"
#include "gui/core/guiDefaultControlRender.h"

IMPLEMENT_CONOBJECT(GuiButtonCtrl);
IMPLEMENT_CONOBJECT(GuiBorderButtonCtrl);

namespace
{
/// Four nine-piece frames: normal, pressed, hover and inactive.
const S32 ButtonFramePieces = 36;

// The extent loses the margin on both sides: 140 by 30 at (10, 10) inset by 2 gives 136 by 26 at
// (12, 12).
RectI insetBy(const RectI& rect, S32 pixels)
{
   return RectI(rect.point + Point2I(pixels, pixels), rect.extent - Point2I(2 * pixels, 2 * pixels));
}
} // namespace

GuiButtonCtrl::GuiButtonCtrl()
{
   mBounds.extent.set(140, 30);
   mButtonText = StringTable->insert("");
}

bool GuiButtonCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered() || !mProfile)
      return true; // the wake callback deleted the control or its profile
   // Four frames of nine pieces make 36. With fewer, onRender falls back to the profile's plain
   // border, so it never asks for a frame that is absent.
   mHasBitmapBorders = mProfile->constructBitmapArray() >= ButtonFramePieces;
   return true;
}

void GuiButtonCtrl::renderCaption(Point2I offset, const Point2I& extent, const ColorI& color)
{
   // The offset is a copy, so only the caption shifts and the children stay in place.
   if (mDepressed)
      offset += Point2I(1, 1);
   dglSetBitmapModulation(color.toColorF());
   renderJustifiedText(offset, extent, mButtonText);
}

void GuiButtonCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   const bool pressed = mDepressed || mStateOn;
   const ColorI& textColor =
      !mActive ? profile->mFontColorNA : mMouseOver ? profile->mFontColorHL : profile->mFontColor;
   const RectI bounds(offset, mBounds.extent);
   if (mHasBitmapBorders)
   {
      const S32 state = mMouseOver ? 3 : pressed ? 2 : mActive ? 1 : 4;
      renderBitmapFrame(bounds, state, profile);
   }
   else if (profile->mBorder)
   {
      if (pressed)
         renderFilledBorder(bounds, profile->mBorderColorHL, profile->mFillColorHL);
      else
         renderFilledBorder(bounds, profile->mBorderColor, profile->mFillColor);
   }
   renderCaption(offset, mBounds.extent, textColor);
   renderChildren(offset, updateRect);
}

void GuiBorderButtonCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (profile && mActive)
   {
      const RectI bounds(offset, mBounds.extent);
      if (mMouseOver)
      {
         dglDrawRect(insetBy(bounds, 2), profile->mFontColorHL);
      }
      // The on or pressed outline takes the two outermost rings and the hover outline the third,
      // so both states stay visible together.
      if (mStateOn || mDepressed)
      {
         dglDrawRect(bounds, profile->mFontColorHL);
         dglDrawRect(insetBy(bounds, 1), profile->mFontColorHL);
      }
   }
   renderChildren(offset, updateRect);
}
