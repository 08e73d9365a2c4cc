// GuiMenuBar: the menu model, the layout and drawing of the titles, hover ticks and the script
// interface. Opening menus, submenus and accelerators are in guiMenuBarOpen.cpp.
#include "gui/controls/guiMenuBar.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "gui/core/guiDefaultControlRender.h"
#include "math/mMathFn.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiMenuBar);

namespace
{
// The copy includes the terminating zero and belongs to the caller, who releases it with delete[].
char* copyString(const char* text)
{
   const size_t length = Platform::strlen(text);
   char* copy = new char[length + 1];
   Platform::memcpy(copy, text, length + 1);
   return copy;
}

// A minus sign is no digit, so a key such as "-5" is compared as text, and an empty text gives
// false.
bool startsWithDigit(const char* text) { return text[0] >= '0' && text[0] <= '9'; }

/// Whether the key names the record: an id when it starts with a digit, else the text
/// ignoring case.
bool keyMatches(const char* key, S32 id, const char* text)
{
   // Once the first character is a digit the text is never compared: "3" finds the record with id
   // 3, whatever it is called. That is why the script methods refuse texts that start with a
   // digit.
   if (startsWithDigit(key))
      return Platform::atoi(key) == id;
   return Platform::stricmp(key, text) == 0;
}
} // namespace

GuiMenuBar::GuiMenuBar() = default;

GuiMenuBar::~GuiMenuBar()
{
   // Open layers call the bar: they are detached first, then removed when still registered.
   GuiMenuBackgroundCtrl* layers[] = {mSubmenuBackground, mBackground};
   for (GuiMenuBackgroundCtrl* layer : layers)
      if (layer)
      {
         layer->detach();
         if (layer->isRegistered())
            removeLayer(layer);
      }
   clearMenus();
}

void GuiMenuBar::registerFields()
{
   Parent::registerFields();
   addField("Padding", TypeS32, Offset(mPadding, GuiMenuBar));
}

// ---- Model ------------------------------------------------------------------------------

GuiMenuBar::Menu* GuiMenuBar::findMenu(const char* key)
{
   // Texts and ids need not be unique; with duplicates the one added first is found.
   for (Menu* menu = mMenuList; menu; menu = menu->nextMenu)
      if (keyMatches(key, menu->id, menu->text))
         return menu;
   return nullptr;
}

GuiMenuBar::MenuItem* GuiMenuBar::findMenuItem(Menu* menu, const char* key)
{
   for (MenuItem* item = menu->firstMenuItem; item; item = item->nextMenuItem)
      if (keyMatches(key, item->id, item->text))
         return item;
   return nullptr;
}

// The menu must not be null. An item that isn't marked as a submenu gives null even if it still
// holds submenu entries.
GuiMenuBar::MenuItem* GuiMenuBar::findSubmenuItem(Menu* menu, const char* itemKey, const char* submenuItemKey)
{
   MenuItem* item = findMenuItem(menu, itemKey);
   if (!item || !item->isSubmenu)
      return nullptr;
   for (MenuItem* sub = item->firstSubmenuItem; sub; sub = sub->nextMenuItem)
      if (keyMatches(submenuItemKey, sub->id, sub->text))
         return sub;
   return nullptr;
}

// Compares addresses only and never reads through the argument, so the pointer may belong to a
// menu that has since been deleted. Null gives false.
bool GuiMenuBar::hasMenu(const Menu* menu) const
{
   for (Menu* walk = mMenuList; walk; walk = walk->nextMenu)
      if (walk == menu)
         return true;
   return false;
}

void GuiMenuBar::addMenu(const char* text, S32 id)
{
   // The initializer is positional, so it must follow the field order of Menu. The bounds stay
   // empty until layoutMenus fills them.
   Menu* menu = new Menu{copyString(text), id, RectI(), true, -1, false, true, nullptr, nullptr};
   Menu** link = &mMenuList;
   // Walks the links rather than the menus, ending at the null link at the tail; an empty list
   // thus needs no case of its own, and titles appear in the order they were added.
   while (*link)
      link = &(*link)->nextMenu;
   *link = menu;
   mMenuBarDirty = true;
}

GuiMenuBar::MenuItem* GuiMenuBar::newItem(const char* text, S32 id, const char* accelerator, S32 checkGroup)
{
   // Positional like the one in addMenu, so a field added to MenuItem must be matched here. An
   // empty accelerator is stored as null, and a text that begins with '-' starts out disabled.
   return new MenuItem{copyString(text),
                       id,
                       accelerator && *accelerator ? copyString(accelerator) : nullptr,
                       0,
                       text[0] != '-',
                       true,
                       -1,
                       checkGroup,
                       nullptr,
                       false,
                       nullptr,
                       nullptr};
}

// Takes the head by reference so that the first item of an empty list can be stored in the owner;
// menus and submenus both append through it.
void GuiMenuBar::appendItem(MenuItem*& first, MenuItem* item)
{
   MenuItem** link = &first;
   while (*link)
      link = &(*link)->nextMenuItem;
   *link = item;
}

void GuiMenuBar::addMenuItem(Menu* menu, const char* text, S32 id, const char* accelerator, S32 checkGroup)
{
   appendItem(menu->firstMenuItem, newItem(text, id, accelerator, checkGroup));
}

// Does not unlink the item: the caller must have taken it out of its list first, or the list would
// keep a dangling pointer. Submenu entries go with it, through the recursion in freeItemList.
void GuiMenuBar::freeItem(MenuItem* item)
{
   freeItemList(item->firstSubmenuItem);
   delete[] item->text;
   delete[] item->accelerator;
   delete item;
}

void GuiMenuBar::freeItemList(MenuItem*& first)
{
   while (MenuItem* item = first)
   {
      // The head moves on before the item is freed, because the next pointer lives inside the
      // item. The list ends up null and can be filled again.
      first = item->nextMenuItem;
      freeItem(item);
   }
}

void GuiMenuBar::removeMenuItem(Menu* menu, MenuItem* item)
{
   // An item that isn't in this menu's list is left alone and not freed.
   for (MenuItem** link = &menu->firstMenuItem; *link; link = &(*link)->nextMenuItem)
      if (*link == item)
      {
         *link = item->nextMenuItem;
         // The open submenu belongs to this item, so it has to close while the item still exists.
         if (mMouseOverSubmenu == item)
            closeSubmenu();
         freeItem(item);
         return;
      }
}

void GuiMenuBar::clearMenuItems(Menu* menu)
{
   if (mMouseOverSubmenu && mMouseOverSubmenu->submenuParentMenu == menu)
      closeSubmenu();
   freeItemList(menu->firstMenuItem);
}

void GuiMenuBar::deleteMenu(Menu* menu)
{
   // The items are freed while the menu is still valid, since deleting the Menu record alone would
   // leak them.
   clearMenuItems(menu);
   for (Menu** link = &mMenuList; *link; link = &(*link)->nextMenu)
      if (*link == menu)
      {
         *link = menu->nextMenu;
         break;
      }
   // Drawing and hover handling compare against these pointers, so none may keep the address of
   // the freed menu.
   if (mMouseDownMenu == menu)
      mMouseDownMenu = nullptr;
   if (mMouseOverMenu == menu)
      mMouseOverMenu = nullptr;
   if (mOpenMenu == menu)
      mOpenMenu = nullptr;
   delete[] menu->text;
   delete menu;
   mMenuBarDirty = true;
}

void GuiMenuBar::clearMenus()
{
   // deleteMenu unlinks the head, which moves mMenuList on until it is null.
   while (mMenuList)
      deleteMenu(mMenuList);
}

void GuiMenuBar::addSubmenuItem(Menu* menu, MenuItem* item, const char* text, S32 id, const char* accelerator,
                                S32 checkGroup)
{
   // The item has to be marked with setMenuItemSubmenuState beforehand. The check comes before
   // newItem, so a refused entry allocates nothing.
   if (!item->isSubmenu)
   {
      Con::errorf("GuiMenuBar::addSubmenuItem: Attempting to add menuitem '%s' to an invalid submenu", text);
      return;
   }
   MenuItem* sub = newItem(text, id, accelerator, checkGroup);
   // The entry points back to the top-level menu, not to the item that holds it.
   sub->submenuParentMenu = menu;
   appendItem(item->firstSubmenuItem, sub);
}

void GuiMenuBar::removeSubmenuItem(MenuItem* item, MenuItem* submenuItem)
{
   if (!item->isSubmenu)
   {
      Con::errorf("GuiMenuBar::removeSubmenuItem: Attempting to remove submenuitem '%s' from an invalid submenu",
                  submenuItem->text);
      return;
   }
   for (MenuItem** link = &item->firstSubmenuItem; *link; link = &(*link)->nextMenuItem)
      if (*link == submenuItem)
      {
         *link = submenuItem->nextMenuItem;
         freeItem(submenuItem);
         return;
      }
}

void GuiMenuBar::clearSubmenuItems(MenuItem* item)
{
   if (!item->isSubmenu)
   {
      Con::errorf("GuiMenuBar::clearSubmenuItems: Attempting to clear an invalid submenu");
      return;
   }
   // An open submenu is closed before the entries it shows are freed.
   if (mMouseOverSubmenu == item)
      closeSubmenu();
   freeItemList(item->firstSubmenuItem);
}

// The check mark is nothing but a value of bitmapIndex, so unchecking also drops a bitmap that was
// set by other means. The list holds the item's siblings and limits how far a check group reaches.
void GuiMenuBar::setItemChecked(MenuItem* list, MenuItem* item, bool checked)
{
   if (!checked)
   {
      item->bitmapIndex = -1;
      return;
   }
   // Items of one group behave like radio buttons: with A and B both in group 2 and A checked,
   // checking B sets A back to -1. Siblings showing some other bitmap keep it, and group -1 means
   // no group.
   if (item->checkGroup != -1)
      for (MenuItem* other = list; other; other = other->nextMenuItem)
         if (other->checkGroup == item->checkGroup && other->bitmapIndex == mCheckmarkBitmapIndex)
            other->bitmapIndex = -1;
   item->bitmapIndex = mCheckmarkBitmapIndex;
}

void GuiMenuBar::setMenuText(Menu* menu, const char* text)
{
   // The old text is released before the copy is made, so the argument must not point into it.
   delete[] menu->text;
   menu->text = copyString(text);
   // The title's width depends on its text, so this one and those to its right have to be placed
   // again.
   mMenuBarDirty = true;
}

void GuiMenuBar::setItemText(MenuItem* item, const char* text)
{
   delete[] item->text;
   item->text = copyString(text);
   // The enabled state is derived anew from the text, which overrides an earlier
   // setMenuItemEnable.
   item->enabled = text[0] != '-';
}

void GuiMenuBar::setMargins(S32 horizontal, S32 vertical, S32 bitmap)
{
   mHorizontalMargin = horizontal;
   mVerticalMargin = vertical;
   mBitmapMargin = bitmap;
}

GuiMenuBar::Menu* GuiMenuBar::findHitMenu(Point2I canvasPoint)
{
   // Bounds are kept in the bar's own coordinates, so the point is converted first. Hidden menus
   // are skipped because layoutMenus leaves their old bounds in place.
   const Point2I p = globalToLocalCoord(canvasPoint);
   for (Menu* menu = mMenuList; menu; menu = menu->nextMenu)
      if (menu->visible && menu->bounds.pointInRect(p))
         return menu;
   return nullptr;
}

// ---- Layout and drawing -----------------------------------------------------------------

bool GuiMenuBar::onWake()
{
   if (!Parent::onWake())
      return false;
   // Starts from zero so sizes from an earlier wake don't linger. Width and height are maximized
   // separately: rects of 16x8 and 10x12 give 16x12.
   mMaxBitmapSize.set(0, 0);
   if (GuiControlProfile* profile = mProfile)
   {
      profile->constructBitmapArray();
      for (const RectI& rect : profile->mBitmapArrayRects)
         mMaxBitmapSize.set(getMax(mMaxBitmapSize.x, rect.extent.x), getMax(mMaxBitmapSize.y, rect.extent.y));
   }
   return true;
}

void GuiMenuBar::onSleep()
{
   if (mBackground)
   {
      mTextList->setSelectedCell(Point2I(-1, -1));
      closeMenu();
   }
   Parent::onSleep();
}

bool GuiMenuBar::isBitmapUsable(S32 index) const
{
   GuiControlProfile* profile = mProfile;
   // An index covers three consecutive rects, one for each state of a title: index 2 needs rects 6
   // to 8, so at least 9 must exist. The index can come straight from script, and the 64-bit
   // product keeps a huge one from overflowing.
   return index >= 0 && profile && S64(index) * 3 + 2 < S64(profile->mBitmapArrayRects.size());
}

void GuiMenuBar::onPreRender()
{
   Parent::onPreRender();
   // Changes to the model only set the flag, so several of them between two frames cost a single
   // layout.
   if (mMenuBarDirty)
      layoutMenus();
}

void GuiMenuBar::layoutMenus()
{
   mMenuBarDirty = false;
   GuiControlProfile* profile = mProfile;
   GFont* font = profile ? profile->mFont.getObject() : nullptr;
   // Visible titles are packed from left to right, and the padding is applied once, before the
   // first. With padding 0, a margin of 6 and texts 30 and 40 wide, the first title spans 0 to 42
   // and the second starts at 42 and is 52 wide.
   S32 x = mPadding;
   for (Menu* menu = mMenuList; menu; menu = menu->nextMenu)
   {
      if (!menu->visible)
         continue;
      const S32 textWidth = font ? S32(font->getStrWidth(reinterpret_cast<const UTF8*>(menu->text))) : 0;
      S32 width;
      S32 height;
      if (menu->bitmapIndex == -1 || !isBitmapUsable(menu->bitmapIndex))
      {
         width = textWidth + 2 * mHorizontalMargin;
         height = mBounds.extent.y - 2 * mVerticalMargin;
      }
      else
      {
         // The profile can't be null here, because isBitmapUsable has already returned false
         // without one. The first of the three rects sets the width for all states, so a title
         // doesn't change size when hovered or pressed.
         const S32 bitmapWidth = profile->mBitmapArrayRects[menu->bitmapIndex * 3].extent.x;
         width = menu->drawBitmapOnly ? bitmapWidth + 2 * mHorizontalMargin + mBitmapMargin
                                      : textWidth + bitmapWidth + 2 * mHorizontalMargin;
         height = mBounds.extent.y + 2 * mVerticalMargin;
      }
      menu->bounds.set(x, 0, width, height);
      x += width;
   }
   // The bounds have moved, so what was under the mouse may no longer be; the next mouse move
   // finds the hovered title again.
   mMouseOverMenu = nullptr;
   mMouseDownMenu = nullptr;
}

void GuiMenuBar::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   if (!profile)
      return;
   const RectI ctrlRect(offset, mBounds.extent);
   if (profile->mOpaque)
      dglDrawRectFill(ctrlRect, profile->mFillColor);
   if (profile->mBorder)
      renderBorder(ctrlRect, profile);
   GFont* font = profile->mFont.getObject();
   for (Menu* menu = mMenuList; menu; menu = menu->nextMenu)
   {
      if (!menu->visible)
         continue;
      const RectI r(menu->bounds.point + offset, menu->bounds.extent);
      // An open menu's title stays pressed after the button is released. Hovering shows only while
      // no title is held or open, so two titles are not highlighted at once.
      const bool pressed = menu == mMouseDownMenu || menu == mOpenMenu;
      const bool hovered = menu == mMouseOverMenu && !mMouseDownMenu && !mOpenMenu;
      if (menu->drawBorder && (pressed || hovered))
      {
         // Inset by one pixel on each side: a title of 42x20 gets a frame of 40x18.
         const RectI inner(r.point.x + 1, r.point.y + 1, r.extent.x - 2, r.extent.y - 2);
         if (pressed)
            renderFilledBorder(inner, profile->mBorderColorHL, profile->mFillColorHL);
         else
            renderFilledBorder(inner, profile->mBorderColor, profile->mFillColor);
      }
      // Centres the text: a height of 20 and a font height of 14 leave 3 pixels above it.
      const S32 textY = font ? r.point.y + (r.extent.y - S32(font->getHeight())) / 2 : r.point.y;
      S32 textX = r.point.x + mHorizontalMargin;
      if (menu->bitmapIndex != -1 && isBitmapUsable(menu->bitmapIndex))
      {
         // Within an index the rects are ordered normal, pressed, hovered: index 2 while pressed
         // uses rect 2 * 3 + 1 = 7.
         const S32 state = pressed ? 1 : (hovered ? 2 : 0);
         const RectI& source = profile->mBitmapArrayRects[menu->bitmapIndex * 3 + state];
         // The text of the previous title left its font colour as the modulation, which would tint
         // this bitmap.
         dglClearBitmapModulation();
         dglDrawBitmapSR(profile->mTextureHandle,
                         Point2I(textX, r.point.y + (r.extent.y - source.extent.y) / 2), source);
         if (menu->drawBitmapOnly)
            continue;
         // The margin is measured from the bitmap's left edge, not from its right one.
         textX += mBitmapMargin;
      }
      if (!font)
         continue;
      dglSetBitmapModulation(profile->mFontColor.toColorF());
      dglDrawText(font, Point2I(textX, textY), reinterpret_cast<const UTF8*>(menu->text), profile->mFontColors);
   }
   renderChildren(offset, updateRect);
}

// ---- Hover ticks ------------------------------------------------------------------------

void GuiMenuBar::setMouseOverMenu(Menu* menu)
{
   // Moves within the same title leave here, so they don't restart the tick count.
   if (menu == mMouseOverMenu)
      return;
   mMouseOverMenu = menu;
   // Entering a title restarts the count, so script can be told again for each title the mouse
   // rests on. Moving to an empty part of the bar passes null and lets the running count go on.
   if (menu)
   {
      mMouseInMenuTicks = 0;
      mMouseInMenu = true;
   }
   setUpdate();
}

void GuiMenuBar::onMouseMove(const GuiEvent& event)
{
   setMouseOverMenu(findHitMenu(event.mousePoint));
}

void GuiMenuBar::onMouseLeave(const GuiEvent&)
{
   if (mMouseOverMenu)
      setUpdate();
   mMouseOverMenu = nullptr;
   // Worked out before the reset below. The count exceeds the threshold only once processTick has
   // reported "1" for it, so a mouse that just passes through sends no "0".
   const bool reached = mMouseInMenu && mMouseInMenuTicks > mMouseInMenuThreshold;
   mMouseInMenu = false;
   mMouseInMenuTicks = 0;
   if (reached)
      Con::executef(this, 2, "onMouseInMenu", "0");
}

void GuiMenuBar::processTick()
{
   if (!mMouseInMenu || !isAwake())
      return;
   // Ticks up to the threshold only count, and the next one reports: with a threshold of 5 the
   // sixth tick calls script. That tick also moves the count past the threshold, where neither
   // branch applies, so the call isn't repeated until the count restarts.
   if (mMouseInMenuTicks < mMouseInMenuThreshold)
      mMouseInMenuTicks++;
   else if (mMouseInMenuTicks == mMouseInMenuThreshold)
   {
      mMouseInMenuTicks++;
      Con::executef(this, 2, "onMouseInMenu", "1");
   }
}

// ---- Script interface -------------------------------------------------------------------

namespace
{
S32 checkGroupArg(S32 argc, const char** argv, S32 index)
{
   // An argument left out gives -1, the value setItemChecked takes as no group.
   return argc > index ? Platform::atoi(argv[index]) : -1;
}
} // namespace

// The two numbers are the least and greatest argc. The method name and the object take the first
// two places, so script arguments start at argv[2].
ConsoleMethod(GuiMenuBar, clearMenus, void, 2, 2)
{
   object->clearMenus();
}

ConsoleMethod(GuiMenuBar, setMenuMargins, void, 5, 5)
{
   object->setMargins(Platform::atoi(argv[2]), Platform::atoi(argv[3]), Platform::atoi(argv[4]));
}

ConsoleMethod(GuiMenuBar, addMenu, void, 4, 4)
{
   // A title such as "3D" could never be found by its text, since keyMatches would read it as an
   // id.
   if (startsWithDigit(argv[2]))
   {
      Con::errorf("Cannot add menu %s (id = %s).  First character of a menu's text cannot be a digit.", argv[2],
                  argv[3]);
      return;
   }
   object->addMenu(argv[2], Platform::atoi(argv[3]));
}

// Script passes the menu's key, the text, the id and then, optionally, the accelerator and check
// group; the key is the menu's text or its id.
ConsoleMethod(GuiMenuBar, addMenuItem, void, 5, 7)
{
   if (startsWithDigit(argv[3]))
   {
      Con::errorf("Cannot add menu item %s (id = %s).  First character of a menu item's text cannot be a digit.",
                  argv[3], argv[4]);
      return;
   }
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::errorf("Cannot find menu %s for addMenuItem.", argv[2]);
      return;
   }
   object->addMenuItem(menu, argv[3], Platform::atoi(argv[4]), argc > 5 ? argv[5] : "", checkGroupArg(argc, argv, 6));
}

ConsoleMethod(GuiMenuBar, removeMenuItem, void, 4, 4)
{
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::errorf("Cannot find menu %s for removeMenuItem.", argv[2]);
      return;
   }
   GuiMenuBar::MenuItem* item = object->findMenuItem(menu, argv[3]);
   if (!item)
   {
      Con::errorf("Cannot find menu item %s for removeMenuItem.", argv[3]);
      return;
   }
   object->removeMenuItem(menu, item);
}

ConsoleMethod(GuiMenuBar, clearMenuItems, void, 3, 3)
{
   // An unknown menu is passed over without a console error, unlike in most methods here.
   if (GuiMenuBar::Menu* menu = object->findMenu(argv[2]))
      object->clearMenuItems(menu);
}

ConsoleMethod(GuiMenuBar, removeMenu, void, 3, 3)
{
   if (GuiMenuBar::Menu* menu = object->findMenu(argv[2]))
   {
      object->clearMenuItems(menu);
      object->setMenuBarDirty();
   }
}

ConsoleMethod(GuiMenuBar, setMenuText, void, 4, 4)
{
   if (startsWithDigit(argv[3]))
   {
      Con::errorf("Cannot name menu %s to %s.  First character of a menu's text cannot be a digit.", argv[2], argv[3]);
      return;
   }
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::errorf("Cannot find menu %s for setMenuText.", argv[2]);
      return;
   }
   object->setMenuText(menu, argv[3]);
}

ConsoleMethod(GuiMenuBar, setMenuBitmapIndex, void, 6, 6)
{
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::errorf("Cannot find menu %s for setMenuBitmapIndex.", argv[2]);
      return;
   }
   // The index is stored unchecked. Layout and drawing both ask isBitmapUsable, so one that is out
   // of range shows the plain text, even with drawBitmapOnly set.
   menu->bitmapIndex = Platform::atoi(argv[3]);
   menu->drawBitmapOnly = Platform::atob(argv[4]);
   menu->drawBorder = Platform::atob(argv[5]);
   object->setMenuBarDirty();
}

ConsoleMethod(GuiMenuBar, setMenuVisible, void, 4, 4)
{
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::errorf("Cannot find menu %s for setMenuVisible.", argv[2]);
      return;
   }
   menu->visible = Platform::atob(argv[3]);
   // The titles to the right move to close the gap or make room, which takes a new layout and not
   // just a redraw.
   object->setMenuBarDirty();
   object->setUpdate();
}

namespace
{
/// The menu and item of a method's arguments 2 and 3, with the method's console errors.
GuiMenuBar::MenuItem* findItemFor(GuiMenuBar* bar, const char** argv, const char* method,
                                  GuiMenuBar::Menu** menuOut = nullptr, const char* itemWord = "menu item")
{
   GuiMenuBar::Menu* menu = bar->findMenu(argv[2]);
   if (!menu)
   {
      Con::errorf("Cannot find menu %s for %s.", argv[2], method);
      return nullptr;
   }
   GuiMenuBar::MenuItem* item = bar->findMenuItem(menu, argv[3]);
   // Falls through with a null item, so callers only need to test the result; the error has
   // already been printed.
   if (!item)
      Con::errorf("Cannot find %s %s for %s.", itemWord, argv[3], method);
   // Filled in whenever the menu was found, even if the item wasn't; a missing menu leaves the
   // caller's variable unchanged.
   if (menuOut)
      *menuOut = menu;
   return item;
}
} // namespace

ConsoleMethod(GuiMenuBar, setMenuItemText, void, 5, 5)
{
   if (startsWithDigit(argv[4]))
   {
      Con::errorf("Cannot name menu item %s to %s.  First character of a menu item's text cannot be a digit.",
                  argv[3], argv[4]);
      return;
   }
   if (GuiMenuBar::MenuItem* item = findItemFor(object, argv, "setMenuItemText"))
      object->setItemText(item, argv[4]);
}

ConsoleMethod(GuiMenuBar, setMenuItemEnable, void, 5, 5)
{
   // Applies until the text is set again, because setItemText recomputes the flag.
   if (GuiMenuBar::MenuItem* item = findItemFor(object, argv, "setMenuItemEnable"))
      item->enabled = Platform::atob(argv[4]);
}

ConsoleMethod(GuiMenuBar, setMenuItemVisible, void, 5, 5)
{
   if (GuiMenuBar::MenuItem* item = findItemFor(object, argv, "setMenuItemVisible"))
      item->visible = Platform::atob(argv[4]);
}

ConsoleMethod(GuiMenuBar, setMenuItemBitmap, void, 5, 5)
{
   if (GuiMenuBar::MenuItem* item = findItemFor(object, argv, "setMenuItemBitmap"))
      item->bitmapIndex = Platform::atoi(argv[4]);
}

ConsoleMethod(GuiMenuBar, setMenuItemChecked, void, 5, 5)
{
   GuiMenuBar::Menu* menu = nullptr;
   // The menu is needed for its item list: a check group covers the menu's direct items and
   // doesn't reach into submenus.
   if (GuiMenuBar::MenuItem* item = findItemFor(object, argv, "setMenuItemChecked", &menu))
      object->setItemChecked(menu->firstMenuItem, item, Platform::atob(argv[4]));
}

ConsoleMethod(GuiMenuBar, setCheckmarkBitmapIndex, void, 3, 3)
{
   object->setCheckmarkBitmapIndex(Platform::atoi(argv[2]));
}

ConsoleMethod(GuiMenuBar, setMenuItemSubmenuState, void, 5, 5)
{
   if (GuiMenuBar::MenuItem* item = findItemFor(object, argv, "setMenuItemSubmenuState", nullptr, "menuitem"))
      item->isSubmenu = Platform::atob(argv[4]);
}

ConsoleMethod(GuiMenuBar, addSubmenuItem, void, 6, 8)
{
   if (startsWithDigit(argv[4]))
   {
      Con::errorf("Cannot add submenu item %s (id = %s).  First character of a menu item's text cannot be a digit.",
                  argv[4], argv[5]);
      return;
   }
   GuiMenuBar::Menu* menu = object->findMenu(argv[2]);
   if (!menu)
   {
      Con::errorf("Cannot find menu %s for addMenuItem.", argv[2]);
      return;
   }
   GuiMenuBar::MenuItem* item = object->findMenuItem(menu, argv[3]);
   if (!item)
   {
      Con::errorf("Cannot find menuitem %s for addSubmenuItem.", argv[3]);
      return;
   }
   object->addSubmenuItem(menu, item, argv[4], Platform::atoi(argv[5]), argc > 6 ? argv[6] : "",
                          checkGroupArg(argc, argv, 7));
}

ConsoleMethod(GuiMenuBar, clearSubmenuItems, void, 4, 4)
{
   if (GuiMenuBar::MenuItem* item = findItemFor(object, argv, "clearSubmenuItems", nullptr, "menuitem"))
      object->clearSubmenuItems(item);
}

ConsoleMethod(GuiMenuBar, setSubmenuItemChecked, void, 6, 6)
{
   GuiMenuBar::MenuItem* item = findItemFor(object, argv, "setSubmenuItemChecked");
   if (!item)
      return;
   // findItemFor found the menu with this same key, so the second lookup can't return null, which
   // findSubmenuItem relies on.
   GuiMenuBar::MenuItem* sub = object->findSubmenuItem(object->findMenu(argv[2]), argv[3], argv[4]);
   if (!sub)
   {
      Con::errorf("Cannot find submenu item %s for setSubmenuItemChecked.", argv[4]);
      return;
   }
   // Passing the submenu's own list confines the check group to this submenu.
   object->setItemChecked(item->firstSubmenuItem, sub, Platform::atob(argv[5]));
}
