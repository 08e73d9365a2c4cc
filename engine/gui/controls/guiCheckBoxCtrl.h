// GuiCheckBoxCtrl: a toggle button drawn as a box image from its profile's bitmap array (0 off,
// 1 on, 2 off pressed or inactive, 3 on pressed) followed by its caption. With
// "useInactiveState" it has a third state, inactive, and a click cycles inactive, on, off.
// GuiRadioCtrl is the same box acting as a radio button of its sibling group.
#pragma once

#include "gui/controls/guiButtonBaseCtrl.h"

class GuiCheckBoxCtrl : public GuiButtonBaseCtrl
{
   typedef GuiButtonBaseCtrl Parent;

public:
   GuiCheckBoxCtrl();
   DECLARE_CONOBJECT(GuiCheckBoxCtrl);
   static void registerFields();

   /// Negative makes the box inactive (with "useInactiveState"), positive on, zero off.
   void setStateValue(S32 value);

   bool onWake() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   const char* getScriptValue() override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onAction() override;

protected:
   bool mUseInactiveState = false;
};

class GuiRadioCtrl : public GuiCheckBoxCtrl
{
   typedef GuiCheckBoxCtrl Parent;

public:
   GuiRadioCtrl();
   DECLARE_CONOBJECT(GuiRadioCtrl);
};
