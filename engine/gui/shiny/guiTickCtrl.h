// GuiTickCtrl: a control that is also a tickable, the base of controls that animate in fixed
// 32 ms ticks. Its own tick operations do nothing; subclasses override the ones they need.
// Script turns ticking on and off with setProcessTicks.
#pragma once

#include "core/tickable.h"
#include "gui/core/guiControl.h"

class GuiTickCtrl : public GuiControl, public ITickable
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiTickCtrl);

   void interpolateBetweenTicks(F32) override {}
   void processTick() override {}
   void advanceTime(F32) override {}
};
