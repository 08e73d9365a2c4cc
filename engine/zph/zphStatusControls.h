// The kit's click-through status controls: zphStatusBox, a bitmap that tells script when it is
// pressed ("onMouseDown"); zphStatusLabel, a marked-up text that hands presses to its parent (a
// status box under it gets them); and zphEventCatchAll, a transparent control that hands every
// mouse event to the 3D view it lies on, so the view still gets the clicks that land on HUD
// pieces over it.
#pragma once

#include "gui/controls/guiBitmapCtrl.h"
#include "gui/controls/guiMLTextCtrl.h"

class zphStatusBox : public GuiBitmapCtrl
{
   typedef GuiBitmapCtrl Parent;

public:
   DECLARE_CONOBJECT(zphStatusBox);
   void onMouseDown(const GuiEvent& event) override;
};

class zphStatusLabel : public GuiMLTextCtrl
{
   typedef GuiMLTextCtrl Parent;

public:
   DECLARE_CONOBJECT(zphStatusLabel);
   void onMouseDown(const GuiEvent& event) override;
};

class zphEventCatchAll : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(zphEventCatchAll);

   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   /// The view's answer; false without a view beneath.
   bool onMouseWheelUp(const GuiEvent& event) override;
   bool onMouseWheelDown(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onRightMouseUp(const GuiEvent& event) override;
   void onRightMouseDragged(const GuiEvent& event) override;

private:
   /// The parent when it is a 3D view, else null.
   GuiControl* view() const;
};
