// GuiTreeViewCtrl selection, mouse, keys and drag and drop. In an editable inspector tree, moves
// of items are mirrored into the inspected sets, so the tree edits the object hierarchy.
#include "gui/controls/guiTreeViewCtrl.h"

#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/event.h"
#include "platform/platformInput.h"

#include <cstdio>

namespace
{
// Each mask joins the left and right key of a modifier, so testing event.modifier with & accepts
// either one.
constexpr U32 ShiftKeys = LShiftModifier | RShiftModifier;
constexpr U32 ControlKeys = LCtrlModifier | RCtrlModifier;
constexpr U32 AltKeys = LAltModifier | RAltModifier;

/// Runs the control's alt command, as a double click or return asks.
void runAltCommand(GuiControl* control, StringTableEntry command)
{
   if (!command || !*command)
      return;
   // Set before the evaluation, so that the command can find the control it runs for in
   // $ThisControl.
   Con::setIntVariable("$ThisControl", S32(control->getId()));
   Con::evaluate(command, false);
}
} // namespace

// ---------------------------------------------------------------------------------------------
// Selection

void GuiTreeViewCtrl::recordSelected(S32 id)
{
   // Taking the old entry out first keeps the id unique and moves a repeated selection to the
   // front: 5 recorded into 7, 5, 3 gives 5, 7, 3.
   removeAll(mSelected, id);
   mSelected.push_front(id);
}

// An inspector item whose object is gone gives 0. Item 7 standing for object 1500 gives 1500, a
// script item 7 gives 7.
S32 GuiTreeViewCtrl::selectionId(const Item* item)
{
   if (item->isInspectorData())
      return item->mObject ? S32(item->mObject->getId()) : 0;
   return item->mId;
}

// Item ids win over object ids: an id that names both a live item and an inspected object yields
// the item. The scan by object id runs only when no item has the id.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::itemOrInspected(S32 id) const
{
   if (Item* item = getItem(id))
      return item;
   for (Item* item : mItems)
      if (item && item->isInspectorData() && item->mObject && S32(item->mObject->getId()) == id)
         return item;
   return nullptr;
}

// Restores the marks and item entries for the ids in mSelected, looking just at visible rows. An
// id recorded while its item did not exist or lay in a collapsed branch thus takes effect once the
// row appears. No callback runs here.
void GuiTreeViewCtrl::syncSelection()
{
   for (Item* item : mVisibleItems)
   {
      if (!isLive(item))
         continue;
      for (S32 id : mSelected)
      {
         const bool matches = item->mId == id || (item->isInspectorData() && item->mObject && S32(item->mObject->getId()) == id);
         if (!matches)
            continue;
         // An entry matches by its item id, or for inspector items also by its object's id, so
         // that an inspector item selected by either id is not added again by every rebuild.
         bool present = false;
         // With item 7 standing for object 1500, an entry for that item covers both 7 and 1500, so
         // neither id in mSelected adds a second one.
         for (const Item* selected : mSelectedItems)
            present = present || selected->mId == id || selectionId(selected) == id;
         if (present)
            continue;
         item->mState |= Item::Selected;
         mSelectedItems.push_front(item);
         // One entry per item is enough, even when mSelected holds both its item id and its
         // object's id.
         break;
      }
   }
}

// Reads the id as an item id first and as an object id second. An item found by its own id is
// pushed without looking for an earlier entry, so mSelectedItems may hold the same item twice;
// code that walks the list has to allow for that.
void GuiTreeViewCtrl::addSelection(S32 id)
{
   Item* item = getItem(id);
   if (item)
   {
      if (!mMultipleSelections)
         clearSelection();
      recordSelected(id);
   }
   else
   {
      const SimObject* object = Sim::findObject(SimObjectId(id));
      item = object ? findItemOf(object) : nullptr;
      if (item)
      {
         for (const Item* selected : mSelectedItems)
            if (selected == item)
               return;
      }
      else
      {
         if (!mMultipleSelections)
            clearSelection();
         // No item stands for the id yet, so it is kept in two lists: mSelected lets syncSelection
         // mark an item that appears later, and mSelectedObjects lets deleteSelection treat it as
         // an object id. Nothing can be marked or scrolled to, and onAddSelection does not run.
         recordSelected(id);
         removeAll(mSelectedObjects, id);
         mSelectedObjects.push_front(id);
         return;
      }
   }
   item->mState |= Item::Selected;
   scrollVisible(item);
   mSelectedItems.push_front(item);
   runCallback("onAddSelection", item->mId);
}

void GuiTreeViewCtrl::forgetSelected(S32 id, Item* item)
{
   removeAll(mSelected, id);
   removeAll(mSelectedObjects, id);
   // The object's id has to go as well: if it stayed in mSelected, the next syncSelection would
   // select the item again.
   if (item && item->isInspectorData() && item->mObject)
      removeAll(mSelected, S32(item->mObject->getId()));
   if (item)
   {
      item->mState &= ~U32(Item::Selected);
      removeAll(mSelectedItems, item);
   }
}

// The id may be an item's or an inspected object's; the callback receives the item's id in both
// cases. An id without an item is still taken out of the lists, silently.
void GuiTreeViewCtrl::removeSelection(S32 id)
{
   Item* item = itemOrInspected(id);
   forgetSelected(id, item);
   if (item)
      runCallback("onRemoveSelection", item->mId);
}

// Selects or deselects by item id or object id and reports the change to the script. When
// selecting, the id is recorded before the item is known to exist, so a false result still leaves
// it in mSelected for syncSelection.
bool GuiTreeViewCtrl::setItemSelected(S32 id, bool select)
{
   Item* item = itemOrInspected(id);
   if (select)
      recordSelected(id);
   else
      forgetSelected(id, item);
   if (!item)
      return false;
   SimObjectUse use(this);
   if (select)
   {
      // Passes the item's own id, whatever the caller gave. With several selections allowed,
      // selecting object 1500 shown by item 7 leaves both 1500 and 7 in mSelected; forgetSelected
      // later takes both out.
      addSelection(item->mId);
      // Callbacks run by addSelection can delete the control or the item, so both are tested
      // before the item is used again.
      if (!isRegistered() || !isLive(item))
         return true;
      onItemSelected(item);
   }
   else
      runCallback("onUnSelect", item->isInspectorData() && item->mObject ? S32(item->mObject->getId()) : item->mId);
   setUpdate();
   return true;
}

// Tells the script about the selection: onSelect for any item, then onInspect for one that is not
// a parent. The id passed is the object's for inspector items, and it is read before the callbacks
// because they may delete the object.
void GuiTreeViewCtrl::onItemSelected(Item* item)
{
   const S32 id = item->isInspectorData() && item->mObject ? S32(item->mObject->getId()) : item->mId;
   // Without its object the item has no id a script could use, so it becomes the selected item
   // without any callback.
   if (item->isInspectorData() && !item->mObject)
   {
      mSelectedItem = item->mId;
      return;
   }
   SimObjectUse use(this);
   runCallback("onSelect", id);
   if (!isRegistered())
      return;
   if (isLive(item) && !item->isParent())
      runCallback("onInspect", id);
   mSelectedItem = item->mId;
}

void GuiTreeViewCtrl::clearSelection()
{
   SimObjectUse use(this);
   // Each deselection takes every entry of its item, so the list shrinks each pass.
   while (!mSelectedItems.empty() && isRegistered())
   {
      Item* last = mSelectedItems.last();
      // False means that the entry's id no longer finds an item, so nothing was taken out of the
      // list. Removing the entry by hand is what lets the loop end.
      if (!setItemSelected(last->mId, false))
         removeAll(mSelectedItems, last);
   }
   // Ids recorded without an item have no entry for the loop to visit, so the id lists are emptied
   // separately.
   mSelectedItems.clear();
   mSelected.clear();
   mSelectedObjects.clear();
   runCallback("onClearSelection");
}

void GuiTreeViewCtrl::deleteSelection()
{
   SimObjectUse use(this);
   // Runs before the lists are read, so the script can still change what will be deleted.
   runCallback("onDeleteSelection");
   if (!isRegistered())
      return;
   if (!mSelectedItems.empty())
   {
      // Works from a copy, since every deselection below takes entries out of mSelectedItems.
      Vector<Item*> items = mSelectedItems;
      mSelectedItems.clear();
      // Only what was selected goes: an item's id is looked up again before each removal, so
      // an entry whose item an earlier removal destroyed (or reused) deletes nothing.
      Vector<S32> ids;
      for (Item* item : items)
         ids.push_back(item->mId);
      for (U32 i = 0; i < items.size() && isRegistered(); i++)
      {
         Item* item = items[i];
         if (getItem(ids[i]) != item)
            continue;
         setItemSelected(ids[i], false);
         // Looked up again because onUnSelect may have destroyed the item. Items without a parent
         // are deselected but not removed. An item listed twice is removed the first time, and its
         // second entry then fails the lookup above.
         if (getItem(ids[i]) == item && item->mParent)
            removeItem(ids[i]);
      }
   }
   else
   {
      // Only ids selected as objects: an item id left over from an emptied tree may name an
      // unrelated object (a datablock's ids start at 3).
      Vector<S32> ids = mSelectedObjects;
      // Each id is looked up just before its deletion, so an object that already went along with
      // an earlier one is passed over.
      for (S32 id : ids)
         if (SimObject* object = Sim::findObject(SimObjectId(id)))
            object->deleteObject();
   }
   if (!isRegistered())
      return;
   mSelectedItems.clear();
   mSelected.clear();
   mSelectedObjects.clear();
   runCallback("onObjectDeleteCompleted");
}

void GuiTreeViewCtrl::lockSelection(bool lock)
{
   for (Item* item : mSelectedItems)
      if (item->isInspectorData() && item->mObject)
         item->mObject->setLocked(lock);
}

// Searches in slot order, not display order. An object that is a member of two expanded sets has
// two items, and the one in the lower slot is returned.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::findItemOf(const SimObject* object) const
{
   for (Item* candidate : mItems)
      if (candidate && candidate->isObject(object))
         return candidate;
   return nullptr;
}

// Climbs from the item itself through script items to the first inspector item, which decides the
// result. A script item placed below an inspected set therefore counts as part of that set. If the
// first inspector item has no object, or one that is not a SimSet, the result is null and the
// climb does not go on.
SimSet* GuiTreeViewCtrl::nearestInspectedSet(Item* item)
{
   for (Item* at = item; at; at = at->mParent)
      if (at->isInspectorData())
         return dynamic_cast<SimSet*>(at->mObject.getObject());
   return nullptr;
}

// Accepts groups only; null and plain sets are ignored. The script variable is set before the
// callback, which can therefore read the new value.
void GuiTreeViewCtrl::setInstantGroup(SimObject* object)
{
   if (!dynamic_cast<SimGroup*>(object))
      return;
   Con::setIntVariable("instantGroup", S32(object->getId()));
   runCallback("onInstantGroupSelected", S32(object->getId()));
}

// Moves the objects shown below a script item from one set to another. The walk enters script
// items but not inspector items, whose children are members of their own set and move along with
// it. For a script item F holding objects A and B, the call starts at A with F as stop: A moves, B
// moves, and the climb from B reaches F and ends.
void GuiTreeViewCtrl::moveInspectorDescendants(Item* first, Item* stop, SimSet* oldSet, SimSet* newSet)
{
   if (!oldSet || !newSet)
      return;
   for (Item* at = first; at && at != stop;)
   {
      if (at->isInspectorData())
      {
         if (SimObject* object = at->mObject)
         {
            // Removal comes first, so that an object stays a member when both sets are the same
            // one.
            oldSet->removeObject(object);
            newSet->addObject(object);
         }
         if (at->mNext)
            at = at->mNext;
         else
         {
            at = at->mParent;
            if (at == stop || !at)
               break;
            at = at->mNext;
         }
      }
      else if (at->mChild)
         at = at->mChild;
      else if (at->mNext)
         at = at->mNext;
      else
         break;
   }
}

void GuiTreeViewCtrl::openBranch(Item* item)
{
   if (item->isExpanded())
      return;
   setItemExpanded(item->mId, true);
   buildVisibleTree();
}

void GuiTreeViewCtrl::clearHover(Item* item)
{
   if (item)
      item->mState &= ~U32(Item::MouseOverBmp | Item::MouseOverText);
}

void GuiTreeViewCtrl::markHover(const Point2I& globalPoint)
{
   Item* item = nullptr;
   U32 flags = 0;
   hitTest(globalPoint, item, flags);
   if (item && (flags & OnImage))
      item->mState |= Item::MouseOverBmp;
   if (item && (flags & OnText))
      item->mState |= Item::MouseOverText;
}

// ---------------------------------------------------------------------------------------------
// Mouse

void GuiTreeViewCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mActive || !mAwake || !mVisible)
   {
      Parent::onMouseDown(event);
      return;
   }
   if (GuiControlProfile* profile = mProfile)
      if (profile->mCanKeyFocus)
         setFirstResponder();
   mLastDropRow = 0;
   mDragMidPoint = DragOnItem;
   Item* item = nullptr;
   U32 flags = 0;
   if (!hitTest(event.mousePoint, item, flags))
      return;
   SimObjectUse use(this);
   // Kept apart from the pointer so that, after callbacks have run, getItem(id) != item reveals
   // that the item was destroyed.
   const S32 id = item->mId;
   SimObject* object = item->isInspectorData() ? item->mObject.getObject() : nullptr;
   const U32 modifier = event.modifier;
   if (modifier & ControlKeys)
   {
      if (item->isSelected())
      {
         removeSelection(id);
         // For inspector items the script is called twice: removeSelection passes the item's id,
         // this call the object's id. The addition below works the same way.
         if (object && isRegistered())
            runCallback("onRemoveSelection", S32(object->getId()));
      }
      else
      {
         addSelection(id);
         if (object && isRegistered())
            runCallback("onAddSelection", S32(object->getId()));
      }
   }
   else if (modifier & ShiftKeys)
   {
      // Adds the rows between the anchor (the latest selection) and the clicked row.
      S32 anchor = -1;
      if (!mSelectedItems.empty())
         for (U32 row = 0; row < mVisibleItems.size(); row++)
            if (mVisibleItems[row] == mSelectedItems.front())
               anchor = S32(row);
      const S32 clicked = mMouseOverCell.y;
      if (anchor >= 0 && clicked >= 0)
      {
         // The anchor is already selected and is left out of the range. Anchor 2 and a click on
         // row 5 add rows 3 to 5; anchor 5 and a click on row 2 add rows 2 to 4; a click on the
         // anchor itself gives an empty range.
         const S32 from = clicked < anchor ? clicked : anchor + 1;
         const S32 to = clicked < anchor ? anchor - 1 : clicked;
         // Ids are collected first, because selecting runs callbacks and scrolls, which may change
         // the visible list during the loop.
         Vector<S32> ids;
         for (S32 row = from; row <= to && row < S32(mVisibleItems.size()); row++)
            ids.push_back(mVisibleItems[U32(row)]->mId);
         for (S32 rowId : ids)
         {
            Item* rowItem = getItem(rowId);
            if (!rowItem || !isRegistered())
               continue;
            bool selected = false;
            for (const Item* entry : mSelectedItems)
               selected = selected || entry == rowItem;
            if (selected)
               continue;
            SimObject* rowObject = rowItem->isInspectorData() ? rowItem->mObject.getObject() : nullptr;
            addSelection(rowId);
            if (rowObject && isRegistered())
               runCallback("onAddSelection", S32(rowObject->getId()));
         }
      }
   }
   else if (modifier & AltKeys)
   {
      if (object)
      {
         setInstantGroup(object);
         mInstantGroup = id;
      }
   }
   else if (!(flags & OnImage))
   {
      // A plain click on an item that is already selected leaves the selection alone, so that a
      // drag starting there carries all the selected items. Clicks on the icon skip this branch
      // and so select nothing.
      bool selected = false;
      for (const Item* entry : mSelectedItems)
         selected = selected || entry == item;
      if (!selected)
      {
         clearSelection();
         if (isRegistered())
            setItemSelected(id, true);
      }
   }
   if (!isRegistered() || getItem(id) != item)
      return;
   if ((flags & OnText) && event.mouseClickCount > 1)
   {
      runAltCommand(this, mAltConsoleCommand);
      if (!isRegistered() || getItem(id) != item)
         return;
   }
   // Comes after the modifier branches, so a control click on a parent's icon changes both its
   // selection and its expansion. With mFullRowSelect a click anywhere on the row toggles the
   // branch.
   if (item->isParent() && (mFullRowSelect || (flags & OnImage)))
   {
      item->setExpanded(!item->isExpanded());
      if (!item->isInspectorData() && item->isVirtualParent())
         onVirtualParentExpand(item);
      scrollVisible(item);
   }
}

void GuiTreeViewCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!mSupportMouseDragging || !mActive || !mAwake || !mVisible || mSelectedItems.empty())
      return;
   const Point2I point = globalToLocalCoord(event.mousePoint);
   // The base class version is called, not this class's own, so the row under the mouse is updated
   // without marking it as hovered; that waits until the drag is known to be on the item.
   Parent::onMouseMove(event);
   mouseLock();
   mCurrentDragCell = mMouseOverCell.y;
   // The signed distance from the middle of the row. With height 20 and row 3 the middle is at 70
   // and the tolerance is 20 / 5 = 4: 66 to 74 is on the item, 65 is above it and 75 below it.
   const S32 ydiff = point.y - (mItemHeight * mCurrentDragCell + mItemHeight / 2);
   mDragged = true;
   if (mPreviousDragCell >= 0 && mPreviousDragCell < S32(mVisibleItems.size()))
      clearHover(mVisibleItems[U32(mPreviousDragCell)]);
   if ((ydiff < 0 ? -ydiff : ydiff) > mItemHeight / 5)
   {
      mDragMidPoint = ydiff >= 0 ? DragBelow : DragAbove;
      return;
   }
   mDragMidPoint = DragOnItem;
   mPreviousDragCell = mCurrentDragCell;
   if (mCurrentDragCell < 0)
      return;
   markHover(event.mousePoint);
   updateCell(Point2I(0, mCurrentDragCell));
}

void GuiTreeViewCtrl::onMouseMove(const GuiEvent& event)
{
   // The hover marks must leave the old row before the base class moves mMouseOverCell. The range
   // is checked because the visible list may have become shorter since that cell was set.
   if (mMouseOverCell.y >= 0 && mMouseOverCell.y < S32(mVisibleItems.size()))
      clearHover(mVisibleItems[U32(mMouseOverCell.y)]);
   Parent::onMouseMove(event);
   if (mMouseOverCell.y < 0)
      return;
   markHover(event.mousePoint);
   updateCell(mMouseOverCell);
}

void GuiTreeViewCtrl::onMouseEnter(const GuiEvent& event)
{
   Parent::onMouseEnter(event);
   onMouseMove(event);
}

void GuiTreeViewCtrl::onMouseLeave(const GuiEvent& event)
{
   // Cleared before the base class handles the event, while mMouseOverCell still tells which row
   // was hovered.
   if (mMouseOverCell.y >= 0 && mMouseOverCell.y < S32(mVisibleItems.size()))
      clearHover(mVisibleItems[U32(mMouseOverCell.y)]);
   Parent::onMouseLeave(event);
}

// Hands the click to the script's onRightMouseDown with the item's id and the global point as "x
// y", and for an inspector item with a live object also that object's id. The selection is not
// changed here.
void GuiTreeViewCtrl::onRightMouseDown(const GuiEvent& event)
{
   if (!mActive)
   {
      Parent::onRightMouseDown(event);
      return;
   }
   Item* item = nullptr;
   U32 flags = 0;
   if (!hitTest(event.mousePoint, item, flags) || !isMethod("onRightMouseDown"))
      return;
   char id[16];
   // Two 32-bit numbers take at most 11 characters each, so with the space and the closing zero 24
   // are enough.
   char point[32];
   std::snprintf(id, sizeof(id), "%d", item->mId);
   std::snprintf(point, sizeof(point), "%d %d", event.mousePoint.x, event.mousePoint.y);
   if (item->isInspectorData() && item->mObject)
   {
      char object[16];
      std::snprintf(object, sizeof(object), "%d", S32(item->mObject->getId()));
      Con::executef(this, 4, "onRightMouseDown", id, point, object);
   }
   else
      Con::executef(this, 3, "onRightMouseDown", id, point);
}

void GuiTreeViewCtrl::onMouseUp(const GuiEvent& event)
{
   if (!mActive || !mAwake || !mVisible)
      return;
   dropSelection(event);
}

// ---------------------------------------------------------------------------------------------
// Drag and drop

void GuiTreeViewCtrl::dropSelection(const GuiEvent& event)
{
   // Released before any of the early returns, since onMouseDragged locks the mouse.
   mouseUnlock();
   if (mSelectedItems.empty())
      return;
   if (!mDragged)
      return;
   mDragged = false;
   // Copied before the member is reset, because the rest of the drop depends on where the drag
   // ended.
   const S32 midPoint = mDragMidPoint;
   mDragMidPoint = DragOnItem; // every way out below ends the indicator
   if (!(mTreeFlags & IsEditable))
      return;
   Parent::onMouseMove(event);
   if (mMouseOverCell.y == mLastDropRow)
      return;
   mLastDropRow = mMouseOverCell.y;
   Item* target = nullptr;
   U32 flags = 0;
   if (!hitTest(event.mousePoint, target, flags))
      return;
   clearHover(target);

   // Never into itself or below itself.
   for (Item* selected : mSelectedItems)
      for (Item* at = target; at; at = at->mParent)
         if (at == selected)
            return;
   // When leaves may not take children, a drop on a leaf goes into the leaf's parent instead,
   // where the item becomes the first child.
   if (midPoint == DragOnItem && !mDragToItemAllowed && !target->isParent())
   {
      if (!target->mParent || !target->mParent->isParent())
         return;
      target = target->mParent;
   }
   // Moves that would leave an item at the top level are refused: every moved item keeps a
   // parent, so the top-level list stays as it is.
   if (midPoint != DragOnItem && !target->mParent)
   {
      const bool intoTarget = midPoint == DragBelow && target->isParent() && target->isExpanded();
      if (!intoTarget)
         return;
   }
   // One top-level item in the selection cancels the whole drop; this is checked before any item
   // has moved.
   for (Item* selected : mSelectedItems)
      if (!selected->mParent)
         return;

   Item* show = target;
   Vector<Item*> moving = mSelectedItems;
   // The same item may stand in the selection twice: it moves once.
   for (U32 i = 0; i < moving.size(); i++)
      for (U32 j = i + 1; j < moving.size();)
         if (moving[j] == moving[i])
            moving.erase(j);
         else
            j++;
   // The list starts with the latest selection. If A, B and C were selected in that order, it
   // reads C, B, A; putting each in turn in front of the target's children gives A, B, C.
   for (Item* item : moving)
   {
      Item* oldParent = item->mParent;
      clearHover(item);
      SimSet* oldSet = nearestInspectedSet(oldParent);
      // Must come before the target's links are read: if the item stood directly above the target,
      // target->mPrevious would be the item itself and it would be linked to itself.
      unlinkItem(item);

      Item* newParent = nullptr;
      if (midPoint == DragOnItem || (midPoint == DragBelow && target->isParent() && target->isExpanded()))
      {
         openBranch(target);
         newParent = target;
         item->mNext = target->mChild;
         if (target->mChild)
            target->mChild->mPrevious = item;
         target->mChild = item;
         item->mPrevious = nullptr;
      }
      else if (midPoint == DragAbove)
      {
         newParent = target->mParent;
         Item* previous = target->mPrevious;
         item->mPrevious = previous;
         item->mNext = target;
         if (previous)
         {
            previous->mNext = item;
            show = previous;
         }
         else
            newParent->mChild = item;
         target->mPrevious = item;
      }
      else
      {
         // Below the last child of a subtree: out to follow that subtree's parent.
         Item* after = !target->mNext && target->mParent && target->mParent->mParent ? target->mParent : target;
         newParent = after->mParent;
         show = after;
         item->mPrevious = after;
         item->mNext = after->mNext;
         if (after->mNext)
            after->mNext->mPrevious = item;
         after->mNext = item;
      }
      item->mParent = newParent;
      if (!newParent->isExpanded())
         setItemExpanded(newParent->mId, true);

      SimObject* object = item->isInspectorData() ? item->mObject.getObject() : nullptr;
      SimSet* newSet = nearestInspectedSet(newParent);
      const bool parentChanged = newParent != oldParent;
      // The sets change membership only when the parent changed; a move among the same siblings
      // just reorders. Removal precedes addition because two different parents may belong to the
      // same set.
      if (object && oldSet && parentChanged)
         oldSet->removeObject(object);
      if (object && newSet)
      {
         if (parentChanged)
            newSet->addObject(object);
         if (item->mNext && item->mNext->isInspectorData() && item->mNext->mObject)
            newSet->reorderChild(object, item->mNext->mObject);
         else if (item->mPrevious && item->mPrevious->isInspectorData() && item->mPrevious->mObject)
         {
            // After the previous sibling's object: in front of the member that follows it.
            SimObject* previous = item->mPrevious->mObject;
            SimObject* following = nullptr;
            // For members A, B, C, D with D dropped after B, following becomes C and D is placed
            // in front of it. Writing the bound as i + 1 keeps an empty set from wrapping the
            // unsigned size.
            for (U32 i = 0; i + 1 < newSet->size(); i++)
               if (newSet->at(i) == previous)
                  following = newSet->at(i + 1);
            newSet->reorderChild(object, following == object ? nullptr : following);
            if (following == object)
               newSet->reorderChild(object, nullptr);
         }
      }
      else if (!object && newSet && item->mChild)
         moveInspectorDescendants(item->mChild, item, oldSet, newSet);
   }
   scrollVisible(show);
   buildVisibleTree();
}

// ---------------------------------------------------------------------------------------------
// Keys

bool GuiTreeViewCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mAwake || !mActive || !mVisible)
      return true;
   SimObjectUse use(this);
   // Return, delete and the script's onKeyDown are handled for keys without modifiers. After the
   // script call the key still goes on to the tree's own handling.
   if (event.modifier == 0)
   {
      if (event.keyCode == KEY_RETURN)
      {
         runAltCommand(this, mAltConsoleCommand);
         return true;
      }
      if (event.keyCode == KEY_DELETE && mDeleteObjectAllowed)
      {
         if (!mSelectedItems.empty())
            deleteSelection();
         return true;
      }
      if (isMethod("onKeyDown"))
      {
         char modifier[16];
         char key[16];
         std::snprintf(modifier, sizeof(modifier), "%d", S32(event.modifier));
         std::snprintf(key, sizeof(key), "%d", S32(event.keyCode));
         Con::executef(this, 3, "onKeyDown", modifier, key);
         if (!isRegistered())
            return true;
      }
   }
   // The arrow keys work on exactly two entries, which may both be the same item; the front one,
   // added last, is the item they act on.
   if (mSelectedItems.size() != 2)
      return Parent::onKeyDown(event);
   Item* item = mSelectedItems.front();
   if ((mTreeFlags & IsEditable) && (event.modifier & AltKeys))
   {
      switch (event.keyCode)
      {
      case KEY_UP:
      case KEY_DOWN:
      case KEY_LEFT:
      case KEY_RIGHT:
         return altMove(item, event.keyCode);
      default:
         break;
      }
   }
   return navigate(item, event);
}

// Left and right collapse or expand a branch first and move the selection on the next press. Up
// and down follow the display order. False means there was nowhere to go.
bool GuiTreeViewCtrl::navigate(Item* item, const GuiEvent& event)
{
   auto moveTo = [&](Item* to) {
      // The id is saved because deselecting runs callbacks that may destroy the destination, which
      // is therefore looked up again before it is selected.
      const S32 toId = to->mId;
      setItemSelected(item->mId, false);
      if (Item* live = getItem(toId))
      {
         setItemSelected(toId, true);
         scrollVisible(live);
      }
      return true;
   };
   switch (event.keyCode)
   {
   case KEY_LEFT:
      if (item->isParent() && item->isExpanded())
      {
         setItemExpanded(item->mId, false);
         scrollVisible(item);
         return true;
      }
      return item->mParent ? moveTo(item->mParent) : false;
   case KEY_UP:
      if (Item* above = item->mPrevious)
      {
         // The row above a sibling is the last one shown in its branch, so this goes down through
         // last children while they are expanded. If the previous sibling P is open and ends in a
         // collapsed Q, the result is Q.
         while (above->isParent() && above->isExpanded() && above->mChild)
            above = lastChildOf(above);
         return moveTo(above);
      }
      return item->mParent ? moveTo(item->mParent) : false;
   case KEY_RIGHT:
      if (!item->isParent())
         return false;
      if (item->isExpanded())
         return item->mChild ? moveTo(item->mChild) : true;
      setItemExpanded(item->mId, true);
      scrollVisible(item);
      return true;
   case KEY_DOWN:
      if (item->isParent() && item->isExpanded())
         return item->mChild ? moveTo(item->mChild) : true;
      // After the last child the next row belongs to an ancestor, so this climbs until one has a
      // next sibling.
      for (Item* at = item; at; at = at->mParent)
         if (at->mNext)
            return moveTo(at->mNext);
      return false;
   default:
      return Parent::onKeyDown(event);
   }
}

// Up and down swap the item with a neighbour, left moves it out to follow its parent, and right
// makes it the last child of the sibling above. The key counts as handled even when the move is
// not possible.
bool GuiTreeViewCtrl::altMove(Item* item, U32 keyCode)
{
   switch (keyCode)
   {
   case KEY_UP:
      if (item->mPrevious)
      {
         moveItemUp(item->mId);
         scrollVisible(item);
      }
      return true;
   case KEY_DOWN:
      if (item->mNext)
      {
         // Moving the next sibling up has the same effect as moving this item down.
         moveItemUp(item->mNext->mId);
         scrollVisible(item);
      }
      return true;
   case KEY_LEFT:
   {
      Item* parent = item->mParent;
      // Moving out of a top-level parent would put the item at the top level, so nothing happens.
      if (!parent || !parent->mParent)
         return true;
      // Unlinking uses the old parent's first-child link, so it has to come before mParent is
      // changed.
      unlinkItem(item);
      item->mParent = parent->mParent;
      item->mPrevious = parent;
      item->mNext = parent->mNext;
      if (parent->mNext)
         parent->mNext->mPrevious = item;
      parent->mNext = item;
      SimObject* object = item->isInspectorData() ? item->mObject.getObject() : nullptr;
      SimSet* oldSet = nearestInspectedSet(parent);
      if (object && oldSet)
         oldSet->removeObject(object);
      SimSet* newSet = nearestInspectedSet(item->mParent);
      if (object && newSet)
      {
         newSet->addObject(object);
         // Script items are not members of the set, so the search passes over them to the first
         // later sibling with an object. Without one, the object stays where addObject put it.
         for (Item* next = item->mNext; next; next = next->mNext)
            if (next->isInspectorData() && next->mObject)
            {
               newSet->reorderChild(object, next->mObject);
               break;
            }
      }
      else if (!object && newSet && item->mChild)
         moveInspectorDescendants(item->mChild, item, oldSet, newSet);
      buildVisibleTree();
      scrollVisible(item);
      return true;
   }
   case KEY_RIGHT:
   {
      Item* sibling = item->mPrevious;
      if (!sibling)
         return true;
      openBranch(sibling);
      // Read while the item is still under its old parent; once it is linked below the sibling,
      // the climb would start from the new place.
      SimSet* oldSet = nearestInspectedSet(item->mParent);
      unlinkItem(item);
      SimObject* object = item->isInspectorData() ? item->mObject.getObject() : nullptr;
      if (object && oldSet)
         oldSet->removeObject(object);
      linkAsLastChild(sibling, item, lastChildOf(sibling));
      SimSet* newSet = nearestInspectedSet(sibling);
      if (!newSet)
      {
         scrollVisible(item);
         return true;
      }
      if (object)
         newSet->addObject(object);
      else if (item->mChild)
         moveInspectorDescendants(item->mChild, item, oldSet, newSet);
      scrollVisible(item);
      return true;
   }
   default:
      return true;
   }
}
