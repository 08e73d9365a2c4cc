/*
 * Routes mouse events from HUD pieces to script or to the control they lie on. The box turns a
 * press into a script call, the label forwards it to its parent, and the catch-all looks up its
 * parent on each event and calls the same handler there if that is a 3D view. Nothing is stored
 * between events.
 */
#include "zph/zphStatusControls.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "gui/core/guiTSControl.h"

IMPLEMENT_CONOBJECT(zphStatusBox);
IMPLEMENT_CONOBJECT(zphStatusLabel);
IMPLEMENT_CONOBJECT(zphEventCatchAll);

// Script gets the call without the event, so it learns of the press but not its position or
// modifiers.
void zphStatusBox::onMouseDown(const GuiEvent&) { Con::executef(this, 1, "onMouseDown"); }

void zphStatusLabel::onMouseDown(const GuiEvent& event)
{
   if (GuiControl* parent = getParent())
      parent->onMouseDown(event);
}

GuiControl* zphEventCatchAll::view() const
{
   // The cast also gives null for a control without a parent, so callers need just one test.
   return dynamic_cast<GuiTSCtrl*>(getParent());
}

// Each handler hands the same event to the view beneath, when there is one.
#define ZPH_PASS_TO_VIEW(handler)                                                                          \
   void zphEventCatchAll::handler(const GuiEvent& event)                                                   \
   {                                                                                                       \
      if (GuiControl* target = view())                                                                     \
         target->handler(event);                                                                           \
   }

ZPH_PASS_TO_VIEW(onMouseUp)
ZPH_PASS_TO_VIEW(onMouseDown)
ZPH_PASS_TO_VIEW(onMouseMove)
ZPH_PASS_TO_VIEW(onMouseDragged)
ZPH_PASS_TO_VIEW(onMouseEnter)
ZPH_PASS_TO_VIEW(onMouseLeave)
ZPH_PASS_TO_VIEW(onRightMouseDown)
ZPH_PASS_TO_VIEW(onRightMouseUp)
ZPH_PASS_TO_VIEW(onRightMouseDragged)
#undef ZPH_PASS_TO_VIEW

bool zphEventCatchAll::onMouseWheelUp(const GuiEvent& event)
{
   // Written out rather than made by the macro, because the wheel handlers must return whether the
   // event was used.
   GuiControl* target = view();
   return target && target->onMouseWheelUp(event);
}

bool zphEventCatchAll::onMouseWheelDown(const GuiEvent& event)
{
   GuiControl* target = view();
   return target && target->onMouseWheelDown(event);
}

// The optional features of this build of the kit, as scripts ask for them: fixed answers.
ConsoleFunction(zphUseSFXAudio, bool, 1, 1) { return false; }
// Scripts may choose their code path by these answers, so changing one changes what they do.
ConsoleFunction(zphVHNSupportEnabled, bool, 1, 1) { return true; }
ConsoleFunction(zphLegacyLighting, bool, 1, 1) { return false; }
