// GuiTabPageCtrl: one page of a tab book, a container whose text is its tab's caption (the book
// draws the tab). Each page takes the next index among its parent's pages when it joins the
// parent (bringing a page to the front does not renumber); control-tab steps to the page of the
// next index, from the last back to the first. Backward tab navigation stays inside the page.
#pragma once

#include "gui/controls/guiTextCtrl.h"

class GuiTabPageCtrl : public GuiTextCtrl
{
   typedef GuiTextCtrl Parent;

public:
   GuiTabPageCtrl();
   DECLARE_CONOBJECT(GuiTabPageCtrl);

   /// The page's number among its parent's pages, 0 first; -1 without a parent.
   S32 getPageIndex() const { return mPageIndex; }
   /// Brings the page to the front of its parent and gives the focus back to its last focus.
   void selectWindow();

   void setText(const char* text) override;
   void onSleep() override;
   void onRender(Point2I offset, const RectI& updateRect) override { GuiControl::onRender(offset, updateRect); }
   void onMouseDown(const GuiEvent& event) override;
   /// With the GUI editor active, asks it to select this page; never takes the press.
   bool onMouseDownEditor(const GuiEvent& event, Point2I offset) override;
   GuiControl* findPrevTabable(GuiControl* current, bool firstCall = true) override;
   bool onKeyDown(const GuiEvent& event) override;
   void onGroupAdd() override;
   void onGroupRemove() override;

private:
   /// The parent's page with that number, or null.
   GuiTabPageCtrl* siblingPage(S32 index) const;

   S32 mPageIndex = -1;
};
