// The effects kit's progress bars. zphProgressBase is the one operation the GUI-controller
// effect drives a bar through (a fraction 0 .. 1); zphSpellCastBar shows a spell's casting
// progress over a background with a border, in a final colour once the cast is complete;
// zphStatusBar follows a shape's health (or energy) every frame and passes mouse presses to its
// parent, so a status box under it receives them.
#pragma once

#include "core/color.h"
#include "game/shapeBase.h"
#include "gui/core/guiControl.h"

class zphProgressBase
{
public:
   virtual ~zphProgressBase() = default;
   /// Stores the value clamped to 0 .. 1 (NaN stores 0).
   virtual void setProgress(F32 value);
   F32 getProgress() const { return mProgress; }

protected:
   explicit zphProgressBase(F32 progress) : mProgress(progress) {}
   F32 mProgress;
};

class zphSpellCastBar : public GuiControl, public zphProgressBase
{
   typedef GuiControl Parent;

public:
   zphSpellCastBar();
   DECLARE_CONOBJECT(zphSpellCastBar);
   static void registerFields();

   void onRender(Point2I offset, const RectI& updateRect) override;
   /// Marks the final colour as given once "fillColorFinal" is set; never cleared.
   void onFieldModified(const char* fieldName) override;

private:
   ColorF mBackgroundColor;
   ColorF mBorderColor;
   ColorF mFillColor;
   ColorF mFillColorFinal;
   bool mFinalColorGiven = false;
};

class zphStatusBar : public GuiControl, public zphProgressBase
{
   typedef GuiControl Parent;

public:
   zphStatusBar();
   DECLARE_CONOBJECT(zphStatusBar);
   static void registerFields();

   void onRender(Point2I offset, const RectI& updateRect) override;
   void onMouseDown(const GuiEvent& event) override;

   /// Follows the shape (null follows nothing); a deleted shape is dropped.
   void setShape(ShapeBase* shape) { mShape = shape; }

protected:
   ColorF mFillColor;
   SimObjectPtr<ShapeBase> mShape;
   bool mDisplayEnergy = false;
   bool mMonitorPlayer = false;
};
