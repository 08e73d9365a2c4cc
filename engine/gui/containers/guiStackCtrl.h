// GuiStackControl: lines its visible children up one after another, top to bottom or left to
// right (or by its shape when "Dynamic"), gives them its own width (or height) and grows or
// shrinks to fit them. It lays out again whenever it wakes, gains, loses or reorders children,
// a child resizes, or it is resized.
//
// Bottom to top: the children, last first, are stacked upwards from the stack's bottom edge,
// each its own height apart plus the padding, without changing the stack's size. Right to
// left places nothing.
#pragma once

#include "gui/core/guiControl.h"

class GuiStackControl : public GuiControl
{
   typedef GuiControl Parent;

public:
   enum StackingType
   {
      stackingTypeVert = 4,
      stackingTypeHoriz,
      stackingTypeDyn,
   };
   enum HorizStacking
   {
      horizStackLeft = 0,
      horizStackRight,
   };
   enum VertStacking
   {
      vertStackTop = 2,
      vertStackBottom,
   };

   GuiStackControl();
   DECLARE_CONOBJECT(GuiStackControl);
   static void registerFields();

   void updateStack();

   bool onWake() override;
   void addObject(SimObject* object) override;
   void removeObject(SimObject* object) override;
   bool reorderChild(SimObject* object, SimObject* before) override;
   void childResized(GuiControl* child) override;
   void resize(const Point2I& newPosition, const Point2I& newExtent) override;

private:
   void stackTopToBottom();
   void stackBottomToTop();
   void stackLeftToRight();

   S32 mStackingType = stackingTypeVert;
   S32 mHorizStacking = horizStackLeft;
   S32 mVertStacking = vertStackTop;
   S32 mPadding = 0;
   bool mStackBusy = false;
};
