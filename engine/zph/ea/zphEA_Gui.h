// zphEA_GuiController: a client-side adapter that shows a named GUI control while the effect
// runs, centres it over the effect's place as the first 3D view above it sees it (unless the
// datablock keeps the control's own position) and sets its value to the effect's progress,
// life elapsed / lifetime, as "%g" text. The control is reached only by its name; it and the
// view are held as object pointers and looked at again after every call that can run script.
#pragma once

#include "gui/core/guiControl.h"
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
