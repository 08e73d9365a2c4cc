// GuiMenuBar: a horizontal bar of menu titles, each with a list of items that may carry a check
// (a bitmap), an accelerator key, enabled and visible states and a submenu of further items.
// Script builds the menus through console methods and learns of choices through callbacks
// ("onMenuSelect", "onMenuItemSelect", "onSubmenuSelect", "onMouseInMenu").
//
// An open menu is a small tree of controls the bar makes and pushes on the canvas one layer
// above itself: a background covering the canvas (a click anywhere else closes the menu), a
// bordered frame, and a list with one row per visible item. A submenu adds a second such tree
// whose background lets events outside its list fall through to the menu below. The trees are
// deleted when the menu closes.
//
// Menus and items are found by key: a key that starts with a digit is an id, any other a text
// compared ignoring case. Script callbacks may change or delete the bar, so after each one the
// bar checks that it and the menu it holds still exist.
#pragma once

#include "gui/controls/guiTextListCtrl.h"
#include "gui/shiny/guiTickCtrl.h"

class GuiMenuBar;

/// The list of an open menu or submenu: a text list whose rows hold
/// "<bitmap code><submenu code>\t<text>\t<key>", with the row's position among the visible
/// items as its id. The code column is hidden (offset -1); the codes choose the bitmap and the
/// submenu arrow drawn over the text list's row.
class GuiMenuTextListCtrl : public GuiTextListCtrl
{
   typedef GuiTextListCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiMenuTextListCtrl);

   void setOwner(GuiMenuBar* bar, bool isSubmenu);
   /// The three column offsets: the hidden codes, the item text and the accelerator.
   void setColumnOffsets(S32 codes, S32 text, S32 accelerator);

   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   bool onKeyDown(const GuiEvent& event) override;
   void onCellHighlighted(Point2I cell) override;

private:
   /// Selects the row under the mouse (an inactive row is selected too: choosing it is refused
   /// later), then closes the menu.
   void chooseAt(const GuiEvent& event);

   GuiMenuBar* mMenuBar = nullptr;
   bool mIsSubmenu = false;
};

/// The canvas-wide layer of an open menu: a press on it closes the menu without a choice.
class GuiMenuBackgroundCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   ~GuiMenuBackgroundCtrl() override;
   DECLARE_CONOBJECT(GuiMenuBackgroundCtrl);
   void setOwner(GuiMenuBar* bar, GuiMenuTextListCtrl* list);
   /// Forgets the bar, here and in the list: a layer on its way out never calls the bar again
   /// (its memory may outlive the bar while an event on it unwinds).
   void detach();

   void onMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   /// The layer takes every point under it whatever its profile, so a click anywhere else
   /// closes the menu and reaches nothing below.
   bool isModal() const override { return true; }

protected:
   GuiMenuBar* mMenuBar = nullptr;
   GuiMenuTextListCtrl* mTextList = nullptr;
};

/// The layer of an open submenu: it takes only points over the submenu's frame and list.
class GuiSubmenuBackgroundCtrl : public GuiMenuBackgroundCtrl
{
   typedef GuiMenuBackgroundCtrl Parent;

public:
   DECLARE_CONOBJECT(GuiSubmenuBackgroundCtrl);
   bool pointInControl(const Point2I& parentCoordPoint) override;
};

/// A tick control: its ticks count how long the mouse rests on the titles.
class GuiMenuBar : public GuiTickCtrl
{
   typedef GuiTickCtrl Parent;

public:
   struct Menu;
   struct MenuItem
   {
      char* text;
      S32 id;
      char* accelerator; ///< null for none
      U32 acceleratorIndex;
      bool enabled;
      bool visible;
      S32 bitmapIndex; ///< -1 none
      S32 checkGroup;  ///< -1 none
      MenuItem* nextMenuItem;
      bool isSubmenu;
      MenuItem* firstSubmenuItem;
      Menu* submenuParentMenu; ///< of a submenu item: the menu of its parent item
   };
   struct Menu
   {
      char* text;
      S32 id;
      RectI bounds; ///< bar coordinates
      bool visible;
      S32 bitmapIndex; ///< -1 text title
      bool drawBitmapOnly;
      bool drawBorder;
      Menu* nextMenu;
      MenuItem* firstMenuItem;
   };

   GuiMenuBar();
   ~GuiMenuBar() override;
   DECLARE_CONOBJECT(GuiMenuBar);
   static void registerFields();

   // Model.
   Menu* findMenu(const char* key);
   MenuItem* findMenuItem(Menu* menu, const char* key);
   MenuItem* findSubmenuItem(Menu* menu, const char* itemKey, const char* submenuItemKey);
   void addMenu(const char* text, S32 id);
   void addMenuItem(Menu* menu, const char* text, S32 id, const char* accelerator, S32 checkGroup);
   void removeMenuItem(Menu* menu, MenuItem* item);
   void clearMenuItems(Menu* menu);
   void deleteMenu(Menu* menu);
   void clearMenus();
   void addSubmenuItem(Menu* menu, MenuItem* item, const char* text, S32 id, const char* accelerator,
                       S32 checkGroup);
   void removeSubmenuItem(MenuItem* item, MenuItem* submenuItem);
   void clearSubmenuItems(MenuItem* item);
   /// Checks the item: a checked item of a group >= 0 unchecks the others of its group in the list.
   void setItemChecked(MenuItem* list, MenuItem* item, bool checked);
   Menu* findHitMenu(Point2I canvasPoint);
   void setMenuText(Menu* menu, const char* text);
   void setItemText(MenuItem* item, const char* text);
   void setMargins(S32 horizontal, S32 vertical, S32 bitmap);
   void setCheckmarkBitmapIndex(S32 index) { mCheckmarkBitmapIndex = index; }
   void setMenuBarDirty() { mMenuBarDirty = true; }
   Menu* getMenuList() const { return mMenuList; }
   Point2I getMaxBitmapSize() const { return mMaxBitmapSize; }
   Menu* getMouseDownMenu() const { return mMouseDownMenu; }
   GuiMenuTextListCtrl* getTextList() const { return mTextList; }
   GuiMenuTextListCtrl* getSubmenuTextList() const { return mSubmenuTextList; }

   // Open menus.
   void closeMenu();
   void closeSubmenu();
   void checkMenuMouseMove(const GuiEvent& event);
   void highlightedMenuItem(S32 row, const RectI& listBounds, Point2I cellSize);
   /// A layer of an open menu is going away (deleted with the canvas, for one): the bar drops it.
   void forgetLayer(GuiMenuBackgroundCtrl* layer);

   // GuiControl overrides.
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onAction() override;
   void buildAcceleratorMap() override;
   void acceleratorKeyPress(U32 index) override;

   /// Counts the rest of the mouse on the titles.
   void processTick() override;

private:
   /// Frees an item and its submenu items.
   static void freeItem(MenuItem* item);
   static void freeItemList(MenuItem*& first);
   static MenuItem* newItem(const char* text, S32 id, const char* accelerator, S32 checkGroup);
   static void appendItem(MenuItem*& first, MenuItem* item);
   /// Whether the menu is still one of the bar's (script may have removed it).
   bool hasMenu(const Menu* menu) const;
   /// The row-th visible item of the list, or null.
   static MenuItem* visibleItem(MenuItem* first, S32 row);
   /// Whether the three rectangles of the bitmap index exist in the profile's bitmap array.
   bool isBitmapUsable(S32 index) const;
   /// Fills the list with one row per visible item; returns the cell size it measured.
   Point2I fillList(GuiMenuTextListCtrl* list, MenuItem* first, bool isSubmenu, S32 extraHeight);
   /// Registers the layer, its frame and list, and pushes it one layer above the bar.
   void pushMenuLayer(GuiMenuBackgroundCtrl* background, GuiControl* frame, GuiMenuTextListCtrl* list);
   /// Pops an open menu's layer from its canvas and deletes it with its frame and list.
   static void removeLayer(GuiMenuBackgroundCtrl* background);
   void layoutMenus();
   void setMouseOverMenu(Menu* menu);
   /// Reports an enabled item's choice with the menu's id and text.
   void reportItem(Menu* menu, MenuItem* item);
   void openSubmenu(MenuItem* item, const RectI& listBounds, Point2I cellSize, S32 row);

   GuiMenuBackgroundCtrl* mBackground = nullptr;
   GuiMenuTextListCtrl* mTextList = nullptr;
   GuiSubmenuBackgroundCtrl* mSubmenuBackground = nullptr;
   GuiMenuTextListCtrl* mSubmenuTextList = nullptr;
   Menu* mMenuList = nullptr;
   Menu* mMouseDownMenu = nullptr;
   Menu* mMouseOverMenu = nullptr;
   /// The menu whose list is open: kept apart from the pressed title, which the release of the
   /// opening click clears.
   Menu* mOpenMenu = nullptr;
   MenuItem* mMouseOverSubmenu = nullptr;
   bool mMenuBarDirty = true;
   U32 mCurAcceleratorIndex = 0;
   Point2I mMaxBitmapSize;
   S32 mCheckmarkBitmapIndex = 0;
   S32 mHorizontalMargin = 6;
   S32 mVerticalMargin = 1;
   S32 mBitmapMargin = 2;
   S32 mMouseInMenuTicks = 0;
   bool mMouseInMenu = false;
   S32 mMouseInMenuThreshold = 30;
   S32 mPadding = 0;
};
