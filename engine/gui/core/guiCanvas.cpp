/*
 * Runs the root of the control tree: it stacks content and dialogs as child layers, and routes
 * keyboard and mouse input to the controls in them. Keys go to the first responder, then to
 * tabbing and the accelerator map, except that repeats try the map first. Mouse input goes to the
 * control that holds the mouse lock, or else to one found under the cursor, with mLastEvent
 * carrying position, modifiers and click count between events. Changes to the layers rebuild the
 * accelerator map and look again for the control under the mouse, so both match what is on top.
 * Handlers may run script that deletes controls, so calls to them go through dispatchTo, which
 * holds the target and its parents until the handler returns.
 */
#include "gui/core/guiCanvas.h"

#include "console/console.h"
#include "console/simManager.h"
#include "platform/event.h"
#include "platform/platform.h"
#include "platform/platformInput.h"
#include "platform/platformWindow.h"

IMPLEMENT_CONOBJECT(GuiCanvas);

GuiCanvas* Canvas = nullptr;

namespace
{
const U32 DoubleClickLeftMs = 500;  ///< left presses closer than this count as one click more
const U32 DoubleClickOtherMs = 50;  ///< the same for the right and middle buttons

/// Keeps the controls from one control up to the root alive while a handler that may run
/// script is on the stack; each holds a use, so deleting any of them frees nothing until the
/// handler returns.
class ChainUse
{
public:
   explicit ChainUse(GuiControl* control)
   {
      // Fills the chain from the control upwards, so a button in a panel on the canvas is stored
      // as button, panel, canvas. The walk stops at MaxDepth entries, and ancestors beyond that
      // are not held.
      for (GuiControl* c = control; c && mCount < MaxDepth; c = c->getParent())
      {
         c->acquireUse();
         mChain[mCount++] = c;
      }
   }
   // Releases in the opposite order, root first and the control itself last. The stored pointers
   // are used, not getParent(), because the handler may have moved controls to other parents.
   ~ChainUse()
   {
      while (mCount > 0)
         mChain[--mCount]->releaseUse();
   }
   // A copy would release the same uses a second time.
   ChainUse(const ChainUse&) = delete;
   ChainUse& operator=(const ChainUse&) = delete;

private:
   static const U32 MaxDepth = 64;
   GuiControl* mChain[MaxDepth];
   U32 mCount = 0;
};

/// Runs a handler on a control that may be deleted by the script the handler runs.
template <class Handler> void dispatchTo(GuiControl* control, Handler handler)
{
   // Null and unregistered controls are skipped, so callers can pass mMouseControl or
   // mFirstResponder untested. A result flag captured by the handler then keeps the value it had
   // before the call.
   if (!control || !control->isRegistered())
      return;
   ChainUse use(control);
   handler(control);
}

/// Any bit of a modifier pair sets both: accelerators match either side.
U32 normaliseModifier(U32 modifier)
{
   // A modifier of 1 becomes 3, and 5 becomes 15 because it touches two pairs. Bits above 255 are
   // dropped and so never prevent a match.
   U32 result = 0;
   for (U32 pair : {3u, 12u, 48u, 192u})
      if (modifier & pair)
         result |= pair;
   return result;
}

bool clampCursorToWindow()
{
   // The variable is a negative switch whose default is true, so cursor moves are left unclamped
   // unless it is set to false. Only processMouseMoveEvent asks; the axis path in
   // processMouseEvent clamps regardless.
   return !Con::getBoolVariable("$pref::Gui::noClampVelmarCursorToWindow", true);
}
} // namespace

GuiCanvas::GuiCanvas() : mHoverStartTime(Platform::getRealMilliseconds())
{
   mBounds.set(0, 0, 640, 480);
   mAwake = true;
}

GuiCanvas::~GuiCanvas()
{
   if (Canvas == this)
      Canvas = nullptr;
}

bool GuiCanvas::onAdd()
{
   if (!Parent::onAdd())
      return false;
   // The canvas is a root: it lives in the root group, which deletes it at shutdown.
   if (getGroup() == Sim::getGuiGroup())
      Sim::getRootGroup()->addObject(this);
   return true;
}

void GuiCanvas::onRemove()
{
   // Cleared before the parent's removal work, so code run from there no longer finds this canvas
   // through the global. The comparison leaves the pointer alone when it names another canvas.
   if (Canvas == this)
      Canvas = nullptr;
   Parent::onRemove();
}

// ---------------------------------------------------------------------------------------------
// Layers

GuiControl* GuiCanvas::getContent() { return size() ? childAt(0) : nullptr; }

// Adds layers from the top down, and findAccelerator returns the first match, so a key bound in
// two layers goes to the upper one. A modal layer ends the walk and thereby silences the
// accelerators beneath it; topOnly stops after one layer even if it is not modal.
void GuiCanvas::rebuildAcceleratorMap(bool topOnly)
{
   mAcceleratorMap.clear();
   for (U32 i = size(); i-- > 0;)
   {
      // The size is read again on each pass, so an index beyond a list that shrank during the
      // previous pass is skipped.
      if (i >= size())
         continue;
      GuiControl* layer = childAt(i);
      layer->buildAcceleratorMap();
      if (topOnly || layer->isModal())
         break;
   }
}

// Replaces the layer 0 content while dialogs on other layers stay. Old content is moved to the GUI
// group rather than deleted, so it can be shown again later. A null control is ignored and leaves
// the current content in place.
void GuiCanvas::setContent(GuiControl* control)
{
   if (!control)
      return;
   // Holds the control across the removals below; its registration is then tested, as those calls
   // may have ended it.
   SimObjectUse use(control);
   for (U32 i = size(); i-- > 0;)
   {
      if (i >= size())
         continue;
      GuiControl* layer = childAt(i);
      if (layer != control && layer->getLayer() == 0)
      {
         removeObject(layer);
         if (SimGroup* group = Sim::getGuiGroup())
            group->addObject(layer);
      }
   }
   if (!control->isRegistered())
      return;
   if (GuiControl* tabable = control->findFirstTabable())
      tabable->setFirstResponder();
   if (!size() || first() != control)
   {
      control->setLayer(0);
      addObject(control);
      // addObject puts the control at the end, which is the top of the stack. With dialogs A and B
      // open the list becomes A, B, content, and this step turns it into content, A, B.
      if (size() >= 2 && control->getGroup() == this)
         reorderChild(control, first());
   }
   resetUpdateRegions();
   rebuildAcceleratorMap(false);
   refreshMouseControl();
   fitContent();
}

// Adds a control above the layers whose number is equal or lower. The steps after onDialogPush
// depend on the control still being registered, because that handler may delete it.
void GuiCanvas::pushDialog(GuiControl* control, S32 layer)
{
   if (!control)
      return;
   SimObjectUse use(control);
   control->setLayer(layer);
   addObject(control);
   if (!control->isRegistered() || control->getGroup() != this)
      return;
   // Moves the new control in front of the first layer with a higher number. Pushing layer 5 onto
   // 0, 5, 10 first gives 0, 5, 10, 5 and then 0, 5, 5, 10, so among equals the newest is on top.
   // Without a higher layer it stays at the end.
   for (U32 i = 0; i < size(); i++)
      if (childAt(i)->getLayer() > layer)
      {
         reorderChild(control, at(i));
         break;
      }
   control->onDialogPush();
   if (!control->isRegistered())
      return;
   if (GuiControl* tabable = control->findFirstTabable())
      tabable->setFirstResponder();
   resetUpdateRegions();
   rebuildAcceleratorMap(true);
   refreshMouseControl();
}

// Null means the topmost layer, and a control that is not a direct child of the canvas is ignored.
// The popped control goes to the GUI group, which keeps it available for another push.
void GuiCanvas::popDialog(GuiControl* control)
{
   if (!size())
      return;
   if (control && control->getGroup() != this)
      return;
   if (!control)
      control = static_cast<GuiControl*>(last());
   SimObjectUse use(control);
   control->onDialogPop();
   // onDialogPop may already have taken the control off the canvas or deleted it, so both its
   // group and its registration are tested before it is moved.
   if (control->getGroup() == this)
   {
      removeObject(control);
      if (control->isRegistered())
         if (SimGroup* group = Sim::getGuiGroup())
            group->addObject(control);
   }
   // Focus returns to the control that the new top layer remembers as its first responder, not to
   // its first tabable one.
   if (size())
      if (GuiControl* focus = childAt(size() - 1)->getFirstResponder())
         focus->setFirstResponder();
   resetUpdateRegions();
   rebuildAcceleratorMap(true);
   refreshMouseControl();
}

// Pops only the uppermost dialog with this layer number. It returns at once because popDialog
// changes the list being walked.
void GuiCanvas::popLayer(S32 layer)
{
   for (U32 i = size(); i-- > 0;)
      if (childAt(i)->getLayer() == layer)
      {
         popDialog(childAt(i));
         return;
      }
}

void GuiCanvas::setChildFirstResponder(GuiControl* child)
{
   // The old holder is read before the parent's method replaces it. It is told afterwards, so its
   // handler already sees the new first responder, and setting the same control again sends
   // nothing.
   GuiControl* previous = mFirstResponder;
   Parent::setChildFirstResponder(child);
   if (previous && previous != mFirstResponder)
      dispatchTo(previous, [](GuiControl* c) { c->onLoseFirstResponder(); });
}

// ---------------------------------------------------------------------------------------------
// Cursor

void GuiCanvas::setCursorON(bool on)
{
   mCursorEnabled = on;
   // Forgotten without a leave event. When the cursor is back on, the next search finds a
   // different value from null and sends a new enter.
   if (!on)
      mMouseControl = nullptr;
}

// Takes a point relative to the canvas, adds the canvas position, and moves the platform cursor
// along with the stored one.
void GuiCanvas::setCursorPos(const Point2I& point)
{
   mCursorPt.set(F32(mBounds.point.x + point.x), F32(mBounds.point.y + point.y));
   Platform::setCursorPos(S32(mCursorPt.x), S32(mCursorPt.y));
   mLastEvent.mousePoint = getCursorPos();
}

// ---------------------------------------------------------------------------------------------
// Accelerators and tabbing

void GuiCanvas::addAcceleratorKey(GuiControl* control, U32 index, U32 keyCode, U32 modifier)
{
   if (!control || keyCode == 0)
      return;
   AccKeyMap entry;
   entry.ctrl = control;
   entry.index = index;
   entry.keyCode = keyCode;
   // Stored in normalised form because the lookups in processKeyEvent normalise the pressed
   // modifiers too; findAccelerator compares them exactly.
   entry.modifier = normaliseModifier(modifier);
   mAcceleratorMap.push_back(entry);
}

// The modifiers must be equal, so a plain key binding does not fire while Shift is down. The
// result points into the map and is lost when the map is rebuilt, which is why callers copy the
// index before they dispatch.
GuiCanvas::AccKeyMap* GuiCanvas::findAccelerator(U32 keyCode, U32 modifier)
{
   for (AccKeyMap& entry : mAcceleratorMap)
      if (entry.ctrl && entry.keyCode == keyCode && entry.modifier == modifier)
         return &entry;
   return nullptr;
}

// Moves focus within the top layer only, wrapping from its last tabable control to the first.
// Returns false when focus would not move, as with a single tabable control, and the Tab key is
// then offered to the accelerators.
bool GuiCanvas::tabNext()
{
   if (!size())
      return false;
   GuiControl* top = childAt(size() - 1);
   GuiControl* old = mFirstResponder;
   GuiControl* next = top->findNextTabable(old);
   if (!next)
      next = top->findFirstTabable();
   if (!next || next == old)
      return false;
   next->setFirstResponder();
   return true;
}

bool GuiCanvas::tabPrev()
{
   if (!size())
      return false;
   GuiControl* top = childAt(size() - 1);
   GuiControl* old = mFirstResponder;
   GuiControl* prev = top->findPrevTabable(old);
   if (!prev)
      prev = top->findLastTabable();
   if (!prev || prev == old)
      return false;
   prev->setFirstResponder();
   // setChildFirstResponder told the old holder already when the focus changed hands.
   return true;
}

// ---------------------------------------------------------------------------------------------
// Input

bool GuiCanvas::processInputEvent(const InputEvent* event)
{
   // Keeps the canvas itself alive until this returns, since a handler may delete it. The
   // isRegistered() tests that follow a handler rely on this object still being there.
   SimObjectUse use(this);
   // Any input may change what any control shows (a hover, a press, the focus).
   addUpdateRegion(mBounds.point.x, mBounds.point.y, mBounds.extent.x, mBounds.extent.y);
   if (event->deviceType == KeyboardDeviceType)
      return processKeyEvent(*event);
   if (event->deviceType == MouseDeviceType)
   {
      // The first responder sees mouse events before the cursor test, so a view that hid the
      // cursor (mouse look) still gets the button's release.
      if (GuiControl* focus = mFirstResponder)
      {
         bool taken = false;
         dispatchTo(focus, [&](GuiControl* c) { taken = c->onInputEvent(*event); });
         if (taken || !isRegistered())
            return true;
      }
      return processMouseEvent(*event);
   }
   return false;
}

bool GuiCanvas::processKeyEvent(const InputEvent& event)
{
   if (GuiControl* focus = mFirstResponder)
   {
      bool taken = false;
      dispatchTo(focus, [&](GuiControl* c) { taken = c->onInputEvent(event); });
      if (taken)
         return true;
   }
   mLastEvent.ascii = event.character;
   mLastEvent.modifier = event.modifiers;
   mLastEvent.keyCode = U8(event.objectInstance);
   // Handlers get a copy, because script they run may change mLastEvent, for instance through
   // setCursorPos.
   const GuiEvent guiEvent = mLastEvent;
   const U32 modifier = normaliseModifier(event.modifiers);
   bool taken = false;
   switch (event.action)
   {
   case MakeAction:
      // mFirstResponder is read afresh rather than taken from focus above, as onInputEvent may
      // have moved it.
      dispatchTo(mFirstResponder, [&](GuiControl* c) { taken = c->onKeyDown(guiEvent); });
      if (taken || !isRegistered())
         return true;
      // Reached only when the first responder did not take the key. Shift tabs backwards even with
      // other modifiers down, while forward needs none at all, so Ctrl+Tab goes on to the
      // accelerators.
      if (mCursorEnabled && event.objectInstance == KEY_TAB && size())
      {
         if (event.modifiers & (LShiftModifier | RShiftModifier))
         {
            if (tabPrev())
               return true;
         }
         else if (event.modifiers == 0 && tabNext())
            return true;
      }
      if (AccKeyMap* entry = findAccelerator(event.objectInstance, modifier))
      {
         const U32 index = entry->index;
         dispatchTo(entry->ctrl, [&](GuiControl* c) { c->acceleratorKeyPress(index); });
         return true;
      }
      return false;
   case BreakAction:
      dispatchTo(mFirstResponder, [&](GuiControl* c) { taken = c->onKeyUp(guiEvent); });
      if (taken || !isRegistered())
         return true;
      if (AccKeyMap* entry = findAccelerator(event.objectInstance, modifier))
      {
         const U32 index = entry->index;
         dispatchTo(entry->ctrl, [&](GuiControl* c) { c->acceleratorKeyRelease(index); });
         return true;
      }
      return false;
   case RepeatAction:
      // A repeat tries the accelerators before the focus, the reverse of a first press. A held
      // accelerator thus presses again and again, and the event counts as handled even when
      // nothing responds.
      if (AccKeyMap* entry = findAccelerator(event.objectInstance, modifier))
      {
         const U32 index = entry->index;
         dispatchTo(entry->ctrl, [&](GuiControl* c) { c->acceleratorKeyPress(index); });
         return true;
      }
      dispatchTo(mFirstResponder, [&](GuiControl* c) { c->onKeyRepeat(guiEvent); });
      return true;
   default:
      return false;
   }
}

U8 GuiCanvas::countClick(U32 button)
{
   const U32 now = Platform::getVirtualMilliseconds();
   if (button == KEY_BUTTON0)
   {
      // Left presses at 1000, 1300 and 1900 ms count 1, 2 and 1: a gap of 300 is within the limit,
      // 600 is not, and exactly 500 still counts. The unsigned subtraction gives the right gap
      // even when the millisecond counter wraps.
      if (mLeftMouseClickWasLast && now - mLastMouseDownTime <= DoubleClickLeftMs)
         mLastMouseClickCount++;
      else
      {
         mLastMouseClickCount = 1;
         mLeftMouseClickWasLast = true;
      }
   }
   else if (button == KEY_BUTTON0 + 1 && mLeftMouseClickWasLast)
   {
      // The first right press after a left one starts again at 1, however quickly it follows.
      // Later right presses use the shorter interval below.
      mLeftMouseClickWasLast = false;
      mLastMouseClickCount = 1;
   }
   else if (button == KEY_BUTTON0 + 2 && mMiddleMouseClickFlag)
   {
      mMiddleMouseClickFlag = false;
      mLastMouseClickCount = 1;
   }
   else if (now - mLastMouseDownTime <= DoubleClickOtherMs)
      mLastMouseClickCount++;
   else
      mLastMouseClickCount = 1;
   mLastMouseDownTime = now;
   return mLastMouseClickCount;
}

bool GuiCanvas::processMouseEvent(const InputEvent& event)
{
   if (!mCursorEnabled)
      return false;
   mLastEvent.modifier = event.modifiers;
   if (event.objectType == ButtonObject)
   {
      mLastEvent.mousePoint = getCursorPos();
      const U32 button = event.objectInstance;
      if (button < KEY_BUTTON0 || button > KEY_BUTTON0 + 2)
         return false;
      // Set before the dispatch and read back after it, so code reached from the handlers can
      // change what is reported to the caller.
      mEventHandled = true;
      if (event.action == MakeAction)
      {
         mLastEvent.mouseClickCount = countClick(button);
         const GuiEvent guiEvent = mLastEvent;
         if (button == KEY_BUTTON0)
            rootMouseDown(guiEvent);
         else if (button == KEY_BUTTON0 + 1)
            rootRightMouseDown(guiEvent);
         else
            rootMiddleMouseDown(guiEvent);
      }
      else
      {
         const GuiEvent guiEvent = mLastEvent;
         if (button == KEY_BUTTON0)
            rootMouseUp(guiEvent);
         else if (button == KEY_BUTTON0 + 1)
            rootRightMouseUp(guiEvent);
         else
            rootMiddleMouseUp(guiEvent);
      }
      return mEventHandled;
   }
   if (event.objectType == XAxisObject || event.objectType == YAxisObject)
   {
      // Axis events carry relative motion, scaled by mPixelsPerMickey. On a canvas 640 wide, x is
      // held within 0 to 639.
      Point2F to = mCursorPt;
      if (event.objectType == XAxisObject)
         to.x = mClampF(to.x + mPixelsPerMickey * event.value, 0.0f, F32(mBounds.extent.x - 1));
      else
         to.y = mClampF(to.y + mPixelsPerMickey * event.value, 0.0f, F32(mBounds.extent.y - 1));
      const Point2I before = getCursorPos();
      // Stored before the comparison so that steps smaller than a pixel add up. Until the whole
      // pixel position changes, no move is sent.
      mCursorPt = to;
      if (getCursorPos() == before)
         return true;
      mLastEvent.mousePoint = getCursorPos();
      dispatchMove();
      return true;
   }
   if (event.objectType == ZAxisObject)
   {
      mLastEvent.mousePoint = getCursorPos();
      const GuiEvent guiEvent = mLastEvent;
      // A value of exactly 0 counts as up. The event is reported as not handled even though a
      // control may have received it.
      if (event.value >= 0.0f)
         rootMouseWheelUp(guiEvent);
      else
         rootMouseWheelDown(guiEvent);
      return false;
   }
   return false;
}

void GuiCanvas::processMouseMoveEvent(const MouseMoveEvent* event)
{
   if (!mCursorEnabled)
      return;
   SimObjectUse use(this);
   addUpdateRegion(mBounds.point.x, mBounds.point.y, mBounds.extent.x, mBounds.extent.y);
   mLastEvent.modifier = event->modifiers;
   // The event holds an absolute position, and the scale applies to the distance from the current
   // one. From 100 to 120 the cursor lands on 120 with a scale of 1 and on 110 with 0.5.
   Point2F to(mCursorPt.x + mPixelsPerMickey * (F32(event->x) - mCursorPt.x),
              mCursorPt.y + mPixelsPerMickey * (F32(event->y) - mCursorPt.y));
   if (clampCursorToWindow())
   {
      to.x = mClampF(to.x, 0.0f, F32(mBounds.extent.x - 1));
      to.y = mClampF(to.y, 0.0f, F32(mBounds.extent.y - 1));
   }
   mCursorPt = to;
   mLastEvent.mousePoint = getCursorPos();
   dispatchMove();
}

void GuiCanvas::dispatchMove()
{
   const GuiEvent guiEvent = mLastEvent;
   // The flags are set by the press handlers and cleared by the release handlers. With several
   // buttons down only one kind of drag is sent, left before right before middle.
   if (mLeftMouseLast)
      rootMouseDragged(guiEvent);
   else if (mRightMouseLast)
      rootRightMouseDragged(guiEvent);
   else if (mMiddleMouseLast)
      rootMiddleMouseDragged(guiEvent);
   else
      rootMouseMove(guiEvent);
}

// Keeps mMouseControl equal to the control under the mouse. The old control hears its leave before
// the new one hears its enter, and neither is called while the hit stays the same.
void GuiCanvas::findMouseControl(const GuiEvent& event)
{
   if (!size())
   {
      mMouseControl = nullptr;
      return;
   }
   GuiControl* hit = findHitControl(event.mousePoint);
   if (hit == mMouseControl)
      return;
   dispatchTo(mMouseControl, [&](GuiControl* c) { c->onMouseLeave(event); });
   mMouseControl = hit;
   dispatchTo(hit, [&](GuiControl* c) { c->onMouseEnter(event); });
}

// Needed after layer changes, when a different control can lie under a mouse that has not moved.
void GuiCanvas::refreshMouseControl()
{
   mLastEvent.mousePoint = getCursorPos();
   findMouseControl(mLastEvent);
}

// The first lock wins: while one is held, further requests are ignored, even from the same
// control. The control under the mouse gets a leave unless it is the one taking the lock.
void GuiCanvas::mouseLock(GuiControl* lockingControl)
{
   if (mMouseCapturedControl)
      return;
   mMouseCapturedControl = lockingControl;
   if (mMouseControl && mMouseControl != lockingControl)
   {
      GuiEvent event;
      event.mousePoint = getCursorPos();
      dispatchTo(mMouseControl, [&](GuiControl* c) { c->onMouseLeave(event); });
   }
}

void GuiCanvas::mouseUnlock(GuiControl* lockingControl)
{
   // Only the holder can release the lock, so a late call from another control changes nothing.
   if (!lockingControl || mMouseCapturedControl != lockingControl)
      return;
   GuiEvent event;
   event.mousePoint = getCursorPos();
   GuiControl* hit = size() ? findHitControl(event.mousePoint) : nullptr;
   mMouseCapturedControl = nullptr;
   // The newly exposed control gets its enter here, without waiting for a move. The former holder
   // and the current mouse control are left out.
   if (hit && hit != lockingControl && hit != mMouseControl)
   {
      mMouseControl = hit;
      mMouseControlClicked = false;
      dispatchTo(hit, [&](GuiControl* c) { c->onMouseEnter(event); });
   }
}

// Tracks the control under the mouse during a lock but tells only the holder. With A locked,
// moving from A to B sends A a leave, B to C sends nothing, and C back to A sends A an enter.
void GuiCanvas::checkLockMouseMove(const GuiEvent& event)
{
   GuiControl* hit = findHitControl(event.mousePoint);
   if (hit == mMouseControl)
      return;
   if (mMouseControl == mMouseCapturedControl)
      dispatchTo(mMouseCapturedControl, [&](GuiControl* c) { c->onMouseLeave(event); });
   else if (hit == mMouseCapturedControl)
      dispatchTo(mMouseCapturedControl, [&](GuiControl* c) { c->onMouseEnter(event); });
   mMouseControl = hit;
}

// Unlike the other buttons, a left press without a lock searches the layers itself from the top. A
// hit that is neither active nor modal lets the press fall through to the layer below.
void GuiCanvas::rootMouseDown(const GuiEvent& event)
{
   mPrevMouseTime = Platform::getVirtualMilliseconds();
   mLeftMouseLast = true;
   if (mMouseCapturedControl)
      dispatchTo(mMouseCapturedControl, [&](GuiControl* c) { c->onMouseDown(event); });
   else
      for (U32 i = size(); i-- > 0;)
      {
         if (i >= size())
            continue;
         // The point is made relative to the layer, as findHitControl on a child expects its own
         // coordinates.
         GuiControl* hit = childAt(i)->findHitControl(event.mousePoint - childAt(i)->getPosition());
         if (hit->isActive() || hit->isModal())
         {
            dispatchTo(hit, [&](GuiControl* c) { c->onMouseDown(event); });
            // One control receives the press. Stopping here also matters because the handler may
            // have changed the list of layers.
            break;
         }
      }
   if (mMouseControl)
      mMouseControlClicked = true;
}

void GuiCanvas::rootMouseUp(const GuiEvent& event)
{
   mPrevMouseTime = Platform::getVirtualMilliseconds();
   // Cleared before the dispatch, so a move processed from now on is no longer sent as a left
   // drag.
   mLeftMouseLast = false;
   if (mMouseCapturedControl)
      dispatchTo(mMouseCapturedControl, [&](GuiControl* c) { c->onMouseUp(event); });
   else
   {
      // The hit is searched again, so without a lock the release goes to whatever is under the
      // mouse now. A control that must see its own release has to lock the mouse on the press.
      findMouseControl(event);
      dispatchTo(mMouseControl, [&](GuiControl* c) { c->onMouseUp(event); });
   }
}

/// The shared road of the right and middle buttons and the wheel: the locked control, else
/// the control under the mouse.
#define GUI_ROOT_HANDLER(rootName, handlerCall, prelude)                                             \
   void GuiCanvas::rootName(const GuiEvent& event)                                                    \
   {                                                                                                  \
      prelude;                                                                                        \
      if (mMouseCapturedControl)                                                                      \
         dispatchTo(mMouseCapturedControl, [&](GuiControl* c) { handlerCall; });                      \
      else                                                                                            \
      {                                                                                               \
         findMouseControl(event);                                                                     \
         dispatchTo(mMouseControl, [&](GuiControl* c) { handlerCall; });                              \
      }                                                                                               \
   }

// The prelude runs before the dispatch, so the button flag is current by the time a handler runs.
// It may hold several statements because semicolons do not split macro arguments; a comma outside
// parentheses would. The handler text relies on the names c and event from the macro body, and the
// wheel entries pass an empty statement because they keep no time or button state.
GUI_ROOT_HANDLER(rootRightMouseDown, c->onRightMouseDown(event),
                 mPrevMouseTime = Platform::getVirtualMilliseconds();
                 mRightMouseLast = true)
GUI_ROOT_HANDLER(rootRightMouseUp, c->onRightMouseUp(event),
                 mPrevMouseTime = Platform::getVirtualMilliseconds();
                 mRightMouseLast = false)
GUI_ROOT_HANDLER(rootMiddleMouseDown, c->onMiddleMouseDown(event),
                 mPrevMouseTime = Platform::getVirtualMilliseconds();
                 mMiddleMouseLast = true)
GUI_ROOT_HANDLER(rootMiddleMouseUp, c->onMiddleMouseUp(event),
                 mPrevMouseTime = Platform::getVirtualMilliseconds();
                 mMiddleMouseLast = false)
GUI_ROOT_HANDLER(rootMouseWheelUp, c->onMouseWheelUp(event), (void)0)
GUI_ROOT_HANDLER(rootMouseWheelDown, c->onMouseWheelDown(event), (void)0)
#undef GUI_ROOT_HANDLER

/// The moves: with a lock only the locked control sees enter and leave.
#define GUI_ROOT_MOVE(rootName, handlerCall, prelude)                                                \
   void GuiCanvas::rootName(const GuiEvent& event)                                                    \
   {                                                                                                  \
      prelude;                                                                                        \
      if (mMouseCapturedControl)                                                                      \
      {                                                                                               \
         checkLockMouseMove(event);                                                                   \
         dispatchTo(mMouseCapturedControl, [&](GuiControl* c) { handlerCall; });                      \
      }                                                                                               \
      else                                                                                            \
      {                                                                                               \
         findMouseControl(event);                                                                     \
         dispatchTo(mMouseControl, [&](GuiControl* c) { handlerCall; });                              \
      }                                                                                               \
   }

GUI_ROOT_MOVE(rootMouseMove, c->onMouseMove(event), (void)0)
GUI_ROOT_MOVE(rootMouseDragged, c->onMouseDragged(event), (void)0)
GUI_ROOT_MOVE(rootRightMouseDragged, c->onRightMouseDragged(event), mPrevMouseTime = Platform::getVirtualMilliseconds())
GUI_ROOT_MOVE(rootMiddleMouseDragged, c->onMiddleMouseDragged(event), mPrevMouseTime = Platform::getVirtualMilliseconds())
#undef GUI_ROOT_MOVE
