/*
 * Adds an optional inactive state to the toggle button and draws box and caption. With
 * mUseInactiveState set, mActive and mStateOn together encode three values, and the mouse, action
 * and script paths here replace the base ones; without it they defer to the base class. Script
 * values enter through setStateValue and leave through getScriptValue, which both use -1 for
 * inactive.
 */
#include "gui/controls/guiCheckBoxCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiCheckBoxCtrl);
IMPLEMENT_CONOBJECT(GuiRadioCtrl);

namespace
{
/// Off, on, off pressed (and inactive), on pressed.
const S32 BoxPieces = 4;
} // namespace

GuiCheckBoxCtrl::GuiCheckBoxCtrl()
{
   mBounds.extent.set(140, 30);
   mStateOn = false;
   mButtonType = ButtonTypeCheck;
}

void GuiCheckBoxCtrl::registerFields()
{
   Parent::registerFields();
   addField("useInactiveState", TypeBool, Offset(mUseInactiveState, GuiCheckBoxCtrl));
}

bool GuiCheckBoxCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered() || !mProfile)
      return true; // the wake callback deleted the control or its profile
   // The returned count is not needed, because onRender checks the number of pieces itself.
   mProfile->constructBitmapArray();
   return true;
}

const char* GuiCheckBoxCtrl::getScriptValue()
{
   if (mUseInactiveState && !mActive)
      return "-1";
   return Parent::getScriptValue();
}

void GuiCheckBoxCtrl::setStateValue(S32 value)
{
   if (!mUseInactiveState)
   {
      // Without the third state any nonzero value means on, so -1 switches the box on here.
      setStateOn(value != 0);
      return;
   }
   if (value < 0)
   {
      setActive(false);
      return;
   }
   setActive(true);
   mStateOn = value > 0;
   setUpdate();
}

void GuiCheckBoxCtrl::onMouseDown(const GuiEvent& event)
{
   // An inactive box has to accept this press, or clicking could never bring it out of the
   // inactive state.
   if (mUseInactiveState)
      pressButton();
   else
      Parent::onMouseDown(event);
}

void GuiCheckBoxCtrl::onMouseUp(const GuiEvent& event)
{
   if (mUseInactiveState)
      releaseButton();
   else
      Parent::onMouseUp(event);
}

void GuiCheckBoxCtrl::onAction()
{
   if (!mUseInactiveState)
   {
      Parent::onAction();
      return;
   }
   // The command and the click callback may delete this control; the guard spans both, so
   // isRegistered can still be asked afterwards.
   SimObjectUse use(this);
   if (mButtonType == ButtonTypeCheck)
   {
      // Inactive, then on, then off, then inactive again.
      if (!mActive)
      {
         setActive(true);
         mStateOn = true;
      }
      else if (mStateOn)
         mStateOn = false;
      else
         setActive(false);
   }
   else
      changeStateForAction();
   // Off and inactive both store "0" in the variable; only getScriptValue tells them apart.
   setVariable(mStateOn ? "1" : "0");
   if (*mConsoleCommand)
   {
      Con::setIntVariable("$ThisControl", S32(getId()));
      Con::evaluate(mConsoleCommand, false);
      if (!isRegistered())
         return;
   }
   reportClick();
}

void GuiCheckBoxCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   const Vector<RectI>& pieces = profile->mBitmapArrayRects;
   S32 boxWidth = 0;
   if (pieces.size() >= BoxPieces)
   {
      // Pressed adds 2 to the on flag, so on and pressed is 1 + 2 = 3. Inactive shows piece 2
      // whatever mStateOn holds.
      const S32 index = !mActive ? 2 : S32(mStateOn) + (mDepressed ? 2 : 0);
      boxWidth = pieces[0].extent.x;
      dglClearBitmapModulation();
      // The box is centred vertically: a piece 14 pixels high in a control of 30 starts at (30 -
      // 14) / 2 = 8.
      dglDrawBitmapSR(profile->mTextureHandle,
                      Point2I(offset.x, offset.y + (mBounds.extent.y - pieces[0].extent.y) / 2), pieces[index]);
   }
   if (*mButtonText)
   {
      dglSetBitmapModulation((mMouseOver ? profile->mFontColorHL : profile->mFontColor).toColorF());
      renderJustifiedText(Point2I(offset.x + boxWidth + 2, offset.y),
                          Point2I(mBounds.extent.x - mBounds.extent.y, mBounds.extent.y), mButtonText);
   }
   renderChildren(offset, updateRect);
}

// The base constructor has already set the toggle type, so this assignment replaces it.
GuiRadioCtrl::GuiRadioCtrl() { mButtonType = ButtonTypeRadio; }

// The words are matched without regard to case; other text goes through atoi, so "-1" can request
// the inactive state.
ConsoleMethod(GuiCheckBoxCtrl, setStateOn, void, 3, 3)
{
   S32 value;
   if (Platform::stricmp(argv[2], "true") == 0)
      value = 1;
   else if (Platform::stricmp(argv[2], "false") == 0)
      value = 0;
   else
      value = Platform::atoi(argv[2]);
   object->setStateValue(value);
}
