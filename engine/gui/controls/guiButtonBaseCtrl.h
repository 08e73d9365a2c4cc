// GuiButtonBaseCtrl: what every clickable button shares. A caption, one of three types (push,
// toggle, radio), the pressed and hover states driven by the mouse, the keyboard and the
// accelerator key, the link to a script variable and the "onClick" / "onRightClick" callbacks.
// A button acts on release: a press sets the depressed state, a release while still depressed
// runs the action. Radio buttons form groups among siblings by group number; the clicked one
// tells its siblings and every other member of its group turns itself off.
#pragma once

#include "gui/core/guiControl.h"

class GuiButtonBaseCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum ButtonType
   {
      ButtonTypePush,
      ButtonTypeCheck,
      ButtonTypeRadio,
   };

   GuiButtonBaseCtrl();
   DECLARE_CONOBJECT(GuiButtonBaseCtrl);
   static void registerFields();

   void setText(const char* text);
   /// The global of that name read as a string id; -1 or a missing global changes nothing.
   void setTextID(const char* variableName);
   void setTextID(S32 id);
   const char* getText() const { return mButtonText; }
   virtual void setStateOn(bool on);
   bool getStateOn() const { return mStateOn; }
   bool isDepressed() const { return mDepressed; }

   bool onWake() override;
   const char* getScriptValue() override;
   void setScriptValue(const char* value) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRightMouseUp(const GuiEvent& event) override;
   void acceleratorKeyPress(U32 index) override;
   void acceleratorKeyRelease(U32 index) override;
   bool onKeyDown(const GuiEvent& event) override;
   bool onKeyUp(const GuiEvent& event) override;
   void onAction() override;
   void onMessage(GuiControl* sender, S32 message) override;

protected:
   /// The press and release of the left button, without the activity check.
   void pressButton();
   void releaseButton();
   /// The type's own state change of a click (toggle flips, radio turns on and tells its group).
   void changeStateForAction();
   /// Redraw and "onClick" when defined; false when the script deleted the button.
   bool reportClick();

   StringTableEntry mButtonText;
   StringTableEntry mButtonTextID;
   S32 mRadioGroup = -1;
   S32 mButtonType = ButtonTypePush;
   bool mDepressed = false;
   bool mMouseOver = false;
   bool mStateOn = false;
};
