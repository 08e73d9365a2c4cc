// GuiTextEditCtrl's drawing (horizontal scrolling that keeps the cursor in view, the selection
// highlight, the blinking cursor), mouse selection, focus with validation and the input method,
// and its script methods.
#include "gui/controls/guiTextEditCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "core/unicode.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/core/guiCanvas.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"

namespace
{
/// Milliseconds of virtual time, and frames, between two blinks of the text cursor.
const U32 BlinkMilliseconds = 500;
const S32 BlinkMinFrames = 3;
} // namespace

StringBuffer GuiTextEditCtrl::displayText(U32& unitsPerChar) const
{
   unitsPerChar = 1;
   if (!mPassword)
      return mTextBuffer16;
   StringBuffer masked;
   const StringBuffer mask(reinterpret_cast<const UTF8*>(mPasswordMask ? mPasswordMask : ""));
   unitsPerChar = mask.length();
   for (U32 i = 0; i < mTextBuffer16.length(); i++)
      masked.append(mask);
   return masked;
}

void GuiTextEditCtrl::onRender(Point2I offset, const RectI&)
{
   const RectI bounds(offset, mBounds.extent);
   GuiControlProfile* profile = mProfile;
   if (profile && profile->mOpaque)
      dglDrawRectFill(bounds, profile->mFillColor);
   if (profile && profile->mBorder)
      renderBorder(bounds, profile);
   drawText(bounds, isFirstResponder());
}

void GuiTextEditCtrl::drawText(const RectI& drawRect, bool hasFocus)
{
   GuiControlProfile* profile = mProfile;
   GFont* font = mFont;
   if (!profile || !font)
      return;
   const S32 length = S32(mTextBuffer16.length());
   if (mCursorPos > length)
      mCursorPos = length;
   // Text positions map to the display text through the units each character shows as (a
   // mask may be longer than one unit, or empty).
   U32 unitsPerChar;
   const StringBuffer text = displayText(unitsPerChar);
   const UTF16* units = text.getPtr();
   const U32 unitCount = text.length();
   const auto shown = [unitsPerChar](S32 position) { return U32(position) * unitsPerChar; };

   const S32 xPad = profile->mTextOffset.x != 0 ? profile->mTextOffset.x : 3;
   const S32 yPad = profile->mTextOffset.y;
   const S32 fontHeight = S32(font->getHeight());
   const S32 rx = drawRect.point.x, ry = drawRect.point.y;
   const S32 rw = drawRect.extent.x, rh = drawRect.extent.y;
   const S32 textWidth = S32(font->getStrNWidth(units, unitCount));

   Point2I textPoint(rx + xPad, ry + yPad + (rh - 2 * yPad - fontHeight) / 2);
   if (textWidth < rw - xPad)
   {
      if (profile->mAlignment == GuiControlProfile::RightJustify)
         textPoint.x = rx + rw - xPad - textWidth;
      else if (profile->mAlignment == GuiControlProfile::CenterJustify)
         textPoint.x = rx + (rw - textWidth - xPad) / 2;
   }
   const ColorI textColor = mActive ? profile->mFontColor : profile->mFontColorNA;

   mTextDrawOffset.y = textPoint.y;
   if (mResetTextOffset)
   {
      mTextDrawOffset.x = textPoint.x;
      mResetTextOffset = false;
   }
   const S32 rightMargin = rx + rw - xPad;
   if (rw - xPad > textWidth)
      mTextDrawOffset.x = textPoint.x;
   else if (profile->mAlignment != GuiControlProfile::LeftJustify && mTextDrawOffset.x + textWidth < rightMargin)
      mTextDrawOffset.x = rightMargin - textWidth;

   Point2I cursorStart, cursorEnd;
   if (hasFocus)
   {
      const S32 step = rw / 4;
      const S32 cursorX = S32(font->getStrNWidth(units, shown(mCursorPos)));
      const S32 charW =
         shown(mCursorPos) < unitCount ? font->getCharInfo(units[shown(mCursorPos)]).xIncrement : xPad;
      if (mTextDrawOffset.x + cursorX + charW >= rightMargin)
      {
         if (cursorX + step > textWidth)
            mTextDrawOffset.x = rightMargin - textWidth;
         else
            mTextDrawOffset.x -= step;
      }
      else if (mTextDrawOffset.x + cursorX < rx + xPad)
      {
         if (cursorX - step < 0)
            mTextDrawOffset.x = rx + xPad;
         else
            mTextDrawOffset.x += step;
      }
      const S32 x = mTextDrawOffset.x + cursorX;
      if (fontHeight < rh)
      {
         cursorStart.set(x, mTextDrawOffset.y);
         cursorEnd.set(x, mTextDrawOffset.y + fontHeight);
      }
      else
      {
         cursorStart.set(x, ry);
         cursorEnd.set(x, ry + rh);
      }
   }
   else
      clearSelection();

   if (mBlockStart > length || mBlockEnd > length || mBlockStart > mBlockEnd)
      clearSelection();

   Point2I pen = mTextDrawOffset;
   const ColorF textColorF = textColor.toColorF();
   const U32 shownStart = shown(mBlockStart), shownEnd = shown(mBlockEnd);
   if (mBlockStart > 0)
   {
      dglSetBitmapModulation(textColorF);
      pen.x += S32(dglDrawTextN(font, pen, units, shownStart, profile->mFontColors));
   }
   if (mBlockEnd > 0)
   {
      const UTF16* selected = units + shownStart;
      const U32 selectedCount = shownEnd - shownStart;
      const S32 selectedWidth = S32(font->getStrNWidth(selected, selectedCount));
      dglDrawRectFill(Point2I(pen.x, ry), Point2I(pen.x + selectedWidth, ry + rh - 1), profile->mFillColorHL);
      dglSetBitmapModulation(profile->mFontColorHL.toColorF());
      pen.x += S32(dglDrawTextN(font, pen, selected, selectedCount, profile->mFontColors));
   }
   if (mBlockEnd < length)
   {
      dglSetBitmapModulation(textColorF);
      dglDrawTextN(font, pen, units + shownEnd, unitCount - shownEnd, profile->mFontColors);
   }
   if (hasFocus && mCursorOn)
      dglDrawLine(cursorStart, cursorEnd, profile->mCursorColor);
}

void GuiTextEditCtrl::onPreRender()
{
   if (!isFirstResponder())
      return;
   mBlinkFrames++;
   const U32 now = Platform::getVirtualMilliseconds();
   if (now - mBlinkTime > BlinkMilliseconds && mBlinkFrames > BlinkMinFrames)
   {
      mCursorOn = !mCursorOn;
      mBlinkTime = now;
      mBlinkFrames = 0;
      setUpdate();
   }
   if (!mDragHit)
      return;
   if (mScrollDir < 0 && mCursorPos > 0)
      mCursorPos--;
   else if (mScrollDir > 0 && mCursorPos < S32(mTextBuffer16.length()))
      mCursorPos++;
}

void GuiTextEditCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   Parent::parentResized(oldParentExtent, newParentExtent);
   mResetTextOffset = true;
}

S32 GuiTextEditCtrl::unitAdvance(UTF16 unit)
{
   if (mPassword)
      unit = UTF16(oneUTF8toUTF32(reinterpret_cast<const UTF8*>(mPasswordMask ? mPasswordMask : "")));
   if (!unit || mFont.isNull() || !mFont->isValidChar(unit))
      return 0;
   return mFont->getCharInfo(unit).xIncrement;
}

S32 GuiTextEditCtrl::hitTest(const Point2I& canvasPoint)
{
   setUpdate();
   const S32 localX = canvasPoint.x - localToGlobalCoord(Point2I(0, 0)).x;
   if (localX < 0)
      return HitBeforeText;
   if (localX >= mBounds.extent.x)
      return HitAfterText;
   const S32 offset = canvasPoint.x - mTextDrawOffset.x;
   const S32 length = S32(mTextBuffer16.length());
   S32 sum = 0;
   for (S32 i = 0; i < length; i++)
   {
      sum += unitAdvance(mTextBuffer16.getChar(U32(i)));
      if (sum > offset)
         return i;
   }
   return length;
}

void GuiTextEditCtrl::onMouseDown(const GuiEvent& event)
{
   mDragHit = false;
   if (event.mouseClickCount >= 2)
      selectAllText();
   else
      clearSelection();
   const S32 hit = hitTest(event.mousePoint);
   const S32 position = hit == HitBeforeText ? 0 : hit == HitAfterText ? S32(mTextBuffer16.length()) : hit;
   mCursorPos = position;
   mMouseDownPos = position;
   mouseLock();
   setFirstResponder();
   mDragHit = true;
}

void GuiTextEditCtrl::onMouseDragged(const GuiEvent& event)
{
   const S32 hit = hitTest(event.mousePoint);
   if (hit == HitBeforeText)
      mScrollDir = -1;
   else if (hit == HitAfterText)
      mScrollDir = 1;
   else
   {
      mScrollDir = 0;
      mCursorPos = hit;
   }
   mBlockStart = getMax(getMin(mMouseDownPos, mCursorPos), 0);
   mBlockEnd = getMax(mMouseDownPos, mCursorPos);
   if (mBlockStart == mBlockEnd)
      clearSelection();
   Parent::onMouseDragged(event);
}

void GuiTextEditCtrl::onMouseUp(const GuiEvent&)
{
   mDragHit = false;
   mScrollDir = 0;
   mouseUnlock();
}

void GuiTextEditCtrl::getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event)
{
   showCursor = true;
   if (!mEditCursorLookedUp)
   {
      mEditCursorLookedUp = true;
      GuiCursor* found = nullptr;
      if (Sim::findObject("TextEditCursor", found))
         mEditCursor = found;
   }
   const RectI canvasRect(localToGlobalCoord(Point2I(0, 0)), mBounds.extent);
   cursor = mEditCursor && canvasRect.pointInRect(event.mousePoint) ? static_cast<GuiCursor*>(mEditCursor) : nullptr;
}

bool GuiTextEditCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!mCountedAwake)
   {
      mCountedAwake = true;
      if (sAwakeCount++ == 0)
         Platform::enableIME();
   }
   return true;
}

void GuiTextEditCtrl::onSleep()
{
   Parent::onSleep();
   if (!mCountedAwake)
      return;
   mCountedAwake = false;
   if (--sAwakeCount == 0)
      Platform::disableIME();
}

void GuiTextEditCtrl::setFirstResponder()
{
   Parent::setFirstResponder();
   Platform::enableIME();
}

void GuiTextEditCtrl::onLoseFirstResponder()
{
   SimObjectUse use(this);
   Platform::disableIME();
   updateHistory(mTextBuffer16, true);
   forceValidateText();
   if (isRegistered() && isMethod("onValidate"))
      Con::executef(this, 1, "onValidate");
   if (isRegistered())
      setUpdate();
}

ConsoleMethod(GuiTextEditCtrl, getText, const char*, 2, 2)
{
   const UTF8* text = object->getText8();
   if (!*text)
      return "";
   char* result = Con::getReturnBuffer(GuiTextCtrl::MaxTextBytes);
   object->getTextBuffer().getCopy8(reinterpret_cast<UTF8*>(result), GuiTextCtrl::MaxTextBytes);
   return result;
}

ConsoleMethod(GuiTextEditCtrl, getCursorPos, S32, 2, 2) { return object->getCursorPos(); }
ConsoleMethod(GuiTextEditCtrl, setCursorPos, void, 3, 3) { object->setCursorPos(Platform::atoi(argv[2])); }
ConsoleMethod(GuiTextEditCtrl, selectAllText, void, 2, 2) { object->selectAllText(); }
ConsoleMethod(GuiTextEditCtrl, forceValidateText, void, 2, 2) { object->forceValidateText(); }
