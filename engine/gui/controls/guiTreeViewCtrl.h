// GuiTreeViewCtrl: a tree of items, one per row, with indentation, connector pieces, an icon and
// a text. Items are script items (a text, a value and two icon indices, made by insertItem) or
// inspector items that stand for a SimObject: opening the tree on a SimSet makes one item for
// the set, and the members of every expanded set become child items while the tree is built, so
// the tree browses (and, when editable, edits) the object hierarchy.
//
// The array control below draws the visible list: the items of expanded branches in display
// order, one row each, rebuilt by buildVisibleTree. Item ids are 1-based slot numbers; destroyed
// items wait on a free list and come back with their ids, so ids stay small and never change.
//
// Files: guiTreeViewCtrl.cpp (items, the visible list, inspection), guiTreeViewCtrlRender.cpp
// (rows and the drop line), guiTreeViewCtrlInput.cpp (selection, mouse, keys, drag and drop),
// guiTreeViewCtrlScript.cpp (console methods).
#pragma once

#include "dgl/gTexManager.h"
#include "gui/containers/guiArrayCtrl.h"

class SimSet;

class GuiTreeViewCtrl : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   enum TreeState
   {
      RebuildVisible = BIT(0),  ///< the visible list is out of date
      IsEditable = BIT(2),      ///< inspector drops and alt-arrow moves change the tree
      ShowTreeLines = BIT(3),   ///< ancestors' vertical connector lines are drawn
      BuildingVisTree = BIT(4), ///< a rebuild runs; nested requests return at once
   };

   enum HitFlags
   {
      OnIndent = BIT(0),
      OnImage = BIT(1),
      OnText = BIT(2),
      OnRow = BIT(3),
   };

   enum DragMidPoint
   {
      DragOnItem = 0,
      DragAbove = 1,
      DragBelow = 2,
   };

   enum
   {
      MaxIcons = 32,
      DefaultIcon = 29,
      MaxItems = 32767, ///< ids are 16-bit
   };

   struct Item
   {
      enum ItemState
      {
         Selected = BIT(0),
         Expanded = BIT(1),
         MouseOverBmp = BIT(3),
         MouseOverText = BIT(4),
         InspectorData = BIT(5),
         VirtualParent = BIT(6),
      };

      Item() = default;
      ~Item();
      Item(const Item&) = delete;
      Item& operator=(const Item&) = delete;

      bool isInspectorData() const { return (mState & InspectorData) != 0; }
      bool isVirtualParent() const { return (mState & VirtualParent) != 0; }
      bool isSelected() const { return (mState & Selected) != 0; }
      /// Script items keep the flag; inspected objects keep it in the object.
      bool isExpanded() const;
      void setExpanded(bool expanded);
      bool isParent() const;
      /// Whether the item stands for the object (an inspector item bound to it).
      bool isObject(const SimObject* object) const { return isInspectorData() && mObject && mObject == object; }

      /// The guarded accessors: a script item's strings and images, an inspector item's object.
      /// The wrong kind reports a console error and reads null (images 0).
      const char* getText() const;
      const char* getValue() const;
      S8 getNormalImage() const;
      S8 getExpandedImage() const;
      SimObject* getObject() const;

      /// The row's text into the buffer; the length the whole text needs (without the zero).
      U32 getDisplayText(char* buffer, U32 size) const;

      U32 mState = 0;
      S16 mId = -1;
      U16 mTabLevel = 0;
      Item* mParent = nullptr;
      Item* mChild = nullptr; ///< first child
      Item* mNext = nullptr;
      Item* mPrevious = nullptr;
      S32 mIcon = DefaultIcon;
      S32 mDataRenderWidth = 0; ///< pixels of the display text, measured when it changes
      S8 mNormalImage = 0;
      S8 mExpandedImage = 0;
      char* mText = nullptr;
      char* mValue = nullptr;
      SimObjectPtr<SimObject> mObject;
   };

   GuiTreeViewCtrl();
   ~GuiTreeViewCtrl() override;
   DECLARE_CONOBJECT(GuiTreeViewCtrl);
   static void registerFields();

   // The tree's own virtual operations.
   virtual bool onVirtualParentBuild(Item* item, bool force);
   virtual bool onVirtualParentExpand(Item*) { return true; }
   virtual bool onVirtualParentCollapse(Item*) { return true; }
   virtual void onItemSelected(Item* item);

   // Items (guiTreeViewCtrl.cpp).
   Item* getItem(S32 id) const;
   /// Whether the item is alive (not waiting in the free list).
   bool isLive(const Item* item) const { return item && getItem(item->mId) == item; }
   S32 insertItem(S32 parentId, const char* text, const char* value, const char* iconClass, S16 normalImage,
                  S16 expandedImage);
   bool removeItem(S32 id);
   void removeAllChildren(S32 id);
   bool editItem(S32 id, const char* text, const char* value);
   bool setItemExpanded(S32 id, bool expand);
   S32 getChild(S32 id) const;
   S32 getParentItem(S32 id) const;
   S32 getNextSibling(S32 id) const;
   S32 getPrevSibling(S32 id) const;
   const char* getItemText(S32 id) const;
   const char* getItemValue(S32 id) const;
   const char* getTextToRoot(S32 id, const char* delimiter) const;
   S32 findItemByName(const char* text) const;
   S32 findItemByObjectId(S32 objectId) const;
   void moveItemUp(S32 id);
   void moveItemDown(S32 id);
   void buildVisibleTree(bool force = false);
   bool scrollVisible(Item* item);
   bool hitTest(const Point2I& globalPoint, Item*& item, U32& flags);
   void inspectObject(SimSet* set, bool editable);
   void addInspectorDataItem(Item* parent, SimObject* object);
   void destroyTree();
   /// Loads the icon table from a colon-separated list of texture names; null: the default list.
   /// Optional icons (the engine's own lists, whose art a game may not ship) that are missing
   /// print nothing; the icons of a script's list are reported when missing.
   void buildIconTable(const char* list, bool optional = false);
   static S32 getIconIndexForClass(const char* className);

   // Selection (guiTreeViewCtrlInput.cpp).
   void addSelection(S32 id);
   void removeSelection(S32 id);
   bool setItemSelected(S32 id, bool select);
   void clearSelection();
   void deleteSelection();
   void lockSelection(bool lock);

   // Control overrides.
   bool onWake() override;
   void onSleep() override;
   void onPreRender() override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;
   void onMouseDown(const GuiEvent& event) override;
   void onMouseUp(const GuiEvent& event) override;
   void onMouseDragged(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   void onMouseEnter(const GuiEvent& event) override;
   void onMouseLeave(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onMiddleMouseDown(const GuiEvent&) override {}
   bool onKeyDown(const GuiEvent& event) override;

   // State for the script interface and the tests.
   Item* getRootItem() const { return mRoot; }
   S32 getItemCount() const { return mItemCount; }
   S32 getSlotCount() const { return S32(mItems.size()); }
   const Vector<Item*>& getVisibleItems() const { return mVisibleItems; }
   const Vector<Item*>& getSelectedItems() const { return mSelectedItems; }
   const Vector<S32>& getSelectedIds() const { return mSelected; }
   S32 getSelectedItemId() const { return mSelectedItem; }
   S32 getItemHeight() const { return mItemHeight; }
   U32 getTreeState() const { return mTreeFlags; }
   S32 getDragMidPoint() const { return mDragMidPoint; }
   const TextureHandle& getIcon(U32 index) const { return mIconTable[index]; }

private:
   // Items.
   Item* createItem(S32 icon);
   void destroyItem(Item* item, bool deleteObject);
   void destroyChildren(Item* item, Item* stop);
   void buildItem(Item* item, U32 level, bool force);
   /// Appends the item after `last` (the parent's last child, or null) under the parent.
   static void linkAsLastChild(Item* parent, Item* item, Item* last);
   static Item* lastChildOf(Item* parent);
   /// Unlinks the item from its siblings and from its parent's first-child link.
   void unlinkItem(Item* item);
   void setItemText(Item* item, const char* text, const char* value);
   void setItemObject(Item* item, SimObject* object);
   /// The pixel width of the item's display text in the profile's font (0 without one).
   void measureItem(Item* item);
   S32 textWidth(const char* text) const;
   /// The number of profile bitmap-array rectangles, and one of them.
   S32 bitmapRectCount() const;
   const RectI& bitmapRect(S32 index) const { return mProfile->mBitmapArrayRects[index]; }
   /// Draws rectangle `index` of the profile's bitmap at the point when it exists; its width or 0.
   S32 drawBitmapRect(S32 index, const Point2I& at);

   // Selection.
   void syncSelection();
   /// Removes every entry of the list equal to the value; whether there was one.
   template <class T> static bool removeAll(Vector<T>& list, T value)
   {
      bool found = false;
      for (U32 i = 0; i < list.size();)
         if (list[i] == value)
         {
            list.erase(i);
            found = true;
         }
         else
            i++;
      return found;
   }
   /// Puts the id at the front of mSelected, which holds each id once.
   void recordSelected(S32 id);
   /// Takes the id (and, for an inspector item, its object's id) out of the id lists and every
   /// entry of the item out of mSelectedItems, clearing its mark. A single deselection thus
   /// undoes a selection whole, which keeps the two-entry rule of the arrow keys.
   void forgetSelected(S32 id, Item* item);
   /// The item of an id, else the first inspector item whose object has that id.
   Item* itemOrInspected(S32 id) const;
   /// The first item that stands for the object.
   Item* findItemOf(const SimObject* object) const;
   /// The selection id an entry of the selection matches: the object's for inspector items.
   static S32 selectionId(const Item* item);
   static SimSet* nearestInspectedSet(Item* item);
   void setInstantGroup(SimObject* object);
   void moveInspectorDescendants(Item* first, Item* stop, SimSet* oldSet, SimSet* newSet);
   /// The drop of a drag (onMouseUp).
   void dropSelection(const GuiEvent& event);
   /// The arrow keys with alt in an editable tree.
   bool altMove(Item* item, U32 keyCode);
   bool navigate(Item* item, const GuiEvent& event);
   void clearHover(Item* item);
   /// Marks the image or text of the item under the mouse as hovered.
   void markHover(const Point2I& globalPoint);
   /// Expands a collapsed item and rebuilds, so that an inspected set's members have their items
   /// before an item joins them: the items and the set's members then keep one order.
   void openBranch(Item* item);
   void runCallback(const char* name, S32 argument);
   void runCallback(const char* name);

   S32 mTabSize = 16;
   S32 mTextOffset = 2;
   bool mFullRowSelect = false;
   S32 mItemHeight = 20;
   bool mDestroyOnSleep = true;
   bool mSupportMouseDragging = true;
   bool mMultipleSelections = true;
   bool mDeleteObjectAllowed = true;
   bool mDragToItemAllowed = true;

   Vector<Item*> mItems;
   Vector<Item*> mVisibleItems;
   Vector<Item*> mSelectedItems;
   Vector<S32> mSelected;
   /// Ids of mSelected that were selected as object ids (naming no item): only these are
   /// deleted as objects by deleteSelection, never an item id that happens to name an object.
   Vector<S32> mSelectedObjects;
   S32 mItemCount = 0;
   Item* mItemFreeList = nullptr;
   Item* mRoot = nullptr;
   S32 mInstantGroup = 0;
   S32 mMaxWidth = 0;
   S32 mSelectedItem = 0;
   U32 mTreeFlags = ShowTreeLines;
   TextureHandle mIconTable[MaxIcons];
   bool mDragged = false;
   S32 mLastDropRow = 0;
   S32 mCurrentDragCell = 0;
   S32 mPreviousDragCell = -1;
   S32 mDragMidPoint = DragOnItem;
   S32 mRebuildCounter = 0;
   S32 mRebuildInterval = 30;
};
