// GuiConsoleEditCtrl: the console's one-line input. A text edit that completes names at the
// cursor with Tab (Shift+Tab goes back through the candidates) and hands Page Up and Page Down
// to the first scroll control found among its parent's members (the log view beside it), so
// the log scrolls while the line keeps the focus. Return submits the line through the text
// edit's own handling ("AltCommand", "onReturn").
#pragma once

#include "gui/controls/guiTextEditCtrl.h"

class GuiScrollCtrl;

class GuiConsoleEditCtrl : public GuiTextEditCtrl
{
   typedef GuiTextEditCtrl Parent;

public:
   GuiConsoleEditCtrl();
   DECLARE_CONOBJECT(GuiConsoleEditCtrl);
   static void registerFields();

   bool onKeyDown(const GuiEvent& event) override;

   bool usesSiblingScroller() const { return mUseSiblingScroller; }

private:
   void completeAtCursor(bool forward);
   /// The cached sibling scroll control, else the first one found depth-first among the
   /// parent's members (cached); null when there is none.
   GuiScrollCtrl* findSiblingScroller();

   bool mUseSiblingScroller = true;
   SimObjectPtr<GuiScrollCtrl> mSiblingScroller;
};
