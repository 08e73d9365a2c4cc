/*
 * Turns typed text, arrow presses and vertical drags into one number, limits it to the range and
 * shows it as formatted text. The mouse handlers choose a state and a signed rate, and an arrow
 * press also makes its first step at once. While the state is not NoHit, onRender() calls
 * stepValue(), which adds the rate to a counter and changes the value when a whole step has built
 * up. Releasing the button zeroes the rate before the console callback runs.
 */
#include "gui/controls/guiTextEditSliderCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "math/mathTypes.h"
#include "platform/glApi.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiTextEditSliderCtrl);

namespace
{
const char* const DefaultFormat = "%3.2f";
/// Simulation milliseconds an arrow is held before it repeats, and per step of the ramp.
const U32 RepeatDelay = 750;
/// Steps per frame the ramp adds each RepeatDelay, and the first step's rate.
const F32 ArrowRate = 0.15f;
/// Pixels from the control at which a value drag reaches one step per frame.
const S32 DragReach = 100;
/// Size of the formatting buffer: the text is cut to one less.
const U32 TextBufferSize = 20;

void drawTriangle(Point2I a, Point2I b, Point2I c)
{
   // The vertices carry no texture coordinates, so with texturing left on the black fill would be
   // mixed with a bound texture.
   glDisable(GL_TEXTURE_2D);
   glColor4ub(0, 0, 0, 255);
   glBegin(GL_TRIANGLES);
   glVertex2i(a.x, a.y);
   glVertex2i(b.x, b.y);
   glVertex2i(c.x, c.y);
   glEnd();
}
} // namespace

GuiTextEditSliderCtrl::GuiTextEditSliderCtrl() : mRange(0.0f, 1.0f), mFormat(StringTable->insert(DefaultFormat)) {}

void GuiTextEditSliderCtrl::registerFields()
{
   Parent::registerFields();
   // No check runs when a script sets these fields. updateText() therefore tests the format on
   // each use, and a new range takes effect at the next clampValue().
   addField("format", TypeString, Offset(mFormat, GuiTextEditSliderCtrl));
   addField("range", TypePoint2F, Offset(mRange, GuiTextEditSliderCtrl));
   addField("increment", TypeF32, Offset(mIncrement, GuiTextEditSliderCtrl));
}

bool GuiTextEditSliderCtrl::isValueFormat(const char* format)
{
   S32 conversions = 0;
   for (const char* p = format; *p; p++)
   {
      if (*p != '%')
         continue;
      p++;
      // A doubled percent sign prints one character and takes no argument, so "%3.1f%%" still
      // counts as a single conversion.
      if (*p == '%')
         continue;
      while (*p && Platform::strchr("-+ #0", *p))
         p++;
      while (Platform::isdigit(*p))
         p++;
      if (*p == '.')
         p++;
      while (Platform::isdigit(*p))
         p++;
      if (*p == 'l') // no effect on a floating conversion
         p++;
      // A '*' width would read an extra int and "%s" would take the number for a pointer. Both end
      // here, as does a '%' that closes the string.
      if (!*p || !Platform::strchr("fFeEgGaA", *p))
         return false;
      conversions++;
   }
   // With no conversion the value would never show, and a second one would read an argument that
   // updateText() does not pass.
   return conversions == 1;
}

void GuiTextEditSliderCtrl::clampValue() { mValue = mClampF(mValue, mRange.x, mRange.y); }

void GuiTextEditSliderCtrl::updateText()
{
   const char* format = mFormat ? mFormat : "";
   if (!isValueFormat(format))
   {
      Con::errorf("GuiTextEditSliderCtrl::updateText: the format \"%s\" must hold one floating conversion; "
                  "\"%s\" is used",
                  format, DefaultFormat);
      format = DefaultFormat;
   }
   char text[TextBufferSize];
   Platform::sprintf(text, sizeof(text), format, F64(mValue));
   // Calls the parent's version on purpose: this class's setText() ends in updateText(), so
   // calling it here would recurse without end.
   Parent::setText(text);
}

void GuiTextEditSliderCtrl::setText(const char* text)
{
   mValue = Platform::atof(text ? text : "");
   // Limits before formatting, so the text shows the value really held: with the range 0 to 1, "7"
   // becomes "1.00" in the default format.
   clampValue();
   updateText();
}

void GuiTextEditSliderCtrl::onMouseDown(const GuiEvent& event)
{
   // Picks up what was typed since the last update, so an arrow steps from the visible number and
   // not from an older mValue.
   mValue = Platform::atof(reinterpret_cast<const char*>(mTextBuffer16.getPtr8()));
   mMouseDownTime = Sim::getCurrentTime();
   GuiControl* parent = getParent();
   if (!parent)
      return;
   const Point2I at = parent->localToGlobalCoord(mBounds.point);
   // Mouse points are global while mBounds is relative to the parent, hence the conversion. With a
   // left edge at 10 and a width of 100, x up to 96 goes to the text edit and 97 onwards to the
   // arrows.
   if (event.mousePoint.x <= at.x + mBounds.extent.x - ArrowColumnWidth)
   {
      Parent::onMouseDown(event);
      return;
   }
   if (event.mousePoint.y > at.y + mBounds.extent.y / 2)
   {
      mSliderState = ArrowDownHit;
      mValue -= mIncrement;
      mMulInc = -ArrowRate;
   }
   else
   {
      mSliderState = ArrowUpHit;
      mValue += mIncrement;
      mMulInc = ArrowRate;
   }
   clampValue();
   updateText();
   mouseLock();
}

void GuiTextEditSliderCtrl::onMouseDragged(const GuiEvent& event)
{
   // A pressed arrow keeps its state wherever the pointer goes, so the repeat runs on until the
   // button is released.
   if (mSliderState == ArrowUpHit || mSliderState == ArrowDownHit)
      return;
   mSliderState = SliderHit;
   GuiControl* parent = getParent();
   if (!parent)
      return;
   const Point2I at = parent->localToGlobalCoord(mBounds.point);
   const S32 height = mBounds.extent.y;
   const F32 y = F32(event.mousePoint.y);
   if (event.mousePoint.y < at.y)
   {
      // The reach shrinks to the space above the control, so full speed can be had at the top of
      // the canvas. With the top edge at 200 the reach is 100, and y = 150 gives 1 - (150 - 100) /
      // 100 = 0.5. With no space above, the rate is 1 and nothing is divided by zero.
      const F32 reach = F32(getMin(DragReach, at.y));
      mMulInc = at.y > 0 ? 1.0f - (y - (F32(at.y) - reach)) / reach : 1.0f;
   }
   else if (event.mousePoint.y > at.y + height)
   {
      GuiCanvas* root = getRoot();
      const S32 below = root ? root->getExtent().y - height - at.y : 0;
      const F32 reach = F32(getMin(DragReach, below));
      // Mirrors the upward case with a negative rate: 25 pixels below the bottom edge with a reach
      // of 100 gives -0.25.
      mMulInc = below > 0 ? -(y - F32(height) - F32(at.y)) / reach : -1.0f;
   }
   else
   {
      // Back inside the control the change stops, because onRender() steps only in other states,
      // and the drag goes to the text edit.
      mSliderState = NoHit;
      Parent::onMouseDragged(event);
      return;
   }
   mMulInc = mClampF(mMulInc, -1.0f, 1.0f);
}

void GuiTextEditSliderCtrl::onMouseUp(const GuiEvent& event)
{
   SimObjectUse use(this);
   mMulInc = 0.0f;
   mouseUnlock();
   Parent::onMouseUp(event);
   execConsoleCallback();
   // The callback may have removed this control, so the state is reset only if it is still
   // registered.
   if (isRegistered())
      mSliderState = NoHit;
}

void GuiTextEditSliderCtrl::stepValue()
{
   const U32 elapsed = Sim::getCurrentTime() - mMouseDownTime;
   // The press has already made one step, so a held arrow waits out the delay. A drag has no first
   // step and starts at once.
   if (elapsed <= RepeatDelay && mSliderState != SliderHit)
      return;
   if (mSliderState != SliderHit)
   {
      const U32 ramp = elapsed / RepeatDelay;
      // Whole delays multiply the rate: 1600 ms held gives ramp 2 and 0.30 steps per frame, and
      // from ramp 7 the rate stays at 1.
      if (ramp >= 1)
         mMulInc = mClampF((mSliderState == ArrowUpHit ? ArrowRate : -ArrowRate) * F32(ramp), -1.0f, 1.0f);
   }
   // Gathers fractions of a step: at 0.15 per frame the seventh frame reaches about 1.05, one step
   // is made and about 0.05 carries over. The rate stays within -1 and 1, so one step per frame is
   // enough.
   mIncCounter += mMulInc;
   if (mIncCounter >= 1.0f || mIncCounter <= -1.0f)
   {
      mValue += mMulInc > 0.0f ? mIncrement : -mIncrement;
      mIncCounter += mIncCounter > 0.0f ? -1.0f : 1.0f;
      clampValue();
      updateText();
   }
}

void GuiTextEditSliderCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   // Steps before the parent draws, so this frame already shows the new text.
   if (mSliderState != NoHit)
      stepValue();
   Parent::onRender(offset, updateRect);
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   const S32 height = mBounds.extent.y;
   const S32 x0 = offset.x + mBounds.extent.x - ArrowColumnWidth;
   const S32 ym = offset.y + height / 2;
   // Drawn after the text edit, so the column covers text that runs beneath it.
   dglDrawRectFill(Point2I(x0 + 1, offset.y + 1), Point2I(x0 + 13, offset.y + height - 1), profile->mFillColor);
   dglDrawLine(x0, offset.y, x0, offset.y + height, profile->mFontColor);
   dglDrawLine(x0, ym, x0 + ArrowColumnWidth, ym, profile->mFontColor);
   // A held arrow is drawn one pixel farther from the middle line.
   const S32 up = mSliderState == ArrowUpHit ? 1 : 0;
   const S32 down = mSliderState == ArrowDownHit ? 1 : 0;
   drawTriangle(Point2I(x0 + 7, offset.y + 2 - up), Point2I(x0 + 11, ym - 1 - up), Point2I(x0 + 3, ym - 1 - up));
   drawTriangle(Point2I(x0 + 7, offset.y + height - 2 + down), Point2I(x0 + 11, ym + 2 + down),
                Point2I(x0 + 3, ym + 2 + down));
}
