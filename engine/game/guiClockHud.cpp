// The mission clock: its readings, its drawing and its script methods.
#include "game/guiClockHud.h"
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiClockHud);

namespace
{
/// The virtual clock in ms.
S64 now()
{
   return S64(Platform::getVirtualMilliseconds());
}

/// Seconds from script as whole ms; NaN is 0 and the value is held to about 285,000 years
/// either way, so that no sum overflows.
S64 toMilliseconds(F64 seconds)
{
   const F64 limit = 9.0e15;
   const F64 ms = seconds * 1000.0;
   if (!(ms == ms))
      return 0;
   return S64(ms > limit ? limit : (ms < -limit ? -limit : ms));
}
} // namespace

GuiClockHud::GuiClockHud() = default;

void GuiClockHud::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("showFill", TypeBool, Offset(mShowFill, GuiClockHud));
   addField("showFrame", TypeBool, Offset(mShowFrame, GuiClockHud));
   addField("fillColor", TypeColorF, Offset(mFillColor, GuiClockHud));
   addField("frameColor", TypeColorF, Offset(mFrameColor, GuiClockHud));
   addField("textColor", TypeColorF, Offset(mTextColor, GuiClockHud));
   endGroup("Misc");
}

void GuiClockHud::setTime(F64 seconds)
{
   mReversed = false;
   mPaused = false;
   mTimeOffset = toMilliseconds(seconds) - now();
}

void GuiClockHud::setReverseTime(F64 seconds)
{
   mReversed = true;
   mPaused = false;
   mTimeOffset = now() + toMilliseconds(seconds);
}

F64 GuiClockHud::getTime() const
{
   return F64(now() + mTimeOffset) / 1000.0;
}

F64 GuiClockHud::getReverseTime() const
{
   return F64(mTimeOffset - now()) / 1000.0;
}

S64 GuiClockHud::getReadingSeconds() const
{
   // Whole seconds rounded down, so that a reading below zero (a countdown run past its end
   // while paused) still keeps its fraction of a second when the clock goes on.
   const S64 ms = mReversed ? mTimeOffset - now() : now() + mTimeOffset;
   return ms >= 0 ? ms / 1000 : -((999 - ms) / 1000);
}

void GuiClockHud::pauseTime(bool pause)
{
   if (pause == mPaused)
      return;
   if (pause)
      mPausedValue = getReadingSeconds();
   else
   {
      // Either reading moves with the offset one to one: it lands on the paused value plus
      // the fraction of a second the running reading has now.
      mTimeOffset += (mPausedValue - getReadingSeconds()) * 1000;
   }
   mPaused = pause;
}

S64 GuiClockHud::getShownSeconds()
{
   if (mPaused)
      return mPausedValue;
   S64 secs = getReadingSeconds();
   if (mReversed && secs <= 0)
   {
      setTime(0.0);
      secs = 0;
   }
   return secs;
}

void GuiClockHud::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mBounds.extent);
   if (mShowFill)
      dglDrawRectFill(bounds, mFillColor.toColorI());

   const S64 secs = getShownSeconds();
   char text[64];
   Platform::sprintf(text, sizeof(text), "%02lld:%02lld:%02lld", static_cast<long long>(secs / 3600),
                     static_cast<long long>((secs % 3600) / 60), static_cast<long long>(secs % 60));
   GuiControlProfile* profile = mProfile;
   GFont* font = profile ? static_cast<GFont*>(profile->mFont) : nullptr;
   if (font)
   {
      const S32 width = S32(font->getStrWidth(reinterpret_cast<const UTF8*>(text)));
      const Point2I at(offset.x + (mBounds.extent.x - width) / 2,
                       offset.y + (mBounds.extent.y - S32(font->getHeight())) / 2);
      dglSetBitmapModulation(mTextColor);
      dglDrawText(font, at, reinterpret_cast<const UTF8*>(text));
      dglClearBitmapModulation();
   }

   if (mShowFrame)
      dglDrawRect(bounds, mFrameColor.toColorI());
   renderChildren(offset, updateRect);
}

ConsoleMethod(GuiClockHud, setTime, void, 3, 3) { object->setTime(Platform::atof(argv[2])); }
ConsoleMethod(GuiClockHud, setReverseTime, void, 3, 3) { object->setReverseTime(Platform::atof(argv[2])); }
ConsoleMethod(GuiClockHud, getTime, F32, 2, 2) { return F32(object->getTime()); }
ConsoleMethod(GuiClockHud, getReverseTime, F32, 2, 2) { return F32(object->getReverseTime()); }
ConsoleMethod(GuiClockHud, getTimeReversed, F32, 2, 2) { return object->isReversed() ? 1.0f : 0.0f; }
ConsoleMethod(GuiClockHud, getPaused, F32, 2, 2) { return object->isPaused() ? 1.0f : 0.0f; }
ConsoleMethod(GuiClockHud, pauseTime, void, 3, 3) { object->pauseTime(Platform::atof(argv[2]) != 0.0); }
ConsoleMethod(GuiClockHud, getTimeOffset, F32, 2, 2) { return F32(object->getTimeOffset()); }
ConsoleMethod(GuiClockHud, getRealTime, F32, 2, 2) { return F32(F64(Platform::getVirtualMilliseconds()) / 1000.0); }
