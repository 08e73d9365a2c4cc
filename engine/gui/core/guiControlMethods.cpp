// The script methods of GuiControl and GuiCanvas. Names and ids that do not resolve to a
// control, profile or cursor change nothing.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "gui/core/guiCanvas.h"
#include "platform/platform.h"

namespace
{
/// "%d %d" of a point in a 64-character return buffer.
const char* pointText(const Point2I& point)
{
   // Two 32-bit numbers need at most 11 characters each with their signs, so with the blank and
   // the closing zero 24 would do; 64 leaves room. The text lives in the console's return buffer,
   // so script code gets it without anyone having to free it.
   char* buffer = Con::getReturnBuffer(64);
   Platform::sprintf(buffer, 64, "%d %d", point.x, point.y);
   return buffer;
}

/// Sets the position as resize would with an unchanged extent.
void storePosition(GuiControl* control, const Point2I& position)
{
   // Calls resize directly, so a subclass that overrides setPosition does not see moves made
   // through here; its resize does. The extent is passed as a reference to the control's own
   // bounds, not as a copy.
   control->resize(position, control->getExtent());
}
} // namespace

ConsoleMethod(GuiControl, setCanSave, void, 3, 3) { object->setCanSave(Platform::atob(argv[2])); }

ConsoleMethod(GuiControl, pointInControl, bool, 4, 4)
{
   // The point is in the coordinates of the control's parent, not relative to the control's own
   // corner.
   return object->pointInControl(Point2I(Platform::atoi(argv[2]), Platform::atoi(argv[3])));
}

ConsoleMethod(GuiControl, addGuiControl, void, 3, 3)
{
   GuiControl* control = nullptr;
   if (Sim::findObject(argv[2], control))
      object->addObject(control);
}

ConsoleMethod(GuiControl, reorderChild, void, 4, 4)
{
   GuiControl* first = nullptr;
   GuiControl* second = nullptr;
   // Both names must resolve before anything moves; when the first fails, the second is not looked
   // up.
   if (Sim::findObject(argv[2], first) && Sim::findObject(argv[3], second))
      object->reorderChild(first, second);
}

ConsoleMethod(GuiControl, getParent, S32, 2, 2)
{
   GuiControl* parent = object->getParent();
   // 0 stands for no parent, unlike getContent of the canvas, which gives -1 for none.
   return parent ? S32(parent->getId()) : 0;
}

// The base class ignores the value; setValue has an effect just for classes that override
// setScriptValue.
ConsoleMethod(GuiControl, setValue, void, 3, 3) { object->setScriptValue(argv[2]); }

ConsoleMethod(GuiControl, getValue, const char*, 2, 2)
{
   const char* value = object->getScriptValue();
   // The base getScriptValue returns null, so a control without a value of its own reads as an
   // empty string.
   return value ? value : "";
}

ConsoleMethod(GuiControl, setActive, void, 3, 3) { object->setActive(Platform::atob(argv[2])); }
ConsoleMethod(GuiControl, isActive, bool, 2, 2) { return object->isActive(); }
ConsoleMethod(GuiControl, setVisible, void, 3, 3) { object->setVisible(Platform::atob(argv[2])); }
ConsoleMethod(GuiControl, makeFirstResponder, void, 3, 3) { object->makeFirstResponder(Platform::atob(argv[2])); }
ConsoleMethod(GuiControl, isVisible, bool, 2, 2) { return object->isVisible(); }
ConsoleMethod(GuiControl, isAwake, bool, 2, 2) { return object->isAwake(); }

ConsoleMethod(GuiControl, setProfile, void, 3, 3)
{
   GuiControlProfile* profile = nullptr;
   if (Sim::findObject(argv[2], profile))
      object->setProfile(profile);
}

ConsoleMethod(GuiControl, resize, void, 6, 6)
{
   object->resize(Point2I(Platform::atoi(argv[2]), Platform::atoi(argv[3])),
                  Point2I(Platform::atoi(argv[4]), Platform::atoi(argv[5])));
}

ConsoleMethod(GuiControl, getPosition, const char*, 2, 2) { return pointText(object->getPosition()); }

ConsoleMethod(GuiControl, getCenter, const char*, 2, 2)
{
   const Point2I& p = object->getPosition();
   const Point2I& e = object->getExtent();
   // Integer halves: x 10 with width 25 gives 10 + 12 = 22. The result is in the parent's
   // coordinates, like the position.
   return pointText(Point2I(p.x + e.x / 2, p.y + e.y / 2));
}

ConsoleMethod(GuiControl, setCenter, void, 4, 4)
{
   const Point2I& e = object->getExtent();
   // The reverse of getCenter with the same rounded half, so passing its result back leaves the
   // control where it was: 22 - 12 = 10. This goes through the virtual setPosition, unlike the
   // script method of that name.
   object->setPosition(Point2I(Platform::atoi(argv[2]) - e.x / 2, Platform::atoi(argv[3]) - e.y / 2));
}

ConsoleMethod(GuiControl, getGlobalPosition, const char*, 2, 2)
{
   // The control's own corner is (0, 0) in its local coordinates, so converting that point gives
   // its place on the canvas.
   return pointText(object->localToGlobalCoord(Point2I(0, 0)));
}

ConsoleMethod(GuiControl, getGlobalCenter, const char*, 2, 2)
{
   const Point2I corner = object->localToGlobalCoord(Point2I(0, 0));
   const Point2I& e = object->getExtent();
   return pointText(Point2I(corner.x + e.x / 2, corner.y + e.y / 2));
}

ConsoleMethod(GuiControl, setPositionGlobal, void, 4, 4)
{
   Point2I position(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
   // Positions are relative to the parent, so taking off each ancestor's position turns a global
   // point into a local one. The walk starts at the parent, as the control's own position is the
   // one being replaced. With a parent at (100, 50) in a root at (0, 0), global (130, 70) is
   // stored as (30, 20).
   for (GuiControl* ancestor = object->getParent(); ancestor; ancestor = ancestor->getParent())
      position -= ancestor->getPosition();
   storePosition(object, position);
}

ConsoleMethod(GuiControl, setPosition, void, 4, 4)
{
   storePosition(object, Point2I(Platform::atoi(argv[2]), Platform::atoi(argv[3])));
}

ConsoleMethod(GuiControl, getExtent, const char*, 2, 2) { return pointText(object->getExtent()); }
ConsoleMethod(GuiControl, getMinExtent, const char*, 2, 2) { return pointText(object->getMinExtent()); }

ConsoleMethod(GuiControl, setExtent, void, 4, 4)
{
   object->setExtent(Point2I(Platform::atoi(argv[2]), Platform::atoi(argv[3])));
}

ConsoleMethod(GuiControl, setFirstResponder, void, 2, 2) { object->setFirstResponder(); }

// ---------------------------------------------------------------------------------------------
// GuiCanvas

namespace
{
/// The control a canvas method names; prints "%s(): Invalid control: %s" when there is none.
GuiControl* namedControl(const char* method, const char* name)
{
   GuiControl* control = nullptr;
   // The caller passes argv[0], the script method's own name, so the message tells which call
   // failed. The null result makes the caller's if skip its work.
   if (!Sim::findObject(name, control))
      Con::printf("%s(): Invalid control: %s", method, name);
   return control;
}
} // namespace

ConsoleMethod(GuiCanvas, getContent, S32, 2, 2)
{
   GuiControl* content = object->getContent();
   // Scripts have to compare with -1 to detect an empty canvas; a test against 0 would miss it.
   return content ? S32(content->getId()) : -1;
}

ConsoleMethod(GuiCanvas, setContent, void, 3, 3)
{
   // An empty name leaves the content as it is and returns before namedControl could print its
   // message.
   if (!*argv[2])
      return;
   if (GuiControl* control = namedControl(argv[0], argv[2]))
      object->setContent(control);
}

ConsoleMethod(GuiCanvas, pushDialog, void, 3, 4)
{
   // argc counts the method name and the object too, so 4 means that a layer was given after the
   // dialog; without one the dialog goes to layer 0.
   if (GuiControl* control = namedControl(argv[0], argv[2]))
      object->pushDialog(control, argc == 4 ? Platform::atoi(argv[3]) : 0);
}

ConsoleMethod(GuiCanvas, popDialog, void, 2, 3)
{
   // With no dialog named, this does the same as popLayer without an argument: it pops layer 0.
   if (argc == 2)
   {
      object->popLayer(0);
      return;
   }
   if (GuiControl* control = namedControl(argv[0], argv[2]))
      object->popDialog(control);
}

ConsoleMethod(GuiCanvas, popLayer, void, 2, 3) { object->popLayer(argc == 3 ? Platform::atoi(argv[2]) : 0); }
ConsoleMethod(GuiCanvas, cursorOn, void, 2, 2) { object->setCursorON(true); }
ConsoleMethod(GuiCanvas, cursorOff, void, 2, 2) { object->setCursorON(false); }

ConsoleMethod(GuiCanvas, setCursor, void, 3, 3)
{
   // An empty name takes the cursor away, whereas an unknown one prints a message and keeps the
   // current cursor.
   if (!*argv[2])
   {
      object->setCursor(nullptr);
      return;
   }
   GuiCursor* cursor = nullptr;
   if (!Sim::findObject(argv[2], cursor))
   {
      Con::printf("%s is not a valid cursor.", argv[2]);
      return;
   }
   object->setCursor(cursor);
}

ConsoleMethod(GuiCanvas, showCursor, void, 2, 2) { object->showCursor(true); }
ConsoleMethod(GuiCanvas, hideCursor, void, 2, 2) { object->showCursor(false); }
ConsoleMethod(GuiCanvas, isCursorOn, bool, 2, 2) { return object->isCursorON(); }

ConsoleMethod(GuiCanvas, getCursorPos, const char*, 2, 2)
{
   const Point2I pos = object->getCursorPos();
   char* buffer = Con::getReturnBuffer(32);
   Platform::sprintf(buffer, 32, "%d %d", pos.x, pos.y);
   return buffer;
}

ConsoleMethod(GuiCanvas, setCursorPos, void, 3, 4)
{
   Point2I pos;
   // Takes two numbers, or one string such as the "100 200" that getCursorPos returns.
   if (argc == 4)
      pos.set(Platform::atoi(argv[2]), Platform::atoi(argv[3]));
   else
   {
      // For "100 200" the first atoi stops at the blank and gives 100, and the second starts just
      // after it and gives 200. A string without a blank sets y to 0.
      const char* blank = Platform::strchr(argv[2], ' ');
      pos.set(Platform::atoi(argv[2]), blank ? Platform::atoi(blank + 1) : 0);
   }
   object->setCursorPos(pos);
}

ConsoleMethod(GuiCanvas, getMouseControl, S32, 2, 2)
{
   GuiControl* control = object->getMouseControl();
   return control ? S32(control->getId()) : 0;
}

ConsoleMethod(GuiCanvas, renderFront, void, 3, 3) { object->renderFront(Platform::atob(argv[2])); }
ConsoleMethod(GuiCanvas, repaint, void, 2, 2) { object->paint(); }
ConsoleMethod(GuiCanvas, reset, void, 2, 2) { object->resetUpdateRegions(); }
