/*
 * Keeps a list of coloured text rows, draws the visible ones and turns clicks and script calls
 * into selection changes. The selection is held twice, as a flag on each item and as the array
 * mSelectedItems, and the two must change together. addSelection and removeSelection update both
 * and then call script, which may change the items or delete the control, so code that continues
 * after a callback has to check what is still there. updateSize sets the row size that drawing and
 * hit testing divide by.
 */
#include "gui/controls/guiListBoxCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "core/stringTable.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/event.h"
#include "platform/platform.h"

#include <utility>

IMPLEMENT_CONOBJECT(GuiListBoxCtrl);

GuiListBoxCtrl::GuiListBoxCtrl() { mActive = true; }

GuiListBoxCtrl::~GuiListBoxCtrl()
{
   // mItems owns the items; mSelectedItems and mLastClickItem only point at them.
   for (LBItem* item : mItems)
      delete item;
}

void GuiListBoxCtrl::registerFields()
{
   Parent::registerFields();
   addField("AllowMultipleSelections", TypeBool, Offset(mMultipleSelections, GuiListBoxCtrl));
   addField("FitParentWidth", TypeBool, Offset(mFitParentWidth, GuiListBoxCtrl));
}

// ---------------------------------------------------------------------------------------------
// Items

bool GuiListBoxCtrl::checkIndex(S32 index, const char* method) const
{
   // Valid indices run from 0 to size - 1, so an empty list refuses every index. The warning
   // carries the name of the calling method.
   if (index >= 0 && U32(index) < mItems.size())
      return true;
   Con::warnf("GuiListBoxCtrl::%s - index out of range!", method);
   return false;
}

S32 GuiListBoxCtrl::insertItem(U32 index, const char* text, U32 data)
{
   if (!text)
   {
      Con::warnf("GuiListBoxCtrl::insertItem - cannot add NULL string");
      return -1;
   }
   // An index past the end appends: 10 in a list of 3 becomes 3, and that real position is
   // returned.
   index = getMin(index, mItems.size());
   LBItem* item = new LBItem;
   item->itemText = StringTable->insert(text, true);
   item->itemData = data;
   mItems.insert(index, item);
   updateSize();
   return S32(index);
}

S32 GuiListBoxCtrl::insertItem(U32 index, const char* text, const ColorF& color, U32 data)
{
   // This one value stands for "no colour" and is refused before anything is inserted.
   if (color == ColorF(-1.0f, -1.0f, -1.0f, 1.0f))
   {
      Con::warnf("GuiListBoxCtrl::insertItem - cannot add NULL color");
      return -1;
   }
   const S32 at = insertItem(index, text, data);
   if (at >= 0)
   {
      // The returned position is used, not the index passed in, which may have been past the end.
      mItems[U32(at)]->color = color;
      mItems[U32(at)]->hasColor = true;
   }
   return at;
}

void GuiListBoxCtrl::deleteItem(S32 index)
{
   if (!checkIndex(index, "deleteItem"))
      return;
   LBItem* item = mItems[U32(index)];
   if (!item)
   {
      Con::warnf("GuiListBoxCtrl::deleteItem - Bad Item Data!");
      return;
   }
   // Both kinds of pointer to the item must go before it is deleted. The erase relies on a flagged
   // item being present in mSelectedItems. Script gets no "onUnSelect" for it.
   if (item->isSelected)
      mSelectedItems.erase(U32(mSelectedItems.indexOf(item)));
   if (mLastClickItem == item)
      mLastClickItem = nullptr;
   mItems.erase(U32(index));
   delete item;
}

void GuiListBoxCtrl::clearItems()
{
   for (LBItem* item : mItems)
      delete item;
   mItems.clear();
   // These pointers refer to the items just deleted, so they are dropped without being followed,
   // and without callbacks.
   mSelectedItems.clear();
   mLastClickItem = nullptr;
   updateSize();
}

S32 GuiListBoxCtrl::getItemIndex(const LBItem* item) const
{
   // Only the pointers are compared, so the item is never read; -1 means it is not in the list.
   for (U32 i = 0; i < mItems.size(); i++)
      if (mItems[i] == item)
         return S32(i);
   return -1;
}

S32 GuiListBoxCtrl::findItemText(const char* text, bool caseSensitive) const
{
   if (!text || !*text)
   {
      Con::warnf("GuiListBoxCtrl::findItemText - No Text Specified!");
      return -1;
   }
   for (U32 i = 0; i < mItems.size(); i++)
   {
      const char* itemText = mItems[i]->itemText;
      // The whole text has to match, and the first such row wins.
      if ((caseSensitive ? Platform::strcmp(itemText, text) : Platform::stricmp(itemText, text)) == 0)
         return S32(i);
   }
   return -1;
}

void GuiListBoxCtrl::setItemColor(S32 index, const ColorF& color)
{
   if (index < 0 || U32(index) >= mItems.size())
   {
      Con::warnf("GuiListBoxCtrl::setItemColor - invalid index");
      return;
   }
   mItems[U32(index)]->color = color;
   mItems[U32(index)]->hasColor = true;
}

void GuiListBoxCtrl::clearItemColor(S32 index)
{
   if (index < 0 || U32(index) >= mItems.size())
   {
      Con::warnf("GuiListBoxCtrl::setItemColor - invalid index");
      return;
   }
   // Only the flag decides whether the colour box is drawn; the stored colour stays behind unused.
   mItems[U32(index)]->hasColor = false;
}

const char* GuiListBoxCtrl::getItemText(S32 index) const
{
   return checkIndex(index, "getItemText") ? mItems[U32(index)]->itemText : "";
}

void GuiListBoxCtrl::setItemText(S32 index, const char* text)
{
   if (!text)
   {
      Con::warnf("GuiListBoxCtrl::setItemText - Invalid Text Specified!");
      return;
   }
   if (!checkIndex(index, "setItemText"))
      return;
   mItems[U32(index)]->itemText = StringTable->insert(text, true);
   // A new text can change the widest row, and with it the width of the control.
   updateSize();
}

// ---------------------------------------------------------------------------------------------
// Selection

void GuiListBoxCtrl::selectionCallback(const char* name, S32 index, StringTableEntry text)
{
   // 16 bytes hold the longest 32-bit number, 11 characters with its sign, and the terminator.
   char indexText[16];
   Platform::sprintf(indexText, sizeof(indexText), "%d", index);
   Con::executef(this, 3, name, indexText, text);
}

// Selects the item and tells script through "onSelect". An item that is already selected causes no
// second callback in multiple mode, nor in single mode when it was the last one selected. The
// index serves only the callback and must be the item's own position.
void GuiListBoxCtrl::addSelection(LBItem* item, S32 index)
{
   if (mMultipleSelections)
   {
      if (item->isSelected)
         return;
   }
   else
   {
      if (mSelectedItems.size() && mSelectedItems.last() == item)
         return;
      // In single mode the new item replaces the old selection, which goes without an
      // "onUnSelect".
      clearSelection();
   }
   item->isSelected = true;
   mSelectedItems.push_back(item);
   setUpdate();
   // The callback comes last because it may delete the item or the control; flag, array and redraw
   // request are already settled.
   selectionCallback("onSelect", index, item->itemText);
}

void GuiListBoxCtrl::addSelection(S32 index)
{
   if (index < 0 || U32(index) >= mItems.size())
   {
      Con::warnf("GuiListBoxCtrl::addSelection- index out of range!");
      return;
   }
   addSelection(mItems[U32(index)], index);
}

void GuiListBoxCtrl::removeSelection(LBItem* item, S32 index)
{
   // An item that is not selected is left alone and causes no callback.
   const S32 at = mSelectedItems.indexOf(item);
   if (at < 0)
      return;
   mSelectedItems.erase(U32(at));
   item->isSelected = false;
   setUpdate();
   selectionCallback("onUnSelect", index, item->itemText);
}

void GuiListBoxCtrl::removeSelection(S32 index)
{
   if (checkIndex(index, "removeSelection"))
      removeSelection(mItems[U32(index)], index);
}

void GuiListBoxCtrl::clearSelection()
{
   // The flags are reset through the array, so this has to happen before the array is emptied.
   // Script is not told.
   for (LBItem* item : mSelectedItems)
      item->isSelected = false;
   mSelectedItems.clear();
   setUpdate();
}

S32 GuiListBoxCtrl::getSelectedItem() const
{
   if (mSelectedItems.empty())
      return -1;
   // The answer is the lowest selected row, not the latest: after selecting 5 and then 2 it is 2.
   for (U32 i = 0; i < mItems.size(); i++)
      if (mItems[i]->isSelected)
         return S32(i);
   return -1;
}

void GuiListBoxCtrl::getSelectedItems(Vector<S32>& indices) const
{
   // Collects rows in ascending order and stops once as many are found as are selected. The size
   // comparison counts what is already in indices, so the caller passes an empty vector.
   for (U32 i = 0; i < mItems.size() && indices.size() < mSelectedItems.size(); i++)
      if (mItems[i]->isSelected)
         indices.push_back(S32(i));
}

void GuiListBoxCtrl::setCurSel(S32 index)
{
   if (index == -1)
   {
      clearSelection();
      return;
   }
   if (index < 0 || U32(index) >= mItems.size())
   {
      Con::warnf("GuiListBoxCtrl::setCurSel - index out of range!");
      return;
   }
   // In multiple mode this adds to the selection; in single mode it replaces it.
   addSelection(mItems[U32(index)], index);
}

void GuiListBoxCtrl::setCurSelRange(S32 start, S32 stop)
{
   const S32 last = S32(mItems.size()) - 1;
   // With 10 items, 7 to 999999 becomes 7 to 9, and 7 to 3 is swapped to 3 to 7. In an empty list
   // last is -1, and the size test in the loop lets nothing through.
   start = mClamp(start, 0, last);
   stop = mClamp(stop, 0, last);
   if (start > stop)
      std::swap(start, stop);
   // Keeps the object valid for the isRegistered test even when a callback deletes the control. In
   // single mode each step replaces the one before, so the selection ends on the last row of the
   // range.
   SimObjectUse use(this);
   // Each "onSelect" may change the items or delete the control.
   for (S32 i = start; i <= stop && isRegistered() && U32(i) < mItems.size(); i++)
      addSelection(mItems[U32(i)], i);
}

// ---------------------------------------------------------------------------------------------
// Size and drawing

void GuiListBoxCtrl::updateSize()
{
   GuiControlProfile* profile = mProfile;
   GFont* font = profile ? profile->mFont.getObject() : nullptr;
   // Without a font the old row size stays; onWake measures again.
   if (!font)
      return;
   GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
   // The fitted width applies only directly inside a scroll control; anywhere else the widest text
   // decides.
   if (mFitParentWidth && scroll)
      mItemWidth = scroll->getContentExtent().x;
   else
   {
      S32 widest = 1;
      for (const LBItem* item : mItems)
         widest = getMax(widest, S32(font->getStrWidth(reinterpret_cast<const UTF8*>(item->itemText))));
      mItemWidth = widest + 6;
   }
   mItemHeight = S32(font->getHeight()) + 2;
   // With a widest text of 80, a font 14 high and 10 items, rows are 86 by 16 and the control 86
   // by 160.
   resize(mBounds.point, Point2I(mItemWidth, S32(mItems.size()) * mItemHeight));
}

bool GuiListBoxCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   updateSize();
   return true;
}

void GuiListBoxCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   Parent::parentResized(oldParentExtent, newParentExtent);
   // With FitParentWidth set, the row width follows the scroll control's content width, so it is
   // read again after the parent has handled the resize.
   updateSize();
}

void GuiListBoxCtrl::onRender(Point2I offset, const RectI& updateRect)
{
   GuiControlProfile* profile = mProfile;
   // The row height is a divisor below, so nothing is drawn until updateSize has set it.
   if (!profile || mItemHeight < 1)
      return;
   const S32 updateBottom = updateRect.point.y + updateRect.extent.y;
   // Items wholly above the update rectangle are skipped without visiting them.
   const S32 first = getMax(0, (updateRect.point.y - offset.y) / mItemHeight - 1);
   // With rows 16 high, offset.y at -100 and an update rectangle starting at 0, first is 100 / 16
   // - 1 = 5. Row 5 ends at -4 and is skipped, and row 6, from -4 to 12, is the first one drawn.
   for (U32 i = U32(first); i < mItems.size(); i++)
   {
      const S32 top = offset.y + S32(i) * mItemHeight;
      if (top + mItemHeight <= updateRect.point.y)
         continue;
      // Rows run downwards, so none after this one can be visible either.
      if (top >= updateBottom)
         break;
      LBItem* item = mItems[i];
      S32 shift = 0;
      if (item->hasColor)
      {
         // The centre of a 7 by 7 black frame around a 5 by 5 fill. The frame starts exactly at
         // the text offset, and the row is then moved 6 pixels right to make room for it.
         const Point2I box(offset.x + profile->mTextOffset.x + 3, top + 8);
         dglDrawRectFill(RectI(box.x - 2, box.y - 2, 5, 5), item->color.toColorI());
         dglDrawRect(RectI(box.x - 3, box.y - 3, 7, 7), ColorI(0, 0, 0, 255));
         shift = 6;
      }
      onRenderItem(RectI(offset.x + profile->mTextOffset.x + shift, top, mItemWidth, mItemHeight), item);
   }
   // Leaves the clip at the update rectangle, whatever drawing the rows did to it.
   dglSetClipRect(updateRect);
}

void GuiListBoxCtrl::onRenderItem(RectI itemRect, LBItem* item)
{
   GuiControlProfile* profile = mProfile;
   // The fill goes first so that the text lies on top of it.
   if (item->isSelected)
      dglDrawRectFill(itemRect, profile->mFillColor);
   dglSetBitmapModulation(profile->mFontColor.toColorF());
   renderJustifiedText(itemRect.point + Point2I(2, 0), itemRect.extent, item->itemText);
}

// ---------------------------------------------------------------------------------------------
// Mouse

bool GuiListBoxCtrl::doubleClick()
{
   SimObjectUse use(this);
   if (isMethod("onDoubleClick"))
      Con::executef(this, 1, "onDoubleClick");
   // False tells the caller that the callback deleted the control and that it must return at once.
   return isRegistered();
}

void GuiListBoxCtrl::onMouseDown(const GuiEvent& event)
{
   const Point2I local = globalToLocalCoord(event.mousePoint);
   // A negative y has to be caught here: integer division rounds towards zero, so -5 / 16 would
   // hit row 0.
   if (local.y < 0 || mItemHeight < 1)
      return;
   // With rows 16 high, a click at y = 37 falls on row 2.
   const S32 index = local.y / mItemHeight;
   if (U32(index) >= mItems.size())
      return;
   LBItem* item = mItems[U32(index)];
   // Taken before any callback runs, since a callback can delete items and so reset
   // mLastClickItem.
   const bool sameAsLastClick = item == mLastClickItem;
   SimObjectUse use(this);
   // Every callback below may delete items or the control: the item is looked up again after.
   const auto stillThere = [&] { return isRegistered() && U32(index) < mItems.size() && mItems[U32(index)] == item; };
   if (mMultipleSelections)
   {
      const bool ctrl = (event.modifier & (LCtrlModifier | RCtrlModifier)) != 0;
      const bool shift = (event.modifier & (LShiftModifier | RShiftModifier)) != 0;
      if (ctrl && item->isSelected)
      {
         // Returning here keeps mLastClickItem, so a later Shift click still measures its range
         // from the earlier item.
         removeSelection(item, index);
         return;
      }
      // Ctrl wins when both keys are held. Shift selects from the last clicked item to this one,
      // in either direction, and keeps what was selected before; without a last clicked item it
      // adds just this row.
      if (ctrl)
         addSelection(item, index);
      else if (shift && mLastClickItem)
         setCurSelRange(getItemIndex(mLastClickItem), index);
      else if (shift)
         addSelection(item, index);
      else
      {
         const S32 lowest = getSelectedItem();
         if (lowest >= 0 && lowest != index)
            clearSelection();
         addSelection(item, index);
      }
      if (!stillThere())
         return;
      // A double click counts only when the previous click was on the same item, so two quick
      // clicks on different rows do not trigger it.
      if (sameAsLastClick && event.mouseClickCount == 2 && !doubleClick())
         return;
   }
   else
   {
      // Read before setCurSel, which selects the item. The double click actions below need an item
      // that was selected before this press, so the first click on a row only selects it.
      const bool wasSelected = item->isSelected;
      if (mSelectedItems.size() && !wasSelected)
         clearSelection();
      setCurSel(index);
      if (!stillThere())
         return;
      if (wasSelected)
      {
         if (event.mouseClickCount == 2 && !doubleClick())
            return;
         // The command runs again on a third quick click, while "onDoubleClick" is called for the
         // second alone.
         if (event.mouseClickCount > 1 && mAltConsoleCommand && *mAltConsoleCommand)
         {
            // Lets the command find the control it was run for.
            Con::setIntVariable("$ThisControl", S32(getId()));
            Con::evaluate(mAltConsoleCommand, false);
            if (!isRegistered())
               return;
         }
      }
   }
   // The callbacks may have deleted the item, and a pointer to it must not be kept.
   mLastClickItem = stillThere() ? item : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Script methods

namespace
{
/// Reads exactly three numbers "r g b" (alpha 1); false for any other count.
bool readColour(const char* text, ColorF& colour)
{
   F32 parts[3];
   U32 count = 0;
   const char* p = text;
   while (*p)
   {
      while (*p == ' ' || *p == '\t' || *p == '\n')
         p++;
      if (!*p)
         break;
      // Words past the third are counted but not stored, so they cannot overrun parts. "1 0.5 0"
      // gives that colour with alpha 1; "1 0 0 1" counts four and is refused, leaving colour
      // untouched.
      if (count < 3)
         parts[count] = Platform::atof(p);
      count++;
      while (*p && *p != ' ' && *p != '\t' && *p != '\n')
         p++;
   }
   if (count != 3)
      return false;
   colour.set(parts[0], parts[1], parts[2], 1.0f);
   return true;
}
} // namespace

ConsoleMethod(GuiListBoxCtrl, setMultipleSelection, void, 3, 3)
{
   object->setMultipleSelection(Platform::atob(argv[2]));
}

ConsoleMethod(GuiListBoxCtrl, clearItems, void, 2, 2) { object->clearItems(); }

ConsoleMethod(GuiListBoxCtrl, clearSelection, void, 2, 2) { object->clearSelection(); }

ConsoleMethod(GuiListBoxCtrl, setSelected, void, 3, 4)
{
   // Without the second argument the item is selected.
   if (argc < 4 || Platform::atob(argv[3]))
      object->addSelection(Platform::atoi(argv[2]));
   else
      object->removeSelection(Platform::atoi(argv[2]));
}

ConsoleMethod(GuiListBoxCtrl, getItemCount, S32, 2, 2) { return S32(object->getItemCount()); }

ConsoleMethod(GuiListBoxCtrl, getSelCount, S32, 2, 2) { return S32(object->getSelCount()); }

ConsoleMethod(GuiListBoxCtrl, getSelectedItem, S32, 2, 2) { return object->getSelectedItem(); }

ConsoleMethod(GuiListBoxCtrl, getSelectedItems, const char*, 2, 2)
{
   Vector<S32> indices;
   object->getSelectedItems(indices);
   if (indices.empty())
      return "-1";
   // A single index is returned without a trailing space; a longer list ends with one, as in "1 4
   // 7 ".
   if (indices.size() == 1)
   {
      char* text = Con::getReturnBuffer(16);
      Platform::sprintf(text, 16, "%d", indices[0]);
      return text;
   }
   // Up to 11 characters and a space per index.
   const U32 size = indices.size() * 12 + 1;
   char* text = Con::getReturnBuffer(size);
   U32 length = 0;
   for (S32 index : indices)
      length += U32(Platform::sprintf(text + length, size - length, "%d ", index));
   return text;
}

ConsoleMethod(GuiListBoxCtrl, findItemText, S32, 3, 4)
{
   // Case is ignored unless script passes a true second argument.
   return object->findItemText(argv[2], argc > 3 && Platform::atob(argv[3]));
}

ConsoleMethod(GuiListBoxCtrl, setCurSel, void, 3, 3) { object->setCurSel(Platform::atoi(argv[2])); }

ConsoleMethod(GuiListBoxCtrl, setCurSelRange, void, 3, 4)
{
   // Without a second index the large number stands for the end of the list; setCurSelRange clamps
   // it to the last row.
   object->setCurSelRange(Platform::atoi(argv[2]), argc > 3 ? Platform::atoi(argv[3]) : 999999);
}

ConsoleMethod(GuiListBoxCtrl, addItem, void, 3, 4)
{
   if (argc < 4)
   {
      object->addItem(argv[2]);
      return;
   }
   ColorF colour;
   // The colour is read before the item is added, so a malformed one adds nothing.
   if (!readColour(argv[3], colour))
   {
      Con::warnf("GuiListBoxCtrl::addItem() - Invalid number of parameters for the color!");
      return;
   }
   object->addItem(argv[2], colour);
}

ConsoleMethod(GuiListBoxCtrl, setItemColor, void, 4, 4)
{
   ColorF colour;
   if (!readColour(argv[3], colour))
   {
      Con::warnf("GuiListBoxCtrl::setItemColor() - Invalid number of parameters for the color!");
      return;
   }
   object->setItemColor(Platform::atoi(argv[2]), colour);
}

ConsoleMethod(GuiListBoxCtrl, clearItemColor, void, 3, 3) { object->clearItemColor(Platform::atoi(argv[2])); }

// A negative index reads as unsigned, past every item: the item is appended.
ConsoleMethod(GuiListBoxCtrl, insertItem, void, 4, 4)
{
   // Script passes the text first and the index second, the reverse of the member function.
   object->insertItem(U32(Platform::atoi(argv[3])), argv[2]);
}

// The rows after the deleted one move up by one, so script that deletes several by index should
// start with the highest.
ConsoleMethod(GuiListBoxCtrl, deleteItem, void, 3, 3) { object->deleteItem(Platform::atoi(argv[2])); }

ConsoleMethod(GuiListBoxCtrl, getItemText, const char*, 3, 3) { return object->getItemText(Platform::atoi(argv[2])); }

ConsoleMethod(GuiListBoxCtrl, setItemText, void, 4, 4) { object->setItemText(Platform::atoi(argv[2]), argv[3]); }
