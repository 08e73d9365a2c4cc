/*
 * Shows the console log as a one-column list with a row for each entry. Before rendering,
 * onPreRender compares the rows the control has room for with the log's length, then resizes,
 * widens and scrolls as needed; onRenderCell fetches its entry afresh. The log is read only under
 * LogLock, held for short scopes, so indices are checked again after each new lock.
 */
#include "gui/controls/guiConsole.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiConsole);

namespace
{
/// Holds the console log's lock for one scope; the entries are valid only inside it.
class LogLock
{
public:
   LogLock() { Con::lockLog(mEntries, mCount); }
   ~LogLock() { Con::unlockLog(); }
   // A copy would release the lock a second time when destroyed.
   LogLock(const LogLock&) = delete;
   LogLock& operator=(const LogLock&) = delete;

   U32 count() const { return mCount; }
   const ConsoleLogEntry& operator[](U32 index) const { return mEntries[index]; }

private:
   ConsoleLogEntry* mEntries = nullptr;
   U32 mCount = 0;
};

/// Pixels left of each entry's text, and added to the widest text for the cell width.
const S32 TextLeft = 3;
const S32 WidthMargin = 6;
} // namespace

GuiConsole::GuiConsole()
{
   mBounds.extent.set(1, 1);
   mCellSize.set(1, 1);
   mSize.set(1, 0);
}

S32 GuiConsole::getMaxWidth(S32 first, S32 last)
{
   LogLock log;
   // The range excludes last. The caller counted under an earlier lock, so the log may have shrunk
   // since; such a range, like an empty one, gives 0.
   if (mFont.isNull() || first < 0 || first >= last || U32(last) > log.count())
      return 0;
   U32 widest = 0;
   for (S32 i = first; i < last; i++)
      widest = getMax(widest, mFont->getStrWidth(reinterpret_cast<const UTF8*>(log[U32(i)].text)));
   return S32(widest) + WidthMargin;
}

void GuiConsole::onPreRender()
{
   // The height divided by the cell height tells how many rows the control was last sized for.
   const S32 shownRows = mCellSize.y > 0 ? mBounds.extent.y / mCellSize.y : 0;
   S32 count;
   {
      LogLock log;
      count = S32(log.count());
   }
   if (shownRows == count)
      return;
   // This has to be measured before setSize changes the height. A view from 0 to 100 over a child
   // at -200 with height 300 is at the end, since 100 >= -200 + 300; a reader who has scrolled up
   // is left in place.
   bool atEnd = false;
   if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
      atEnd = scroll->getContentOrigin().y + scroll->getContentExtent().y >=
              scroll->getChildOrigin().y + scroll->getChildExtent().y;
   // Only the added entries are measured, and the cell never narrows. After the log shrinks the
   // range is empty and the width stays.
   const S32 width = getMaxWidth(shownRows, count);
   if (width > mCellSize.x && !mFont.isNull())
      mCellSize.set(width, S32(mFont->getHeight()));
   setSize(Point2I(1, count));
   if (atEnd && count > 0)
      scrollCellVisible(Point2I(0, count - 1));
}

void GuiConsole::onRenderCell(Point2I offset, Point2I cell, bool, bool)
{
   GuiControlProfile* profile = mProfile;
   if (!profile || mFont.isNull())
      return;
   // The text is copied out so that the lock is not held while glyphs are drawn.
   char text[Con::MaxPrintLength];
   S32 level;
   {
      LogLock log;
      if (cell.y < 0 || U32(cell.y) >= log.count())
         return;
      Platform::strncpy(text, log[U32(cell.y)].text, sizeof(text) - 1);
      // strncpy leaves no terminator when it cuts a long entry, so one is written here.
      text[sizeof(text) - 1] = 0;
      level = log[U32(cell.y)].level;
   }
   const ColorI& color = level == ConsoleLogEntry::Warning ? profile->mFontColorHL
                         : level == ConsoleLogEntry::Error ? profile->mFontColorNA
                                                           : profile->mFontColor;
   dglSetBitmapModulation(color.toColorF());
   dglDrawText(mFont, Point2I(offset.x + TextLeft, offset.y), reinterpret_cast<const UTF8*>(text), profile->mFontColors);
}
