// GuiMLTextEditCtrl: the multi-line editor of marked-up text. The user edits the raw text, tags
// included; the display is the laid-out result, rebuilt after every change. It adds a text
// cursor (drawn while it holds the keyboard focus), typing, deletion, the clipboard keys,
// cursor moves by character and by line, and an escape command. Links are not clickable here,
// and there is no keyboard selection: a selection comes from dragging the mouse.
//
// Typing fills the text up to "maxChars" - 1 characters. The awake editors share one count that
// attaches the system input method while any of them is awake.
#pragma once

#include "gui/controls/guiMLTextCtrl.h"

class GuiMLTextEditCtrl : public GuiMLTextCtrl
{
   typedef GuiMLTextCtrl Parent;

public:
   GuiMLTextEditCtrl();
   DECLARE_CONOBJECT(GuiMLTextEditCtrl);
   static void registerFields();

   /// Inserts what fits of count units at the position; a cursor at or after it moves on.
   void insertChars(const UTF16* text, U32 count, U32 position);
   /// Removes the units start..end-1; a cursor inside the range moves to its start.
   void deleteChars(U32 start, U32 end);
   /// Removes an active selection (both ends included) and puts the cursor at its start.
   void replaceSelection();

   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onSleep() override;
   void setFirstResponder() override;
   void onLoseFirstResponder() override;
   bool onKeyDown(const GuiEvent& event) override;

private:
   void handleDeleteKeys(const GuiEvent& event);
   void handleMoveKeys(const GuiEvent& event);
   /// Inserts one unit at the cursor after removing the selection.
   void typeUnit(UTF16 unit);
   void pasteClipboard();

   StringTableEntry mEscapeCommand;
   /// Awake marked-up editors; the input method is attached while there is one.
   static S32 sAwakeEditors;
};
