// GuiListBoxCtrl: a vertical list of text items, each optionally marked by a small colour box,
// with single or multiple selection by mouse (Ctrl toggles an item, Shift selects the range
// from the last clicked item), double-click callbacks and a script interface by item index.
// Items carry a caller-defined data word. The control sizes itself to its items and normally
// sits inside a GuiScrollCtrl.
//
// An item's isSelected flag and its presence in the selection change together. The selection
// is kept most recent last in memory (so a range of thousands selects in linear time) and read
// as most recent first.
#pragma once

#include "gui/core/guiControl.h"

class GuiListBoxCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   struct LBItem
   {
      StringTableEntry itemText;
      bool isSelected = false;
      U32 itemData = 0;
      ColorF color;
      bool hasColor = false;
   };

   GuiListBoxCtrl();
   ~GuiListBoxCtrl() override;
   DECLARE_CONOBJECT(GuiListBoxCtrl);
   static void registerFields();

   virtual void onRenderItem(RectI itemRect, LBItem* item);

   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   void onRender(Point2I offset, const RectI& updateRect) override;
   bool onWake() override;
   void onMouseDown(const GuiEvent& event) override;

   /// The new item's index, or -1 for a null text; the index is capped at the item count.
   S32 insertItem(U32 index, const char* text, U32 data = 0);
   /// As above with a colour; the colour (-1, -1, -1, 1) stands for none and is refused.
   S32 insertItem(U32 index, const char* text, const ColorF& color, U32 data = 0);
   S32 addItem(const char* text, U32 data = 0) { return insertItem(mItems.size(), text, data); }
   S32 addItem(const char* text, const ColorF& color, U32 data = 0)
   {
      return insertItem(mItems.size(), text, color, data);
   }
   void deleteItem(S32 index);
   void clearItems();

   void addSelection(LBItem* item, S32 index);
   void addSelection(S32 index);
   void removeSelection(LBItem* item, S32 index);
   void removeSelection(S32 index);
   void clearSelection();
   U32 getSelCount() const { return mSelectedItems.size(); }
   /// The lowest index of a selected item; -1 when none.
   S32 getSelectedItem() const;
   /// The indices of the selected items in display order.
   void getSelectedItems(Vector<S32>& indices) const;
   S32 getItemIndex(const LBItem* item) const;
   S32 findItemText(const char* text, bool caseSensitive = false) const;
   void setCurSel(S32 index);
   void setCurSelRange(S32 start, S32 stop);
   void setItemColor(S32 index, const ColorF& color);
   void clearItemColor(S32 index);
   const char* getItemText(S32 index) const;
   void setItemText(S32 index, const char* text);
   void setMultipleSelection(bool value) { mMultipleSelections = value; }
   void updateSize();

   U32 getItemCount() const { return mItems.size(); }
   LBItem* itemAt(U32 index) const { return mItems[index]; }
   /// The selected items, the most recent first.
   LBItem* selectedAt(U32 recency) const { return mSelectedItems[mSelectedItems.size() - 1 - recency]; }
   S32 getItemHeight() const { return mItemHeight; }
   S32 getItemWidth() const { return mItemWidth; }

private:
   /// Whether the index names an item; otherwise the warning "GuiListBoxCtrl::<method> - index
   /// out of range!".
   bool checkIndex(S32 index, const char* method) const;
   /// Runs "onSelect" or "onUnSelect" (index, text).
   void selectionCallback(const char* name, S32 index, StringTableEntry text);
   /// Runs "onDoubleClick" when the object defines it; whether the control still exists.
   bool doubleClick();

   Vector<LBItem*> mItems;
   Vector<LBItem*> mSelectedItems; ///< most recent last
   bool mMultipleSelections = true;
   S32 mItemWidth = 10;
   S32 mItemHeight = 20;
   bool mFitParentWidth = true;
   LBItem* mLastClickItem = nullptr; ///< cleared when that item is deleted
};
