/*
 * Covers a bitmap with a flat rectangle whose opacity follows the real time since the last wake.
 * onWake stamps the start time and clears mDone, onPreRender requests the next repaint, and
 * onRender turns the elapsed time into an alpha through overlayAlpha and paints the overlay on top
 * of the parent's bitmap. The same elapsed time decides when script is told of the end.
 */
#include "gui/game/guiFadeinBitmapCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiFadeinBitmapCtrl);

void GuiFadeinBitmapCtrl::registerFields()
{
   Parent::registerFields();
   addField("fadeinTime", TypeS32, Offset(mFadeinTime, GuiFadeinBitmapCtrl));
   addField("waitTime", TypeS32, Offset(mWaitTime, GuiFadeinBitmapCtrl));
   addField("fadeoutTime", TypeS32, Offset(mFadeoutTime, GuiFadeinBitmapCtrl));
   addField("done", TypeBool, Offset(mDone, GuiFadeinBitmapCtrl));
   addField("invert", TypeBool, Offset(mInvert, GuiFadeinBitmapCtrl));
   addField("fadeColor", TypeColorF, Offset(mFadeColor, GuiFadeinBitmapCtrl));
}

U32 GuiFadeinBitmapCtrl::overlayAlpha(U32 t) const
{
   // The times compare unsigned, as milliseconds since the wake do.
   const U32 fadeIn = U32(mFadeinTime);
   const U32 wait = U32(mWaitTime);
   const U32 fadeOut = U32(mFadeoutTime);
   // A zero fadeIn never reaches these divisions, since no t is below it. With fadeIn 1000, t =
   // 250 gives 191, or 63 when inverted.
   if (t < fadeIn)
      return mInvert ? U32(F32(t) * 255.0f / F32(fadeIn)) : U32(255.0f - F32(t) / F32(fadeIn) * 255.0f);
   if (t < fadeIn + wait)
      return mInvert ? 255 : 0;
   if (t < fadeIn + wait + fadeOut)
   {
      const U32 e = t - fadeIn - wait;
      return mInvert ? U32(255.0f - F32(e) / F32(fadeOut) * 255.0f) : U32(F32(e) * 255.0f / F32(fadeOut));
   }
   // Without a fade-out the middle phase's alpha stays, so the overlay doesn't jump at the end.
   if (mInvert)
      return fadeOut == 0 ? 255 : 0;
   return fadeOut == 0 ? 0 : 255;
}

bool GuiFadeinBitmapCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   mStartTime = Platform::getRealMilliseconds();
   mDone = false;
   return true;
}

void GuiFadeinBitmapCtrl::onPreRender()
{
   Parent::onPreRender();
   setUpdate();
}

void GuiFadeinBitmapCtrl::onMouseDown(const GuiEvent&)
{
   if (isMethod("click"))
      Con::executef(this, 1, "click");
}

bool GuiFadeinBitmapCtrl::onKeyDown(const GuiEvent&)
{
   if (isMethod("click"))
      Con::executef(this, 1, "click");
   return true;
}

void GuiFadeinBitmapCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   // Unsigned subtraction stays right when the millisecond counter wraps.
   const U32 t = Platform::getRealMilliseconds() - mStartTime;
   const U32 alpha = overlayAlpha(t);
   ColorI color = mFadeColor.toColorI();
   // The computed alpha replaces whatever alpha fadeColor carries.
   color.alpha = U8(alpha);
   dglDrawRectFill(offset, offset + mBounds.extent, color);

   const U32 end = U32(mFadeinTime) + U32(mWaitTime) + U32(mFadeoutTime);
   if (t >= end && !mDone)
   {
      // Set before the call, so a render nested in the script can't run onDone again.
      mDone = true;
      if (isMethod("onDone"))
         Con::executef(this, 1, "onDone");
   }
}
