/*
 * Keeps a list of tab headers beside the child controls and derives the geometry from it.
 * layoutTabs measures the page texts, gives each header a rectangle and splits the book into the
 * tab strip and the page area. Resizing hands that page area to the children, while the mouse
 * handlers and onRender read the stored rectangles, so these must be laid out before they are
 * used. A click runs through pageAt to selectPage, which switches visibility and calls script.
 * dropTab keeps the list and the active and hover pointers in step when children leave.
 */
#include "gui/containers/guiTabBookCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/core/guiDefaultControlRender.h"
#include "gui/editor/guiEditCtrl.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiTabBookCtrl);

namespace
{
const EnumTable::Enums sPositionEnums[] = {
   {GuiTabBookCtrl::AlignTop, "Top"},
   {GuiTabBookCtrl::AlignBottom, "Bottom"},
   {GuiTabBookCtrl::AlignLeft, "Left"},
   {GuiTabBookCtrl::AlignRight, "Right"},
};
const EnumTable sPositionTable(4, sPositionEnums);

// Pieces: the background frame starts at 19; tab images are three-piece groups.
const S32 BackgroundFrame = 19;
const U32 PiecesForBitmaps = 20;
} // namespace

GuiTabBookCtrl::GuiTabBookCtrl()
{
   mBounds.extent.set(400, 300);
   mPages.reserve(12);
}

void GuiTabBookCtrl::registerFields()
{
   Parent::registerFields();
   addField("TabPosition", TypeEnum, Offset(mTabPosition, GuiTabBookCtrl), 1, &sPositionTable);
   addField("TabHeight", TypeS32, Offset(mTabHeight, GuiTabBookCtrl));
   addField("TabMargin", TypeS32, Offset(mTabMargin, GuiTabBookCtrl));
   addField("MinTabWidth", TypeS32, Offset(mMinTabWidth, GuiTabBookCtrl));
}

bool GuiTabBookCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   GuiControlProfile* profile = mProfile;
   // This records just that the array holds something; onRender also checks the number of pieces
   // before it draws with them.
   mHasBitmaps = profile->constructBitmapArray() > 0;
   // Tab lengths need the font, loaded now.
   resize(mBounds.point, mBounds.extent);
   return true;
}

// A page gets a header and becomes the selected page at once. Another control is taken out again
// and handed to the active page, or to the book's parent if there is no active page.
void GuiTabBookCtrl::onChildAdded(GuiControl* child)
{
   GuiTabPageCtrl* page = dynamic_cast<GuiTabPageCtrl*>(child);
   if (page)
   {
      TabHeaderInfo info;
      info.page = page;
      mPages.push_back(info);
      // The layout comes before the page's resize because the new tab may open another line, which
      // makes the strip thicker and mPageRect smaller.
      layoutTabs();
      page->resize(mPageRect.point, mPageRect.extent);
      selectPage(page);
      return;
   }
   Con::warnf("GuiTabBookCtrl::onChildAdded - attempting to add NON GuiTabPageCtrl as child page");
   // Holds the child between its removal here and its arrival at the new owner.
   SimObjectUse use(child);
   removeObject(child);
   if (GuiTabPageCtrl* active = mActivePage)
      active->addObject(child);
   else
   {
      Con::warnf("GuiTabBookCtrl::onChildAdded - unable to find active page to reassign ownership of new child "
                 "control to, placing on parent");
      if (GuiControl* parent = getParent())
         parent->addObject(child);
   }
}

// Both onChildRemoved and removeObject lead here. A second run for the same child finds no header
// for it any more and changes nothing.
void GuiTabBookCtrl::dropTab(GuiControl* child)
{
   for (U32 i = 0; i < mPages.size(); i++)
   {
      GuiTabPageCtrl* page = mPages[i].page;
      if (page && page != child)
         continue;
      // A page deleted elsewhere left a cleared pointer: its entry goes too.
      if (mActivePage == page || !mActivePage)
         mActivePage = nullptr;
      mPages.erase(i);
      // The erase moves the following header into slot i, so the index steps back to visit it. At
      // slot 0 the unsigned index wraps around and the loop's increment brings it back to 0.
      i--;
   }
   if (mHoverPage == child)
      mHoverPage = nullptr;
   // Headers with a cleared pointer were erased in the loop above, so the first one left still has
   // a page.
   if (mPages.size() == 0)
      mActivePage = nullptr;
   else if (!mActivePage)
      mActivePage = mPages[0].page;
}

void GuiTabBookCtrl::onChildRemoved(GuiControl* child) { dropTab(child); }

void GuiTabBookCtrl::removeObject(SimObject* object)
{
   Parent::removeObject(object);
   if (GuiControl* child = dynamic_cast<GuiControl*>(object))
      dropTab(child);
}

void GuiTabBookCtrl::selectPage(GuiTabPageCtrl* page)
{
   // The script called below may delete the book, so it is held until the function returns.
   SimObjectUse use(this);
   for (U32 i = 0; i < mPages.size(); i++)
   {
      GuiTabPageCtrl* each = mPages[i].page;
      if (!each)
         continue;
      if (each == page)
      {
         mActivePage = page;
         page->setVisible(true);
         char text[512];
         // The script gets a local copy of the text, which stays valid even if the script changes
         // or deletes the page.
         Platform::sprintf(text, sizeof(text), "%s", page->getText());
         Con::executef(this, 2, "onTabSelected", text);
         // Once script has removed the book from the simulation, the rest of the list is left
         // alone. Pages are handled in list order: selecting B of A, B, C hides A, shows B and
         // calls script, then hides C.
         if (!isRegistered())
            return;
      }
      else
         each->setVisible(false);
   }
}

// The index is a position in mPages, so removing an earlier page moves the later ones down by one.
void GuiTabBookCtrl::selectPage(S32 index)
{
   if (index >= 0 && U32(index) < mPages.size())
      selectPage(static_cast<GuiTabPageCtrl*>(mPages[index].page));
}

void GuiTabBookCtrl::balanceLine(S32 first, S32 end, S32 used, S32 length, bool horizontal)
{
   const S32 count = end - first;
   // layoutTabs can close a line that has no tabs, when the very first tab is longer than the
   // book. The return keeps the division below from dividing by zero.
   if (count <= 0)
      return;
   // Each tab grows by the same whole number and shifts by the growth of those before it. Three
   // tabs of 120 in a length of 400 leave 40, so each gains 13: they start at 0, 133 and 266, and
   // the last pixel stays free. An overlong tab alone on its line gets a negative share and
   // shrinks to the length.
   const S32 extra = (length - used) / count;
   for (S32 k = 0; k < count; k++)
   {
      RectI& rect = mPages[first + k].tabRect;
      if (horizontal)
      {
         rect.point.x += k * extra;
         rect.extent.x += extra;
      }
      else
      {
         rect.point.y += k * extra;
         rect.extent.y += extra;
      }
   }
}

void GuiTabBookCtrl::layoutTabs()
{
   // With no pages or no tab height the rectangles keep their previous values.
   if (mPages.size() == 0 || mTabHeight <= 0)
      return;
   GuiControlProfile* profile = mProfile;
   GFont* font = profile && mAwake ? profile->mFont.getObject() : nullptr;
   const bool horizontal = mTabPosition == AlignTop || mTabPosition == AlignBottom;
   const S32 length = horizontal ? mBounds.extent.x : mBounds.extent.y;
   S32 run = 0;
   S32 line = 0;
   S32 lineStart = 0;
   for (S32 i = 0; i < S32(mPages.size()); i++)
   {
      GuiTabPageCtrl* page = mPages[i].page;
      // A page without text measures as an empty text.
      const S32 textWidth = font && page ? S32(font->getStrWidth(page->getText())) : 0;
      // With the default margin of 7 and minimum of 64, a text of 80 gives a tab of 94, and a text
      // of 30 gives 44, raised to 64.
      const S32 tabLength = getMax(textWidth + 2 * mTabMargin, mMinTabWidth);
      if (run + tabLength > length)
      {
         balanceLine(lineStart, i, run, length, horizontal);
         line++;
         lineStart = i;
         run = 0;
      }
      TabHeaderInfo& info = mPages[i];
      if (horizontal)
      {
         info.tabRow = line;
         info.tabColumn = i - lineStart;
         const S32 y = mTabPosition == AlignTop ? line * mTabHeight : mBounds.extent.y - (line + 1) * mTabHeight;
         info.tabRect.set(run, y, tabLength, mTabHeight);
      }
      else
      {
         info.tabColumn = line;
         info.tabRow = i - lineStart;
         const S32 x = mTabPosition == AlignLeft ? line * mTabHeight : mBounds.extent.x - (line + 1) * mTabHeight;
         info.tabRect.set(x, run, mTabHeight, tabLength);
      }
      run += tabLength;
   }
   // The strip is as thick as its lines together: two lines of 24 take 48, which leaves pages of
   // 400 by 252 in a book of 400 by 300.
   const S32 strip = (line + 1) * mTabHeight;
   const Point2I& extent = mBounds.extent;
   switch (mTabPosition)
   {
   case AlignBottom:
      mTabRect.set(0, extent.y - strip, extent.x, strip);
      mPageRect.set(0, 0, extent.x, extent.y - strip);
      break;
   case AlignLeft:
      mTabRect.set(0, 0, strip, extent.y);
      mPageRect.set(strip, 0, extent.x - strip, extent.y);
      break;
   case AlignRight:
      mTabRect.set(extent.x - strip, 0, strip, extent.y);
      mPageRect.set(0, 0, extent.x - strip, extent.y);
      break;
   default:
      mTabRect.set(0, 0, extent.x, strip);
      mPageRect.set(0, strip, extent.x, extent.y - strip);
      break;
   }
}

void GuiTabBookCtrl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // The parent class goes first because layoutTabs works from mBounds, and the children follow
   // last because they need the new mPageRect.
   Parent::resize(newPosition, newExtent);
   layoutTabs();
   for (U32 i = 0; i < size(); i++)
      childAt(i)->resize(mPageRect.point, mPageRect.extent);
}

void GuiTabBookCtrl::childResized(GuiControl* child)
{
   Parent::childResized(child);
   // A child that changed its own bounds is put back on the page area. The comparison ends the
   // exchange, since the resize here can report back to this method.
   if (child->getPosition() != mPageRect.point || child->getExtent() != mPageRect.extent)
      child->resize(mPageRect.point, mPageRect.extent);
}

void GuiTabBookCtrl::setUpdate()
{
   Parent::setUpdate();
   setUpdateRegion(Point2I(0, 0), mBounds.extent);
   layoutTabs();
}

void GuiTabBookCtrl::onPreRender()
{
   Parent::onPreRender();
   // Field writes from script go straight into the members without a call to this class, so a
   // changed position or height is noticed here before drawing. The resize then passes the new
   // page area on to the children.
   if (mTabPosition == mLastTabPosition && mTabHeight == mLastTabHeight)
      return;
   mLastTabPosition = mTabPosition;
   mLastTabHeight = mTabHeight;
   layoutTabs();
   resize(mBounds.point, mBounds.extent);
}

GuiTabPageCtrl* GuiTabBookCtrl::pageAt(const Point2I& point) const
{
   for (U32 i = 0; i < mPages.size(); i++)
      if (mPages[i].tabRect.pointInRect(point))
         return mPages[i].page;
   return nullptr;
}

void GuiTabBookCtrl::onMouseDown(const GuiEvent& event)
{
   const Point2I local = globalToLocalCoord(event.mousePoint);
   if (!mTabRect.pointInRect(local))
      return;
   if (GuiTabPageCtrl* page = pageAt(local))
      selectPage(page);
}

// Returns true just when a tab was hit and its page was selected.
bool GuiTabBookCtrl::onMouseDownEditor(const GuiEvent& event, Point2I)
{
   const Point2I local = globalToLocalCoord(event.mousePoint);
   if (!mTabRect.pointInRect(local))
      return false;
   GuiTabPageCtrl* page = pageAt(local);
   if (!page)
      return false;
   // selectPage runs script that may delete the book, so it is held here and tested with
   // isRegistered before the editor is told.
   SimObjectUse use(this);
   selectPage(page);
   // A book that is the editor's current container hands the editor its page.
   GuiEditCtrl* editor = GuiEditCtrl::getActive();
   if (isRegistered() && editor && editor->getCurrentAddSet() == this)
      if (GuiTabPageCtrl* active = mActivePage)
         editor->select(active);
   return true;
}

void GuiTabBookCtrl::onMouseMove(const GuiEvent& event)
{
   const Point2I local = globalToLocalCoord(event.mousePoint);
   if (mTabRect.pointInRect(local))
   {
      GuiTabPageCtrl* page = pageAt(local);
      // The strip is redrawn when the hovered tab changes, not on each move; between tabs the
      // hover page becomes null.
      if (page != mHoverPage)
         setUpdateRegion(mTabRect.point, mTabRect.extent);
      mHoverPage = page;
   }
   Parent::onMouseMove(event);
}

void GuiTabBookCtrl::onMouseLeave(const GuiEvent&)
{
   mHoverPage = nullptr;
   setUpdateRegion(mTabRect.point, mTabRect.extent);
}

void GuiTabBookCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   ColorF saved;
   // The text drawing below changes the modulation colour, so the caller's is kept and put back at
   // the end.
   dglGetBitmapModulation(&saved);
   const bool bitmaps = mHasBitmaps && profile->mBitmapArrayRects.size() >= PiecesForBitmaps;
   if (bitmaps)
      renderBitmapFrameAt(RectI(offset, mBounds.extent), BackgroundFrame, profile);
   else
      dglDrawRectFill(RectI(offset, mBounds.extent), profile->mFillColor);
   const bool horizontal = mTabPosition == AlignTop || mTabPosition == AlignBottom;
   GFont* font = profile->mFont.getObject();
   for (U32 i = 0; i < mPages.size(); i++)
   {
      GuiTabPageCtrl* page = mPages[i].page;
      if (!page)
         continue;
      const RectI tab(mPages[i].tabRect.point + offset, mPages[i].tabRect.extent);
      const bool active = page == mActivePage;
      const bool hover = page == mHoverPage;
      // Picks the bar group by edge and state: 1 active, 2 plain and 3 hovered for top and bottom
      // tabs, and 4, 5 and 6 for left and right ones.
      if (bitmaps)
         renderBitmapBar(tab, (horizontal ? 0 : 3) + (active ? 1 : hover ? 3 : 2), profile);
      else
         dglDrawRectFill(tab, active ? profile->mFillColor : hover ? profile->mFillColorHL : profile->mFillColorNA);
      if (!font)
         continue;
      const S32 along = horizontal ? tab.extent.x : tab.extent.y;
      const S32 across = horizontal ? tab.extent.y : tab.extent.x;
      const S32 textWidth = S32(font->getStrWidth(page->getText()));
      const S32 fontHeight = S32(font->getHeight());
      S32 start = 0;
      // A text longer than its tab starts at 0 whatever the alignment. A text of 60 in a tab of
      // 100 starts at 40 when right justified and at 20 when centred.
      if (textWidth <= along)
      {
         if (profile->mAlignment == GuiControlProfile::RightJustify)
            start = along - textWidth;
         else if (profile->mAlignment == GuiControlProfile::CenterJustify)
            start = (along - textWidth) / 2;
      }
      dglSetBitmapModulation(profile->mFontColor.toColorF());
      if (horizontal)
         dglDrawText(font, tab.point + Point2I(start, (across - fontHeight) / 2) + profile->mTextOffset, page->getText());
      else
         dglDrawText(font, tab.point + Point2I(fontHeight + (across - fontHeight) / 2, start) + profile->mTextOffset,
                     page->getText(), nullptr, 9, -90.0f);
   }
   renderChildren(offset, updateRect);
   dglSetBitmapModulation(saved);
}

ConsoleMethod(GuiTabBookCtrl, addPage, void, 2, 2)
{
   GuiTabPageCtrl* page = new GuiTabPageCtrl;
   page->setDataField(StringTable->insert("profile"), nullptr, "GuiTabPageProfile");
   char name[64];
   // The page's id before registration is 0.
   Platform::sprintf(name, sizeof(name), "TabBookPage%d_%d", S32(object->getId()), 0);
   // A page that could not be registered has no owner yet, so it is deleted here.
   if (!page->registerObject(name))
   {
      delete page;
      return;
   }
   object->addObject(page);
}

ConsoleMethod(GuiTabBookCtrl, selectPage, void, 3, 3) { object->selectPage(Platform::atoi(argv[2])); }
