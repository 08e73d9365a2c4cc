// The health bar: the value, the pulse and the drawing.
#include "game/guiHealthBarHud.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "game/gameConnection.h"
#include "game/shapeBase.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "sim/objectTypes.h"
#include <cmath>

// Reads the controlled player's health or energy once per frame and draws it as a bar. onRender
// stores the value, asks getPulseAlpha for the alpha and getBarRect for the rectangle, then draws
// background, bar, frame and children in that order, so that later parts lie on top. The alpha is
// written back into the bar's colour field, which carries it over to the next frame.
IMPLEMENT_CONOBJECT(GuiHealthBarHud);

GuiHealthBarHud::GuiHealthBarHud() = default;

void GuiHealthBarHud::registerFields()
{
   Parent::registerFields();
   addGroup("Colors");
   addField("fillColor", TypeColorF, Offset(mFillColor, GuiHealthBarHud));
   addField("frameColor", TypeColorF, Offset(mFrameColor, GuiHealthBarHud));
   addField("damageFillColor", TypeColorF, Offset(mDamageFillColor, GuiHealthBarHud));
   endGroup("Colors");
   addGroup("Pulse");
   addField("pulseRate", TypeS32, Offset(mPulseRate, GuiHealthBarHud));
   addField("pulseThreshold", TypeF32, Offset(mPulseThreshold, GuiHealthBarHud));
   endGroup("Pulse");
   addGroup("Misc");
   addField("flipped", TypeBool, Offset(mFlipped, GuiHealthBarHud));
   addField("showFill", TypeBool, Offset(mShowFill, GuiHealthBarHud));
   addField("showFrame", TypeBool, Offset(mShowFrame, GuiHealthBarHud));
   addField("displayEnergy", TypeBool, Offset(mDisplayEnergy, GuiHealthBarHud));
   endGroup("Misc");
}

RectI GuiHealthBarHud::getBarRect(const RectI& bounds, F32 value) const
{
   // A value outside 0..1 (or NaN) would draw outside the control.
   value = value > 0.0f ? (value < 1.0f ? value : 1.0f) : 0.0f;
   RectI bar = bounds;
   // A square control counts as upright. A 200 x 20 control at 0.25 gets a bar 50 wide, which
   // starts 150 further right when flipped.
   if (bounds.extent.x > bounds.extent.y)
   {
      bar.extent.x = S32(value * F32(bounds.extent.x));
      if (mFlipped)
         bar.point.x += bounds.extent.x - bar.extent.x;
   }
   else
   {
      bar.extent.y = S32(value * F32(bounds.extent.y));
      // Screen y grows downwards, so a bar that stands on the bottom edge has its top moved down
      // by the unfilled height.
      if (!mFlipped)
         bar.point.y += bounds.extent.y - bar.extent.y;
   }
   return bar;
}

F32 GuiHealthBarHud::getPulseAlpha(F32 value, U32 now) const
{
   // Returns the stored alpha unchanged and keeps a zero rate out of the fmod and the division
   // below.
   if (mPulseRate == 0)
      return mDamageFillColor.alpha;
   if (value >= mPulseThreshold)
      return 1.0f;
   // With a rate of 1000, time 1250 gives t = 250, f = 0.5 and alpha 0.5; time 1750 gives f = 1.5
   // and again 0.5, on the way down.
   const F32 t = std::fmod(F32(now), F32(mPulseRate));
   const F32 f = t / (F32(mPulseRate) * 0.5f);
   const F32 alpha = f <= 1.0f ? f : 2.0f - f;
   // A negative rate gives a negative wave; alpha stays a colour channel.
   return alpha > 0.0f ? (alpha < 1.0f ? alpha : 1.0f) : 0.0f;
}

void GuiHealthBarHud::onRender(Point2I offset, const RectI& updateRect)
{
   GameConnection* connection = GameConnection::getServerConnection();
   ShapeBase* control = connection ? connection->getControlObject() : nullptr;
   // Without a controlled player the children are not drawn either.
   if (!control || !(control->getType() & PlayerObjectType))
      return;

   // The value is stored as it comes; getBarRect does the clamping.
   mValue = mDisplayEnergy ? control->getEnergyPercent() : 1.0f - control->getDamagePercent();
   const RectI bounds(offset, mBounds.extent);
   if (mShowFill)
      dglDrawRectFill(bounds, mFillColor.toColorI());
   mDamageFillColor.alpha = getPulseAlpha(mValue, Platform::getVirtualMilliseconds());
   const RectI bar = getBarRect(bounds, mValue);
   if (bar.extent.x > 0 && bar.extent.y > 0)
      dglDrawRectFill(bar, mDamageFillColor.toColorI());
   if (mShowFrame)
      dglDrawRect(bounds, mFrameColor.toColorI());
   renderChildren(offset, updateRect);
}
