/*
 * Turns key events into edits of the raw text buffer and leaves layout and display to the parent
 * control. onKeyDown sorts keys by modifier into clipboard actions, deletions, cursor moves and
 * typed characters; text changes pass through insertChars or deleteChars, which mark the text
 * dirty. Cursor and selection are unit indexes into that buffer, and the selection's end is
 * inclusive while deleteChars takes an exclusive end. Cursor moves depend on laid-out lines, so
 * they reflow a dirty text first.
 */
#include "gui/controls/guiMLTextEditCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/stringBuffer.h"
#include "dgl/dgl.h"
#include "gui/controls/guiDeniedSound.h"
#include "math/mMathFn.h"
#include "platform/event.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"

IMPLEMENT_CONOBJECT(GuiMLTextEditCtrl);

S32 GuiMLTextEditCtrl::sAwakeEditors = 0;

namespace
{
const U8 ShiftModifiers = LShiftModifier | RShiftModifier;
const U8 CtrlModifiers = LCtrlModifier | RCtrlModifier;
} // namespace

GuiMLTextEditCtrl::GuiMLTextEditCtrl() : mEscapeCommand(StringTable->insert(""))
{
   mIsEditCtrl = true;
   mActive = true;
   mVertMoveAnchorValid = false;
}

void GuiMLTextEditCtrl::registerFields()
{
   Parent::registerFields();
   addField("escapeCommand", TypeString, Offset(mEscapeCommand, GuiMLTextEditCtrl));
}

void GuiMLTextEditCtrl::insertChars(const UTF16* text, U32 count, U32 position)
{
   U32 room = count;
   if (mMaxBufferSize > 0)
   {
      // One place of the limit stays unused: with a limit of 10 and 7 units held, left is 2, so a
      // paste of 5 inserts its first 2 units. The signed 64-bit sum lets a text already over the
      // limit give a negative value, raised to 0, instead of wrapping. A limit of 0 or less means
      // no limit.
      const S64 left = S64(mMaxBufferSize) - (S64(mTextBuffer.length()) + 1);
      if (left < S64(count))
         room = U32(getMax<S64>(left, 0));
   }
   if (room == 0)
   {
      // The sound is for an insertion that is refused whole; one that is cut short stays silent.
      if (count > 0)
         GuiDeniedSound::play(mDeniedSound);
      return;
   }
   mTextBuffer.insert(position, text, room);
   if (mCursorPosition >= S32(position))
      mCursorPosition += S32(room);
   mDirty = true;
}

void GuiMLTextEditCtrl::deleteChars(U32 start, U32 end)
{
   mTextBuffer.cut(start, end - start);
   // A cursor at or past the end is not shifted here, so the callers place it themselves:
   // backspace steps it back by one and replaceSelection sets it to the start.
   if (mCursorPosition > S32(start) && mCursorPosition < S32(end))
      mCursorPosition = S32(start);
   mDirty = true;
}

void GuiMLTextEditCtrl::replaceSelection()
{
   if (!mSelectionActive)
      return;
   mSelectionActive = false;
   // The inclusive end becomes exclusive: a selection from 3 to 5 removes units 3, 4 and 5.
   deleteChars(U32(mSelectionStart), U32(mSelectionEnd) + 1);
   mCursorPosition = mSelectionStart;
}

void GuiMLTextEditCtrl::typeUnit(UTF16 unit)
{
   // Removing the selection first frees its room, so typing over a selection works even when the
   // buffer is full.
   replaceSelection();
   insertChars(&unit, 1, U32(mCursorPosition));
}

void GuiMLTextEditCtrl::pasteClipboard()
{
   const char* clipboard = Platform::getClipboard();
   // Leaving before replaceSelection keeps the selection when there is nothing to paste.
   if (!clipboard || !*clipboard)
      return;
   const StringBuffer units(reinterpret_cast<const UTF8*>(clipboard));
   replaceSelection();
   insertChars(units.getPtr(), units.length(), U32(mCursorPosition));
}

void GuiMLTextEditCtrl::handleDeleteKeys(const GuiEvent& event)
{
   if (mSelectionActive)
      replaceSelection();
   else if (event.keyCode == KEY_BACKSPACE)
   {
      if (mCursorPosition > 0)
      {
         deleteChars(U32(mCursorPosition - 1), U32(mCursorPosition));
         mCursorPosition--;
      }
   }
   else if (mCursorPosition < S32(mTextBuffer.length()))
      deleteChars(U32(mCursorPosition), U32(mCursorPosition + 1));
   setUpdate();
}

void GuiMLTextEditCtrl::handleMoveKeys(const GuiEvent& event)
{
   if (event.modifier & ShiftModifiers)
      return;
   mSelectionActive = false;
   // Edits only set mDirty, so the line list may still describe the old text; the cursor's line
   // must not be looked up before the reflow.
   if (mDirty)
      reflow();
   Line* line = findCursorLine();
   const S32 length = S32(mTextBuffer.length());
   switch (event.keyCode)
   {
   case KEY_HOME:
      if (line)
         mCursorPosition = S32(line->atomList ? line->atomList->textStart : line->textStart);
      mVertMoveAnchorValid = false;
      break;
   case KEY_END:
      if (line)
         mCursorPosition = S32(line->textStart + line->len);
      mVertMoveAnchorValid = false;
      break;
   case KEY_LEFT:
      mCursorPosition = getMax(mCursorPosition - 1, 0);
      mVertMoveAnchorValid = false;
      break;
   case KEY_RIGHT:
      mCursorPosition = getMin(mCursorPosition + 1, length);
      mVertMoveAnchorValid = false;
      break;
   case KEY_UP:
   case KEY_DOWN:
   {
      const bool up = event.keyCode == KEY_UP;
      if (!line || (up && line == mLineList) || (!up && !line->next))
         break;
      // The x of the first vertical move is kept for the following ones, so passing through a
      // short line doesn't pull the cursor left for good. Horizontal moves drop it.
      if (!mVertMoveAnchorValid)
      {
         Point2I top, bottom;
         ColorI color;
         getCursorPositionAndColor(top, bottom, color);
         mVertMoveAnchor = top.x;
         mVertMoveAnchorValid = true;
      }
      // One pixel above the line's top, or just past its bottom, lands in the neighbouring line.
      const S32 y = up ? line->y - 1 : line->y + line->height + 1;
      if (setCursorPosition(getTextPosition(Point2I(mVertMoveAnchor, y))))
         mVertMoveAnchorValid = false;
      break;
   }
   default:
      break;
   }
   scrollCursorVisible();
}

bool GuiMLTextEditCtrl::onKeyDown(const GuiEvent& event)
{
   setUpdate();
   const U8 modifier = event.modifier;
   if (modifier & CtrlModifiers)
   {
      if (event.keyCode == KEY_C || event.keyCode == KEY_X)
      {
         if (mSelectionActive)
         {
            copySelectionToClipboard();
            if (event.keyCode == KEY_C)
               mCursorPosition = mSelectionEnd + 1;
            else
               replaceSelection();
         }
         return true;
      }
      if (event.keyCode == KEY_V)
      {
         pasteClipboard();
         return true;
      }
   }
   else if (modifier & ShiftModifiers)
   {
      if (event.keyCode == KEY_TAB)
         return Parent::onKeyDown(event);
   }
   else if (modifier == 0)
   {
      switch (event.keyCode)
      {
      case KEY_BACKSPACE:
      case KEY_DELETE:
         handleDeleteKeys(event);
         return true;
      case KEY_TAB:
         typeUnit('\t');
         return true;
      case KEY_RETURN:
         typeUnit('\n');
         return true;
      case KEY_ESCAPE:
         if (*mEscapeCommand)
         {
            Con::evaluate(mEscapeCommand);
            return true;
         }
         return Parent::onKeyDown(event);
      case KEY_END:
      case KEY_HOME:
      case KEY_LEFT:
      case KEY_UP:
      case KEY_RIGHT:
      case KEY_DOWN:
         handleMoveKeys(event);
         return true;
      default:
         break;
      }
   }
   if (!event.ascii)
      return Parent::onKeyDown(event);
   typeUnit(event.ascii);
   mVertMoveAnchorValid = false;
   return true;
}

void GuiMLTextEditCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   Parent::onRender(offset, updateRect);
   GuiControlProfile* profile = mProfile;
   if (!isFirstResponder() || !profile)
      return;
   Point2I top, bottom;
   ColorI color;
   getCursorPositionAndColor(top, bottom, color);
   dglDrawLine(top + offset, bottom + offset, profile->mCursorColor);
}

void GuiMLTextEditCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Point2I extent = newExtent;
   // The control is at least as tall as its parent: in a parent 200 high, a requested 60 becomes
   // 200 and 350 stays.
   if (GuiControl* parent = getParent())
      extent.y = getMax(extent.y, parent->getExtent().y);
   Parent::resize(newPosition, extent);
}

bool GuiMLTextEditCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // Counted only after the parent woke, so that onSleep's decrement stays paired with it; only
   // the step from 0 to 1 attaches the input method.
   if (sAwakeEditors++ == 0)
      Platform::enableIME();
   return true;
}

void GuiMLTextEditCtrl::onSleep()
{
   if (--sAwakeEditors == 0)
      Platform::disableIME();
   Parent::onSleep();
}

void GuiMLTextEditCtrl::setFirstResponder()
{
   Parent::setFirstResponder();
   Platform::enableIME();
}

void GuiMLTextEditCtrl::onLoseFirstResponder()
{
   setUpdate();
   Platform::disableIME();
}
