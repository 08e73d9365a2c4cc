/*
 * Evaluates a script expression before each frame and draws the result as text. onPreRender runs
 * the expression, stores its value in mResult and resizes the control when the profile asks for
 * it; onRender only draws what is stored. The font is taken in onWake or setText and given up in
 * onSleep, and without it the control neither sizes itself nor draws text.
 */
#include "gui/controls/guiConsoleTextCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiConsoleTextCtrl);

namespace
{
/// Pixels around the result when the control sizes itself, and from the side it is set against.
const S32 AutoSizeMargin = 4;
const S32 SideMargin = 2;
} // namespace

GuiConsoleTextCtrl::GuiConsoleTextCtrl() = default;

void GuiConsoleTextCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("expression", TypeCaseString, Offset(mConsoleExpression, GuiConsoleTextCtrl));
   endGroup("Misc");
}

void GuiConsoleTextCtrl::setText(const char* text)
{
   // The second argument asks for a case-sensitive entry, so the expression keeps its own
   // spelling.
   mConsoleExpression = text ? StringTable->insert(text, true) : nullptr;
   if (GuiControlProfile* profile = mProfile)
   {
      profile->incRefCount();
      // The control's own handle keeps the font in use after the profile reference is given back
      // on the next line.
      mFont = profile->mFont;
      profile->decRefCount();
   }
   setUpdate();
}

bool GuiConsoleTextCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (GuiControlProfile* profile = mProfile)
      mFont = profile->mFont;
   return true;
}

void GuiConsoleTextCtrl::onSleep()
{
   Parent::onSleep();
   // An empty handle drops the font; the isNull tests in onPreRender and onRender rely on it.
   mFont = ResourceHandle<GFont>();
}

void GuiConsoleTextCtrl::onPreRender()
{
   if (mConsoleExpression && *mConsoleExpression)
   {
      // The expression is arbitrary script and may delete this control; the guard keeps the object
      // valid for the isRegistered test after it.
      SimObjectUse use(this);
      char script[Con::MaxPrintLength];
      Platform::sprintf(script, sizeof(script), "$temp = %s;", mConsoleExpression);
      Con::evaluate(script, false);
      if (!isRegistered())
         return;
      // $temp is one global that every control of this class assigns, so its value is taken
      // straight after the evaluation and interned to last until drawing.
      mResult = StringTable->insert(Con::getVariable("$temp"), true);
   }
   GuiControlProfile* profile = mProfile;
   if (!mResult || !profile || mFont.isNull() || (!profile->mAutoSizeWidth && !profile->mAutoSizeHeight))
      return;
   const S32 fontHeight = S32(mFont->getHeight()) + AutoSizeMargin;
   Point2I extent = mBounds.extent;
   // A result 50 pixels wide in a font 14 high gives an extent of 54 by 18; a dimension whose flag
   // is off keeps its present size.
   if (profile->mAutoSizeWidth)
      extent.x = S32(mFont->getStrWidth(reinterpret_cast<const UTF8*>(mResult))) + AutoSizeMargin;
   if (profile->mAutoSizeHeight)
      extent.y = fontHeight;
   if (extent != mBounds.extent)
      resize(mBounds.point, extent);
}

void GuiConsoleTextCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   const RectI bounds(offset, mBounds.extent);
   dglDrawRectFill(bounds, ColorI(255, 255, 255, 255));
   dglDrawRect(Point2I(offset.x, offset.y),
               Point2I(offset.x + mBounds.extent.x - 1, offset.y + mBounds.extent.y - 1), ColorI(0, 0, 0, 0));
   GuiControlProfile* profile = mProfile;
   if (mResult && profile && !mFont.isNull())
   {
      const S32 textWidth = S32(mFont->getStrWidth(reinterpret_cast<const UTF8*>(mResult)));
      // For a control 100 wide and a text 40 wide, x is 2 on the left, 58 on the right and 30 in
      // the centre. A text wider than the control gives a negative x for the last two, so it
      // starts left of the control.
      S32 x = SideMargin;
      if (profile->mAlignment == GuiControlProfile::RightJustify)
         x = mBounds.extent.x - textWidth - SideMargin;
      else if (profile->mAlignment == GuiControlProfile::CenterJustify)
         x = (mBounds.extent.x - textWidth) / 2;
      dglSetBitmapModulation(profile->mFontColor.toColorF());
      dglDrawText(mFont, Point2I(offset.x + x, offset.y), reinterpret_cast<const UTF8*>(mResult), profile->mFontColors);
   }
   renderChildren(offset, updateRect);
}
