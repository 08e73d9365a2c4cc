// GuiTextEditCtrl: the single-line text editor. It keeps its text as UTF-16 units with a
// cursor, a half-open selection (blockStart, blockEnd; blockEnd 0 means none), a one-level undo
// that swaps with the current state, a history of entered lines browsed with Up and Down, the
// clipboard (UTF-8), insert and overwrite modes, a password display and a digits-only mode.
// Script sees UTF-8: "Command" runs after every change, "AltCommand" and "onReturn" on Return,
// "validate" and "onValidate" when the focus leaves.
//
// guiTextEditCtrl.cpp holds the editing model and the keys; guiTextEditCtrlDisplay.cpp the
// drawing with horizontal scrolling, the mouse, the focus and the script methods.
//
// Every script the editor runs may delete it: code that goes on afterwards holds a use of the
// editor and checks isRegistered first.
#pragma once

#include "audio/audioDataBlock.h"
#include "core/stringBuffer.h"
#include "gui/controls/guiTextCtrl.h"

class GuiTextEditCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   /// Units a history line keeps.
   static const U32 HistoryLineUnits = 1024;
   /// Result of the hit test for points left and right of the editor.
   enum HitResult
   {
      HitBeforeText = -1,
      HitAfterText = -2,
   };

   GuiTextEditCtrl();
   DECLARE_CONOBJECT(GuiTextEditCtrl);
   static void registerFields();

   /// Sets label and edited text from UTF-16; the cursor moves to the end.
   virtual void setText16(const UTF16* text);
   /// Draws the text, selection and cursor into the rectangle (canvas coordinates).
   virtual void drawText(const RectI& drawRect, bool hasFocus);

   void setText(const char* text) override;
   bool onAdd() override;
   void onFieldModified(const char* slotName) override;
   void getCursor(GuiCursor*& cursor, bool& showCursor, const GuiEvent& event) override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   const char* getScriptValue() override;
   void setScriptValue(const char* value) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void setFirstResponder() override;
   void onLoseFirstResponder() override;
   bool onKeyDown(const GuiEvent& event) override;

   /// Clamped to 0..length; redraws when it moves.
   void setCursorPos(S32 position);
   void selectAllText();
   /// Evaluates "Command" with $ThisControl set, then writes the text to "Variable".
   void execConsoleCallback();
   /// Evaluates "validate" with $ThisControl set.
   void forceValidateText();

   S32 getCursorPos() const { return mCursorPos; }
   S32 getBlockStart() const { return mBlockStart; }
   S32 getBlockEnd() const { return mBlockEnd; }
   bool isInsertMode() const { return mInsertMode; }
   bool isCursorOn() const { return mCursorOn; }
   bool hasDragHit() const { return mDragHit; }
   const Point2I& getTextDrawOffset() const { return mTextDrawOffset; }
   /// The edited text as UTF-8; valid until the next change.
   const UTF8* getText8() { return mTextBuffer16.getPtr8(); }
   const StringBuffer& getTextBuffer() const { return mTextBuffer16; }
   /// Lines kept, oldest first.
   U32 getHistoryCount() const { return U32(mHistoryLast + 1); }
   const StringBuffer& getHistoryLine(U32 index) const { return mHistoryLines[index]; }

   /// Editor position under a canvas point: a unit index, HitBeforeText or HitAfterText.
   S32 hitTest(const Point2I& canvasPoint);
   /// Editors awake in the process; the input method is on while there is one.
   static S32 getAwakeCount() { return sAwakeCount; }

protected:
   /// The edited text, so that a saved screen keeps what was typed; a password editor's field
   /// keeps reading the label, and what was typed into it is never written out.
   const char* getFieldText() override;
   void saveUndoState();
   void onUndo();
   /// Copies the selection to the clipboard; a cut removes it. Nothing in password mode.
   void copyToClipboard(bool cut);
   void pasteFromClipboard();
   /// Stores a non-empty text as the newest history line unless it equals it.
   void updateHistory(const StringBuffer& text, bool moveIndex);
   void historyBack();
   void historyForward();
   /// Removes the selection and puts the cursor at its start; false without one.
   bool deleteSelection();
   void clearSelection() { mBlockStart = mBlockEnd = 0; }
   /// Backspace (before the cursor) or Delete (at the cursor).
   bool deleteKey(bool backwards);
   void clearText();
   void insertCharacter(UTF16 character);
   bool handleReturn();
   /// The Tab, Escape, Up, Down and character fall-through of the key handling.
   bool handleOtherKey(const GuiEvent& event);
   bool handleShiftKey(const GuiEvent& event);
   bool handleCtrlKey(const GuiEvent& event);
   bool handlePlainKey(const GuiEvent& event);
   void callTabComplete(bool backwards);
   /// Sets $ThisControl and evaluates the script text when it is not empty.
   void evaluateWithThisControl(StringTableEntry script);
   /// Plays "deniedSound" for a refused key; nothing without one.
   void playDeniedSound();
   /// The text as drawn: a copy, or the mask once per unit in password mode; unitsPerChar
   /// tells how many display units each text unit became.
   StringBuffer displayText(U32& unitsPerChar) const;
   /// Advance of one unit as the hit test measures it; 0 for a glyph the font lacks.
   S32 unitAdvance(UTF16 unit);

   StringBuffer mTextBuffer16;
   StringTableEntry mValidateCommand;
   StringTableEntry mEscapeCommand;
   /// Kept as a safe pointer: a deleted profile reads as none.
   SimObjectPtr<AudioProfile> mDeniedSound;
   /// The "deniedSound" field's own slot. It stays null: the field's setter and getter go
   /// through mDeniedSound, and code that reads or copies field slots directly finds no
   /// pointer that could outlive its profile.
   AudioProfile* mDeniedSoundSlot = nullptr;
   S32 mBlinkFrames = 0;
   U32 mBlinkTime = 0;
   bool mCursorOn = false;
   SimObjectPtr<GuiCursor> mEditCursor;
   bool mEditCursorLookedUp = false;
   bool mInsertMode = true;
   S32 mMouseDownPos = 0;
   Point2I mTextDrawOffset;
   bool mResetTextOffset = true;
   bool mDragHit = false;
   bool mTabComplete = false;
   S32 mScrollDir = 0;
   StringBuffer mUndoBuffer;
   S32 mUndoBlockStart = 0;
   S32 mUndoBlockEnd = 0;
   S32 mUndoCursorPos = 0;
   S32 mBlockStart = 0;
   S32 mBlockEnd = 0;
   S32 mCursorPos = 0;
   bool mHistoryDirty = false;
   S32 mHistoryLast = -1;
   S32 mHistoryIndex = 0;
   S32 mHistorySize = 0;
   bool mPassword = false;
   StringTableEntry mPasswordMask;
   bool mSinkAllKeyEvents = false;
   /// Allocated at add with "historySize" lines; its size is the history's capacity.
   Vector<StringBuffer> mHistoryLines;

   /// Whether this editor is among sAwakeCount.
   bool mCountedAwake = false;
   static S32 sAwakeCount;

private:
   static bool setDeniedSoundField(ConsoleObject* object, const char* data);
   static const char* getDeniedSoundField(ConsoleObject* object, const char* data);
};
