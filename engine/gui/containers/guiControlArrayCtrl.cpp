/*
 * Lays out the children in resize: the parent class applies the new bounds first, one pass turns
 * the column sizes into left edges and widths, and a second places each child by its index.
 * Applying inspector fields calls resize with the present bounds, so both routes share one layout.
 */
#include "gui/containers/guiControlArrayCtrl.h"

#include "console/consoleTypes.h"

IMPLEMENT_CONOBJECT(GuiControlArrayControl);

void GuiControlArrayControl::registerFields()
{
   Parent::registerFields();
   addField("colCount", TypeS32, Offset(mColCount, GuiControlArrayControl));
   addField("colSizes", TypeS32Vector, Offset(mColSizes, GuiControlArrayControl));
   addField("rowSize", TypeS32, Offset(mRowSize, GuiControlArrayControl));
   addField("rowSpacing", TypeS32, Offset(mRowSpacing, GuiControlArrayControl));
   addField("colSpacing", TypeS32, Offset(mColSpacing, GuiControlArrayControl));
}

void GuiControlArrayControl::afterInspectorApply()
{
   Parent::afterInspectorApply();
   resize(mBounds.point, mBounds.extent);
}

void GuiControlArrayControl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   Parent::resize(newPosition, newExtent);
   // The modulo and division by mColCount below need it above zero; without columns the children
   // keep their bounds.
   if (mColCount <= 0 || size() == 0)
      return;
   // Column edges and widths; undefined columns stay 0 wide at the end of the defined ones.
   Vector<S32> left;
   Vector<S32> width;
   S32 sum = 0;
   bool rest = false;
   for (S32 c = 0; c < mColCount; c++)
   {
      const bool defined = !rest && U32(c) < mColSizes.size();
      const S32 colSize = defined ? mColSizes[c] : 0;
      left.push_back(sum);
      // With an extent of 200 and a spacing of 4, sizes 50 and -1 give edges 0 and 54 and widths
      // 50 and 146.
      if (defined && colSize == -1)
      {
         width.push_back(mBounds.extent.x - sum);
         sum = mBounds.extent.x;
         rest = true;
         continue;
      }
      width.push_back(defined ? colSize : 0);
      if (defined)
         sum += colSize + mColSpacing;
   }
   for (U32 i = 0; i < size(); i++)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(at(i));
      if (!child)
         continue;
      // With three columns, child 5 lands in column 2, row 1, at y 32 with the default row size
      // and spacing.
      const S32 column = S32(i % U32(mColCount));
      const S32 row = S32(i / U32(mColCount));
      child->resize(Point2I(left[column], row * (mRowSize + mRowSpacing)), Point2I(width[column], mRowSize));
   }
}
