/*
 * Lays out child controls in a line and fits the stack to them. Waking, adding, removing,
 * reordering and resizing first let the change take effect and then call updateStack, which picks
 * one layout pass from the stacking fields and the stack's shape. A pass resizes children and
 * sometimes the stack itself, and both can lead back into updateStack; mStackBusy cuts that loop.
 */
#include "gui/containers/guiStackCtrl.h"

#include "console/consoleFunctions.h"
#include "console/consoleTypes.h"

IMPLEMENT_CONOBJECT(GuiStackControl);

namespace
{
const EnumTable::Enums sStackingEnums[] = {
   {GuiStackControl::stackingTypeVert, "Vertical"},
   {GuiStackControl::stackingTypeHoriz, "Horizontal"},
   {GuiStackControl::stackingTypeDyn, "Dynamic"},
};
const EnumTable sStackingTable(3, sStackingEnums);

const EnumTable::Enums sHorizEnums[] = {
   {GuiStackControl::horizStackLeft, "Left to Right"},
   {GuiStackControl::horizStackRight, "Right to Left"},
};
const EnumTable sHorizTable(2, sHorizEnums);

const EnumTable::Enums sVertEnums[] = {
   {GuiStackControl::vertStackTop, "Top to Bottom"},
   {GuiStackControl::vertStackBottom, "Bottom to Top"},
};
const EnumTable sVertTable(2, sVertEnums);
} // namespace

GuiStackControl::GuiStackControl() { mMinExtent.set(24, 24); }

void GuiStackControl::registerFields()
{
   addGroup("Stacking");
   addField("StackingType", TypeEnum, Offset(mStackingType, GuiStackControl), 1, &sStackingTable);
   addField("HorizStacking", TypeEnum, Offset(mHorizStacking, GuiStackControl), 1, &sHorizTable);
   addField("VertStacking", TypeEnum, Offset(mVertStacking, GuiStackControl), 1, &sVertTable);
   addField("Padding", TypeS32, Offset(mPadding, GuiStackControl));
   endGroup("Stacking");
   Parent::registerFields();
}

bool GuiStackControl::onWake()
{
   if (!Parent::onWake())
      return false;
   updateStack();
   return true;
}

void GuiStackControl::addObject(SimObject* object)
{
   Parent::addObject(object);
   updateStack();
}

void GuiStackControl::removeObject(SimObject* object)
{
   Parent::removeObject(object);
   updateStack();
}

bool GuiStackControl::reorderChild(SimObject* object, SimObject* before)
{
   if (!Parent::reorderChild(object, before))
      return false;
   updateStack();
   return true;
}

void GuiStackControl::childResized(GuiControl* child)
{
   Parent::childResized(child);
   updateStack();
}

void GuiStackControl::resize(const Point2I& newPosition, const Point2I& newExtent)
{
   // Children are placed by the stack, not by their sizing rules: no parentResized.
   setUpdate();
   mBounds.point = newPosition;
   // Raises each side to its minimum: a request of 10 by 50 with the constructor's 24 by 24 gives
   // 24 by 50.
   mBounds.extent.set(getMax(newExtent.x, mMinExtent.x), getMax(newExtent.y, mMinExtent.y));
   if (GuiControl* parent = getParent())
      parent->childResized(this);
   setUpdate();
   updateStack();
}

void GuiStackControl::updateStack()
{
   // The passes below call resize, which calls updateStack again. Without this early return the
   // nested calls would start a new pass inside the running one.
   if (mStackBusy)
      return;
   mStackBusy = true;
   // A square stack is neither wide nor tall, so a dynamic stack of 200 by 200 matches neither
   // branch and leaves its children where they are.
   const bool wide = mBounds.extent.x > mBounds.extent.y;
   const bool tall = mBounds.extent.y > mBounds.extent.x;
   if (mStackingType == stackingTypeHoriz || (mStackingType == stackingTypeDyn && wide))
   {
      if (mHorizStacking == horizStackLeft)
         stackLeftToRight();
   }
   else if (mStackingType == stackingTypeVert || (mStackingType == stackingTypeDyn && tall))
   {
      if (mVertStacking == vertStackTop)
         stackTopToBottom();
      else if (mVertStacking == vertStackBottom)
         stackBottomToTop();
   }
   mStackBusy = false;
}

void GuiStackControl::stackTopToBottom()
{
   // Hidden children take no room and no padding. With heights 20 and 30 and a padding of 4, the
   // children land at 0 and 24 and y ends at 58.
   S32 y = 0;
   for (U32 i = 0; i < size(); i++)
   {
      GuiControl* child = childAt(i);
      if (!child->isVisible())
         continue;
      const S32 h = child->getExtent().y;
      child->resize(Point2I(0, y), Point2I(mBounds.extent.x, h));
      y += h + mPadding;
   }
   // This resize runs while mStackBusy is set, so it changes the bounds and tells the parent
   // without placing the children a second time.
   if (y > mBounds.extent.y)
      resize(mBounds.point, Point2I(mBounds.extent.x, y));
   else if (y < mBounds.extent.y)
      resize(mBounds.point, Point2I(mBounds.extent.x, getMax(y, mMinExtent.y)));
}

void GuiStackControl::stackBottomToTop()
{
   S32 bottom = mBounds.extent.y;
   // The index is signed so that the loop can end at -1; an empty stack starts there and places
   // nothing. In a stack 100 high with padding 5, a last child 20 high goes to 80, and one 30 high
   // before it to 45.
   for (S32 i = S32(size()) - 1; i >= 0; i--)
   {
      GuiControl* child = childAt(U32(i));
      if (!child->isVisible())
         continue;
      const S32 h = child->getExtent().y;
      child->resize(Point2I(0, bottom - h), Point2I(mBounds.extent.x, h));
      bottom -= h + mPadding;
   }
}

void GuiStackControl::stackLeftToRight()
{
   S32 x = 0;
   for (U32 i = 0; i < size(); i++)
   {
      GuiControl* child = childAt(i);
      if (!child->isVisible())
         continue;
      const S32 w = child->getExtent().x;
      child->resize(Point2I(x, 0), Point2I(w, mBounds.extent.y));
      x += w + mPadding;
   }
   // Widths add up as the heights do in stackTopToBottom, but the stack changes its width just
   // when the sum exceeds it.
   if (x > mBounds.extent.x)
      resize(mBounds.point, Point2I(x, mBounds.extent.y));
}

ConsoleMethod(GuiStackControl, updateStack, void, 2, 2) { object->updateStack(); }
