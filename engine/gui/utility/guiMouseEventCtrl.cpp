/*
 * Forwards GUI mouse events to script callbacks. The handlers funnel into sendMouseEvent(), which
 * turns the event into three text arguments and calls the script method with the handler's own
 * name. The button handlers also take or release the mouse lock around that call when mLockMouse
 * is set.
 */
#include "gui/utility/guiMouseEventCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "platform/event.h"

#include <cstdio>

IMPLEMENT_CONOBJECT(GuiMouseEventCtrl);

void GuiMouseEventCtrl::registerFields()
{
   Parent::registerFields();
   addField("lockMouse", TypeBool, Offset(mLockMouse, GuiMouseEventCtrl));

   // Script tests these masks against the callback's first argument. The combined entries OR the
   // left and right bits, so a bitwise AND with SHIFT is non-zero when either shift key is down.
   static const struct
   {
      const char* name;
      S32 bits;
   } sModifiers[] = {
      {"$EventModifier::LSHIFT", LShiftModifier},
      {"$EventModifier::RSHIFT", RShiftModifier},
      {"$EventModifier::SHIFT", LShiftModifier | RShiftModifier},
      {"$EventModifier::LCTRL", LCtrlModifier},
      {"$EventModifier::RCTRL", RCtrlModifier},
      {"$EventModifier::CTRL", LCtrlModifier | RCtrlModifier},
      {"$EventModifier::LALT", LAltModifier},
      {"$EventModifier::RALT", RAltModifier},
      {"$EventModifier::ALT", LAltModifier | RAltModifier},
   };
   for (const auto& modifier : sModifiers)
      Con::setIntVariable(modifier.name, modifier.bits);
}

void GuiMouseEventCtrl::sendMouseEvent(const char* name, const GuiEvent& event)
{
   // Moves and drags can arrive often, so an event that script does not handle ends here, before
   // any formatting.
   if (!isMethod(name))
      return;
   char modifiers[16];
   // Two S32 values of up to 11 characters, a space and the terminator need 24 bytes. A point at x
   // 120, y 45 arrives as "120 45".
   char point[32];
   char clicks[16];
   std::snprintf(modifiers, sizeof(modifiers), "%d", S32(event.modifier));
   std::snprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
   std::snprintf(clicks, sizeof(clicks), "%d", S32(event.mouseClickCount));
   // The count of 4 covers the callback name and its three arguments.
   Con::executef(this, 4, name, modifiers, point, clicks);
}

void GuiMouseEventCtrl::onMouseDown(const GuiEvent& event)
{
   // The lock changes before the callback, so script already runs with the mouse held, or released
   // in the case of onMouseUp().
   if (mLockMouse)
      mouseLock();
   sendMouseEvent("onMouseDown", event);
}

void GuiMouseEventCtrl::onMouseUp(const GuiEvent& event)
{
   if (mLockMouse)
      mouseUnlock();
   sendMouseEvent("onMouseUp", event);
}

void GuiMouseEventCtrl::onMouseMove(const GuiEvent& event) { sendMouseEvent("onMouseMove", event); }

void GuiMouseEventCtrl::onMouseDragged(const GuiEvent& event) { sendMouseEvent("onMouseDragged", event); }

void GuiMouseEventCtrl::onMouseEnter(const GuiEvent& event) { sendMouseEvent("onMouseEnter", event); }

void GuiMouseEventCtrl::onMouseLeave(const GuiEvent& event) { sendMouseEvent("onMouseLeave", event); }

void GuiMouseEventCtrl::onRightMouseDown(const GuiEvent& event)
{
   if (mLockMouse)
      mouseLock();
   sendMouseEvent("onRightMouseDown", event);
}

void GuiMouseEventCtrl::onRightMouseUp(const GuiEvent& event)
{
   if (mLockMouse)
      mouseUnlock();
   sendMouseEvent("onRightMouseUp", event);
}

void GuiMouseEventCtrl::onRightMouseDragged(const GuiEvent& event) { sendMouseEvent("onRightMouseDragged", event); }
