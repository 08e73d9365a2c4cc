/*
 * Numbers the pages of a parent and uses those numbers, not the child order, to step between them.
 * selectWindow changes the child order each time a page comes to the front, so position could not
 * serve as the page's identity. The inherited first responder remembers the focus inside a page,
 * and selectWindow restores it.
 */
#include "gui/controls/guiTabPageCtrl.h"

#include "gui/editor/guiEditCtrl.h"
#include "platform/event.h"
#include "platform/platformInput.h"

IMPLEMENT_CONOBJECT(GuiTabPageCtrl);

GuiTabPageCtrl::GuiTabPageCtrl()
{
   mBounds.extent.set(100, 200);
   storeText("TabPage");
   mInitialText = StringTable->insert("TabPage", true);
   mActive = true;
}

// With pages 0 and 2 present the new page becomes 3: gaps are not filled.
void GuiTabPageCtrl::onGroupAdd()
{
   Parent::onGroupAdd();
   // One past the highest number among the pages already there.
   mPageIndex = 0;
   if (GuiControl* parent = getParent())
      for (U32 i = 0; i < parent->size(); i++)
         if (GuiTabPageCtrl* page = dynamic_cast<GuiTabPageCtrl*>(parent->at(i)))
            if (page != this)
               mPageIndex = getMax(mPageIndex, page->mPageIndex + 1);
}

void GuiTabPageCtrl::onGroupRemove()
{
   Parent::onGroupRemove();
   // siblingPage refuses negative numbers, so a page without a parent cannot be found by this one.
   mPageIndex = -1;
}

GuiTabPageCtrl* GuiTabPageCtrl::siblingPage(S32 index) const
{
   GuiControl* parent = getParent();
   if (!parent || index < 0)
      return nullptr;
   for (U32 i = 0; i < parent->size(); i++)
      if (GuiTabPageCtrl* page = dynamic_cast<GuiTabPageCtrl*>(parent->at(i)))
         if (page->mPageIndex == index)
            return page;
   return nullptr;
}

void GuiTabPageCtrl::selectWindow()
{
   GuiControl* parent = getParent();
   if (!parent)
      return;
   parent->reorderChild(this, nullptr);
   if (GuiControl* focus = mFirstResponder)
      setChildFirstResponder(focus);
}

void GuiTabPageCtrl::setText(const char* text)
{
   Parent::setText(text);
   // The caption is drawn by the parent, so the parent has to redraw.
   if (GuiControl* parent = getParent())
      parent->setUpdate();
}

void GuiTabPageCtrl::onSleep()
{
   // Goes past the text control's own handler, so the font is released here.
   GuiControl::onSleep();
   mFont.purge();
}

void GuiTabPageCtrl::onMouseDown(const GuiEvent& event)
{
   setUpdate();
   const Point2I local = globalToLocalCoord(event.mousePoint);
   GuiControl* hit = findHitControl(local);
   // The page itself can be the hit; passing the press on then would recurse without end.
   if (hit && hit != this)
      hit->onMouseDown(event);
}

bool GuiTabPageCtrl::onMouseDownEditor(const GuiEvent&, Point2I)
{
   if (GuiEditCtrl* editor = GuiEditCtrl::getActive())
      editor->select(this);
   return false;
}

GuiControl* GuiTabPageCtrl::findPrevTabable(GuiControl* current, bool firstCall)
{
   GuiControl* answer = Parent::findPrevTabable(current, firstCall);
   // Nothing earlier in the page: wrap to its last tabable control.
   if (!answer)
      answer = findLastTabable();
   mFirstResponder = answer;
   return answer;
}

bool GuiTabPageCtrl::onKeyDown(const GuiEvent& event)
{
   const bool control = (event.modifier & (LCtrlModifier | RCtrlModifier)) != 0;
   if (event.keyCode != KEY_TAB || !control)
      return Parent::onKeyDown(event);
   const S32 index = getPageIndex();
   GuiTabPageCtrl* next = siblingPage(index + 1);
   // From the last of pages 0, 1 and 2, number 3 is not found and page 0 follows. A lone page
   // finds itself and stays put, yet the key still counts as handled.
   if (!next)
      next = siblingPage(0);
   if (next && next != this)
      next->selectWindow();
   return true;
}
