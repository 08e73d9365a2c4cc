// GuiInputCtrl: captures the next key, button or hat press so that script can bind it (a
// key-binding dialog). While awake it holds the mouse and the keyboard focus and sees raw input
// events before any key translation: a press reports ("onInputEvent", device name, event text,
// "1"); the release of a lone modifier key reports it with "0", so a modifier alone can be bound.
#pragma once

#include "gui/core/guiControl.h"

class GuiInputCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiInputCtrl);

   bool onWake() override;
   void onSleep() override;
   bool onInputEvent(const InputEvent& event) override;
};
