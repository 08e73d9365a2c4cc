/*
 * Implements an in-place GUI editor: a mouse press chooses a mode, drags act according to it, the
 * release ends it, and the console methods at the end give script the same operations. The
 * handlers and operations share one ordered selection, an add set and a root. Reported selection
 * changes go through clearReported and addReported, which run script and return false once the
 * editor is no longer registered. A caller that gets false must return without touching members.
 * After a callback, controls are reached again through SimObjectPtr, which reads null for a
 * deleted object.
 */
#include "gui/editor/guiEditCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/declarationEval.h"
#include "console/simManager.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "gui/core/guiCanvas.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "platform/platformInput.h"

#include <algorithm>
#include <cstdlib>

IMPLEMENT_CONOBJECT(GuiEditCtrl);

SimObjectPtr<GuiEditCtrl> GuiEditCtrl::smActiveEditor;

namespace
{
constexpr U32 MaxFileNameLength = 1024;
constexpr U8 ShiftModifiers = LShiftModifier | RShiftModifier;
constexpr U8 CtrlModifiers = LCtrlModifier | RCtrlModifier;

/// Text of an id as the callbacks and getSelected give it.
struct IdText
{
   // The longest S32 text, -2147483648, takes 11 characters and a terminator, so 16 bytes are
   // enough. The text lives inside this object; a temporary passed to a call stays valid until
   // that call's full expression ends.
   explicit IdText(const SimObject* object) { Platform::sprintf(text, sizeof(text), "%d", S32(object->getId())); }
   char text[16];
};
} // namespace

GuiEditCtrl::GuiEditCtrl()
   : mDragStart(-1, -1)
{
   mActive = true;
}

// ---------------------------------------------------------------------------------------------
// Selection bookkeeping

const std::vector<SimObjectPtr<GuiControl>>& GuiEditCtrl::selection()
{
   // Deleted controls leave null entries behind. They are dropped here and the others keep their
   // order: A, null, B becomes A, B.
   mSelection.erase(std::remove_if(mSelection.begin(), mSelection.end(),
                                   [](const SimObjectPtr<GuiControl>& entry) { return entry.isNull(); }),
                    mSelection.end());
   // The reference is to the live member, so a loop that can run script must walk a copy instead.
   return mSelection;
}

bool GuiEditCtrl::isSelected(const GuiControl* control)
{
   // The purge leaves no null entries, so a null control is never found.
   for (const SimObjectPtr<GuiControl>& entry : selection())
      if (entry == control)
         return true;
   return false;
}

GuiControl* GuiEditCtrl::singleSelected()
{
   // The size is read after the purge, so when it is 1 entry 0 holds a living control.
   return selection().size() == 1 ? mSelection[0].getObject() : nullptr;
}

bool GuiEditCtrl::report(const char* callback, const GuiControl* control)
{
   // Held across the callback so that isRegistered can still be asked of an editor the script has
   // deleted.
   SimObjectUse use(this);
   if (control)
      Con::executef(this, 2, callback, IdText(control).text);
   else
      Con::executef(this, 1, callback);
   return isRegistered();
}

bool GuiEditCtrl::clearReported()
{
   // The callback runs before the clearing, so a getSelected call inside it still returns the old
   // selection. Whatever the callback adds to the selection is dropped along with the rest.
   if (!report("onClearSelected"))
      return false;
   mSelection.clear();
   return true;
}

bool GuiEditCtrl::addReported(GuiControl* control)
{
   // Appended before the report, so the callback already finds the control in getSelected.
   // Duplicates are not looked for here: callers clear the selection first or ask isSelected.
   mSelection.emplace_back(control);
   return report("onAddSelected", control);
}

GuiControl* GuiEditCtrl::getCurrentAddSet()
{
   // This covers both an add set that was never chosen and one that was deleted, since both read
   // null. The result is still null when there is no root, so callers have to check it.
   if (!mAddSet)
      mAddSet = mRoot;
   return mAddSet;
}

// ---------------------------------------------------------------------------------------------
// Wake, sleep, activity

bool GuiEditCtrl::onWake()
{
   if (!Parent::onWake())
      return false;
   // Published before the callback below runs, so script called from it can already find the
   // editor through getActive.
   smActiveEditor = this;
   mActive = true;
   // Null makes the next getCurrentAddSet start again from the root.
   mAddSet = nullptr;
   // A callback that deletes the editor ends it through the deletion, not as a failed wake.
   clearReported();
   return true;
}

void GuiEditCtrl::onSleep()
{
   // Withdraws only its own entry: if another editor woke in the meantime, that one stays
   // published.
   if (smActiveEditor == this)
      smActiveEditor = nullptr;
   Parent::onSleep();
}

void GuiEditCtrl::toggle()
{
   mActive = !mActive;
   // The selection is cleared in both directions, when editing is switched on and when it is
   // switched off.
   if (!clearReported())
      return;
   if (mActive && mAwake)
      mAddSet = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The script operations

void GuiEditCtrl::setRoot(GuiControl* root)
{
   // Both pointers are set before the callback, so script sees the new root and nothing is written
   // to the editor after it may have been deleted.
   mRoot = root;
   mAddSet = root;
   clearReported();
}

void GuiEditCtrl::addNewCtrl(GuiControl* control)
{
   GuiControl* addSet = getCurrentAddSet();
   if (!addSet)
      return;
   addSet->addObject(control);
   // onClearSelected may delete the control that was just added, so from here on it is reached
   // only through this pointer.
   SimObjectPtr<GuiControl> added(control);
   if (!clearReported() || !added)
      return;
   // A locked control still joins the add set, but it is not selected.
   if (!added->isLocked())
      addReported(added);
}

// Silent, unlike addReported: no callback runs.
void GuiEditCtrl::addSelection(GuiControl* control) { mSelection.emplace_back(control); }

void GuiEditCtrl::removeSelection(GuiControl* control)
{
   // Removes every entry equal to the control and keeps the order of the others. No callback runs;
   // onMouseDown makes its own report after calling this.
   mSelection.erase(std::remove(mSelection.begin(), mSelection.end(), SimObjectPtr<GuiControl>(control)),
                    mSelection.end());
}

void GuiEditCtrl::select(GuiControl* control, bool reportAdded)
{
   SimObjectPtr<GuiControl> chosen(control);
   if (control == mRoot)
   {
      mAddSet = mRoot;
      clearReported();
      return;
   }
   if (!clearReported() || !chosen)
      return;
   // The parent becomes the add set, so selectAll and the selection rectangle then work on the
   // control's siblings.
   mAddSet = chosen->getParent();
   // For a locked control the add set has moved and the selection stays empty.
   if (chosen->isLocked())
      return;
   if (reportAdded)
      addReported(chosen);
   else
      mSelection.emplace_back(chosen);
}

void GuiEditCtrl::setCurrentAddSet(GuiControl* addSet)
{
   // Choosing the current add set again keeps the selection and reports nothing.
   if (addSet == mAddSet)
      return;
   SimObjectPtr<GuiControl> set(addSet);
   // Assigned after the callback, which therefore still sees the old add set. If the callback
   // deletes the new one, null is stored and getCurrentAddSet falls back to the root.
   if (clearReported())
      mAddSet = set;
}

void GuiEditCtrl::justify(U32 mode)
{
   // Plain pointers are collected because spread sorts this list, and the selection itself must
   // keep its order.
   std::vector<GuiControl*> controls;
   for (const SimObjectPtr<GuiControl>& entry : selection())
      controls.push_back(entry);
   // Aligning needs at least two controls, and this check also keeps spread from dividing by zero
   // in count - 1.
   if (controls.size() < 2)
      return;
   // The extreme starting values let the first control set all four edges.
   S32 left = S32_MAX, right = S32_MIN, top = S32_MAX, bottom = S32_MIN, widths = 0, heights = 0;
   for (const GuiControl* control : controls)
   {
      const RectI& b = control->getBounds();
      left = getMin(left, b.point.x);
      right = getMax(right, b.point.x + b.extent.x);
      top = getMin(top, b.point.y);
      bottom = getMax(bottom, b.point.y + b.extent.y);
      widths += b.extent.x;
      heights += b.extent.y;
   }
   auto place = [](GuiControl* control, S32 x, S32 y) { control->resize(Point2I(x, y), control->getExtent()); };
   // Spreading keeps the controls' order along the axis; equal places stay in selection order.
   auto spread = [&](bool horizontal) {
      std::stable_sort(controls.begin(), controls.end(), [&](const GuiControl* a, const GuiControl* b) {
         return horizontal ? a->getPosition().x < b->getPosition().x : a->getPosition().y < b->getPosition().y;
      });
      const S32 count = S32(controls.size());
      // The room left over is shared equally between neighbours. With three controls 10 wide at x
      // 0, 50 and 90, the span is 100 and the widths sum to 30, so the gap is 70 / 2 = 35 and the
      // controls land at 0, 45 and 90. The division drops a remainder, and the gap is negative
      // when the controls need more room than the span has.
      const S32 gap = horizontal ? ((right - left) - widths) / (count - 1) : ((bottom - top) - heights) / (count - 1);
      S32 at = horizontal ? left : top;
      for (GuiControl* control : controls)
      {
         const Point2I& p = control->getPosition();
         place(control, horizontal ? at : p.x, horizontal ? p.y : at);
         at += (horizontal ? control->getExtent().x : control->getExtent().y) + gap;
      }
   };
   switch (mode)
   {
   case 0:
      for (GuiControl* control : controls)
         place(control, left, control->getPosition().y);
      break;
   case 1:
      // Centres each control in the common span: with left 0 and right 100, a control 30 wide goes
      // to x 35.
      for (GuiControl* control : controls)
         place(control, left + (((right - left) - control->getExtent().x) >> 1), control->getPosition().y);
      break;
   case 2:
      for (GuiControl* control : controls)
         place(control, right - control->getExtent().x + 1, control->getPosition().y);
      break;
   case 3:
      for (GuiControl* control : controls)
         place(control, control->getPosition().x, top);
      break;
   case 4:
      for (GuiControl* control : controls)
         place(control, control->getPosition().x, bottom - control->getExtent().y + 1);
      break;
   case 5:
      spread(false);
      break;
   case 6:
      spread(true);
      break;
   default:
      break;
   }
}

void GuiEditCtrl::bringToFront()
{
   GuiControl* control = singleSelected();
   GuiControl* addSet = getCurrentAddSet();
   if (control && addSet)
      addSet->reorderChild(control, nullptr);
}

void GuiEditCtrl::pushToBack()
{
   GuiControl* control = singleSelected();
   GuiControl* addSet = getCurrentAddSet();
   // The target is the child now at the start of the list. An empty add set has no such child, so
   // its size is checked before at(0) is called.
   if (control && addSet && addSet->size() > 0)
      addSet->reorderChild(control, addSet->at(0));
}

bool GuiEditCtrl::holdsEditor(GuiControl* control)
{
   if (control == mRoot)
      return true;
   // The walk starts at the editor itself and goes up, so the editor and each of its ancestors
   // count as holding it.
   for (const GuiControl* at = this; at; at = at->getParent())
      if (at == control)
         return true;
   return false;
}

void GuiEditCtrl::deleteSelection()
{
   // A parent deleted before its selected child takes the child with it: the copy's safe
   // pointers then read null and the child is skipped.
   const std::vector<SimObjectPtr<GuiControl>> doomed = mSelection;
   // Emptied before the first deletion, so script that runs meanwhile finds no half-deleted
   // selection. Controls skipped below are deselected as well.
   mSelection.clear();
   SimObjectUse use(this);
   for (const SimObjectPtr<GuiControl>& entry : doomed)
   {
      GuiControl* control = entry;
      if (!control || holdsEditor(control))
         continue;
      control->deleteObject();
      // Deleting a control can lead to the editor's own deletion; the remaining entries are then
      // left alone.
      if (!isRegistered())
         return;
   }
}

void GuiEditCtrl::moveSelection(const Point2I& delta)
{
   // The temporary copy lives as long as the loop, so a resize that changes the selection cannot
   // disturb the walk.
   for (const SimObjectPtr<GuiControl>& entry : std::vector<SimObjectPtr<GuiControl>>(selection()))
      if (GuiControl* control = entry)
         control->resize(control->getPosition() + delta, control->getExtent());
   // Asked again after the moves; onSelect is sent only when exactly one control is selected.
   if (GuiControl* control = singleSelected())
      report("onSelect", control);
}

void GuiEditCtrl::selectAll()
{
   SimObjectPtr<GuiControl> addSet(getCurrentAddSet());
   if (!addSet || !clearReported())
      return;
   // The children are collected before the first onAddSelected, because a callback may add, remove
   // or reorder children while the walk goes on.
   std::vector<SimObjectPtr<GuiControl>> children;
   for (U32 i = 0; i < addSet->size(); i++)
      if (GuiControl* child = dynamic_cast<GuiControl*>(addSet->at(i)))
         children.emplace_back(child);
   // A child deleted by an earlier callback reads null and is passed over; the loop stops only
   // when the editor itself is gone.
   for (const SimObjectPtr<GuiControl>& child : children)
      if (child && !child->isLocked() && !addReported(child))
         return;
}

std::string GuiEditCtrl::getSelectedText()
{
   std::string text;
   // Controls with ids 12 and 15 give "12 15 ", with the trailing space kept.
   for (const SimObjectPtr<GuiControl>& entry : selection())
      text.append(IdText(entry).text).push_back(' ');
   return text;
}

// ---------------------------------------------------------------------------------------------
// Clipboard files

void GuiEditCtrl::saveSelection(const char* fileName)
{
   // Returning before the file is opened leaves an existing clipboard file untouched when nothing
   // is selected. The call also purges mSelection, so the loop below meets no null entry.
   if (selection().empty())
      return;
   char path[MaxFileNameLength];
   FileStream stream;
   if (!Con::expandScriptFilename(path, sizeof(path), fileName) || !ResourceManager ||
       !ResourceManager->openFileForWrite(stream, path))
   {
      Con::errorf("GuiEditCtrl::saveSelection - unable to open '%s' for writing.", fileName);
      return;
   }
   SimSet* clipboard = new SimSet;
   clipboard->registerObject();
   Sim::getRootGroup()->addObject(clipboard);
   // The name is written out with the set, and loadSelectionText looks the set up by it.
   clipboard->assignName("guiClipboard");
   for (const SimObjectPtr<GuiControl>& entry : mSelection)
      clipboard->addObject(entry);
   clipboard->write(stream, 0);
   // The set only carries the controls for the writing; as a plain SimSet it does not own them, so
   // they outlive it.
   clipboard->deleteObject();
}

void GuiEditCtrl::loadSelection(const char* fileName)
{
   char path[MaxFileNameLength];
   Stream* stream = nullptr;
   if (Con::expandScriptFilename(path, sizeof(path), fileName) && ResourceManager)
      stream = ResourceManager->openStream(path);
   if (!stream)
   {
      Con::errorf("GuiEditCtrl::loadSelection - unable to open '%s'.", fileName);
      return;
   }
   std::string text(stream->getStreamSize(), '\0');
   // An empty file counts as read, without asking the stream for zero bytes.
   const bool read = text.empty() || stream->read(U32(text.size()), &text[0]);
   // Closed before the result is examined, so a failed read releases the stream too.
   ResourceManager->closeStream(stream);
   if (!read)
   {
      Con::errorf("GuiEditCtrl::loadSelection - unable to read '%s'.", fileName);
      return;
   }
   // Cuts the text at its first zero byte.
   text.resize(Platform::strlen(text.c_str()));
   loadSelectionText(text.c_str());
}

void GuiEditCtrl::loadSelectionText(const char* text)
{
   // Fixed before the text is evaluated, so the controls go to the add set that was current when
   // the load began.
   SimObjectPtr<GuiControl> addSet(getCurrentAddSet());
   // Only a set this load made is taken: one of that name that was there before is left alone.
   const SimObjectId firstNewId = Sim::peekNextObjectId();
   SimObjectUse use(this);
   const char* result = "";
   if (DeclarationEval::evaluate(text, "GuiEditCtrl::loadSelection", result) != DeclarationEval::Evaluated ||
       !isRegistered())
      return;
   SimSet* clipboard = dynamic_cast<SimSet*>(Sim::findObject("guiClipboard"));
   // If the next id was 1500 before the evaluation, a set with id 1320 already existed and is
   // refused, while one with id 1500 or more was made by this text.
   if (!clipboard || clipboard->getId() < firstNewId)
      return;
   // The callbacks below may delete the set or its members, so both are held through pointers that
   // then read null.
   SimObjectPtr<SimSet> set(clipboard);
   std::vector<SimObjectPtr<GuiControl>> members;
   for (U32 i = 0; i < clipboard->size(); i++)
      if (GuiControl* control = dynamic_cast<GuiControl*>(clipboard->at(i)))
         members.emplace_back(control);
   // An empty clipboard leaves the current selection as it is. This is also the last use of the
   // plain clipboard pointer, since the callback may delete the set.
   if (clipboard->size() > 0 && !clearReported())
      return;
   for (const SimObjectPtr<GuiControl>& member : members)
   {
      if (!member || !addSet)
         continue;
      addSet->addObject(member);
      if (set)
         set->removeObject(member);
      if (!addReported(member))
         return;
   }
   if (set)
      set->deleteObject();
}

// ---------------------------------------------------------------------------------------------
// Geometry

U32 GuiEditCtrl::knobAt(const RectI& rect, const Point2I& point)
{
   const S32 x = rect.point.x, y = rect.point.y;
   // The far edges are the last pixels inside the rectangle: x 10 and width 20 give r 29, and the
   // middle knob is at (10 + 29) >> 1 = 19.
   const S32 r = x + rect.extent.x - 1, b = y + rect.extent.y - 1;
   const S32 mx = (x + r) >> 1, my = (y + b) >> 1;
   const struct
   {
      S32 x, y;
      U32 code;
   } knobs[] = {{x, y, KnobLeft | KnobTop},     {mx, y, KnobTop},     {r, y, KnobRight | KnobTop},
                {x, b, KnobLeft | KnobBottom},  {mx, b, KnobBottom},  {r, b, KnobRight | KnobBottom},
                {x, my, KnobLeft},              {r, my, KnobRight}};
   // On a small control several knobs can be in reach, and the first match wins. For a 4 by 4
   // control at 0, 0 the point 1, 1 gives the top-left knob, code 5.
   for (const auto& knob : knobs)
      if (std::abs(point.x - knob.x) <= KnobReach && std::abs(point.y - knob.y) <= KnobReach)
         return knob.code;
   return 0;
}

RectI GuiEditCtrl::canvasRectOf(const GuiControl* control) const
{
   return RectI(control->localToGlobalCoord(Point2I(0, 0)), control->getExtent());
}

GuiControl* GuiEditCtrl::controlUnder(const Point2I& canvasPoint, S32 layer)
{
   GuiControl* root = mRoot;
   return root ? root->findHitControl(root->globalToLocalCoord(canvasPoint), layer) : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Mouse and keys

void GuiEditCtrl::onMouseDown(const GuiEvent& event)
{
   if (!mActive)
   {
      Parent::onMouseDown(event);
      return;
   }
   if (!mRoot)
      return;
   SimObjectUse use(this);
   setFirstResponder();
   // The lock keeps drags coming to the editor when the pointer leaves its area.
   mouseLock();
   mLastPoint = globalToLocalCoord(event.mousePoint);

   // Knobs are tested before controls because their reach extends 3 pixels outside the selected
   // control, where another control may lie.
   if (GuiControl* only = singleSelected())
      if (const U32 knob = knobAt(canvasRectOf(only), event.mousePoint))
      {
         mMouseMode = MouseSizing;
         mSizingKnob = knob;
         return;
      }

   GuiControl* addSet = getCurrentAddSet();
   SimObjectPtr<GuiControl> hit(controlUnder(event.mousePoint, addSet->getLayer()));
   if (!hit)
      return;
   // The control under the pointer is offered the press first, and true means it has used it. The
   // call may also have deleted the editor or the control, so both are checked before going on.
   if (hit->onMouseDownEditor(event, localToGlobalCoord(Point2I(0, 0))) || !isRegistered() || !hit)
      return;

   const bool shift = (event.modifier & ShiftModifiers) != 0;
   if (isSelected(hit))
   {
      if (!shift)
      {
         // Recorded in selection order: dragSelected matches these positions to the selection by
         // index when Shift holds an axis.
         mDragStart = event.mousePoint;
         mDragPositions.clear();
         for (const SimObjectPtr<GuiControl>& entry : selection())
            mDragPositions.push_back(entry->getPosition());
         mMouseMode = MouseMoving;
         return;
      }
      removeSelection(hit);
      report("onRemoveSelected", hit);
      return;
   }
   // A press on the add set's own background starts a rectangle. With Shift the present selection
   // is kept and the rectangle adds to it.
   if (hit == getCurrentAddSet())
   {
      if (!shift && !clearReported())
         return;
      mSelectionCorner = mLastPoint;
      mMouseMode = MouseSelecting;
      return;
   }
   // Shift extends the selection only among children of the current add set. A control with
   // another parent starts a new selection there, even with Shift held.
   if (!shift || hit->getParent() != getCurrentAddSet())
   {
      if (hit == mRoot)
      {
         mMouseMode = MouseNone;
         return;
      }
      mAddSet = hit->getParent();
      if (!clearReported() || !hit)
         return;
   }
   if (!hit->isLocked() && !addReported(hit))
      return;
   // The press that selects a control does not begin a move; a second press, on the now selected
   // control, does.
   mMouseMode = MouseNone;
}

void GuiEditCtrl::sizeSelected(const Point2I& canvasPoint)
{
   GuiControl* control = singleSelected();
   GuiControl* addSet = getCurrentAddSet();
   if (!control || !addSet)
      return;
   // A control's position is relative to its parent, so the pointer is converted to the add set's
   // coordinates.
   const Point2I p = addSet->globalToLocalCoord(canvasPoint);
   const Point2I old = control->getPosition();
   const Point2I oldExtent = control->getExtent();
   const Point2I min = control->getMinExtent();
   // An axis whose knob bits are both clear keeps these values, so the top knob changes only y and
   // height.
   Point2I pos = old, ext = oldExtent;
   // One axis: the low knob moves the edge and keeps the far edge, the high knob sets the size.
   auto sizeAxis = [](S32 point, S32 from, S32 size, S32 minimum, bool low, bool high, S32& outFrom, S32& outSize) {
      // With from 10, size 50 and minimum 20 the far edge is 60. A point at 30 gives from 30 and
      // size 30. A point at 55 would leave size 5, so the result becomes from 40 and size 20, and
      // the far edge stays at 60.
      if (low)
      {
         outFrom = point;
         outSize = from + size - point;
         if (outSize < minimum)
         {
            outFrom = from + size - minimum;
            outSize = minimum;
         }
      }
      else if (high)
         outSize = getMax(point - from, minimum);
   };
   sizeAxis(p.x, old.x, oldExtent.x, min.x, mSizingKnob & KnobLeft, mSizingKnob & KnobRight, pos.x, ext.x);
   sizeAxis(p.y, old.y, oldExtent.y, min.y, mSizingKnob & KnobTop, mSizingKnob & KnobBottom, pos.y, ext.y);
   // Resizing may delete either control, so both are checked again before the parent is told and
   // the report is sent.
   SimObjectPtr<GuiControl> sized(control);
   SimObjectPtr<GuiControl> set(addSet);
   control->resize(pos, ext);
   if (set && sized)
      set->childResized(sized);
   if (sized)
      report("onSelect", sized);
}

void GuiEditCtrl::dragSelected(const Point2I& localPoint, U8 modifier)
{
   Point2I delta = localPoint - mLastPoint;
   if (modifier & ShiftModifiers)
   {
      const Point2I canvasPoint = localToGlobalCoord(localPoint);
      const std::vector<SimObjectPtr<GuiControl>> held = mSelection;
      auto lockAxis = [&](bool xAxis) {
         // Both lengths bound the index, so entries without a recorded position are left alone.
         for (size_t i = 0; i < held.size() && i < mDragPositions.size(); i++)
            if (GuiControl* control = held[i])
            {
               Point2I pos = control->getPosition();
               (xAxis ? pos.x : pos.y) = xAxis ? mDragPositions[i].x : mDragPositions[i].y;
               control->resize(pos, control->getExtent());
            }
      };
      // For a drag from 100, 100 to 140, 105 the y distance is 5, within the reach of 9: the
      // controls return to their starting y and only x moves. While both axes are within reach the
      // controls stay where they started.
      if (std::abs(canvasPoint.y - mDragStart.y) <= AxisLockReach)
      {
         lockAxis(false);
         delta.y = 0;
      }
      if (std::abs(canvasPoint.x - mDragStart.x) <= AxisLockReach)
      {
         lockAxis(true);
         delta.x = 0;
      }
   }
   // Advances by the applied delta, not to the pointer, so held-back motion is still owed. With
   // Shift, 8 pixels off since the press moves nothing; at 12 the full 12 are applied.
   mLastPoint += delta;
   moveSelection(delta);
}

void GuiEditCtrl::onMouseDragged(const GuiEvent& event)
{
   if (!mActive)
   {
      Parent::onMouseDragged(event);
      return;
   }
   GuiControl* addSet = getCurrentAddSet();
   if (!addSet)
      return;
   SimObjectUse use(this);
   if (GuiControl* hit = controlUnder(event.mousePoint, addSet->getLayer()))
      if (hit->onMouseDraggedEditor(event, localToGlobalCoord(Point2I(0, 0))) || !isRegistered())
         return;
   const Point2I point = globalToLocalCoord(event.mousePoint);
   // Sizing takes the canvas point and moving takes the editor point. In the other modes only the
   // last point is stored, which is the moving corner of the selection rectangle.
   if (mMouseMode == MouseSizing)
      sizeSelected(event.mousePoint);
   else if (mMouseMode == MouseMoving && !selection().empty())
      dragSelected(point, event.modifier);
   else
      mLastPoint = point;
}

void GuiEditCtrl::selectInRectangle()
{
   GuiControl* addSet = getCurrentAddSet();
   if (!addSet)
      return;
   // Sorting the coordinates lets the rectangle be dragged in either direction on each axis.
   const Point2I low(getMin(mSelectionCorner.x, mLastPoint.x), getMin(mSelectionCorner.y, mLastPoint.y));
   const Point2I high(getMax(mSelectionCorner.x, mLastPoint.x), getMax(mSelectionCorner.y, mLastPoint.y));
   std::vector<SimObjectPtr<GuiControl>> inside;
   for (U32 i = 0; i < addSet->size(); i++)
   {
      GuiControl* child = dynamic_cast<GuiControl*>(addSet->at(i));
      if (!child)
         continue;
      const Point2I topLeft = globalToLocalCoord(child->localToGlobalCoord(Point2I(0, 0)));
      const Point2I bottomRight = topLeft + child->getExtent() - Point2I(1, 1);
      // A child must lie wholly inside, its last pixel included. With the high corner at 50, a
      // child at 40 with width 11 ends at 50 and counts; with width 12 it does not.
      if (topLeft.x >= low.x && topLeft.y >= low.y && bottomRight.x <= high.x && bottomRight.y <= high.y)
         inside.emplace_back(child);
   }
   // After a press with Shift some children may already be selected, and isSelected keeps them
   // from being entered twice.
   for (const SimObjectPtr<GuiControl>& child : inside)
      if (child && !isSelected(child) && !child->isLocked() && !addReported(child))
         return;
}

void GuiEditCtrl::onMouseUp(const GuiEvent& event)
{
   if (!mActive)
   {
      Parent::onMouseUp(event);
      return;
   }
   SimObjectUse use(this);
   if (GuiControl* addSet = getCurrentAddSet())
      if (GuiControl* hit = controlUnder(localToGlobalCoord(mLastPoint), addSet->getLayer()))
         if (hit->onMouseUpEditor(event, localToGlobalCoord(Point2I(0, 0))) || !isRegistered())
            return;
   mouseUnlock();
   mDragStart.set(-1, -1);
   mDragPositions.clear();
   // Set before selectInRectangle, which uses it as the rectangle's final corner.
   mLastPoint = globalToLocalCoord(event.mousePoint);
   if (mMouseMode == MouseSelecting)
   {
      selectInRectangle();
      if (!isRegistered())
         return;
   }
   if (GuiControl* only = singleSelected())
      if (!report("onSelect", only))
         return;
   setFirstResponder();
   mMouseMode = MouseNone;
}

void GuiEditCtrl::onRightMouseDown(const GuiEvent& event)
{
   if (!mActive || !mRoot)
   {
      Parent::onRightMouseDown(event);
      return;
   }
   SimObjectUse use(this);
   setFirstResponder();
   SimObjectPtr<GuiControl> hit(controlUnder(event.mousePoint, mLayer - 1));
   if (!hit)
      return;
   // A right press outside the current add set makes the control under the pointer the new add
   // set, after the selection is cleared.
   if (hit != mAddSet)
   {
      if (!clearReported() || !hit)
         return;
      mAddSet = hit;
   }
   GuiEvent at = event;
   at.mousePoint = localToGlobalCoord(mLastPoint);
   hit->onRightMouseDownEditor(at, localToGlobalCoord(Point2I(0, 0)));
}

bool GuiEditCtrl::onKeyDown(const GuiEvent& event)
{
   if (!mActive)
      return Parent::onKeyDown(event);
   // Keys with Ctrl are reported as unhandled, so other handlers can have them.
   if (event.modifier & CtrlModifiers)
      return false;
   if (event.keyCode != KEY_BACKSPACE && event.keyCode != KEY_DELETE)
      return false;
   // The callback comes before the deletion, so script can still read or change the selection;
   // what is selected when it returns is what gets deleted.
   if (report("onDelete"))
      deleteSelection();
   return true;
}

// ---------------------------------------------------------------------------------------------
// Console methods

namespace
{
/// The argument as a control; null (and nothing done) when it names no control.
GuiControl* controlArgument(const char* text)
{
   // An unknown name and an object of another class both come out as null, because dynamic_cast of
   // null is null.
   return dynamic_cast<GuiControl*>(Sim::findObject(text));
}
} // namespace

ConsoleMethod(GuiEditCtrl, setRoot, void, 3, 3)
{
   if (GuiControl* control = controlArgument(argv[2]))
      object->setRoot(control);
}

ConsoleMethod(GuiEditCtrl, addNewCtrl, void, 3, 3)
{
   if (GuiControl* control = controlArgument(argv[2]))
      object->addNewCtrl(control);
}

ConsoleMethod(GuiEditCtrl, addSelection, void, 3, 3)
{
   // The argument is converted to a number first, so this looks up by id and not by name, unlike
   // controlArgument.
   if (GuiControl* control = dynamic_cast<GuiControl*>(Sim::findObject(SimObjectId(Platform::atoi(argv[2])))))
      object->addSelection(control);
}

ConsoleMethod(GuiEditCtrl, removeSelection, void, 3, 3)
{
   if (GuiControl* control = dynamic_cast<GuiControl*>(Sim::findObject(SimObjectId(Platform::atoi(argv[2])))))
      object->removeSelection(control);
}

ConsoleMethod(GuiEditCtrl, clearSelection, void, 2, 2) { object->clearSelection(); }

ConsoleMethod(GuiEditCtrl, select, void, 3, 3)
{
   if (GuiControl* control = controlArgument(argv[2]))
      object->select(control, false);
}

ConsoleMethod(GuiEditCtrl, setCurrentAddSet, void, 3, 3)
{
   GuiControl* control = controlArgument(argv[2]);
   if (!control)
   {
      Con::printf("%s(): Invalid control: %s", argv[0], argv[2]);
      return;
   }
   object->setCurrentAddSet(control);
}

ConsoleMethod(GuiEditCtrl, toggle, void, 2, 2) { object->toggle(); }

// A negative number turns into a large unsigned one, matches no mode and moves nothing.
ConsoleMethod(GuiEditCtrl, justify, void, 3, 3) { object->justify(U32(Platform::atoi(argv[2]))); }

ConsoleMethod(GuiEditCtrl, bringToFront, void, 2, 2) { object->bringToFront(); }

ConsoleMethod(GuiEditCtrl, pushToBack, void, 2, 2) { object->pushToBack(); }

ConsoleMethod(GuiEditCtrl, deleteSelection, void, 2, 2) { object->deleteSelection(); }

ConsoleMethod(GuiEditCtrl, moveSelection, void, 4, 4)
{
   object->moveSelection(Point2I(Platform::atoi(argv[2]), Platform::atoi(argv[3])));
}

ConsoleMethod(GuiEditCtrl, saveSelection, void, 3, 3) { object->saveSelection(argv[2]); }

ConsoleMethod(GuiEditCtrl, loadSelection, void, 3, 3) { object->loadSelection(argv[2]); }

ConsoleMethod(GuiEditCtrl, selectAll, void, 2, 2) { object->selectAll(); }

ConsoleMethod(GuiEditCtrl, getSelected, const char*, 2, 2)
{
   const std::string text = object->getSelectedText();
   // The local string ends with this function, so script is given a copy.
   return Con::getReturnCopy(text.c_str(), U32(text.size()));
}
