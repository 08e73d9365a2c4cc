// GuiBubbleTextCtrl: a text control whose click opens a bubble (a dialog holding a popup with a
// marked-up text control) showing its text at the click point. The control holds the mouse
// while the bubble is open, so the next click anywhere closes it.
#pragma once

#include "gui/controls/guiTextCtrl.h"

class GuiBubbleTextCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiBubbleTextCtrl);

   void onMouseDown(const GuiEvent& event) override;
   void onSleep() override;
   /// Closes the bubble and deletes its controls.
   void popBubble();

   bool isBubbleShown() const { return mBubbleShown; }
   GuiControl* getBubbleDialog() const { return mDialog; }
   GuiControl* getBubbleText() const { return mMLText; }

private:
   bool mBubbleShown = false;
   SimObjectPtr<GuiControl> mDialog;
   SimObjectPtr<GuiControl> mPopup;
   SimObjectPtr<GuiControl> mMLText;
};
