// GuiControlArrayControl: places its children in a grid of fixed-height rows with a width per
// column, row by row in child order. It lays out when resized and after the inspector applies
// its fields.
//
// A column of width -1 takes the rest of the width; the columns after it, and columns without
// a width in "colSizes", have no width and sit at the right end of the laid-out columns.
#pragma once

#include "core/vector.h"
#include "gui/core/guiControl.h"

class GuiControlArrayControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiControlArrayControl);
   static void registerFields();

   void resize(const Point2I& newPosition, const Point2I& newExtent) override;
   void afterInspectorApply() override;

private:
   S32 mColCount = 0;
   Vector<S32> mColSizes;
   S32 mRowSize = 30;
   S32 mRowSpacing = 2;
   S32 mColSpacing = 0;
};
