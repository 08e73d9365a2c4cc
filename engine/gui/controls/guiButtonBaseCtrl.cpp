/*
 * Turns mouse, accelerator and key input into clicks for push, toggle and radio buttons. A press
 * sets mDepressed and a release while it is still set leads to onAction, which updates the on
 * state, calls the script's onClick and then hands over to the parent's action. Radio buttons keep
 * one choice per group by messaging their siblings with the group number. Scripts run during a
 * click may delete the button, so the code holds a SimObjectUse and checks isRegistered before
 * touching it again.
 */
#include "gui/controls/guiButtonBaseCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(GuiButtonBaseCtrl);

namespace
{
const EnumTable::Enums sButtonTypeEnums[] = {
   {GuiButtonBaseCtrl::ButtonTypePush, "PushButton"},
   {GuiButtonBaseCtrl::ButtonTypeCheck, "ToggleButton"},
   {GuiButtonBaseCtrl::ButtonTypeRadio, "RadioButton"},
};
const EnumTable sButtonTypeTable(3, sButtonTypeEnums);

/// Return or space without a modifier presses a button.
bool isPressKey(const GuiEvent& event)
{
   return event.modifier == 0 && (event.keyCode == KEY_RETURN || event.keyCode == KEY_SPACE);
}
} // namespace

GuiButtonBaseCtrl::GuiButtonBaseCtrl()
   : mButtonText(StringTable->insert("Button")), mButtonTextID(StringTable->insert(""))
{
   mActive = true;
}

void GuiButtonBaseCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("text", TypeCaseString, Offset(mButtonText, GuiButtonBaseCtrl));
   addField("textID", TypeString, Offset(mButtonTextID, GuiButtonBaseCtrl));
   addField("groupNum", TypeS32, Offset(mRadioGroup, GuiButtonBaseCtrl));
   addField("buttonType", TypeEnum, Offset(mButtonType, GuiButtonBaseCtrl), 1, &sButtonTypeTable);
   endGroup("Misc");
}

void GuiButtonBaseCtrl::setText(const char* text)
{
   mButtonText = StringTable->insert(text, true);
   setUpdate();
}

void GuiButtonBaseCtrl::setTextID(const char* variableName)
{
   // The default of -1 stands for a variable that is not set; in that case both the text and the
   // remembered name stay as they were.
   const S32 id = Con::getIntVariable(variableName, -1);
   if (id == -1)
      return;
   mButtonTextID = StringTable->insert(variableName);
   setTextID(id);
}

void GuiButtonBaseCtrl::setTextID(S32 id)
{
   // An id without localized text leaves the current caption in place.
   if (const char* text = getLocalizedText(id))
      setText(text);
}

bool GuiButtonBaseCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   if (!isRegistered() || !mProfile)
      return true; // the wake callback deleted the control or its profile
   // A bound variable with a value overrides the on state left from before the wake.
   if (const char* value = getVariable())
      mStateOn = Platform::atob(value);
   // The id's name is resolved again at each wake, so the caption follows the variable's current
   // value and replaces the plain text.
   if (*mButtonTextID)
      setTextID(mButtonTextID);
   return true;
}

void GuiButtonBaseCtrl::setStateOn(bool on)
{
   // An inactive button ignores the call, and a push button has no lasting state to set.
   if (!mActive)
      return;
   if (mButtonType == ButtonTypeCheck)
      mStateOn = on;
   else if (mButtonType == ButtonTypeRadio)
   {
      // The siblings are told first and the requested state is stored last, so it holds whatever
      // the message did to this button. Passing false can therefore leave the whole group off.
      messageSiblings(mRadioGroup);
      mStateOn = on;
   }
   setUpdate();
}

const char* GuiButtonBaseCtrl::getScriptValue() { return mStateOn ? "1" : "0"; }

// Unlike setStateOn, this works on an inactive button and for each button type, and it writes the
// bound variable; it does not message the radio group.
void GuiButtonBaseCtrl::setScriptValue(const char* value)
{
   mStateOn = Platform::atob(value);
   setVariable(mStateOn ? "1" : "0");
   setUpdate();
}

void GuiButtonBaseCtrl::onMouseDown(const GuiEvent&)
{
   if (mActive)
      pressButton();
}

void GuiButtonBaseCtrl::onMouseUp(const GuiEvent&)
{
   if (mActive)
      releaseButton();
}

void GuiButtonBaseCtrl::pressButton()
{
   if (mProfile && mProfile->mCanKeyFocus)
      setFirstResponder();
   playProfileSound(&GuiControlProfile::mSoundButtonDown);
   // The lock lets the enter and leave handlers tell a drag that began on this button from a mouse
   // merely passing over.
   mouseLock();
   mDepressed = true;
   setUpdate();
}

void GuiButtonBaseCtrl::releaseButton()
{
   // The mouse is unlocked before the action, so scripts run by the click do not find it still
   // held by this button.
   mouseUnlock();
   setUpdate();
   SimObjectUse use(this);
   // False here means the mouse was dragged off the button before the release, which cancels the
   // click.
   if (mDepressed)
      onAction();
   if (isRegistered())
      mDepressed = false;
}

void GuiButtonBaseCtrl::onMouseEnter(const GuiEvent&)
{
   setUpdate();
   // Coming back with the mouse still locked presses the button again, so dragging off and on
   // before the release still clicks. The hover sound is left for an ordinary entry.
   if (isMouseLocked())
      mDepressed = true;
   else if (mActive)
      playProfileSound(&GuiControlProfile::mSoundButtonOver);
   mMouseOver = true;
}

void GuiButtonBaseCtrl::onMouseLeave(const GuiEvent&)
{
   setUpdate();
   if (isMouseLocked())
      mDepressed = false;
   mMouseOver = false;
}

void GuiButtonBaseCtrl::onRightMouseUp(const GuiEvent& event)
{
   SimObjectUse use(this);
   if (isMethod("onRightClick"))
      Con::executef(this, 1, "onRightClick");
   if (isRegistered())
      Parent::onRightMouseUp(event);
}

void GuiButtonBaseCtrl::acceleratorKeyPress(U32)
{
   if (!mActive)
      return;
   mDepressed = true;
   if (mProfile && mProfile->mTabable)
      setFirstResponder();
}

void GuiButtonBaseCtrl::acceleratorKeyRelease(U32)
{
   if (!mActive)
      return;
   SimObjectUse use(this);
   // The flag is cleared before the action runs, so this press cannot click twice, and nothing has
   // to be written to the button afterwards if a script deletes it.
   if (mDepressed)
   {
      mDepressed = false;
      onAction();
   }
   if (isRegistered())
      setUpdate();
}

bool GuiButtonBaseCtrl::onKeyDown(const GuiEvent& event)
{
   // An inactive button reports the key as handled, so it does not reach the parent's key
   // handling.
   if (!mActive)
      return true;
   if (isPressKey(event))
   {
      playProfileSound(&GuiControlProfile::mSoundButtonDown);
      return true;
   }
   return Parent::onKeyDown(event);
}

bool GuiButtonBaseCtrl::onKeyUp(const GuiEvent& event)
{
   if (!mActive)
      return true;
   if (isPressKey(event) && mDepressed)
   {
      // The press ends here: the accelerator's own release must not click a second time.
      mDepressed = false;
      onAction();
      return true;
   }
   return Parent::onKeyUp(event);
}

void GuiButtonBaseCtrl::changeStateForAction()
{
   if (mButtonType == ButtonTypeCheck)
   {
      mStateOn = !mStateOn;
      setVariable(mStateOn ? "1" : "0");
   }
   else if (mButtonType == ButtonTypeRadio)
   {
      // Clicking a radio button that is already on leaves it on; only another member of the group
      // can turn it off by a click.
      mStateOn = true;
      messageSiblings(mRadioGroup);
   }
}

bool GuiButtonBaseCtrl::reportClick()
{
   setUpdate();
   if (isMethod("onClick"))
      Con::executef(this, 1, "onClick");
   // False tells onAction that onClick deleted the button, so the parent's action must not run.
   return isRegistered();
}

void GuiButtonBaseCtrl::onAction()
{
   if (!mActive)
      return;
   SimObjectUse use(this);
   // The state changes before the script is called, so onClick already sees the new value: a
   // toggle that was off reads "1".
   changeStateForAction();
   if (reportClick())
      Parent::onAction();
}

void GuiButtonBaseCtrl::onMessage(GuiControl* sender, S32 message)
{
   Parent::onMessage(sender, message);
   // The message number is the radio group. If A and B share group 2 and B is clicked, A receives
   // 2 from B and turns off, while buttons of other groups ignore it. Comparing with the sender
   // keeps the clicked button on if the message reaches it too.
   if (message == mRadioGroup && mButtonType == ButtonTypeRadio)
   {
      setUpdate();
      mStateOn = sender == this;
   }
}

// Runs the action directly, without the press and release, so there is no sound or mouse lock; an
// inactive button still ignores it.
ConsoleMethod(GuiButtonBaseCtrl, performClick, void, 2, 2) { object->onAction(); }
ConsoleMethod(GuiButtonBaseCtrl, setText, void, 3, 3) { object->setText(argv[2]); }
ConsoleMethod(GuiButtonBaseCtrl, setTextID, void, 3, 3) { object->setTextID(argv[2]); }
ConsoleMethod(GuiButtonBaseCtrl, getText, const char*, 2, 2) { return object->getText(); }
ConsoleMethod(GuiButtonBaseCtrl, setStateOn, void, 3, 3) { object->setStateOn(Platform::atob(argv[2])); }
