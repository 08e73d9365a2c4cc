// GuiTextListCtrl: a list of text rows (server lists, option lists, the pop-up menu's drop-down)
// drawn as one column of cells of the array control, one row per entry. Each row has a
// caller-chosen id (not unique: look-ups take the first match), a text whose tab characters
// separate columns laid out at the pixel offsets of "columns", and an active flag. Rows can be
// added, inserted, replaced, removed, found, sorted by any column alphabetically or by number,
// and selected by row or id. Inside a GuiScrollCtrl the list asks it to scroll.
//
// The keys move the selection without "onSelect"; a click selects through the array control,
// which runs "onSelect" (id, text) and the command.
#pragma once

#include "gui/containers/guiArrayCtrl.h"

class GuiTextListCtrl : public GuiArrayCtrl
{
   typedef GuiArrayCtrl Parent;

public:
   struct Entry
   {
      char* text; ///< owned copy; tabs separate the columns
      U32 id;
      bool active;
   };

   GuiTextListCtrl();
   DECLARE_CONOBJECT(GuiTextListCtrl);
   static void registerFields();

   // The list's own virtual operations.
   virtual void setCellSize(const Point2I& size) { mCellSize = size; }
   virtual Point2I getCellSize() const { return mCellSize; }
   virtual void addEntry(U32 id, const char* text);
   /// Before the row at index; past the end appends, below 0 inserts at 0.
   virtual void insertEntry(U32 id, const char* text, S32 index);
   virtual void removeEntryByIndex(S32 index);
   virtual void sort(U32 column, bool increasing = true);
   virtual void sortNumerical(U32 column, bool increasing = true);

   void onRemove() override;
   void parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent) override;
   bool onWake() override;
   const char* getScriptValue() override;
   void setScriptValue(const char* value) override;
   bool onKeyDown(const GuiEvent& event) override;
   void onCellSelected(Point2I cell) override;
   void setSize(Point2I size) override;
   void onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver) override;

   /// Replaces the text of the first row with the id, or adds a row.
   void setEntry(U32 id, const char* text);
   void removeEntry(U32 id);
   void clear();
   S32 findEntryById(U32 id) const;
   /// The first row whose whole text equals the text without regard to case; -1 when none.
   S32 findEntryByText(const char* text) const;
   void setEntryActive(U32 id, bool active);
   bool isEntryActive(U32 id) const;
   const char* getSelectedText() const;
   S32 getSelectedId() const;
   U32 rowCount() const { return mList.size(); }
   const Entry& entry(U32 row) const { return mList[row]; }

protected:
   /// Width in the profile font of a row's shown columns plus their offsets; at least 1.
   S32 rowWidth(const char* text) const;
   /// Moves the selected row (no callback) and scrolls the parent scroll control by dy.
   void moveSelection(S32 row, S32 dy);

   Vector<Entry> mList;
   bool mEnumerate = false;
   bool mResizeCell = true;
   Vector<S32> mColumnOffsets;
   bool mFitParentWidth = true;
   bool mClipColumnText = false;

private:
   void sortRows(U32 column, bool increasing, bool numerical);
};
