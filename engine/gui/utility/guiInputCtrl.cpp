/*
 * Turns raw input events into script calls while the control is awake. onWake takes the mouse and
 * first-responder status, onSleep gives both back, and onInputEvent returns true for the events it
 * consumes.
 */
#include "gui/utility/guiInputCtrl.h"

#include "console/console.h"
#include "console/simManager.h"
#include "gui/core/guiTypes.h"
#include "platform/event.h"
#include "platform/platformInput.h"
#include "sim/actionMap.h"

IMPLEMENT_CONOBJECT(GuiInputCtrl);

namespace
{
// Relies on the modifier key codes forming one unbroken range.
bool isModifierKey(U32 keyCode) { return keyCode >= KEY_LCONTROL && keyCode <= KEY_RSHIFT; }
} // namespace

bool GuiInputCtrl::onWake()
{
   // The fallback profile is set first so that the parent's wake already finds it.
   if (!mProfile)
      if (GuiControlProfile* profile = dynamic_cast<GuiControlProfile*>(Sim::findObject("GuiInputCtrlProfile")))
         mProfile = profile;
   if (!Parent::onWake())
      return false;
   mouseLock();
   setFirstResponder();
   return true;
}

void GuiInputCtrl::onSleep()
{
   Parent::onSleep();
   mouseUnlock();
   clearFirstResponder();
}

bool GuiInputCtrl::onInputEvent(const InputEvent& event)
{
   // A modifier's press fails this test and is returned unconsumed; only its release is reported,
   // further down.
   if (event.action == MakeAction &&
       (event.objectType == ButtonObject || event.objectType == PovObject ||
        (event.objectType == KeyObject && !isModifierKey(event.objectInstance))))
   {
      char device[ActionMap::DeviceNameSize];
      // An event whose device yields no name is left unconsumed.
      if (!ActionMap::getDeviceName(event.deviceType, event.deviceInstance, device))
         return false;
      if (isMethod("onInputEvent"))
         Con::executef(this, 4, "onInputEvent", device, ActionMap::getEventText(&event), "1");
      return true;
   }
   if (event.action == BreakAction && event.objectType == KeyObject && isModifierKey(event.objectInstance))
   {
      char key[ActionMap::KeyStringSize];
      if (ActionMap::getKeyString(event.objectInstance, key) && isMethod("onInputEvent"))
         Con::executef(this, 4, "onInputEvent", "keyboard", key, "0");
      return true;
   }
   return false;
}
