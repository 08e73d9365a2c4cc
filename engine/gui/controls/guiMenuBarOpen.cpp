// GuiMenuBar: opening and closing menus and submenus, the controls of an open menu (its list
// and background layers), mouse tracking across titles, and accelerator keys.
#include "gui/controls/guiMenuBar.h"

#include "console/console.h"
#include "dgl/dgl.h"
#include "gui/core/guiCanvas.h"
#include "math/mMathFn.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "sim/actionMap.h"

IMPLEMENT_CONOBJECT(GuiMenuTextListCtrl);
IMPLEMENT_CONOBJECT(GuiMenuBackgroundCtrl);
IMPLEMENT_CONOBJECT(GuiSubmenuBackgroundCtrl);

namespace
{
/// Text of an id for a callback argument.
struct IdText
{
   // Sixteen bytes hold any 32-bit id: the longest, -2147483648, takes 11 characters and the
   // terminator.
   explicit IdText(S32 id) { Platform::sprintf(text, sizeof(text), "%d", id); }
   char text[16];
};
} // namespace

// ---- The list of an open menu -----------------------------------------------------------

void GuiMenuTextListCtrl::setOwner(GuiMenuBar* bar, bool isSubmenu)
{
   mMenuBar = bar;
   mIsSubmenu = isSubmenu;
}

// The offsets go in the order of the tab-separated parts fillList writes; clearing first lets a
// second call replace them.
void GuiMenuTextListCtrl::setColumnOffsets(S32 codes, S32 text, S32 accelerator)
{
   mColumnOffsets.clear();
   mColumnOffsets.push_back(codes);
   mColumnOffsets.push_back(text);
   mColumnOffsets.push_back(accelerator);
}

void GuiMenuTextListCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   GuiControlProfile* profile = mProfile;
   if (!profile || cell.y < 0 || U32(cell.y) >= mList.size())
      return;
   const Entry& row = mList[U32(cell.y)];
   const U8 bitmapCode = U8(row.text[0]);
   // An empty row has no second byte to read, so its submenu code counts as 0. In other rows it is
   // the byte fillList wrote: 1 for a plain item, 2 for one that opens a submenu.
   const U8 submenuCode = bitmapCode ? U8(row.text[1]) : 0;
   const S32 w = mCellSize.x;
   const S32 h = mCellSize.y;
   // The codes are followed by "\t<text>\t<key>": a separator is the text "-" with no key.
   if (submenuCode && Platform::strcmp(row.text + 2, "\t-\t") == 0)
   {
      dglDrawLine(offset.x, offset.y + h / 2, offset.x + w, offset.y + h / 2, ColorI(128, 128, 128, 255));
      dglDrawLine(offset.x, offset.y + h / 2 + 1, offset.x + w, offset.y + h / 2 + 1, ColorI(255, 255, 255, 255));
      return;
   }
   Parent::onRenderCell(offset, cell, selected, mouseOver);
   const bool lit = selected || mouseOver;
   if (bitmapCode >= 2)
   {
      // A bitmap index owns three rectangles in a row: normal, lit and inactive, and inactive wins
      // over lit. Code 5 stands for bitmap index 3, so a lit row uses rectangle (5 - 2) * 3 + 1 =
      // 10.
      const S32 state = !row.active ? 2 : (lit ? 1 : 0);
      const U32 index = (bitmapCode - 2u) * 3u + U32(state);
      if (index < profile->mBitmapArrayRects.size())
      {
         const RectI& source = profile->mBitmapArrayRects[index];
         const Point2I box = mMenuBar ? mMenuBar->getMaxBitmapSize() : source.extent;
         // Drawing the text may have left its colour as the modulation, which would tint the
         // bitmap.
         dglClearBitmapModulation();
         dglDrawBitmapSR(profile->mTextureHandle,
                         offset + Point2I((box.x - source.extent.x) / 2, (box.y - source.extent.y) / 2),
                         source);
      }
   }
   if (submenuCode == 2)
   {
      // The arrow is five vertical lines two pixels apart that shrink to the right: the first runs
      // from y0 to y0 + 8, the last sits at y0 + 4.
      const S32 x0 = offset.x + w - 12;
      const S32 y0 = offset.y + h / 2 - 4;
      const ColorI arrow = lit ? profile->mFontColorHL : profile->mFontColor;
      for (S32 i = 0; i <= 4; i++)
         dglDrawLine(x0 + 2 * i, y0 + i, x0 + 2 * i, y0 + 8 - i, arrow);
   }
}

// closeMenu takes the choice from the selected cell, so the parent's press handling has to select
// the row first. closeMenu also deletes this list, so nothing of it is used afterwards.
void GuiMenuTextListCtrl::chooseAt(const GuiEvent& event)
{
   SimObjectUse use(this);
   Parent::onMouseDown(event);
   if (isRegistered() && mMenuBar)
      mMenuBar->closeMenu();
}

void GuiMenuTextListCtrl::onMouseDown(const GuiEvent& event) { chooseAt(event); }

// A release is handled like a press, so letting the button go over a row chooses it even when the
// press was elsewhere.
void GuiMenuTextListCtrl::onMouseUp(const GuiEvent& event) { chooseAt(event); }

bool GuiMenuTextListCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mAwake || !mActive || !mVisible)
      return false;
   if (event.modifier == 0 && mMenuBar)
   {
      if (event.keyCode == KEY_RETURN)
      {
         mMenuBar->closeMenu();
         return true;
      }
      if (event.keyCode == KEY_ESCAPE)
      {
         // With no cell selected the close reads row -1, for which visibleItem gives null, so
         // nothing is reported from this list. Return keeps the selection and so reports the
         // selected row.
         mSelectedCell.set(-1, -1);
         mMenuBar->closeMenu();
         return true;
      }
   }
   return Parent::onKeyDown(event);
}

// A submenu list stops here, so submenus do not nest. The bar gets the list's rectangle in canvas
// coordinates, because mBounds is relative to the frame while the submenu is placed on the canvas.
void GuiMenuTextListCtrl::onCellHighlighted(Point2I cell)
{
   if (mIsSubmenu || !mMenuBar)
      return;
   const RectI listBounds(localToGlobalCoord(Point2I(0, 0)), mBounds.extent);
   mMenuBar->highlightedMenuItem(cell.y, listBounds, mCellSize);
}

// ---- Background layers ------------------------------------------------------------------

GuiMenuBackgroundCtrl::~GuiMenuBackgroundCtrl()
{
   // The bar is still set when the layer is destroyed without removeLayer, which detaches it
   // first.
   if (mMenuBar)
      mMenuBar->forgetLayer(this);
}

void GuiMenuBackgroundCtrl::setOwner(GuiMenuBar* bar, GuiMenuTextListCtrl* list)
{
   mMenuBar = bar;
   mTextList = list;
}

void GuiMenuBackgroundCtrl::detach()
{
   if (mTextList)
      mTextList->setOwner(nullptr, false);
   mMenuBar = nullptr;
   mTextList = nullptr;
}

void GuiMenuBackgroundCtrl::onMouseDown(const GuiEvent&)
{
   if (!mMenuBar || !mTextList)
      return;
   // Clearing the selection turns the close into a cancel; a row left selected would be reported
   // as the choice.
   mTextList->setSelectedCell(Point2I(-1, -1));
   mMenuBar->closeMenu();
}

void GuiMenuBackgroundCtrl::onMouseMove(const GuiEvent& event)
{
   GuiCanvas* root = getRoot();
   if (!root || !mMenuBar)
      return;
   // The layer covers the bar and gets its mouse moves, so it asks for the control under the mouse
   // from the layer below its own. If that is the bar, the move is handed on, and the mouse can
   // slide from title to title with a menu open.
   if (root->findHitControl(event.mousePoint, mLayer - 1) == mMenuBar)
      mMenuBar->checkMenuMouseMove(event);
}

void GuiMenuBackgroundCtrl::onMouseDragged(const GuiEvent& event) { onMouseMove(event); }

bool GuiSubmenuBackgroundCtrl::pointInControl(const Point2I& parentCoordPoint)
{
   // findHitControl answers with the layer itself when no child is under the point, and that
   // counts as a miss.
   return findHitControl(parentCoordPoint - mBounds.point) != this;
}

// ---- Opening and closing ----------------------------------------------------------------

void GuiMenuBar::onMouseDown(const GuiEvent& event)
{
   mMouseOverMenu = mMouseDownMenu = findHitMenu(event.mousePoint);
   setUpdate();
   onAction();
}

void GuiMenuBar::onMouseUp(const GuiEvent&)
{
   mMouseDownMenu = nullptr;
   setUpdate();
}

// Acts when the mouse reaches another title or leaves them all. Off the titles hit is null, which
// clears the pressed title and makes onAction return at once.
void GuiMenuBar::onMouseDragged(const GuiEvent& event)
{
   Menu* hit = findHitMenu(event.mousePoint);
   if (hit == mMouseOverMenu)
      return;
   setMouseOverMenu(hit);
   mMouseDownMenu = hit;
   setUpdate();
   onAction();
}

// Needs an open menu, whose layer makes the call. The old menu's selection is cleared so that its
// list reports no choice, then the title under the mouse opens as if pressed.
void GuiMenuBar::checkMenuMouseMove(const GuiEvent& event)
{
   Menu* hit = findHitMenu(event.mousePoint);
   if (!hit || hit == mOpenMenu)
      return;
   SimObjectUse use(this);
   mTextList->setSelectedCell(Point2I(-1, -1));
   closeMenu();
   if (!isRegistered() || !hasMenu(hit))
      return;
   // Set after the close, because closeMenu clears the pressed title.
   mMouseDownMenu = mMouseOverMenu = hit;
   setUpdate();
   onAction();
}

// Hidden items do not use up a row. With items A, B (hidden) and C, row 1 passes A, skips B and
// gives C; row -1, meaning no selection, gives null.
GuiMenuBar::MenuItem* GuiMenuBar::visibleItem(MenuItem* first, S32 row)
{
   if (row < 0)
      return nullptr;
   for (MenuItem* item = first; item; item = item->nextMenuItem)
      if (item->visible && row-- == 0)
         return item;
   return nullptr;
}

// The first pass measures, since the columns must fit every visible row, and the second adds the
// rows. With text 80 wide, keys 40 and bitmaps 16, the cell is 40 + 32 + 80 + 6 = 158 wide, the
// text starts at 17 and the keys at 101.
Point2I GuiMenuBar::fillList(GuiMenuTextListCtrl* list, MenuItem* first, bool isSubmenu, S32 extraHeight)
{
   GuiControlProfile* profile = mProfile;
   GFont* font = profile ? profile->mFont.getObject() : nullptr;
   S32 textWidth = 0;
   S32 keyWidth = 0;
   for (MenuItem* item = first; item; item = item->nextMenuItem)
      if (item->visible && font)
      {
         textWidth = getMax(textWidth, S32(font->getStrWidth(reinterpret_cast<const UTF8*>(item->text))));
         if (item->accelerator)
            keyWidth = getMax(keyWidth, S32(font->getStrWidth(reinterpret_cast<const UTF8*>(item->accelerator))));
      }
   const Point2I cellSize(keyWidth + 2 * mMaxBitmapSize.x + textWidth + 6,
                          (font ? S32(font->getHeight()) : 0) + extraHeight);
   list->setCellSize(cellSize);
   list->setColumnOffsets(-1, mMaxBitmapSize.x + 1, mMaxBitmapSize.x + textWidth + 5);
   U32 row = 0;
   for (MenuItem* item = first; item; item = item->nextMenuItem)
   {
      if (!item->visible)
         continue;
      // The bitmap code is one byte: an index it cannot hold shows no bitmap.
      const bool bitmap = isBitmapUsable(item->bitmapIndex) && item->bitmapIndex <= 253;
      // The index is shifted by 2 so that the byte is not 0, which would end the text, and 1 can
      // mean no bitmap. Index 0 becomes 2 and index 253 becomes 255.
      const char bitmapCode = bitmap ? char(item->bitmapIndex + 2) : 1;
      const char submenuCode = !isSubmenu && item->isSubmenu ? 2 : 1;
      // Besides the two texts the row needs two codes, two tabs and the terminator; 8 covers these
      // 5 bytes.
      const size_t size = Platform::strlen(item->text) + (item->accelerator ? Platform::strlen(item->accelerator) : 0) + 8;
      char* text = new char[size];
      Platform::sprintf(text, size, "%c%c\t%s\t%s", bitmapCode, submenuCode, item->text,
                        item->accelerator ? item->accelerator : "");
      list->addEntry(row, text);
      if (!item->enabled)
         list->setEntryActive(row, false);
      // Counting visible items alone keeps the row equal to the position visibleItem looks up when
      // the menu closes.
      row++;
      delete[] text;
   }
   return cellSize;
}

void GuiMenuBar::pushMenuLayer(GuiMenuBackgroundCtrl* background, GuiControl* frame, GuiMenuTextListCtrl* list)
{
   background->registerObject();
   frame->registerObject();
   list->registerObject();
   background->addObject(frame);
   frame->addObject(list);
   if (GuiCanvas* root = getRoot())
   {
      root->pushDialog(background, mLayer + 1);
      list->setFirstResponder();
   }
}

void GuiMenuBar::onAction()
{
   if (!mMouseDownMenu)
      return;
   Menu* menu = mMouseDownMenu;
   {
      SimObjectUse use(this);
      const IdText id(menu->id);
      Con::executef(this, 3, "onMenuSelect", id.text, menu->text);
      // Script may have deleted the bar, removed the menu or changed the pressed title. An open
      // layer also ends it here: the callback has run, but no second menu is stacked on the first.
      if (!isRegistered() || !hasMenu(menu) || mMouseDownMenu != menu || mBackground)
         return;
   }
   // The items are looked at after the callback, so script can fill the menu there.
   if (!visibleItem(menu->firstMenuItem, 0))
   {
      mMouseDownMenu = nullptr;
      return;
   }
   GuiCanvas* root = getRoot();
   if (!root)
      return;
   mTextList = new GuiMenuTextListCtrl;
   mTextList->setOwner(this, false);
   mTextList->setProfile(mProfile);
   mBackground = new GuiMenuBackgroundCtrl;
   mBackground->setOwner(this, mTextList);
   mBackground->resize(Point2I(0, 0), root->getExtent());
   fillList(mTextList, menu->firstMenuItem, false, 2);

   GuiControl* frame = new GuiControl;
   frame->setProfile(mProfile);
   const Point2I title = localToGlobalCoord(menu->bounds.point);
   // The frame leaves 3 pixels on each side of the list. The list must be filled by now, as its
   // extent decides the frame's size and place.
   const Point2I extent = mTextList->getExtent() + Point2I(6, 6);
   Point2I at(title.x, title.y + menu->bounds.extent.y);
   if (at.y + extent.y > root->getExtent().y)
      at.y = title.y - extent.y; // no room below: it opens upward, ending at the title's top
   frame->resize(at, extent);
   mTextList->resize(Point2I(3, 3), mTextList->getExtent());
   mOpenMenu = menu;
   pushMenuLayer(mBackground, frame, mTextList);
}

// Detaching first keeps the destructor from calling forgetLayer, so the caller has to clear its
// own pointers to the layer and list.
void GuiMenuBar::removeLayer(GuiMenuBackgroundCtrl* background)
{
   background->detach();
   // The layer is popped from the canvas it is on even when the bar has left it, so no layer
   // outlives the bar it calls.
   if (GuiCanvas* root = background->getRoot())
      root->popDialog(background);
   background->deleteObject();
}

void GuiMenuBar::forgetLayer(GuiMenuBackgroundCtrl* layer)
{
   if (layer == mBackground)
   {
      mBackground = nullptr;
      mTextList = nullptr;
   }
   if (layer == mSubmenuBackground)
   {
      mSubmenuBackground = nullptr;
      mSubmenuTextList = nullptr;
   }
}

void GuiMenuBar::closeMenu()
{
   closeSubmenu();
   if (!mBackground)
      return;
   // Read before removeLayer deletes the list.
   const S32 row = mTextList->getSelectedCell().y;
   removeLayer(mBackground);
   mBackground = nullptr;
   mTextList = nullptr;
   // The open state is cleared before the report, so the callback finds the menu closed and can
   // open another.
   Menu* menu = mOpenMenu;
   mOpenMenu = nullptr;
   mMouseDownMenu = nullptr;
   if (menu && hasMenu(menu))
      if (MenuItem* item = visibleItem(menu->firstMenuItem, row))
         reportItem(menu, item);
}

void GuiMenuBar::reportItem(Menu* menu, MenuItem* item)
{
   if (!item->enabled)
      return;
   const IdText menuId(menu->id);
   const IdText itemId(item->id);
   // Copies: the callback may remove the menu or the item.
   const size_t menuLength = Platform::strlen(menu->text) + 1;
   const size_t itemLength = Platform::strlen(item->text) + 1;
   // One block holds both texts: "File" and "Open" take 5 bytes each, and the item's text starts
   // at offset 5.
   char* texts = new char[menuLength + itemLength];
   Platform::memcpy(texts, menu->text, menuLength);
   Platform::memcpy(texts + menuLength, item->text, itemLength);
   SimObjectUse use(this);
   Con::executef(this, 5, "onMenuItemSelect", menuId.text, texts, itemId.text, texts + menuLength);
   delete[] texts;
}

void GuiMenuBar::highlightedMenuItem(S32 row, const RectI& listBounds, Point2I cellSize)
{
   if (!mOpenMenu)
      return;
   MenuItem* item = visibleItem(mOpenMenu->firstMenuItem, row);
   // A highlight that leaves the rows keeps the submenu open, and so does one that stays on its
   // parent item.
   if (!item || item == mMouseOverSubmenu)
      return;
   closeSubmenu();
   // closeSubmenu returns early when there is no submenu layer and then leaves this pointer set.
   mMouseOverSubmenu = nullptr;
   if (item->isSubmenu && item->firstSubmenuItem)
   {
      // Set before the call: openSubmenu compares it after its callback, and closeSubmenu finds
      // the parent item through it.
      mMouseOverSubmenu = item;
      openSubmenu(item, listBounds, cellSize, row);
   }
}

void GuiMenuBar::openSubmenu(MenuItem* item, const RectI& listBounds, Point2I cellSize, S32 row)
{
   {
      SimObjectUse use(this);
      const IdText id(item->id);
      Con::executef(this, 3, "onSubmenuSelect", id.text, item->text);
      // The callback may have closed the menu or removed the item.
      if (!isRegistered() || mMouseOverSubmenu != item || !mBackground)
         return;
   }
   GuiCanvas* root = getRoot();
   if (!visibleItem(item->firstSubmenuItem, 0) || !root)
   {
      // Forgetting the item lets a later highlight of it try again.
      mMouseOverSubmenu = nullptr;
      return;
   }
   mSubmenuTextList = new GuiMenuTextListCtrl;
   mSubmenuTextList->setOwner(this, true);
   mSubmenuTextList->setProfile(mProfile);
   mSubmenuBackground = new GuiSubmenuBackgroundCtrl;
   mSubmenuBackground->setOwner(this, mSubmenuTextList);
   mSubmenuBackground->resize(Point2I(0, 0), root->getExtent());
   const Point2I subCell = fillList(mSubmenuTextList, item->firstSubmenuItem, true, 3);

   GuiControl* frame = new GuiControl;
   frame->setProfile(mProfile);
   const Point2I listExtent = mSubmenuTextList->getExtent();
   // The submenu starts at the list's right edge, 6 pixels above its parent row. For a list at
   // (103, 43) and 158 wide, row 2 with cells 18 high gives (261, 73).
   Point2I at(listBounds.point.x + listBounds.extent.x, row * cellSize.y + listBounds.point.y - 6);
   const Point2I extent = listExtent + Point2I(6, 6);
   if (at.y + extent.y > root->getExtent().y)
      at.y += subCell.y - listExtent.y + 9;
   if (at.x + extent.x > root->getExtent().x)
      at.x -= listExtent.x + subCell.x + 6;
   frame->resize(at, extent);
   mSubmenuTextList->resize(Point2I(3, 3), listExtent);
   pushMenuLayer(mSubmenuBackground, frame, mSubmenuTextList);
}

void GuiMenuBar::closeSubmenu()
{
   if (!mSubmenuBackground)
      return;
   const S32 row = mSubmenuTextList->getSelectedCell().y;
   removeLayer(mSubmenuBackground);
   mSubmenuBackground = nullptr;
   mSubmenuTextList = nullptr;
   MenuItem* parent = mMouseOverSubmenu;
   mMouseOverSubmenu = nullptr;
   if (!parent)
      return;
   if (MenuItem* sub = visibleItem(parent->firstSubmenuItem, row))
      if (sub->submenuParentMenu && hasMenu(sub->submenuParentMenu))
         reportItem(sub->submenuParentMenu, sub);
}

// ---- Accelerators -----------------------------------------------------------------------

void GuiMenuBar::buildAcceleratorMap()
{
   Parent::buildAcceleratorMap();
   // Each build numbers the keys afresh from 1, and acceleratorKeyPress finds the item by that
   // number. The walk covers the menus' own items, not those of submenus.
   mCurAcceleratorIndex = 1;
   GuiCanvas* root = getRoot();
   for (Menu* menu = mMenuList; menu; menu = menu->nextMenu)
      for (MenuItem* item = menu->firstMenuItem; item; item = item->nextMenuItem)
      {
         if (!item->accelerator)
            continue;
         EventDescriptor descriptor;
         // An accelerator that cannot be parsed, or that names something other than a key, takes
         // no number.
         if (!ActionMap::createEventDescriptor(item->accelerator, &descriptor) ||
             descriptor.eventType != ActionMap::KeyEventType)
            continue;
         if (root)
            root->addAcceleratorKey(this, mCurAcceleratorIndex, descriptor.eventCode, descriptor.flags);
         item->acceleratorIndex = mCurAcceleratorIndex++;
      }
}

void GuiMenuBar::acceleratorKeyPress(U32 index)
{
   for (Menu* menu = mMenuList; menu; menu = menu->nextMenu)
   {
      if (!menu->visible)
         continue;
      for (MenuItem* item = menu->firstMenuItem; item; item = item->nextMenuItem)
      {
         if (item->acceleratorIndex != index || !item->accelerator)
            continue;
         SimObjectUse use(this);
         const IdText id(menu->id);
         // Script hears of the menu first, as when a title is pressed, and can update its items;
         // reportItem tests the enabled state after that.
         Con::executef(this, 3, "onMenuSelect", id.text, menu->text);
         if (isRegistered() && hasMenu(menu) && item->visible)
         {
            for (MenuItem* still = menu->firstMenuItem; still; still = still->nextMenuItem)
               if (still == item)
               {
                  reportItem(menu, item);
                  break;
               }
         }
         return;
      }
   }
}
