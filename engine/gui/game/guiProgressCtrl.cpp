/*
 * Keeps one fraction, mProgress, fed either by setScriptValue or by reading the control's variable
 * before rendering. Both paths go through toProgress, so onRender can scale the width without
 * range checks of its own.
 */
#include "gui/game/guiProgressCtrl.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "math/mMathFn.h"
#include "platform/platform.h"

#include <cstdio>

IMPLEMENT_CONOBJECT(GuiProgressCtrl);

namespace
{
/// The text as a fraction: 0 for none, NaN as 0, else clamped to 0 .. 1.
F32 toProgress(const char* text)
{
   const F32 value = text ? F32(Platform::atof(text)) : 0.0f;
   // NaN fails this comparison, so it ends as 0 just like negative input.
   return value > 0.0f ? getMin(value, 1.0f) : 0.0f;
}
} // namespace

const char* GuiProgressCtrl::getScriptValue()
{
   char* buffer = Con::getReturnBuffer(64);
   std::snprintf(buffer, 64, "%g", mProgress);
   return buffer;
}

void GuiProgressCtrl::setScriptValue(const char* value)
{
   mProgress = toProgress(value);
   setUpdate();
}

void GuiProgressCtrl::onPreRender()
{
   const char* value = getVariable();
   if (!value)
      return;
   const F32 progress = toProgress(value);
   // An unchanged variable costs no repaint.
   if (progress != mProgress)
   {
      mProgress = progress;
      setUpdate();
   }
}

void GuiProgressCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   // The conversion truncates: 0.5 of 101 pixels fills 50.
   const S32 width = S32(mProgress * F32(mBounds.extent.x));
   if (profile && width > 0)
      dglDrawRectFill(RectI(offset, Point2I(width, mBounds.extent.y)), profile->mFillColor);
   if (profile && profile->mBorder)
      dglDrawRect(RectI(offset, mBounds.extent), profile->mBorderColor);
   // The parent draws last so that its text lies over the bar.
   Parent::onRender(offset, updateRect);
}
