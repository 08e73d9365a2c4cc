/*
 * Turns the cursor into a picking ray and hands it to the kit's ray casts. The top entry of the
 * targeting stack decides whether advanceTime or onMouseMove starts the work; both end in
 * updateTargeting, which builds the ray from the control camera and stores it for script before
 * casting. Button presses are released back to the canvas, while wheel turns and a changed spell
 * book become script calls.
 */
#include "zph/zphTSCtrl.h"

#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "game/main.h"
#include "gui/core/guiCanvas.h"
#include "math/mMatrix.h"
#include "platform/platform.h"
#include "zph/zephrane.h"
#include "zph/zphSpellBook.h"
#include "zph/zphUtilities.h"

#include <cmath>
#include <cstdio>

IMPLEMENT_CONOBJECT(zphTSCtrl);

namespace
{
/// A far distance this close to 0 means the view has not drawn yet.
constexpr F32 kNoFrameFar = 1e-8f;

// The text lives in a console return buffer, so it is still valid when the console method hands it
// to script.
char* printVector(const Point3F& v)
{
   char* result = Con::getReturnBuffer(256);
   std::snprintf(result, 256, "%g %g %g", v.x, v.y, v.z);
   return result;
}
} // namespace

zphTSCtrl::zphTSCtrl()
{
   // The bottom entry is mode none, checked every frame; popTargetingMode keeps it, so there is
   // always a mode to fall back to.
   mTargetingStack.push_back(U16(0));
}

void zphTSCtrl::onMouseDown(const GuiEvent&)
{
   if (GuiCanvas* canvas = getRoot())
   {
      // Undoes the canvas's record of the press and marks the event unhandled, which lets it go on
      // to the key bindings.
      canvas->setMouseButtonDown(false);
      canvas->setEventHandled(false);
   }
}

void zphTSCtrl::onRightMouseDown(const GuiEvent&)
{
   if (GuiCanvas* canvas = getRoot())
   {
      canvas->setRightMouseButtonDown(false);
      canvas->setEventHandled(false);
   }
}

void zphTSCtrl::onMouseMove(const GuiEvent& event)
{
   if (topMode() != TargetingNone && topCheck() == CheckOnMouseMove)
      updateTargeting(event.mousePoint, topMode());
}

bool zphTSCtrl::onMouseWheelUp(const GuiEvent&)
{
   Con::executef(this, 1, "onMouseWheelUp");
   return true;
}

bool zphTSCtrl::onMouseWheelDown(const GuiEvent&)
{
   Con::executef(this, 1, "onMouseWheelDown");
   return true;
}

void zphTSCtrl::advanceTime(F32)
{
   GuiCanvas* canvas = getRoot();
   // Entries checked on mouse moves are left to onMouseMove, so one entry is never cast from both
   // places.
   if (topMode() == TargetingNone || topCheck() != CheckEveryFrame || !canvas)
      return;
   Point2I cursor;
   if (canvas->getCursorDrawnPos(&cursor))
      updateTargeting(cursor, topMode());
}

void zphTSCtrl::updateTargeting(const Point2I& point, U8 mode)
{
   GuiCanvas* canvas = getRoot();
   // Free targeting goes on with the cursor hidden; the other modes need a visible one.
   if (mode != TargetingFree && (!canvas || !canvas->isCursorON()))
      return;
   MatrixF camera;
   Point3F velocity;
   if (!GameGetControlCamera(&camera, &velocity))
      return;
   const Point3F start = camera.getPosition();
   // Before the first frame there is no camera query to unproject with.
   if (std::fabs(mLastCameraQuery.farPlane) <= kNoFrameFar)
      return;
   Point3F through;
   if (!unproject(Point3F(F32(point.x), F32(point.y), -1.0f), &through))
      return;
   Point3F direction = through - start;
   const F32 length = direction.len();
   // A zero or non-finite length can't be divided by, so the ray then points along +z.
   direction = length > 0.0f && std::isfinite(length) ? direction / length : Point3F(0.0f, 0.0f, 1.0f);
   // Stored before the cast, so script reads the latest ray even when it hits nothing.
   mMouse3DVec = direction;
   mMouse3DPos = start;
   const Zephrane::Preferences& prefs = Zephrane::getPreferences();
   // The direction has length 1, so a range of 200 ends the ray 200 units from the camera.
   const Point3F end = start + direction * prefs.targetSelectionRange;
   if (mode == TargetingRollover)
      rolloverRayCast(start, end, U32(prefs.targetSelectionMask));
   else if (mode == TargetingFree)
      freeTargetingRayCast(start, end, U32(prefs.freeTargetSelectionMask));
}

void zphTSCtrl::setSpellBook(zphSpellBook* book)
{
   if (book == mSpellBook)
      return;
   mSpellBook = book;
   // Script gets an empty id when the book is taken away.
   char id[16] = "";
   if (book)
      std::snprintf(id, sizeof(id), "%u", book->getId());
   Con::executef(this, 2, "onSpellbookChange", id);
}

bool zphTSCtrl::pushTargetingMode(U8 mode, U8 check)
{
   // Both values are unsigned, so an upper bound is enough; a refused pair leaves the stack as it
   // was.
   if (mode > TargetingFree)
   {
      Con::errorf("zphTSCtrl::setTargetingMode() -- unknown targeting mode [%d].", mode);
      return false;
   }
   if (check > CheckOnMouseMove)
   {
      Con::errorf("zphTSCtrl::setTargetingMode() -- unknown targeting check method [%d].", check);
      return false;
   }
   // Mode 2 with check 1 is stored as 2 | 256 = 258; topMode masks out the 2 and topCheck shifts
   // down to the 1.
   mTargetingStack.push_back(U16(mode | (check << 8)));
   return true;
}

void zphTSCtrl::popTargetingMode()
{
   if (mTargetingStack.size() >= 2)
      mTargetingStack.pop_back();
}

U8 zphTSCtrl::getTargetingMode() const
{
   return topMode();
}

// ---- Script ------------------------------------------------------------------------------------------------

ConsoleMethod(zphTSCtrl, setSpellBook, void, 3, 3)
{
   // An object that isn't a spell book counts as null and so clears the book.
   object->setSpellBook(dynamic_cast<zphSpellBook*>(Sim::findObject(argv[2])));
}

ConsoleMethod(zphTSCtrl, pushTargetingMode, void, 3, 4)
{
   const U8 mode = U8(Platform::atoi(argv[2]));
   // Without the second argument the mode is checked every frame.
   const U8 check = argc > 3 ? U8(Platform::atoi(argv[3])) : U8(0);
   object->pushTargetingMode(mode, check);
}

ConsoleMethod(zphTSCtrl, popTargetingMode, void, 2, 2) { object->popTargetingMode(); }

ConsoleMethod(zphTSCtrl, getTargetingMode, S32, 2, 2) { return object->getTargetingMode(); }

ConsoleMethod(zphTSCtrl, getMouse3DVec, const char*, 2, 2) { return printVector(object->getMouse3DVec()); }

ConsoleMethod(zphTSCtrl, getMouse3DPos, const char*, 2, 2) { return printVector(object->getMouse3DPos()); }
