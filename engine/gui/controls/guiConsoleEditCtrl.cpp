/*
 * Routes the keys of a one-line text edit: Tab completes the line, the page keys go to a nearby
 * scroll control, and the rest fall through to the parent class. Completion copies the line out as
 * UTF-8, lets the console rewrite it, then puts text and cursor back. The scroll control is looked
 * up on the first page key and kept in mSiblingScroller for the next ones.
 */
#include "gui/controls/guiConsoleEditCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "core/unicode.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(GuiConsoleEditCtrl);

namespace
{
// Depth-first: a member's whole subtree is searched before the next member, and a scroll control
// is taken before anything inside it is looked at.
GuiScrollCtrl* findScrollCtrl(SimSet& set)
{
   for (U32 i = 0; i < set.size(); i++)
   {
      if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(set.at(i)))
         return scroll;
      if (SimSet* inner = dynamic_cast<SimSet*>(set.at(i)))
         if (GuiScrollCtrl* scroll = findScrollCtrl(*inner))
            return scroll;
   }
   return nullptr;
}
} // namespace

GuiConsoleEditCtrl::GuiConsoleEditCtrl() { mSinkAllKeyEvents = true; }

void GuiConsoleEditCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("useSiblingScroller", TypeBool, Offset(mUseSiblingScroller, GuiConsoleEditCtrl));
   endGroup("Misc");
}

GuiScrollCtrl* GuiConsoleEditCtrl::findSiblingScroller()
{
   if (!mSiblingScroller)
      if (GuiControl* parent = getParent())
         mSiblingScroller = findScrollCtrl(*parent);
   return mSiblingScroller;
}

void GuiConsoleEditCtrl::completeAtCursor(bool forward)
{
   char line[GuiTextCtrl::MaxTextBytes + 1];
   mTextBuffer16.getCopy8(reinterpret_cast<UTF8*>(line), sizeof(line));
   // The cursor counts UTF-16 units; completion works on the UTF-8 bytes before it.
   UTF8* before = mTextBuffer16.createSubstring8(0, U32(mCursorPos));
   // The two counts differ outside ASCII: with "é" before the cursor, mCursorPos is 1 but
   // cursorBytes is 2.
   const U32 cursorBytes = U32(Platform::strlen(reinterpret_cast<const char*>(before)));
   delete[] before;
   const S32 newCursor = Con::tabComplete(line, cursorBytes, GuiTextCtrl::MaxTextBytes, forward);
   setText(line);
   char prefix[GuiTextCtrl::MaxTextBytes + 1];
   Platform::strncpy(prefix, line, size_t(mClamp(newCursor, 0, GuiTextCtrl::MaxTextBytes)));
   prefix[mClamp(newCursor, 0, GuiTextCtrl::MaxTextBytes)] = 0;
   // Back from bytes to UTF-16 units by measuring the prefix: a newCursor of 3 in "aéb" gives the
   // prefix "aé" and cursor position 2.
   setCursorPos(S32(StringBuffer(reinterpret_cast<const UTF8*>(prefix)).length()));
}

bool GuiConsoleEditCtrl::onKeyDown(const GuiEvent& event)
{
   setUpdate();
   if (event.keyCode == KEY_TAB)
   {
      completeAtCursor((event.modifier & (LShiftModifier | RShiftModifier)) == 0);
      return true;
   }
   if ((event.keyCode == KEY_PAGE_DOWN || event.keyCode == KEY_PAGE_UP) && mUseSiblingScroller)
   {
      if (GuiScrollCtrl* scroll = findSiblingScroller())
         return scroll->onKeyDown(event);
      // One failed search clears the registered field itself, so later page keys reach the text
      // edit without a search until the field is set again.
      mUseSiblingScroller = false;
   }
   return Parent::onKeyDown(event);
}
