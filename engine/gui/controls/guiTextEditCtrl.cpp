#include "gui/controls/guiTextEditCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/unicode.h"
#include "dgl/gFont.h"
#include "gui/controls/guiDeniedSound.h"
#include "gui/core/guiCanvas.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(GuiTextEditCtrl);

S32 GuiTextEditCtrl::sAwakeCount = 0;

namespace
{
bool shiftHeld(const GuiEvent& event) { return (event.modifier & (LShiftModifier | RShiftModifier)) != 0; }
bool ctrlHeld(const GuiEvent& event) { return (event.modifier & (LCtrlModifier | RCtrlModifier)) != 0; }

/// The same key without modifiers, for the Ctrl letters that stand for plain keys.
GuiEvent plainKey(const GuiEvent& event, U8 keyCode)
{
   GuiEvent plain = event;
   plain.modifier = 0;
   plain.keyCode = keyCode;
   return plain;
}

bool sameUnits(const StringBuffer& a, const StringBuffer& b)
{
   return a.length() == b.length() && Platform::memcmp(a.getPtr(), b.getPtr(), a.length() * sizeof(UTF16)) == 0;
}
} // namespace

GuiTextEditCtrl::GuiTextEditCtrl()
    : mValidateCommand(StringTable->insert("")), mEscapeCommand(StringTable->insert("")),
      mPasswordMask(StringTable->insert("*"))
{
   mActive = true;
   mDeniedSound = GuiDeniedSound::findDefault();
}

bool GuiTextEditCtrl::setDeniedSoundField(ConsoleObject* object, const char* data)
{
   GuiDeniedSound::set(static_cast<GuiTextEditCtrl*>(object)->mDeniedSound, data, "GuiTextEditCtrl");
   return false;
}

const char* GuiTextEditCtrl::getDeniedSoundField(ConsoleObject* object, const char*)
{
   return GuiDeniedSound::get(static_cast<GuiTextEditCtrl*>(object)->mDeniedSound);
}

void GuiTextEditCtrl::playDeniedSound()
{
   GuiDeniedSound::play(mDeniedSound);
}

void GuiTextEditCtrl::registerFields()
{
   Parent::registerFields();
   addField("validate", TypeString, Offset(mValidateCommand, GuiTextEditCtrl));
   addField("escapeCommand", TypeString, Offset(mEscapeCommand, GuiTextEditCtrl));
   addField("historySize", TypeS32, Offset(mHistorySize, GuiTextEditCtrl));
   addField("password", TypeBool, Offset(mPassword, GuiTextEditCtrl));
   addField("tabComplete", TypeBool, Offset(mTabComplete, GuiTextEditCtrl));
   addProtectedField("deniedSound", TypeAudioProfilePtr, Offset(mDeniedSoundSlot, GuiTextEditCtrl), &setDeniedSoundField,
                     &getDeniedSoundField);
   addField("sinkAllKeyEvents", TypeBool, Offset(mSinkAllKeyEvents, GuiTextEditCtrl));
   addField("passwordMask", TypeString, Offset(mPasswordMask, GuiTextEditCtrl));
}

bool GuiTextEditCtrl::onAdd()
{
   if (!Parent::onAdd())
      return false;
   mHistoryLines.setSize(U32(getMax(mHistorySize, 0)));
   setText(mTextBuffer);
   return true;
}

void GuiTextEditCtrl::onFieldModified(const char* slotName)
{
   if (Platform::stricmp(slotName, "text") == 0)
      setText(mTextBuffer);
}

void GuiTextEditCtrl::setText(const char* text)
{
   if (text && *text)
      Parent::setText(text);
   mTextBuffer16.set(reinterpret_cast<const UTF8*>(text ? text : ""));
   mCursorPos = S32(mTextBuffer16.length());
}

void GuiTextEditCtrl::setText16(const UTF16* text)
{
   if (text && *text)
   {
      UTF8* text8 = createUTF8string(text);
      Parent::setText(reinterpret_cast<const char*>(text8));
      delete[] text8;
      mTextBuffer16.set(text);
   }
   else
   {
      Parent::setText("");
      mTextBuffer16.set(reinterpret_cast<const UTF8*>(""));
   }
   mCursorPos = S32(mTextBuffer16.length());
}

const char* GuiTextEditCtrl::getFieldText()
{
   return mPassword ? Parent::getFieldText() : reinterpret_cast<const char*>(mTextBuffer16.getPtr8());
}

const char* GuiTextEditCtrl::getScriptValue()
{
   return StringTable->insert(reinterpret_cast<const char*>(mTextBuffer16.getPtr8()));
}

void GuiTextEditCtrl::setScriptValue(const char* value)
{
   mTextBuffer16.set(reinterpret_cast<const UTF8*>(value ? value : ""));
   mCursorPos = S32(mTextBuffer16.length());
}

void GuiTextEditCtrl::setCursorPos(S32 position)
{
   const S32 clamped = mClamp(position, 0, S32(mTextBuffer16.length()));
   if (clamped == mCursorPos)
      return;
   mCursorPos = clamped;
   setUpdate();
}

void GuiTextEditCtrl::selectAllText()
{
   mBlockStart = 0;
   mBlockEnd = S32(mTextBuffer16.length());
   setUpdate();
}

void GuiTextEditCtrl::evaluateWithThisControl(StringTableEntry script)
{
   if (!script || !*script)
      return;
   Con::setIntVariable("$ThisControl", S32(getId()));
   Con::evaluate(script, false);
}

void GuiTextEditCtrl::execConsoleCallback()
{
   SimObjectUse use(this);
   evaluateWithThisControl(mConsoleCommand);
   if (isRegistered() && mConsoleVariable && *mConsoleVariable)
      setVariable(reinterpret_cast<const char*>(mTextBuffer16.getPtr8()));
}

void GuiTextEditCtrl::forceValidateText() { evaluateWithThisControl(mValidateCommand); }

void GuiTextEditCtrl::saveUndoState()
{
   mUndoBuffer.set(mTextBuffer16);
   mUndoBlockStart = mBlockStart;
   mUndoBlockEnd = mBlockEnd;
   mUndoCursorPos = mCursorPos;
}

void GuiTextEditCtrl::onUndo()
{
   StringBuffer text(mTextBuffer16);
   mTextBuffer16.set(mUndoBuffer);
   mUndoBuffer.set(text);
   std::swap(mBlockStart, mUndoBlockStart);
   std::swap(mBlockEnd, mUndoBlockEnd);
   std::swap(mCursorPos, mUndoCursorPos);
}

bool GuiTextEditCtrl::deleteSelection()
{
   if (mBlockEnd <= 0)
      return false;
   mTextBuffer16.cut(U32(mBlockStart), U32(mBlockEnd - mBlockStart));
   mCursorPos = mBlockStart;
   clearSelection();
   return true;
}

void GuiTextEditCtrl::copyToClipboard(bool cut)
{
   if (mPassword || mBlockEnd <= 0)
      return;
   saveUndoState();
   UTF8* selected = mTextBuffer16.createSubstring8(U32(mBlockStart), U32(mBlockEnd - mBlockStart));
   Platform::setClipboard(reinterpret_cast<const char*>(selected));
   delete[] selected;
   if (cut)
      deleteSelection();
   clearSelection();
}

void GuiTextEditCtrl::pasteFromClipboard()
{
   const char* clip = Platform::getClipboard();
   if (!clip || !*clip)
      return;
   saveUndoState();
   deleteSelection();
   StringBuffer pasted(reinterpret_cast<const UTF8*>(clip));
   const S32 room = getMax(mMaxLength - S32(mTextBuffer16.length()), 0);
   const U32 count = getMin(pasted.length(), U32(room));
   if (count == 0)
      return;
   mTextBuffer16.insert(U32(mCursorPos), pasted.getPtr(), count);
   mCursorPos += S32(count);
}

void GuiTextEditCtrl::updateHistory(const StringBuffer& text, bool moveIndex)
{
   const S32 capacity = S32(mHistoryLines.size());
   if (text.length() == 0 || capacity == 0)
      return;
   if (mHistoryLast < 0 || !sameUnits(text, mHistoryLines[U32(mHistoryLast)]))
   {
      if (mHistoryLast == capacity - 1)
      {
         // Full: the oldest line's buffer moves to the end and takes the new text.
         StringBuffer oldest(mHistoryLines[0]);
         mHistoryLines.erase(U32(0));
         mHistoryLines.push_back(oldest);
         if (mHistoryIndex > 0)
            mHistoryIndex--;
      }
      else
         mHistoryLast++;
      mHistoryLines[U32(mHistoryLast)] = text.substring(0, HistoryLineUnits);
   }
   if (moveIndex)
      mHistoryIndex = mHistoryLast + 1;
}

void GuiTextEditCtrl::historyBack()
{
   if (mHistoryDirty)
   {
      updateHistory(mTextBuffer16, false);
      mHistoryDirty = false;
   }
   mHistoryIndex--;
   if (mHistoryIndex < 0)
      mHistoryIndex = 0;
   else if (mHistoryIndex <= mHistoryLast)
      setText16(mHistoryLines[U32(mHistoryIndex)].getPtr());
}

void GuiTextEditCtrl::historyForward()
{
   if (mHistoryDirty)
   {
      updateHistory(mTextBuffer16, false);
      mHistoryDirty = false;
   }
   mHistoryIndex++;
   if (mHistoryIndex > mHistoryLast)
   {
      mHistoryIndex = mHistoryLast + 1;
      setText("");
   }
   else
      setText16(mHistoryLines[U32(mHistoryIndex)].getPtr());
}

bool GuiTextEditCtrl::deleteKey(bool backwards)
{
   saveUndoState();
   if (!deleteSelection())
   {
      if (backwards ? mCursorPos <= 0 : mCursorPos >= S32(mTextBuffer16.length()))
         return true;
      if (backwards)
         mCursorPos--;
      mTextBuffer16.cut(U32(mCursorPos), 1);
   }
   mHistoryDirty = true;
   execConsoleCallback();
   return true;
}

void GuiTextEditCtrl::clearText()
{
   saveUndoState();
   mTextBuffer16.set(reinterpret_cast<const UTF8*>(""));
   mCursorPos = 0;
   clearSelection();
   execConsoleCallback();
}

void GuiTextEditCtrl::insertCharacter(UTF16 character)
{
   GuiControlProfile* profile = mProfile;
   if (profile && profile->mNumbersOnly)
   {
      const bool digit = character >= '0' && character <= '9';
      const bool minus = character == '-' && mCursorPos == 0 &&
                         !(mInsertMode && mTextBuffer16.getChar(0) == '-');
      if (!digit && !minus)
      {
         playDeniedSound();
         return;
      }
   }
   saveUndoState();
   deleteSelection();
   const S32 length = S32(mTextBuffer16.length());
   const bool room = mInsertMode ? length < mMaxLength : mCursorPos < mMaxLength;
   if (!room)
      playDeniedSound();
   else
   {
      if (!mInsertMode && mCursorPos < length)
         mTextBuffer16.cut(U32(mCursorPos), 1);
      mTextBuffer16.insert(U32(mCursorPos), &character, 1);
      mCursorPos++;
   }
   mHistoryDirty = true;
   execConsoleCallback();
}

void GuiTextEditCtrl::callTabComplete(bool backwards)
{
   Con::executef(this, 2, "onTabComplete", backwards ? "1" : "0");
}

bool GuiTextEditCtrl::handleReturn()
{
   SimObjectUse use(this);
   GuiControlProfile* profile = mProfile;
   const bool returnTab = profile && profile->mReturnTab;
   if (returnTab)
   {
      onLoseFirstResponder();
      if (!isRegistered())
         return true;
   }
   updateHistory(mTextBuffer16, true);
   mHistoryDirty = false;
   evaluateWithThisControl(mAltConsoleCommand);
   if (isRegistered() && isMethod("onReturn"))
      Con::executef(this, 1, "onReturn");
   if (isRegistered() && returnTab)
      if (GuiCanvas* root = getRoot())
         root->tabNext();
   return true;
}

bool GuiTextEditCtrl::handleOtherKey(const GuiEvent& event)
{
   switch (event.keyCode)
   {
   case KEY_TAB:
      if (mTabComplete)
      {
         callTabComplete(false);
         return true;
      }
      return Parent::onKeyDown(event);
   case KEY_ESCAPE:
   case KEY_UP:
   case KEY_DOWN:
      return Parent::onKeyDown(event);
   default:
      break;
   }
   if (event.ascii != 0 && !mFont.isNull() && mFont->isValidChar(event.ascii))
   {
      insertCharacter(event.ascii);
      return true;
   }
   return mSinkAllKeyEvents || Parent::onKeyDown(event);
}

bool GuiTextEditCtrl::handleShiftKey(const GuiEvent& event)
{
   const S32 length = S32(mTextBuffer16.length());
   switch (event.keyCode)
   {
   case KEY_TAB:
      if (!mTabComplete)
         break;
      callTabComplete(true);
      return true;
   case KEY_END:
      mBlockStart = mCursorPos;
      mBlockEnd = length;
      mCursorPos = length;
      return true;
   case KEY_HOME:
      mBlockStart = 0;
      mBlockEnd = mCursorPos;
      mCursorPos = 0;
      return true;
   case KEY_LEFT:
      if (mCursorPos > 0 && length > 0)
      {
         if (mCursorPos == mBlockEnd)
         {
            mCursorPos--;
            mBlockEnd--;
            if (mBlockEnd == mBlockStart)
               clearSelection();
         }
         else
         {
            const S32 oldCursor = mCursorPos--;
            mBlockStart = mCursorPos;
            if (mBlockEnd <= 0)
               mBlockEnd = oldCursor;
         }
      }
      return true;
   case KEY_RIGHT:
      if (mCursorPos < length)
      {
         if (mCursorPos == mBlockStart && mBlockEnd > 0)
         {
            mCursorPos++;
            mBlockStart++;
            if (mBlockStart == mBlockEnd)
               clearSelection();
         }
         else
         {
            if (mBlockEnd <= 0)
               mBlockStart = mBlockEnd = mCursorPos;
            mBlockEnd++;
            mCursorPos++;
         }
      }
      return true;
   default:
      break;
   }
   return handleOtherKey(event);
}

bool GuiTextEditCtrl::handleCtrlKey(const GuiEvent& event)
{
   switch (event.keyCode)
   {
   case KEY_DELETE:
   case KEY_U:
      clearText();
      return true;
   case KEY_A: return handlePlainKey(plainKey(event, KEY_HOME));
   case KEY_E: return handlePlainKey(plainKey(event, KEY_END));
   case KEY_B: return handlePlainKey(plainKey(event, KEY_LEFT));
   case KEY_F: return handlePlainKey(plainKey(event, KEY_RIGHT));
   case KEY_D: return handlePlainKey(plainKey(event, KEY_DELETE));
   case KEY_N: return handlePlainKey(plainKey(event, KEY_DOWN));
   case KEY_P: return handlePlainKey(plainKey(event, KEY_UP));
   case KEY_C:
      copyToClipboard(false);
      return true;
   case KEY_X:
      copyToClipboard(true);
      return true;
   case KEY_V:
      pasteFromClipboard();
      execConsoleCallback();
      return true;
   case KEY_Z:
      // Undo would fight the selection a drag is making; it waits for the button's release.
      if (!mDragHit)
         onUndo();
      return true;
   default:
      return handleOtherKey(event);
   }
}

bool GuiTextEditCtrl::handlePlainKey(const GuiEvent& event)
{
   const S32 length = S32(mTextBuffer16.length());
   switch (event.keyCode)
   {
   case KEY_RETURN:
   case KEY_NUMPADENTER:
      return handleReturn();
   case KEY_ESCAPE:
      if (mEscapeCommand && *mEscapeCommand)
      {
         Con::evaluate(mEscapeCommand, false);
         return true;
      }
      return Parent::onKeyDown(event);
   case KEY_END:
   case KEY_HOME:
      mCursorPos = event.keyCode == KEY_END ? length : 0;
      clearSelection();
      return true;
   case KEY_LEFT:
   case KEY_RIGHT:
      clearSelection();
      mCursorPos = mClamp(mCursorPos + (event.keyCode == KEY_LEFT ? -1 : 1), 0, length);
      return true;
   case KEY_UP:
      historyBack();
      return true;
   case KEY_DOWN:
      historyForward();
      return true;
   case KEY_INSERT:
      mInsertMode = !mInsertMode;
      return true;
   case KEY_DELETE:
      return deleteKey(false);
   default:
      return handleOtherKey(event);
   }
}

bool GuiTextEditCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mActive)
      return false;
   SimObjectUse use(this);
   setUpdate();
   if (event.keyCode == KEY_BACKSPACE)
      return deleteKey(true);
   if (shiftHeld(event))
      return handleShiftKey(event);
   if (ctrlHeld(event))
      return handleCtrlKey(event);
   return handlePlainKey(event);
}
