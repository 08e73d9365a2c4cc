// GuiMouseEventCtrl: an invisible area that reports every mouse event over it to script: the
// left and right buttons, moves, drags, enter and leave, each as a callback of the same name with
// the event's modifier bits, its canvas point and its click count. With lockMouse it holds the
// mouse while a button is down, so drags keep arriving after the pointer leaves it.
#pragma once

#include "gui/core/guiControl.h"

class GuiMouseEventCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiMouseEventCtrl);
   /// Also sets the "$EventModifier::" globals of the modifier bits.
   static void registerFields();

   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onRightMouseUp(const GuiEvent& event) override;
   void onRightMouseDragged(const GuiEvent& event) override;

private:
   /// Runs the callback (when script defines it) with modifiers, point and click count.
   void sendMouseEvent(const char* name, const GuiEvent& event);

   bool mLockMouse = false;
};
