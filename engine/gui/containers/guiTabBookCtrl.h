// GuiTabBookCtrl: holds tab pages, draws a strip of tabs along one edge and shows the page
// whose tab was clicked, hiding the others. Tabs run in lines (columns for the left and right
// edges); a full line is widened evenly to the book's length, the last keeps natural lengths.
// Pages fill the rest of the book. A child that is not a page goes to the active page.
//
// Tab lengths come from the page texts in the profile's font: before wake (no font) a tab has
// only its margins and minimum width.
#pragma once

#include "core/vector.h"
#include "gui/controls/guiTabPageCtrl.h"

class GuiTabBookCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum TabPosition
   {
      AlignTop = 0,
      AlignBottom,
      AlignLeft,
      AlignRight,
   };
   /// One tab, in the order pages were added.
   struct TabHeaderInfo
   {
      SimObjectPtr<GuiTabPageCtrl> page;
      S32 tabRow = -1;    ///< line of a top or bottom tab
      S32 tabColumn = -1; ///< column of a left or right tab
      RectI tabRect;      ///< control-local
   };

   GuiTabBookCtrl();
   DECLARE_CONOBJECT(GuiTabBookCtrl);
   static void registerFields();

   void layoutTabs();
   /// Shows the page, hides the others and runs "onTabSelected" with its text.
   void selectPage(GuiTabPageCtrl* page);
   /// The page of tab index; other indices do nothing.
   void selectPage(S32 index);

   bool onWake() override;
   void onChildAdded(GuiControl* child) override;
   void onChildRemoved(GuiControl* child) override;
   void removeObject(SimObject* object) override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void childResized(GuiControl* child) override;
   void setUpdate() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   bool onMouseDownEditor(const GuiEvent& event, Point2I offset) override;

   const Vector<TabHeaderInfo>& getTabs() const { return mPages; }
   const RectI& getPageRect() const { return mPageRect; }
   const RectI& getTabRect() const { return mTabRect; }
   GuiTabPageCtrl* getActivePage() const { return mActivePage; }
   GuiTabPageCtrl* getHoverPage() const { return mHoverPage; }

private:
   /// The tab under a control-local point, or null.
   GuiTabPageCtrl* pageAt(const Point2I& point) const;
   void dropTab(GuiControl* child);
   /// Widens the tabs first .. end - 1 of one line to the book's length along the line.
   void balanceLine(S32 first, S32 end, S32 used, S32 length, bool horizontal);

   S32 mTabPosition = AlignTop;
   S32 mTabHeight = 24;
   S32 mTabMargin = 7;
   S32 mMinTabWidth = 64;
   RectI mPageRect;
   RectI mTabRect;
   Vector<TabHeaderInfo> mPages;
   SimObjectPtr<GuiTabPageCtrl> mActivePage;
   SimObjectPtr<GuiTabPageCtrl> mHoverPage;
   S32 mLastTabPosition = AlignTop;
   S32 mLastTabHeight = 24;
   bool mHasBitmaps = false;
};
