/*
 * Stores rows as owned strings and draws their tab-separated parts at pixel offsets. Columns are
 * not stored apart: measuring, sorting and drawing each walk the row text through findColumn().
 * Adding, replacing or removing rows ends in setSize(), which measures the cells again and resizes
 * the control. The selection is a row number in mSelectedCell.y, not an id, so code that reads a
 * row through it checks the bounds first. The script methods at the end convert their arguments
 * and call the class's methods.
 */
#include "gui/controls/guiTextListCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"
#include "dgl/dgl.h"
#include "gui/containers/guiScrollCtrl.h"
#include "gui/core/guiDefaultControlRender.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platform/platformMemory.h"

#include <algorithm>
#include <cmath>
#include <cstring>

IMPLEMENT_CONOBJECT(GuiTextListCtrl);

namespace
{
/// The text of a column to the end of the row (later columns follow it); null when the row has
/// fewer columns.
const char* findColumn(const char* text, U32 column)
{
   // Steps past one tab per column: for "Bob\t12\tx", column 0 is the whole text, column 1 is
   // "12\tx" and column 3 is null.
   for (U32 i = 0; i < column; i++)
   {
      text = std::strchr(text, '\t');
      if (!text)
         return nullptr;
      text++;
   }
   return text;
}

/// The column as sorting compares it: to the end of the row, so later columns break ties, and
/// "" for a row with fewer columns.
const char* sortKey(const char* text, U32 column)
{
   const char* key = findColumn(text, column);
   return key ? key : "";
}

/// Bytes of a column's own text, up to the next tab or the end.
U32 columnLength(const char* text)
{
   const char* tab = std::strchr(text, '\t');
   return tab ? U32(tab - text) : U32(Platform::strlen(text));
}

/// Orders numbers read from text. "nan" is greater than every number and equal to itself, and
/// equal infinities are equal, so the order stays strict and weak for every text.
S32 compareNumbers(F32 a, F32 b)
{
   // With plain "<", "nan" would seem equal to both 1 and 2 although these differ, and std::sort
   // needs an order without such gaps. Here "nan" against 3 gives 1 - 0 = 1, and two of them give
   // 0.
   const bool aNan = std::isnan(a);
   const bool bNan = std::isnan(b);
   if (aNan || bNan)
      return S32(aNan) - S32(bNan);
   return a < b ? -1 : a > b ? 1 : 0;
}
} // namespace

GuiTextListCtrl::GuiTextListCtrl()
{
   // One cell across and no rows. The single offset 0 shows the first column; text after a tab is
   // drawn only when "columns" holds more offsets.
   mSize.set(1, 0);
   mColumnOffsets.push_back(0);
}

void GuiTextListCtrl::registerFields()
{
   Parent::registerFields();
   addField("enumerate", TypeBool, Offset(mEnumerate, GuiTextListCtrl));
   addField("resizeCell", TypeBool, Offset(mResizeCell, GuiTextListCtrl));
   addField("columns", TypeS32Vector, Offset(mColumnOffsets, GuiTextListCtrl));
   addField("fitParentWidth", TypeBool, Offset(mFitParentWidth, GuiTextListCtrl));
   addField("clipColumnText", TypeBool, Offset(mClipColumnText, GuiTextListCtrl));
}

// ---------------------------------------------------------------------------------------------
// Rows

void GuiTextListCtrl::addEntry(U32 id, const char* text) { insertEntry(id, text, S32(mList.size())); }

void GuiTextListCtrl::insertEntry(U32 id, const char* text, S32 index)
{
   // The list keeps its own copy, which must be released with Memory::free when the row is
   // replaced or removed. New rows start active.
   const Entry entry = {Platform::strdup(text), id, true};
   mList.insert(U32(mClamp(index, 0, S32(mList.size()))), entry);
   setSize(Point2I(1, S32(mList.size())));
}

void GuiTextListCtrl::setEntry(U32 id, const char* text)
{
   const S32 row = findEntryById(id);
   if (row < 0)
   {
      addEntry(id, text);
      return;
   }
   Memory::free(mList[U32(row)].text);
   mList[U32(row)].text = Platform::strdup(text);
   // The new text may change which row is widest, so the cells are measured again. setUpdate()
   // asks for a redraw even when the extent comes out the same.
   setSize(Point2I(1, S32(mList.size())));
   setUpdate();
}

void GuiTextListCtrl::removeEntryByIndex(S32 index)
{
   // Also catches the -1 that findEntryById() returns, so removing an unknown id does nothing.
   if (index < 0 || U32(index) >= mList.size())
      return;
   // An Entry has no destructor, so erasing it from the vector would leave its text allocated.
   Memory::free(mList[U32(index)].text);
   mList.erase(U32(index));
   setSize(Point2I(1, S32(mList.size())));
   // Rows after the removed one move up by one, so an old row number could point at a different
   // row. The selection is dropped whichever row was removed.
   setSelectedCell(Point2I(-1, -1));
}

void GuiTextListCtrl::removeEntry(U32 id) { removeEntryByIndex(findEntryById(id)); }

void GuiTextListCtrl::clear()
{
   // The texts go first, because mList.clear() discards the only pointers to them.
   for (Entry& entry : mList)
      Memory::free(entry.text);
   mList.clear();
   setSize(Point2I(1, 0));
   // No cell is left under the pointer, so the remembered one is dropped along with the selection.
   mMouseOverCell.set(-1, -1);
   setSelectedCell(Point2I(-1, -1));
}

S32 GuiTextListCtrl::findEntryById(U32 id) const
{
   for (U32 i = 0; i < mList.size(); i++)
      if (mList[i].id == id)
         return S32(i);
   return -1;
}

S32 GuiTextListCtrl::findEntryByText(const char* text) const
{
   for (U32 i = 0; i < mList.size(); i++)
      if (Platform::stricmp(mList[i].text, text) == 0)
         return S32(i);
   return -1;
}

void GuiTextListCtrl::setEntryActive(U32 id, bool active)
{
   const S32 row = findEntryById(id);
   if (row < 0 || mList[U32(row)].active == active)
      return;
   mList[U32(row)].active = active;
   // A row that is switched off cannot stay selected. Switching it on again does not bring the
   // selection back.
   if (!active && mSelectedCell.y == row)
      setSelectedCell(Point2I(-1, -1));
   setUpdate();
}

bool GuiTextListCtrl::isEntryActive(U32 id) const
{
   const S32 row = findEntryById(id);
   return row >= 0 && mList[U32(row)].active;
}

const char* GuiTextListCtrl::getSelectedText() const
{
   const S32 row = mSelectedCell.y;
   // The selection can be -1 or, through the script method setSelectedRow, a number past the end.
   // Both give null here.
   return row >= 0 && U32(row) < mList.size() ? mList[U32(row)].text : nullptr;
}

S32 GuiTextListCtrl::getSelectedId() const
{
   const S32 row = mSelectedCell.y;
   return row >= 0 && U32(row) < mList.size() ? S32(mList[U32(row)].id) : -1;
}

const char* GuiTextListCtrl::getScriptValue() { return getSelectedText(); }

void GuiTextListCtrl::setScriptValue(const char* value)
{
   const S32 row = findEntryByText(value);
   // A value that matches no row clears the selection instead of keeping the old one.
   setSelectedCell(row < 0 ? Point2I(-1, -1) : Point2I(0, row));
}

void GuiTextListCtrl::sort(U32 column, bool increasing) { sortRows(column, increasing, false); }

void GuiTextListCtrl::sortNumerical(U32 column, bool increasing) { sortRows(column, increasing, true); }

void GuiTextListCtrl::sortRows(U32 column, bool increasing, bool numerical)
{
   if (mList.size() < 2)
      return;
   // The selected row number stays: it then shows whichever row moved there.
   std::sort(mList.begin(), mList.end(), [=](const Entry& a, const Entry& b) {
      const char* textA = sortKey(a.text, column);
      const char* textB = sortKey(b.text, column);
      // The two modes differ for numbers of unequal length: "12" sorts before "9" as text but
      // after it as a number.
      const S32 order = numerical ? compareNumbers(Platform::atof(textA), Platform::atof(textB))
                                  : Platform::stricmp(textA, textB);
      // Descending order tests for greater and does not negate the ascending test. Equal rows thus
      // give false both ways, as std::sort requires.
      return increasing ? order < 0 : order > 0;
   });
   setUpdate();
}

// ---------------------------------------------------------------------------------------------
// Size and layout

S32 GuiTextListCtrl::rowWidth(const char* text) const
{
   // Needs a loaded font; setSize() calls this only after testing mFont.
   GFont* font = mFont;
   S32 width = 1;
   for (U32 i = 0; i < mColumnOffsets.size(); i++)
   {
      const char* column = findColumn(text, i);
      if (!column)
         break;
      // A negative offset hides the column. The loop goes on, because later columns may still be
      // shown.
      if (mColumnOffsets[i] < 0)
         continue;
      const S32 textWidth = S32(font->getStrNWidthUTF8(reinterpret_cast<const UTF8*>(column), columnLength(column)));
      // Keeps the farthest right edge, not a sum. With offsets 0 and 100 and text widths 130 and
      // 20, the edges are 130 and 120, so the result is 130.
      width = getMax(width, textWidth + mColumnOffsets[i]);
   }
   return width;
}

void GuiTextListCtrl::setSize(Point2I size)
{
   mSize = size;
   // Without a font nothing can be measured: the cell size stays as it was and only the row count
   // affects the extent. onWake() repeats the call.
   if (GFont* font = mFont)
   {
      GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent());
      if (mFitParentWidth && mSize.x == 1)
      {
         // Outside a scroll control there is no width to fit, so the present cell width is kept.
         if (scroll)
            mCellSize.x = scroll->getContentExtent().x;
      }
      else
      {
         S32 widest = 0;
         for (const Entry& entry : mList)
            widest = getMax(widest, rowWidth(entry.text));
         // Allows for the 4 pixels by which onRenderCell() indents the text and leaves 4 on the
         // right: a widest row of 130 gives a cell of 138.
         mCellSize.x = widest + 8;
      }
      mCellSize.y = S32(font->getHeight()) + 2;
   }
   // The extent covers all cells plus the header: 10 rows with a font height of 14 make cells 16
   // high and 160 pixels in total, before mHeaderDim.y is added.
   resize(mBounds.point,
          Point2I(mSize.x * mCellSize.x + mHeaderDim.x, mSize.y * mCellSize.y + mHeaderDim.y));
}

bool GuiTextListCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // Rows may have been added while mFont was null, so the size is worked out again once the
   // parent class is awake.
   setSize(mSize);
   return true;
}

void GuiTextListCtrl::onRemove()
{
   // The row texts are released here, before the parent class finishes the removal.
   clear();
   Parent::onRemove();
}

void GuiTextListCtrl::parentResized(const Point2I& oldParentExtent, const Point2I& newParentExtent)
{
   Parent::parentResized(oldParentExtent, newParentExtent);
   // Keeps the columns in proportion to the parent: offset 100 in a parent 400 wide becomes 150 at
   // 600. An old width of 0 gives no ratio and would divide by zero, so the offsets are then left
   // alone.
   if (oldParentExtent.x != 0 && oldParentExtent.x != newParentExtent.x)
      for (S32& offset : mColumnOffsets)
         offset = S32(F32(offset) / F32(oldParentExtent.x) * F32(newParentExtent.x));
   // Runs even if the width is unchanged, and comes after the scaling because rowWidth() reads the
   // offsets.
   setSize(mSize);
}

// ---------------------------------------------------------------------------------------------
// Drawing

void GuiTextListCtrl::onRenderCell(Point2I offset, Point2I cell, bool selected, bool mouseOver)
{
   GuiControlProfile* profile = mProfile;
   GFont* font = mFont;
   // The cell comes from the array control, so its row is checked against the list before use.
   if (!profile || !font || cell.y < 0 || U32(cell.y) >= mList.size())
      return;
   const Entry& entry = mList[U32(cell.y)];
   ColorI colour = profile->mFontColor;
   // Tested before the selection, so an inactive row gets neither the highlight box nor the
   // highlight colour.
   if (!entry.active)
      colour = profile->mFontColorNA;
   else if (selected || (mouseOver && profile->mMouseOverSelected))
   {
      // The box starts one pixel above the cell and is two pixels taller, so it overlaps the
      // neighbouring rows by one pixel on each side.
      renderFilledBorder(RectI(offset.x, offset.y - 1, mCellSize.x, mCellSize.y + 2), profile->mBorderColorHL,
                         profile->mFillColorHL);
      colour = profile->mFontColorHL;
   }
   else if (mouseOver)
      colour = profile->mFontColorHL;
   dglSetBitmapModulation(colour.toColorF());

   const U32 count = mColumnOffsets.size();
   for (U32 i = 0; i < count; i++)
   {
      const char* column = findColumn(entry.text, i);
      if (!column)
         break;
      const S32 columnOffset = mColumnOffsets[i];
      if (columnOffset < 0)
         continue;
      const Point2I at(offset.x + columnOffset + 4, offset.y);
      const RectI saved = dglGetClipRect();
      // The last column has no next offset to end at, so it keeps the clip rectangle already in
      // force.
      if (mClipColumnText && i + 1 < count)
      {
         // Ends the text where the next column's offset begins: with offsets 0 and 100 the box
         // starts at 4 and is 96 wide, so it stops at 100.
         RectI box(at, Point2I(mColumnOffsets[i + 1] - columnOffset - 4, mCellSize.y));
         // The box is cut to the earlier clip rectangle, so a column cannot draw outside the area
         // the caller allowed.
         if (box.intersect(saved))
            dglSetClipRect(box);
      }
      dglDrawTextNUTF8(font, at, reinterpret_cast<const UTF8*>(column), columnLength(column), profile->mFontColors);
      // Restored after each column, or the next one would be cut to this column's box.
      dglSetClipRect(saved);
   }
}

// ---------------------------------------------------------------------------------------------
// Selection and keys

void GuiTextListCtrl::onCellSelected(Point2I cell)
{
   if (cell.y < 0 || U32(cell.y) >= mList.size())
      return;
   SimObjectUse use(this);
   char id[16];
   // A U32 has at most 10 digits, so 16 bytes hold it with the terminator.
   Platform::sprintf(id, sizeof(id), "%u", mList[U32(cell.y)].id);
   Con::executef(this, 3, "onSelect", id, mList[U32(cell.y)].text);
   // The "onSelect" script may have removed this list, so registration is tested again before the
   // command runs.
   if (!isRegistered() || !mConsoleCommand || !*mConsoleCommand)
      return;
   // Set just before the command is evaluated, so that its script can find the list it was run
   // for.
   Con::setIntVariable("$ThisControl", S32(getId()));
   Con::evaluate(mConsoleCommand, false);
}

void GuiTextListCtrl::moveSelection(S32 row, S32 dy)
{
   // Writes the member directly instead of calling setSelectedCell(), which keeps key moves free
   // of the selection callback.
   mSelectedCell.set(0, row);
   setUpdate();
   if (GuiScrollCtrl* scroll = dynamic_cast<GuiScrollCtrl*>(getParent()))
      scroll->moveContentBy(0, dy);
}

bool GuiTextListCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mVisible || !mActive || !mAwake)
      return true;
   const S32 rows = S32(mList.size());
   const S32 row = mSelectedCell.y;
   switch (event.keyCode)
   {
   case KEY_RETURN:
      if (mAltConsoleCommand && *mAltConsoleCommand)
      {
         Con::setIntVariable("$ThisControl", S32(getId()));
         Con::evaluate(mAltConsoleCommand, false);
      }
      return true;
   case KEY_UP:
   case KEY_LEFT:
      if (row > 0)
         moveSelection(row - 1, -mCellSize.y);
      return true;
   case KEY_DOWN:
   case KEY_RIGHT:
      // With nothing selected the row is -1, so this key selects row 0. In an empty list -1 < -1
      // is false and nothing happens.
      if (row < rows - 1)
         moveSelection(row + 1, mCellSize.y);
      return true;
   case KEY_HOME:
      // The distance is one pixel more than all rows together, 161 for 10 rows of 16, so it
      // reaches the top from any scroll position.
      if (rows > 0)
         moveSelection(0, -(rows * mCellSize.y + 1));
      return true;
   case KEY_END:
      if (rows > 0)
         moveSelection(rows - 1, rows * mCellSize.y + 1);
      return true;
   case KEY_DELETE:
      // Only tells the script which id was meant. The row stays until the script removes it.
      if (row >= 0 && row < rows)
      {
         char id[16];
         Platform::sprintf(id, sizeof(id), "%u", mList[U32(row)].id);
         Con::executef(this, 2, "onDeleteKey", id);
      }
      return true;
   default:
      return Parent::onKeyDown(event);
   }
}

// ---------------------------------------------------------------------------------------------
// Script methods

namespace
{
// Parsed as signed and then cast, so the id "-1" is stored as 4294967295, and getRowId casts it
// back to -1.
U32 idArg(const char* text) { return U32(Platform::atoi(text)); }

// argv[2] is the first script argument, so the optional direction is argv[3] and exists only when
// argc is 4. Left out, the order is ascending.
bool increasingArg(S32 argc, const char** argv) { return argc < 4 || Platform::atob(argv[3]); }
} // namespace

ConsoleMethod(GuiTextListCtrl, getSelectedId, S32, 2, 2) { return object->getSelectedId(); }

ConsoleMethod(GuiTextListCtrl, setSelectedById, void, 3, 3)
{
   const S32 row = object->findEntryById(idArg(argv[2]));
   // An unknown id leaves the selection as it is, unlike setScriptValue(), which clears it.
   if (row >= 0)
      object->setSelectedCell(Point2I(0, row));
}

ConsoleMethod(GuiTextListCtrl, setSelectedRow, void, 3, 3)
{
   object->setSelectedCell(Point2I(0, Platform::atoi(argv[2])));
}

ConsoleMethod(GuiTextListCtrl, getSelectedRow, S32, 2, 2) { return object->getSelectedCell().y; }

ConsoleMethod(GuiTextListCtrl, clearSelection, void, 2, 2) { object->setSelectedCell(Point2I(-1, -1)); }

ConsoleMethod(GuiTextListCtrl, addRow, S32, 4, 5)
{
   // Read before the row is added. For a row added at the end this is its index: a list of 3 rows
   // returns 3.
   const S32 before = S32(object->rowCount());
   if (argc == 5)
      object->insertEntry(idArg(argv[2]), argv[3], Platform::atoi(argv[4]));
   else
      object->addEntry(idArg(argv[2]), argv[3]);
   return before;
}

ConsoleMethod(GuiTextListCtrl, setRowById, void, 4, 4) { object->setEntry(idArg(argv[2]), argv[3]); }

ConsoleMethod(GuiTextListCtrl, sort, void, 3, 4)
{
   // A negative column is raised to 0 before the cast. Otherwise -1 would become 4294967295, a
   // column no row has, and all sort keys would be empty.
   object->sort(U32(getMax(Platform::atoi(argv[2]), 0)), increasingArg(argc, argv));
}

ConsoleMethod(GuiTextListCtrl, sortNumerical, void, 3, 4)
{
   object->sortNumerical(U32(getMax(Platform::atoi(argv[2]), 0)), increasingArg(argc, argv));
}

ConsoleMethod(GuiTextListCtrl, clear, void, 2, 2) { object->clear(); }

ConsoleMethod(GuiTextListCtrl, rowCount, S32, 2, 2) { return S32(object->rowCount()); }

ConsoleMethod(GuiTextListCtrl, getRowId, S32, 3, 3)
{
   const S32 row = Platform::atoi(argv[2]);
   // entry() has no bounds check of its own, so the row is tested here. A row outside the list
   // gives -1.
   return row >= 0 && U32(row) < object->rowCount() ? S32(object->entry(U32(row)).id) : -1;
}

ConsoleMethod(GuiTextListCtrl, getRowTextById, const char*, 3, 3)
{
   const S32 row = object->findEntryById(idArg(argv[2]));
   // Hands out the row's own text, not a copy, so the pointer is good only until that row is
   // replaced or removed.
   return row >= 0 ? object->entry(U32(row)).text : "";
}

ConsoleMethod(GuiTextListCtrl, getRowNumById, S32, 3, 3) { return object->findEntryById(idArg(argv[2])); }

ConsoleMethod(GuiTextListCtrl, getRowText, const char*, 3, 3)
{
   const S32 row = Platform::atoi(argv[2]);
   return row >= 0 && U32(row) < object->rowCount() ? object->entry(U32(row)).text : "";
}

ConsoleMethod(GuiTextListCtrl, removeRowById, void, 3, 3) { object->removeEntry(idArg(argv[2])); }

ConsoleMethod(GuiTextListCtrl, removeRow, void, 3, 3) { object->removeEntryByIndex(Platform::atoi(argv[2])); }

ConsoleMethod(GuiTextListCtrl, scrollVisible, void, 3, 3)
{
   object->scrollCellVisible(Point2I(0, Platform::atoi(argv[2])));
}

ConsoleMethod(GuiTextListCtrl, findTextIndex, S32, 3, 3) { return object->findEntryByText(argv[2]); }

ConsoleMethod(GuiTextListCtrl, setRowActive, void, 4, 4)
{
   object->setEntryActive(idArg(argv[2]), Platform::atob(argv[3]));
}

ConsoleMethod(GuiTextListCtrl, isRowActive, bool, 3, 3) { return object->isEntryActive(idArg(argv[2])); }
