// zphTSCtrl: the 3D view of a spell casting game. It draws the world as the game's own view does
// (the water reflection pass, the screen tints) except that its reflection pass draws no
// children: a HUD child drawn with the mirrored camera would put its labels in the wrong place
// and use up the floating texts of the frame before the real view draws them.
//
// Presses of either button on the view are let through to the key bindings. A stack of
// targeting modes (the low byte of an entry is the mode: 0 none, 1 the object under the cursor,
// 2 a free point; the high byte when to look: 0 every frame at the drawn cursor, 1 when the mouse
// moves) turns the mouse into a ray from the control camera, $pref::ZPH::targetSelectionRange
// long, cast by the kit's rollover or free-target ray cast. The first entry is never popped.
//
// It also tells script ("onSpellbookChange") when the player's spell book changes, and passes
// the wheel to script ("onMouseWheelUp" / "onMouseWheelDown").
#pragma once

#include "console/simObject.h"
#include "core/tickable.h"
#include "core/vector.h"
#include "game/gameTSCtrl.h"

class zphSpellBook;

class zphTSCtrl : public GameTSCtrl, public ITickable
{
   typedef GameTSCtrl Parent;

public:
   enum TargetingMode
   {
      TargetingNone = 0,
      TargetingRollover = 1,
      TargetingFree = 2,
   };
   enum CheckMethod
   {
      CheckEveryFrame = 0,
      CheckOnMouseMove = 1,
   };

   zphTSCtrl();
   DECLARE_CONOBJECT(zphTSCtrl);

   void onMouseDown(const GuiEvent& event) override;
   void onRightMouseDown(const GuiEvent& event) override;
   void onMouseMove(const GuiEvent& event) override;
   bool onMouseWheelUp(const GuiEvent& event) override;
   bool onMouseWheelDown(const GuiEvent& event) override;

   void processTick() override {}
   void interpolateBetweenTicks(F32) override {}
   /// The every-frame check at the drawn cursor.
   void advanceTime(F32 seconds) override;

   /// Stores the book and tells script when it differs from the one stored.
   void setSpellBook(zphSpellBook* book);
   /// Pushes (mode, check); false with the console error when either is unknown.
   bool pushTargetingMode(U8 mode, U8 check);
   void popTargetingMode();
   U8 getTargetingMode() const;
   const Point3F& getMouse3DVec() const { return mMouse3DVec; }
   const Point3F& getMouse3DPos() const { return mMouse3DPos; }

   /// Turns the screen point into the targeting ray and casts it for the mode.
   void updateTargeting(const Point2I& point, U8 mode);

protected:
   bool reflectionDrawsChildren() const override { return false; }

private:
   U8 topMode() const { return mTargetingStack.empty() ? 0 : U8(mTargetingStack.last() & 0xFF); }
   U8 topCheck() const { return mTargetingStack.empty() ? 0 : U8(mTargetingStack.last() >> 8); }

   SimObjectPtr<zphSpellBook> mSpellBook;
   Vector<U16> mTargetingStack;
   Point3F mMouse3DVec = Point3F(0.0f, 0.0f, 0.0f);
   Point3F mMouse3DPos = Point3F(0.0f, 0.0f, 0.0f);
};
