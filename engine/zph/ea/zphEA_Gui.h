// The client-side adapters that reach into the GUI.
//
// zphEA_GuiController shows a named GUI control while the effect runs, centres it over the
// effect's place as the first 3D view above it sees it (unless the datablock keeps the control's
// own position) and sets its value to the effect's progress, life elapsed / lifetime: a kit
// progress bar takes the fraction, any other control "%g" text. The control is reached only by
// its name; it and the view are held as object pointers and looked at again after every call
// that can run script.
//
// zphEA_GuiText puts a line of text at the effect's place for each update through the kit's text
// overlay (zphGuiTextHud), which copies it for the frame: the datablock's text, or, for the text
// "#shapeName" in any letter case, the name of the shape the position follows (nothing for a
// shape without one). A fading effect's text takes the fade as its alpha.
#pragma once

#include "gui/core/guiControl.h"
#include "game/shapeBase.h"
#include "gui/core/guiTSControl.h"
#include "zph/ce/zphGuiData.h"
#include "zph/ea/zphEA_Adapter.h"

class zphEA_GuiController : public zphEA_Adapter<zphGuiControllerData>
{
public:
   DECLARE_CONOBJECT(zphEA_GuiController);
   bool ea_start() override;
   bool ea_update(F32 step) override;
   void ea_finish(bool stoppedEarly) override;
   /// The position that centres a control of that extent on the point, halves in integers.
   static Point2I centredAt(const Point3F& point, const Point2I& extent);

private:
   SimObjectPtr<GuiControl> mControl;
   SimObjectPtr<GuiTSCtrl> mView;
};

typedef zphEA_Desc<zphGuiControllerData, zphEA_GuiController, zphEA_Stop::InfiniteLife, zphEA_Side::Never,
                   zphEA_Side::Always, true>
   zphEA_GuiControllerDesc;

class zphEA_GuiText : public zphEA_Adapter<zphGuiTextData>
{
public:
   DECLARE_CONOBJECT(zphEA_GuiText);
   bool ea_start() override;
   bool ea_update(F32 step) override;

private:
   /// The shape the position constraint follows, when it is one.
   ShapeBase* getNamedShape() const;

   ColorF mColor = ColorF(1, 1, 1, 1);
   bool mShowsShapeName = false;
};

typedef zphEA_Desc<zphGuiTextData, zphEA_GuiText, zphEA_Stop::InfiniteLife, zphEA_Side::Never, zphEA_Side::Always,
                   true>
   zphEA_GuiTextDesc;
