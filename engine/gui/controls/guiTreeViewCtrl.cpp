/*
 * Keeps a tree of items, either plain text/value pairs or "inspector" items that stand for
 * SimObjects, and flattens it into the rows the control shows. Items are linked by parent, first
 * child and sibling pointers; mItems finds them by id, and destroyed ones wait in a free list for
 * reuse. Script fills the tree through insertItem, or inspectObject shows a SimSet whose members
 * get items as their parent is built. buildVisibleTree walks from mRoot and rebuilds
 * mVisibleItems, which hitTest and scrollVisible index by row, so changes to links or expansion
 * show up only after the next build.
 */
#include "gui/controls/guiTreeViewCtrl.h"

#include "console/console.h"
#include "console/consoleTypes.h"
#include "console/simSet.h"
#include "gui/containers/guiScrollCtrl.h"
#include "platform/platform.h"

#include <cstdio>
#include <cstring>
#include <unordered_set>

IMPLEMENT_CONOBJECT(GuiTreeViewCtrl);

namespace
{
/// The icon list loaded when script defines no icons.
const char* const DefaultIconList =
   "creator/ui/default:creator/ui/simgroup:creator/ui/simgroup_closed:creator/ui/simgroup_selected:"
   "creator/ui/simgroup_selected_closed:creator/ui/audio:creator/ui/camera:creator/ui/fxfoliage:"
   "creator/ui/fxlight:creator/ui/fxshapereplicator:creator/ui/fxsunlight:creator/ui/hidden:"
   "creator/ui/interior:creator/ui/lightning:creator/ui/shll_icon_passworded_hi:"
   "creator/ui/shll_icon_passworded:creator/ui/mission_area:creator/ui/particle:creator/ui/path:"
   "creator/ui/pathmarker:creator/ui/physical_area:creator/ui/precipitation:creator/ui/shape:"
   "creator/ui/sky:creator/ui/static_shape:creator/ui/sun:creator/ui/terrain:creator/ui/trigger:"
   "creator/ui/water:creator/ui/default";

// Maps exact class names to slots of the icon table. The numbers are positions in DefaultIconList
// counted from 0, for example "creator/ui/camera" is entry 6 and "creator/ui/sky" entry 23, so
// inserting or reordering names in that list means renumbering here. Icons defined by script are
// looked up with the same numbers.
const struct
{
   const char* className;
   S32 icon;
} sClassIcons[] = {
   {"Sky", 23},
   {"Sun", 25},
   {"Lightning", 13},
   {"Water", 28},
   {"WaterBlock", 28},
   {"Terrain", 26},
   {"TerrainBlock", 26},
   {"AudioEmitter", 5},
   {"Precipitation", 21},
   {"ParticleEmitter", 17},
   {"ParticleEmitterNode", 17},
   {"fxSunLight", 10},
   {"fxLight", 8},
   {"fxShapeReplicator", 9},
   {"fxFoliageReplicator", 7},
   {"MissionArea", 16},
   {"Path", 18},
   {"PathMarker", 19},
   {"Marker", 19},
   {"Trigger", 27},
   {"PhysicalZone", 20},
   {"Camera", 6},
   {"SimGroup", 1},
   {"Interior", 12},
   {"InteriorInstance", 12},
   {"TSStatic", 24},
   {"Item", 22},
};

// Returns a new[] copy that the caller must free with delete[]. A null text gives an allocated
// empty string, so the result is not null.
char* copyString(const char* text)
{
   const size_t length = text ? std::strlen(text) : 0;
   char* copy = new char[length + 1];
   if (length)
      std::memcpy(copy, text, length);
   copy[length] = 0;
   return copy;
}

/// Whether a script result reads as true (the console's boolean reading).
bool readsTrue(const char* result) { return result && *result && Platform::atob(result); }
} // namespace

// ---------------------------------------------------------------------------------------------
// Item

GuiTreeViewCtrl::Item::~Item()
{
   delete[] mText;
   delete[] mValue;
}

// An inspector item has no expansion state of its own: it reads and writes the flag of its
// SimObject. The state therefore outlives the item, and a tree that is emptied and filled again
// with the same objects opens the same branches.
bool GuiTreeViewCtrl::Item::isExpanded() const
{
   if (isInspectorData())
      return mObject && mObject->isExpanded();
   return (mState & Expanded) != 0;
}

void GuiTreeViewCtrl::Item::setExpanded(bool expanded)
{
   if (isInspectorData())
   {
      if (mObject)
         mObject->setExpanded(expanded);
   }
   else
      mState = expanded ? mState | Expanded : mState & ~U32(Expanded);
}

bool GuiTreeViewCtrl::Item::isParent() const
{
   if (isVirtualParent())
   {
      // A text item flagged as virtual parent counts as a parent even with no children yet, since
      // they may be supplied when it is expanded.
      if (!isInspectorData())
         return true;
      // A set with members is a parent before any items exist for them; those are made only when
      // onVirtualParentBuild runs on the expanded item.
      if (SimSet* set = dynamic_cast<SimSet*>(mObject.getObject()))
         if (set->size() > 0)
            return true;
   }
   return mChild != nullptr;
}

const char* GuiTreeViewCtrl::Item::getText() const
{
   if (isInspectorData())
   {
      Con::errorf("Tried to get the text for item %d, which is InspectorData!", mId);
      return nullptr;
   }
   return mText;
}

const char* GuiTreeViewCtrl::Item::getValue() const
{
   if (isInspectorData())
   {
      Con::errorf("Tried to get the value for item %d, which is InspectorData!", mId);
      return nullptr;
   }
   return mValue;
}

S8 GuiTreeViewCtrl::Item::getNormalImage() const
{
   if (isInspectorData())
   {
      Con::errorf("Tried to get the normal image for item %d, which is InspectorData!", mId);
      return 0;
   }
   return mNormalImage;
}

S8 GuiTreeViewCtrl::Item::getExpandedImage() const
{
   if (isInspectorData())
   {
      Con::errorf("Tried to get the expanded image for item %d, which is InspectorData!", mId);
      return 0;
   }
   return mExpandedImage;
}

SimObject* GuiTreeViewCtrl::Item::getObject() const
{
   if (!isInspectorData())
   {
      Con::errorf("Tried to get the object for item %d, which is not InspectorData!", mId);
      return nullptr;
   }
   return mObject;
}

// Writes the row's label, cut to fit size, and returns the length the whole label needs, as
// snprintf reports it, which can exceed what was written. An object with id 1234, class Sky and
// name "day" gives "1234: Sky - day"; with only an internal name "day" it gives "1234: Sky [day]".
// An inspector item without an object gives an empty label.
U32 GuiTreeViewCtrl::Item::getDisplayText(char* buffer, U32 size) const
{
   S32 length = 0;
   if (!isInspectorData())
      length = std::snprintf(buffer, size, "%s", mText ? mText : "");
   else if (SimObject* object = mObject)
   {
      const char* name = object->getName();
      const char* internal = object->getInternalName();
      if (name && *name)
         length = std::snprintf(buffer, size, "%d: %s - %s", S32(object->getId()), object->getClassName(), name);
      else if (internal && *internal)
         length = std::snprintf(buffer, size, "%d: %s [%s]", S32(object->getId()), object->getClassName(), internal);
      else
         length = std::snprintf(buffer, size, "%d: %s", S32(object->getId()), object->getClassName());
   }
   else if (size)
      buffer[0] = 0;
   return length > 0 ? U32(length) : 0;
}

// ---------------------------------------------------------------------------------------------
// Construction and fields

GuiTreeViewCtrl::GuiTreeViewCtrl()
{
   mActive = true;
   // One column and no rows: hitTest finds nothing until buildVisibleTree sets the real row count.
   mSize.set(1, 0);
}

GuiTreeViewCtrl::~GuiTreeViewCtrl() { destroyTree(); }

void GuiTreeViewCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("TreeView");
   addField("tabSize", TypeS32, Offset(mTabSize, GuiTreeViewCtrl));
   addField("textOffset", TypeS32, Offset(mTextOffset, GuiTreeViewCtrl));
   addField("fullRowSelect", TypeBool, Offset(mFullRowSelect, GuiTreeViewCtrl));
   addField("itemHeight", TypeS32, Offset(mItemHeight, GuiTreeViewCtrl));
   addField("destroyTreeOnSleep", TypeBool, Offset(mDestroyOnSleep, GuiTreeViewCtrl));
   addField("MouseDragging", TypeBool, Offset(mSupportMouseDragging, GuiTreeViewCtrl));
   addField("MultipleSelections", TypeBool, Offset(mMultipleSelections, GuiTreeViewCtrl));
   addField("DeleteObjectAllowed", TypeBool, Offset(mDeleteObjectAllowed, GuiTreeViewCtrl));
   addField("DragToItemAllowed", TypeBool, Offset(mDragToItemAllowed, GuiTreeViewCtrl));
   endGroup("TreeView");
}

// ---------------------------------------------------------------------------------------------
// Icons

void GuiTreeViewCtrl::buildIconTable(const char* list, bool optional)
{
   if (!list)
      list = DefaultIconList;
   for (TextureHandle& icon : mIconTable)
      icon = TextureHandle();
   // Names up to the first tab, split at ':'.
   const char* end = std::strchr(list, '\t');
   if (!end)
      end = list + std::strlen(list);
   U32 slot = 0;
   const char* start = list;
   while (start < end && slot < MaxIcons)
   {
      const char* stop = static_cast<const char*>(std::memchr(start, ':', size_t(end - start)));
      if (!stop)
         stop = end;
      char name[256];
      // Longer names are cut to 255 characters to leave room for the terminator.
      const size_t length = getMin(size_t(stop - start), sizeof(name) - 1);
      std::memcpy(name, start, length);
      name[length] = 0;
      if (length)
         mIconTable[slot] = optional ? TextureHandle(TextureManager::loadOptionalTexture(name, TexBitmap, false))
                                     : TextureHandle(name, TexBitmap, false);
      // The slot advances even for an empty name, which keeps later icons at their positions:
      // "a::b" puts a in slot 0 and b in slot 2.
      slot++;
      start = stop + 1;
   }
}

// Compares the name exactly and with case; a class missing from the table gets the default icon
// even if it derives from a listed one.
S32 GuiTreeViewCtrl::getIconIndexForClass(const char* className)
{
   if (!className)
      return DefaultIcon;
   for (const auto& entry : sClassIcons)
      if (std::strcmp(entry.className, className) == 0)
         return entry.icon;
   return DefaultIcon;
}

// ---------------------------------------------------------------------------------------------
// Items

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::getItem(S32 id) const
{
   if (id < 1 || id > S32(mItems.size()))
      return nullptr;
   return mItems[U32(id - 1)];
}

// Takes an item from the free list if there is one, else appends a new one. A reused item keeps
// its old id, so an id held by script can later name a different item. Returns null once MaxItems
// are live. The item comes back unlinked and with its state cleared: the caller sets the
// InspectorData flag, fills it and links it.
GuiTreeViewCtrl::Item* GuiTreeViewCtrl::createItem(S32 icon)
{
   Item* item = mItemFreeList;
   if (item)
   {
      mItemFreeList = item->mNext;
      mItems[U32(item->mId - 1)] = item;
   }
   else
   {
      if (mItems.size() >= U32(MaxItems))
      {
         Con::errorf("GuiTreeViewCtrl::createItem - %d items are the most a tree holds.", S32(MaxItems));
         return nullptr;
      }
      item = new Item;
      mItems.push_back(item);
      item->mId = S16(mItems.size());
   }
   item->mIcon = icon ? icon : DefaultIcon;
   item->mTabLevel = 0;
   item->mState = 0;
   item->mParent = item->mChild = item->mNext = item->mPrevious = nullptr;
   item->mNormalImage = item->mExpandedImage = 0;
   item->mDataRenderWidth = 0;
   mItemCount++;
   return item;
}

// Retires one item to the free list. It does not look at children, so they must be destroyed
// first, as removeItem does. Text, value and object are cleared here because createItem does not
// reset them and relies on a free item holding none.
void GuiTreeViewCtrl::destroyItem(Item* item, bool deleteObject)
{
   if (item->isInspectorData())
   {
      // Removing an inspector item removes its object from the world; the items of its subtree
      // go without theirs (a group's deletion takes its members, a set's leaves them alone).
      if (SimObject* object = item->mObject)
         if (deleteObject && object->isRegistered())
            object->deleteObject();
      item->mObject = nullptr;
   }
   else
   {
      delete[] item->mText;
      delete[] item->mValue;
      item->mText = item->mValue = nullptr;
   }
   // Must come before unlinkItem, which clears mNext and does not maintain mRoot.
   if (mRoot == item)
      mRoot = item->mNext;
   unlinkItem(item);
   removeAll(mSelectedItems, item);
   // Rows of the visible list that still name the item are skipped until the next rebuild.
   mItems[U32(item->mId - 1)] = nullptr;
   mTreeFlags |= RebuildVisible;
   item->mParent = item->mChild = item->mPrevious = nullptr;
   // From here on mNext links the free list instead of siblings.
   item->mNext = mItemFreeList;
   mItemFreeList = item;
   mItemCount--;
}

// Closes the gap between the siblings and moves the parent's first-child pointer on if needed.
// mParent is kept and mRoot is not updated, so for a top-level item the caller has to handle the
// root itself.
void GuiTreeViewCtrl::unlinkItem(Item* item)
{
   if (item->mPrevious)
      item->mPrevious->mNext = item->mNext;
   if (item->mNext)
      item->mNext->mPrevious = item->mPrevious;
   if (item->mParent && item->mParent->mChild == item)
      item->mParent->mChild = item->mNext;
   item->mPrevious = item->mNext = nullptr;
}

// Destroys item, its later siblings and everything below them, ending when the walk climbs back to
// stop, which should be their parent. destroyItem unlinks each leaf, so the walk then finds a
// shorter chain. With children A, B, C where B holds D, the order is C, D, B, A.
void GuiTreeViewCtrl::destroyChildren(Item* item, Item* stop)
{
   // Depth first without recursion: leaves go last sibling first, parents after their children.
   while (item && item != stop)
   {
      if (item->mChild)
         item = item->mChild;
      else if (item->mNext)
         item = item->mNext;
      else
      {
         Item* next = item->mPrevious ? item->mPrevious : item->mParent;
         destroyItem(item, false);
         item = next;
      }
   }
}

void GuiTreeViewCtrl::destroyTree()
{
   // The items go without their objects: emptying the tree leaves the world alone.
   for (Item* item : mItems)
      delete item;
   for (Item* item = mItemFreeList; item;)
   {
      Item* next = item->mNext;
      delete item;
      item = next;
   }
   mItems.clear();
   mVisibleItems.clear();
   mSelectedItems.clear();
   mRoot = nullptr;
   mItemFreeList = nullptr;
   mItemCount = 0;
   mSelectedItem = 0;
}

GuiTreeViewCtrl::Item* GuiTreeViewCtrl::lastChildOf(Item* parent)
{
   Item* last = parent->mChild;
   while (last && last->mNext)
      last = last->mNext;
   return last;
}

// The caller passes the current last child, or null for a parent without children. Taking it as an
// argument lets onVirtualParentBuild append many members without walking the sibling chain each
// time.
void GuiTreeViewCtrl::linkAsLastChild(Item* parent, Item* item, Item* last)
{
   item->mParent = parent;
   item->mPrevious = last;
   item->mNext = nullptr;
   if (last)
      last->mNext = item;
   else
      parent->mChild = item;
}

S32 GuiTreeViewCtrl::textWidth(const char* text) const
{
   GuiControlProfile* profile = mProfile;
   if (!profile || !profile->mFont)
      return 0;
   return S32(profile->mFont->getStrWidth(reinterpret_cast<const UTF8*>(text)));
}

// Stores the label's width so that buildItem can compute the row width without measuring text for
// every row. It has to run again whenever the label changes, which setItemText and setItemObject
// take care of.
void GuiTreeViewCtrl::measureItem(Item* item)
{
   char text[1024];
   item->getDisplayText(text, sizeof(text));
   item->mDataRenderWidth = textWidth(text);
}

void GuiTreeViewCtrl::setItemText(Item* item, const char* text, const char* value)
{
   delete[] item->mText;
   delete[] item->mValue;
   item->mText = copyString(text);
   item->mValue = copyString(value);
   measureItem(item);
}

// The InspectorData flag must be set before this call, otherwise the object is refused with an
// error.
void GuiTreeViewCtrl::setItemObject(Item* item, SimObject* object)
{
   if (!item->isInspectorData())
   {
      Con::errorf("Tried to set the object for item %d, which is not InspectorData!", item->mId);
      return;
   }
   item->mObject = object;
   measureItem(item);
}

// Adds a text item after the last child of the parent, or after the last top-level item when
// parentId is 0. Returns the new id, or 0 if the parent is invalid or the tree is full.
S32 GuiTreeViewCtrl::insertItem(S32 parentId, const char* text, const char* value, const char* iconClass,
                                S16 normalImage, S16 expandedImage)
{
   if (parentId < 0 || parentId > S32(mItems.size()))
   {
      Con::errorf("GuiTreeViewCtrl::insertItem: invalid parent id!");
      return 0;
   }
   Item* parent = parentId ? getItem(parentId) : nullptr;
   if (parentId && !parent)
   {
      Con::errorf("GuiTreeViewCtrl::insertItem: parent item invalid!");
      return 0;
   }
   Item* item = createItem(getIconIndexForClass(iconClass));
   if (!item)
      return 0;
   setItemText(item, text, value);
   item->mNormalImage = S8(normalImage);
   item->mExpandedImage = S8(expandedImage);

   if (parent)
   {
      linkAsLastChild(parent, item, lastChildOf(parent));
      // Under a collapsed parent the new item has no row, so its insertion alone calls for no
      // rebuild. The flag may still be pending from an earlier destroyItem, in which case the list
      // is rebuilt below anyway.
      if (parent->isExpanded())
         mTreeFlags |= RebuildVisible;
   }
   else
   {
      Item* last = mRoot;
      while (last && last->mNext)
         last = last->mNext;
      if (last)
      {
         last->mNext = item;
         item->mPrevious = last;
      }
      else
         mRoot = item;
      mTreeFlags |= RebuildVisible;
   }
   if (mTreeFlags & RebuildVisible)
      buildVisibleTree();
   return item->mId;
}

// Id 0 empties the whole tree and leaves the objects alone. Any other id removes the item with its
// subtree, and for an inspector item also deletes its object, though not directly those of the
// items below it.
bool GuiTreeViewCtrl::removeItem(S32 id)
{
   if (id == 0)
   {
      destroyTree();
      return true;
   }
   Item* item = getItem(id);
   if (!item)
      return false;
   if (item == mRoot)
      mRoot = item->mNext;
   // The subtree goes first, while its links are intact, so its items are already gone when the
   // object is deleted in destroyItem.
   if (item->mChild)
      destroyChildren(item->mChild, item);
   destroyItem(item, true);
   buildVisibleTree();
   return true;
}

void GuiTreeViewCtrl::removeAllChildren(S32 id)
{
   if (Item* item = getItem(id))
      if (item->mChild)
         destroyChildren(item->mChild, item);
}

bool GuiTreeViewCtrl::editItem(S32 id, const char* text, const char* value)
{
   Item* item = getItem(id);
   if (!item)
   {
      Con::errorf("GuiTreeViewCtrl::editItem: invalid item id!");
      return false;
   }
   if (item->isInspectorData())
   {
      Con::errorf("GuiTreeViewCtrl::editItem: item %d is inspector data and may not be modified!", id);
      return false;
   }
   setItemText(item, text, value);
   // The new text may change the widest row, which only a rebuild recomputes.
   buildVisibleTree();
   return true;
}

// Expanding also opens every ancestor, since a row is listed only when all its parents are
// expanded. Collapsing changes this item alone, so its descendants keep their state for the next
// time it opens. The visible list is not rebuilt here; the next build picks the change up.
bool GuiTreeViewCtrl::setItemExpanded(S32 id, bool expand)
{
   Item* item = getItem(id);
   if (!item)
   {
      Con::errorf("GuiTreeViewCtrl::setItemExpanded: invalid item id!");
      return false;
   }
   if (item->isExpanded() == expand)
      return true;
   if (expand)
   {
      for (Item* at = item; at; at = at->mParent)
      {
         if (at->isVirtualParent())
            onVirtualParentExpand(at);
         at->setExpanded(true);
      }
   }
   else
   {
      if (item->isVirtualParent())
         onVirtualParentCollapse(item);
      item->setExpanded(false);
   }
   return true;
}

namespace
{
/// The id of an item linked to a live one; an id that names no item is reported for the method.
S32 linkedId(const GuiTreeViewCtrl::Item* item, const GuiTreeViewCtrl::Item* linked, const char* method)
{
   if (!item)
   {
      Con::errorf("GuiTreeViewCtrl::%s: invalid item id!", method);
      return 0;
   }
   return linked ? linked->mId : 0;
}
} // namespace

S32 GuiTreeViewCtrl::getChild(S32 id) const
{
   const Item* item = getItem(id);
   return linkedId(item, item ? item->mChild : nullptr, "getChild");
}

S32 GuiTreeViewCtrl::getParentItem(S32 id) const
{
   const Item* item = getItem(id);
   return linkedId(item, item ? item->mParent : nullptr, "getParent");
}

S32 GuiTreeViewCtrl::getNextSibling(S32 id) const
{
   const Item* item = getItem(id);
   return linkedId(item, item ? item->mNext : nullptr, "getNextSibling");
}

S32 GuiTreeViewCtrl::getPrevSibling(S32 id) const
{
   const Item* item = getItem(id);
   return linkedId(item, item ? item->mPrevious : nullptr, "getPrevSibling");
}

const char* GuiTreeViewCtrl::getItemText(S32 id) const
{
   const Item* item = getItem(id);
   if (!item)
   {
      Con::errorf("GuiTreeViewCtrl::getItemText: invalid item id!");
      return "";
   }
   const char* text = item->getText();
   return text ? text : "";
}

const char* GuiTreeViewCtrl::getItemValue(S32 id) const
{
   const Item* item = getItem(id);
   if (!item)
   {
      Con::errorf("GuiTreeViewCtrl::getItemValue: invalid item id!");
      return "";
   }
   if (item->isInspectorData())
   {
      // The text is written to a console return buffer because a local array would be gone when
      // the caller reads it. An inspector item's value is its object's id, or 0 without an object.
      char* buffer = Con::getReturnBuffer(16);
      std::snprintf(buffer, 16, "%d", item->mObject ? S32(item->mObject->getId()) : 0);
      return buffer;
   }
   return item->mValue ? item->mValue : "";
}

const char* GuiTreeViewCtrl::getTextToRoot(S32 id, const char* delimiter) const
{
   const Item* item = getItem(id);
   if (!item)
   {
      Con::errorf("GuiTreeViewCtrl::getTextToRoot: invalid start item id!");
      return "";
   }
   if (item->isInspectorData())
   {
      Con::errorf("GuiTreeViewCtrl::getTextToRoot: cannot get text to root of inspector data items");
      return "";
   }
   // Each ancestor gives at most 127 characters; the whole path at most 1023. Built from the
   // item upwards, each text in front of the rest.
   char path[1024] = "";
   // For a path a, b, c with delimiter "/", path grows from "c" to "b/c" to "a/b/c". As the front
   // is written first, a path that is too long loses its end, the part nearest the item.
   for (const Item* at = item; at; at = at->mParent)
   {
      char part[128];
      std::snprintf(part, sizeof(part), "%s", at->mText ? at->mText : "");
      char joined[1024];
      if (at == item)
         std::snprintf(joined, sizeof(joined), "%s", part);
      else
         std::snprintf(joined, sizeof(joined), "%s%s%s", part, delimiter ? delimiter : "", path);
      std::memcpy(path, joined, sizeof(path));
   }
   // Interned with case preserved, so the returned pointer stays valid after the local buffers are
   // gone.
   return StringTable->insert(path, true);
}

// Searches in id order and compares with case, so among items with equal text the lowest id wins.
// Inspector items are passed over; 0 means not found.
S32 GuiTreeViewCtrl::findItemByName(const char* text) const
{
   for (const Item* item : mItems)
      if (item && !item->isInspectorData() && item->mText && std::strcmp(item->mText, text) == 0)
         return item->mId;
   return 0;
}

// Returns -1 when no item shows the object, unlike findItemByName, which returns 0.
S32 GuiTreeViewCtrl::findItemByObjectId(S32 objectId) const
{
   for (const Item* item : mItems)
   {
      if (!item)
         continue;
      const SimObject* object = item->getObject();
      if (object && S32(object->getId()) == objectId)
         return item->mId;
   }
   return -1;
}

// Swaps an item with the sibling before it. Top-level items are refused, so mRoot never needs
// updating here.
void GuiTreeViewCtrl::moveItemUp(S32 id)
{
   Item* item = getItem(id);
   if (!item)
   {
      Con::errorf("GuiTreeViewCtrl::moveItemUp: invalid item id!");
      return;
   }
   Item* previous = item->mPrevious;
   if (!previous || !item->mParent)
   {
      Con::errorf("GuiTreeViewCtrl::moveItemUp: Unable to move item up, bad data!");
      return;
   }
   // previous, item -> item, previous
   Item* parent = item->mParent;
   // Joins previous to the item's old next sibling, so only the links around the new position
   // remain to be set.
   unlinkItem(item);
   item->mPrevious = previous->mPrevious;
   item->mNext = previous;
   if (previous->mPrevious)
      previous->mPrevious->mNext = item;
   else
      parent->mChild = item;
   previous->mPrevious = item;
   buildVisibleTree();
}

// Swaps an item with the sibling after it and, unlike moveItemUp, also accepts top-level items,
// moving mRoot when the first one goes down. For an inspector item the order in the underlying set
// is changed as well.
void GuiTreeViewCtrl::moveItemDown(S32 id)
{
   Item* item = getItem(id);
   if (!item)
   {
      Con::errorf("GuiTreeViewCtrl::moveItemDown: invalid item id!");
      return;
   }
   Item* next = item->mNext;
   if (!next)
   {
      Con::errorf("GuiTreeViewCtrl::moveItemDown: no next sibling?");
      return;
   }
   // item, next -> next, item
   Item* previous = item->mPrevious;
   next->mPrevious = previous;
   if (previous)
      previous->mNext = next;
   else if (item->mParent)
      item->mParent->mChild = next;
   else
      mRoot = next;
   item->mNext = next->mNext;
   if (next->mNext)
      next->mNext->mPrevious = item;
   next->mNext = item;
   item->mPrevious = next;

   SimObject* object = item->isInspectorData() ? item->mObject.getObject() : nullptr;
   if (SimSet* set = object ? nearestInspectedSet(item->mParent) : nullptr)
      for (Item* before = item->mPrevious; before; before = before->mPrevious)
         if (before->isInspectorData() && before->mObject)
         {
            set->reorderChild(before->mObject, object);
            break;
         }
   buildVisibleTree();
}

// ---------------------------------------------------------------------------------------------
// The visible list

void GuiTreeViewCtrl::buildVisibleTree(bool force)
{
   // removeItem, called by buildItem for an item without an object, comes back here; the flag
   // makes that inner call return at once instead of clearing the list being filled.
   if (mTreeFlags & BuildingVisTree)
      return;
   mTreeFlags |= BuildingVisTree;
   mTreeFlags &= ~U32(RebuildVisible);
   mMaxWidth = 0;
   mVisibleItems.clear();
   for (Item* item = mRoot; item;)
   {
      Item* next = item->mNext; // building may remove the item
      buildItem(item, 0, force);
      item = next;
   }
   // The extra pixel keeps the cell at least 1 wide even when no row was measured.
   setCellSize(Point2I(mMaxWidth + 1, mItemHeight));
   setSize(Point2I(1, S32(mVisibleItems.size())));
   syncSelection();
   mTreeFlags &= ~U32(BuildingVisTree);
}

// Adds the item's row and then, if it is expanded or force is set, its children one level deeper.
// An inactive or hidden control, or one without a profile, gets no rows at all.
void GuiTreeViewCtrl::buildItem(Item* item, U32 level, bool force)
{
   GuiControlProfile* profile = mProfile;
   if (!item || !mActive || !mVisible || !profile)
      return;
   if (item->isInspectorData() && !item->mObject)
   {
      removeItem(item->mId);
      return;
   }
   // Creates items for new set members before the child loop below, so they are listed in the same
   // pass. A false result means the item was removed and must not be touched.
   if (item->isVirtualParent() && !onVirtualParentBuild(item, force))
      return;
   item->mTabLevel = U16(level);
   mVisibleItems.push_back(item);
   if (profile->mFont)
   {
      const S32 bitmapWidth = profile->mBitmapArrayRects.size() ? profile->mBitmapArrayRects[0].extent.x : 0;
      // For example, at level 2 with a 100 pixel label, tab size 16, a first bitmap 18 wide and
      // item height 20, the row needs 100 + 48 + 18 + 60 = 226 pixels.
      const S32 width = item->mDataRenderWidth + S32(level + 1) * mTabSize + bitmapWidth + S32(level + 1) * mItemHeight;
      mMaxWidth = getMax(mMaxWidth, width);
   }
   if (!item->isExpanded() && !force)
      return;
   for (Item* child = item->mChild; child;)
   {
      // Read before the call, since building the child may destroy it and clear its links.
      Item* next = child->mNext;
      buildItem(child, level + 1, force);
      child = next;
   }
}

// Gives each set member that has no item yet a child item, while the inspector item is expanded or
// force is set. Members that are sets are flagged as virtual parents, so their own members follow
// when buildItem reaches them. Returns false only if the item itself was removed.
bool GuiTreeViewCtrl::onVirtualParentBuild(Item* item, bool force)
{
   if (!item->isInspectorData())
      return true;
   if (!item->mObject)
   {
      removeItem(item->mId);
      return false;
   }
   if (!item->isExpanded() && !force)
      return true;
   SimSet* set = dynamic_cast<SimSet*>(item->mObject.getObject());
   if (!set || set->size() == 0)
      return true;

   // One walk of the subtree collects the objects that already have items below this one, so
   // that a set of n members is matched in linear time.
   std::unordered_set<const SimObject*> shown;
   Item* last = nullptr;
   for (Item* at = item->mChild; at && at != item;)
   {
      if (at->isInspectorData() && at->mObject)
         shown.insert(at->mObject);
      // Direct children are met in sibling order, so this ends as the last one, after which new
      // items are linked.
      if (at->mParent == item)
         last = at;
      if (at->mChild)
         at = at->mChild;
      else
      {
         // Climbs until an ancestor has a next sibling; reaching item itself means the subtree has
         // been walked.
         while (at != item && !at->mNext)
            at = at->mParent;
         if (at != item)
            at = at->mNext;
      }
   }
   const U32 count = set->size();
   // The size is read again on every pass so that at() stays in range if the set shrinks, and
   // count bounds the loop if it grows.
   for (U32 i = 0; i < count && i < set->size(); i++)
   {
      SimObject* member = set->at(i);
      // The insert fails for an object that already has an item anywhere below this one, and for
      // one met earlier in this loop, so neither gets a second row.
      if (!shown.insert(member).second)
         continue;
      Item* child = createItem(getIconIndexForClass(member->getClassName()));
      if (!child)
         break;
      child->mState |= Item::InspectorData;
      if (dynamic_cast<SimSet*>(member))
         child->mState |= Item::VirtualParent;
      setItemObject(child, member);
      linkAsLastChild(item, child, last);
      last = child;
   }
   return true;
}

// Adds an item for the object as the parent's last child or, without a parent, in front of the
// current root, whereas insertItem appends at top level.
void GuiTreeViewCtrl::addInspectorDataItem(Item* parent, SimObject* object)
{
   Item* item = createItem(getIconIndexForClass(object->getClassName()));
   if (!item)
      return;
   item->mState |= Item::InspectorData;
   if (dynamic_cast<SimSet*>(object))
      item->mState |= Item::VirtualParent;
   setItemObject(item, object);
   if (parent)
   {
      linkAsLastChild(parent, item, lastChildOf(parent));
      if (!parent->isExpanded())
      {
         buildVisibleTree();
         return;
      }
   }
   else
   {
      item->mNext = mRoot;
      if (mRoot)
         mRoot->mPrevious = item;
      mRoot = item;
   }
   mTreeFlags |= RebuildVisible;
   buildVisibleTree();
}

// Replaces the tree's content with one top-level item for the set. A null or unregistered set
// leaves the tree empty.
void GuiTreeViewCtrl::inspectObject(SimSet* set, bool editable)
{
   destroyTree();
   mTreeFlags = editable ? mTreeFlags | IsEditable : mTreeFlags & ~U32(IsEditable);
   const char* defined = isMethod("onDefineIcons") ? Con::executef(this, 1, "onDefineIcons") : "";
   // A script that loads its own icons must return true from "onDefineIcons"; otherwise the
   // default list replaces whatever it loaded.
   if (!readsTrue(defined))
      buildIconTable(nullptr, true);
   if (set && set->isRegistered())
      addInspectorDataItem(nullptr, set);
}

// Opens every ancestor so the item gets a row, then scrolls to it. The control must sit directly
// in a GuiScrollCtrl; if it does not, the ancestors stay expanded but the result is false.
bool GuiTreeViewCtrl::scrollVisible(Item* item)
{
   if (!item)
      return false;
   if (!item->isInspectorData() && item->isVirtualParent())
      onVirtualParentExpand(item);
   for (Item* at = item->mParent; at; at = at->mParent)
   {
      at->setExpanded(true);
      if (!at->isInspectorData() && at->isVirtualParent())
         onVirtualParentExpand(at);
   }
   GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
   if (!scroll)
   {
      Con::warnf("GuiTreeViewCtrl::scrollVisible - parent control is not a GuiScrollCtrl!");
      return false;
   }
   // Expanding does not update the rows, so the list is rebuilt before the search. Row 12 at item
   // height 20 starts at y = 240.
   buildVisibleTree();
   for (U32 row = 0; row < mVisibleItems.size(); row++)
      if (mVisibleItems[row] == item)
      {
         scroll->ensureRectVisible(RectI(0, S32(row) * mItemHeight, mMaxWidth, mItemHeight));
         return true;
      }
   Con::errorf("GuiTreeViewCtrl::scrollVisible - was unable to find specified item in visible list!");
   return false;
}

S32 GuiTreeViewCtrl::bitmapRectCount() const
{
   GuiControlProfile* profile = mProfile;
   return profile ? S32(profile->mBitmapArrayRects.size()) : 0;
}

// Finds the item under a global point and the part of its row that was hit. True means item is
// set; to the right of the label it is still true, with only OnRow in flags.
bool GuiTreeViewCtrl::hitTest(const Point2I& globalPoint, Item*& item, U32& flags)
{
   flags = 0;
   item = nullptr;
   const Point2I point = globalToLocalCoord(globalPoint);
   if (point.x < 0 || point.y < 0 || mCellSize.x < 1 || mCellSize.y < 1)
      return false;
   const Point2I cell(point.x / mCellSize.x, point.y / mCellSize.y);
   if (cell.x >= mSize.x || cell.y >= mSize.y)
      return false;
   flags |= OnRow;
   if (cell.y >= S32(mVisibleItems.size()))
      return false;
   item = mVisibleItems[U32(cell.y)];

   // With tab level 2, tab size 16, an 18 pixel image, text offset 4 and a 60 pixel label, x below
   // 32 is indent, 32 to 49 image, 50 to 113 text.
   const S32 indentEnd = S32(item->mTabLevel) * mTabSize;
   if (point.x < indentEnd)
   {
      flags |= OnIndent;
      return true;
   }
   S32 image;
   if (item->isInspectorData())
      image = item->isExpanded() ? 3 : 7;
   else
      image = item->isExpanded() ? item->mExpandedImage : item->mNormalImage;
   // An image index outside the profile's bitmap array takes no width, so the text area starts
   // right after the indent.
   const S32 imageEnd = image >= 0 && image < bitmapRectCount() ? indentEnd + bitmapRect(image).extent.x : indentEnd;
   if (point.x < imageEnd)
   {
      flags |= OnImage;
      return true;
   }
   char text[1024];
   item->getDisplayText(text, sizeof(text));
   if (point.x < imageEnd + mTextOffset + textWidth(text))
      flags |= OnText;
   return true;
}

// ---------------------------------------------------------------------------------------------
// Life cycle

bool GuiTreeViewCtrl::onWake()
{
   // Emptied first: the control's wake runs the script's "onWake", which fills the tree.
   if (mDestroyOnSleep)
      destroyTree();
   if (!Parent::onWake())
      return false;
   // The script's "onWake" may have unregistered the control, in which case there is nothing left
   // to set up.
   if (!isRegistered())
      return true;
   GuiControlProfile* profile = mProfile;
   if (!profile || profile->constructBitmapArray() < 1)
   {
      Con::errorf("GuiTreeViewCtrl::onWake - the profile '%s' has no bitmap array of tree pieces.",
                  profile && profile->getName() ? profile->getName() : "");
      return false;
   }
   if (mDestroyOnSleep)
   {
      SimObjectUse use(this);
      const char* defined = isMethod("onDefineIcons") ? Con::executef(this, 1, "onDefineIcons") : "";
      // The callback may delete the control too, so registration is checked again before the icon
      // table is touched.
      if (!isRegistered())
         return true;
      if (!readsTrue(defined))
         buildIconTable(nullptr, true);
   }
   if (profile->mAutoSizeHeight)
   {
      const S32 fontHeight = profile->mFont ? S32(profile->mFont->getHeight()) : 0;
      // A row must hold both the text and the tree pieces: font height 14 with a first piece 18
      // high gives 18. The cell size follows at the next buildVisibleTree.
      mItemHeight = getMax(fontHeight, bitmapRect(0).extent.y);
   }
   return true;
}

void GuiTreeViewCtrl::onSleep()
{
   Parent::onSleep();
   if (mDestroyOnSleep)
      destroyTree();
}

// Rebuilds the list every so many frames while the tree has items, which picks up changes that did
// not rebuild it themselves, such as setItemExpanded or new members of an expanded set. With an
// interval of 30, the 31st frame rebuilds.
void GuiTreeViewCtrl::onPreRender()
{
   Parent::onPreRender();
   if (mRoot && ++mRebuildCounter > mRebuildInterval)
   {
      buildVisibleTree();
      mRebuildCounter = 0;
   }
}

void GuiTreeViewCtrl::runCallback(const char* name, S32 argument)
{
   if (!isMethod(name))
      return;
   // Large enough for any 32-bit number: at most 11 characters with the sign, plus the terminator.
   char text[16];
   std::snprintf(text, sizeof(text), "%d", argument);
   Con::executef(this, 2, name, text);
}

void GuiTreeViewCtrl::runCallback(const char* name)
{
   if (isMethod(name))
      Con::executef(this, 1, name);
}
