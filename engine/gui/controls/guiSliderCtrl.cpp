/*
 * Turns a mouse position into a number within a range and draws that number back as a thumb on a
 * ticked track. Mouse, wake and script changes all meet in setValue, which clamps, calls
 * placeThumb and then writes the variable, so drawing just reads the stored thumb rectangle.
 * Horizontally that rectangle is relative to the track's left inset, which the drawing code and
 * valueTextLeft add back. onWake must run before drawing, because it decides whether the value
 * text and the skinned look are used.
 */
#include "gui/controls/guiSliderCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/core/guiDefaultControlRender.h"
#include "math/mathTypes.h"
#include "platform/event.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiSliderCtrl);

namespace
{
// Indexes into the profile's bitmap array, so the order must match the order of the pieces in the
// skin. SliderPieceCount is also the least number of pieces a skin needs.
enum SliderPiece
{
   TrackLeft,
   TrackMiddle,
   TrackRight,
   Thumb,
   ThumbHover,
   SliderPieceCount,
};
} // namespace

GuiSliderCtrl::GuiSliderCtrl() : mRange(0.0f, 1.0f), mThumb(0, 0, 0, 0), mThumbSize(8, 20) { mActive = true; }

// The fields are bound straight to the members, so a value loaded here is clamped and gets its
// thumb position when onWake passes it to setValue.
void GuiSliderCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Slider");
   addField("range", TypePoint2F, Offset(mRange, GuiSliderCtrl));
   addField("ticks", TypeS32, Offset(mTicks, GuiSliderCtrl));
   addField("value", TypeF32, Offset(mValue, GuiSliderCtrl));
   endGroup("Slider");
}

// A reversed range works too, because both differences change sign: in 10 to 0 the value 10 gives
// 0 and the value 0 gives 1.
F32 GuiSliderCtrl::rangeFraction(F32 value) const
{
   const F32 span = mRange.y - mRange.x;
   return span != 0.0f ? (value - mRange.x) / span : 0.0f;
}

void GuiSliderCtrl::placeThumb()
{
   const F32 fraction = rangeFraction(mValue);
   // Integer sums: a control 109 wide gives 109 - (10 + 8) / 2 = 100, so the value 0.5 of 0 to 1
   // puts the left edge of an 8 wide thumb at 50 - 4 = 46, before the inset is added.
   const S32 usable = mBounds.extent.x - (mShiftExtent + mThumbSize.x) / 2;
   if (!isVertical())
   {
      // With the value shown, the thumb moves to the top edge to leave room for the text below it.
      const S32 centre = mDisplayValue ? mThumbSize.y / 2 : mBounds.extent.y / 2;
      mThumb = RectI(S32(fraction * F32(usable)) - mThumbSize.x / 2, centre - mThumbSize.y / 2, mThumbSize.x,
                     mThumbSize.y);
   }
   else
      mThumb = RectI(usable / 2 - mThumbSize.y / 2, S32(fraction * F32(mBounds.extent.y)) - mThumbSize.x / 2,
                     mThumbSize.y, mThumbSize.x);
}

void GuiSliderCtrl::setValue(F32 value, bool silent)
{
   // The range may run downwards, so its ends are sorted before clamping.
   const F32 low = getMin(mRange.x, mRange.y);
   const F32 high = getMax(mRange.x, mRange.y);
   // Not-a-number fails every comparison: it becomes the low end.
   mValue = value >= low ? mClampF(value, low, high) : low;
   placeThumb();
   // Written before the alt command runs, so script reading the variable there gets the new value.
   setFloatVariable(mValue);
   setUpdate();
   if (!silent && *mAltConsoleCommand)
      Con::evaluate(mAltConsoleCommand, false);
}

// Not silent: a value set this way runs the alt command just as a drag does.
void GuiSliderCtrl::setScriptValue(const char* value) { setValue(Platform::atof(value)); }

bool GuiSliderCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered() || !mProfile)
      return true; // the wake callback deleted the control or its profile
   GuiControlProfile* profile = mProfile;
   const S32 fontHeight = profile->mFont.isNull() ? 0 : S32(profile->mFont->getHeight());
   // Must be settled before setValue, since placeThumb reads it. With a font 14 high and a thumb
   // 20 high the control must be at least 30 high.
   mDisplayValue = !isVertical() && mBounds.extent.y >= fontHeight + mThumbSize.y - 4;
   // Silent, so that waking does not run the alt command.
   setValue(mValue, true);
   mHasTexture = profile->constructBitmapArray() >= SliderPieceCount;
   return true;
}

void GuiSliderCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   placeThumb();
}

// Inverse of the thumb placement: in a control 110 wide the track is 100 long, so a press at x 55
// gives (55 - 5) / 100 = 0.5. A point beyond the track is clamped to the nearer end, and a control
// with no track length gives the range's first end.
F32 GuiSliderCtrl::valueAt(const Point2I& canvasPoint) const
{
   const Point2I local = globalToLocalCoord(canvasPoint);
   F32 fraction = 0.0f;
   if (!isVertical())
   {
      const S32 track = mBounds.extent.x - mShiftExtent;
      if (track > 0)
         fraction = F32(local.x - mShiftPoint) / F32(track);
   }
   else if (mBounds.extent.y > 0)
      fraction = F32(local.y) / F32(mBounds.extent.y);
   const F32 value = mRange.x + fraction * (mRange.y - mRange.x);
   return mClampF(value, getMin(mRange.x, mRange.y), getMax(mRange.x, mRange.y));
}

void GuiSliderCtrl::onMouseDown(const GuiEvent& event)
{
   if (!takesMouse())
      return;
   mouseLock();
   setFirstResponder();
   mDepressed = true;
   // Last, because the alt command may run here and should find the lock and focus already taken.
   setValue(valueAt(event.mousePoint));
}

void GuiSliderCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!takesMouse())
      return;
   F32 value = valueAt(event.mousePoint);
   const bool shift = (event.modifier & (LShiftModifier | RShiftModifier)) != 0;
   if (shift && mTicks > 2)
   {
      // The same division as the tick marks, ends included, so snapped values fall on marks. For a
      // range of 0 to 10 with 4 ticks the step is 2, and 6.7 becomes S32(3.35 + 0.5) = 3 steps,
      // which is 6. The quotient is not negative even in a reversed range, so truncation after
      // adding a half rounds to the nearest.
      const F32 step = (mRange.y - mRange.x) / F32(mTicks + 1);
      if (step != 0.0f)
         value = mRange.x + step * F32(S32((value - mRange.x) / step + 0.5f));
   }
   // The callback may delete the control: the use keeps the memory valid and isRegistered tells
   // whether to go on. The callback runs before the new value is stored, so getValue in it still
   // returns the old one.
   SimObjectUse use(this);
   if (isMethod("onMouseDragged"))
      Con::executef(this, 1, "onMouseDragged");
   if (isRegistered())
      setValue(value);
}

void GuiSliderCtrl::onMouseUp(const GuiEvent&)
{
   if (!takesMouse())
      return;
   mDepressed = false;
   // The lock is given up before the command, so script starts with the mouse free.
   mouseUnlock();
   if (*mConsoleCommand)
   {
      SimObjectUse use(this);
      Con::setIntVariable("$ThisControl", S32(getId()));
      Con::evaluate(mConsoleCommand, false);
   }
}

void GuiSliderCtrl::onMouseEnter(const GuiEvent&)
{
   setUpdate();
   // No hover sound while the mouse is locked, so dragging off the control and back on stays
   // silent.
   if (isMouseLocked())
      mDepressed = true;
   else if (mActive)
      playProfileSound(&GuiControlProfile::mSoundButtonOver);
   mMouseOver = true;
}

void GuiSliderCtrl::onMouseLeave(const GuiEvent&)
{
   setUpdate();
   if (isMouseLocked())
      mDepressed = false;
   mMouseOver = false;
}

S32 GuiSliderCtrl::valueTextLeft(S32 textWidth) const
{
   const S32 centre = mShiftPoint + mThumb.point.x + mThumb.extent.x / 2;
   const S32 left = centre - textWidth / 2;
   // The outer maximum wins when the text is wider than the control, which then starts at 0 and
   // runs over on the right. Otherwise, in a control 110 wide, a text 30 wide starts at 80 at the
   // most.
   return getMax(0, getMin(left, mBounds.extent.x - textWidth));
}

void GuiSliderCtrl::renderTrack(const Point2I& offset)
{
   GuiControlProfile* profile = mProfile;
   ColorI color = profile->mFontColor;
   color.alpha = 255;
   const S32 x0 = offset.x + mShiftPoint;
   const S32 length = mBounds.extent.x - mShiftExtent;
   // Both ends get a mark besides the ticks: 10 ticks make 12 marks and 11 gaps. The lower limit
   // of 1 on the gaps avoids a division by zero when ticks is -1.
   const S32 marks = mTicks + 2;
   const F32 divisions = F32(getMax(mTicks + 1, 1));
   if (!isVertical())
   {
      const S32 y = offset.y + (mDisplayValue ? mThumbSize.y / 2 : mBounds.extent.y / 2);
      dglDrawLine(x0, y, x0 + length, y, color);
      for (S32 i = 0; i < marks; i++)
      {
         // Uses length - 1 so that the last mark falls on the last pixel of the track.
         const S32 x = x0 + S32(F32(length - 1) / divisions * F32(i));
         dglDrawLine(x, y - mShiftPoint, x, y + mShiftPoint, color);
      }
   }
   else
   {
      const S32 x = x0 + length / 2;
      dglDrawLine(x, offset.y, x, offset.y + mBounds.extent.y, color);
      for (S32 i = 0; i < marks; i++)
      {
         const S32 y = offset.y + S32(F32(mBounds.extent.y - 1) / divisions * F32(i));
         dglDrawLine(x - mShiftPoint, y, x + mShiftPoint, y, color);
      }
   }
}

void GuiSliderCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   const Vector<RectI>& pieces = profile->mBitmapArrayRects;
   // The flag dates from waking, so the array's size is tested again before the pieces are
   // indexed.
   if (mHasTexture && pieces.size() >= SliderPieceCount)
   {
      // The skinned look: a three-piece track and the thumb piece; the pieces are the thumb.
      dglClearBitmapModulation();
      const S32 y = offset.y + mBounds.extent.y / 4;
      const S32 leftWidth = pieces[TrackLeft].extent.x;
      const S32 rightWidth = pieces[TrackRight].extent.x;
      dglDrawBitmapSR(profile->mTextureHandle, Point2I(offset.x, y), pieces[TrackLeft]);
      dglDrawBitmapSR(profile->mTextureHandle, Point2I(offset.x + mBounds.extent.x - rightWidth, y),
                      pieces[TrackRight]);
      const RectI& middle = pieces[TrackMiddle];
      // The source leaves out one column at each side of the middle piece, which keeps stretching
      // away from its neighbours in the bitmap.
      dglDrawBitmapStretchSR(profile->mTextureHandle,
                             RectI(offset.x + leftWidth, y, mBounds.extent.x - leftWidth - rightWidth,
                                   middle.extent.y),
                             RectI(middle.point.x + 1, middle.point.y, middle.extent.x - 2, middle.extent.y));
      dglDrawBitmapSR(profile->mTextureHandle, Point2I(offset.x + mShiftPoint + mThumb.point.x, offset.y),
                      pieces[mMouseOver ? ThumbHover : Thumb]);
   }
   else
   {
      renderTrack(offset);
      const Point2I thumbAt(offset.x + mShiftPoint + mThumb.point.x, offset.y + mThumb.point.y);
      renderRaisedBox(RectI(thumbAt, mThumb.extent), profile);
   }

   if (mDisplayValue && !isVertical() && !profile->mFont.isNull())
   {
      char text[32];
      Platform::sprintf(text, sizeof(text), "%0.3f", F64(mValue));
      const S32 width = S32(profile->mFont->getStrWidth(reinterpret_cast<const UTF8*>(text)));
      dglSetBitmapModulation(profile->mFontColor.toColorF());
      const Point2I at(offset.x + valueTextLeft(width), offset.y + mThumb.point.y + mThumb.extent.y - 2);
      dglDrawText(profile->mFont, at, reinterpret_cast<const UTF8*>(text), profile->mFontColors);
   }
   renderChildren(offset, updateRect);
}

ConsoleMethod(GuiSliderCtrl, getValue, F32, 2, 2) { return object->getValue(); }
