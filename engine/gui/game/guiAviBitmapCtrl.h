// GuiAviBitmapCtrl: a placeholder for a movie control that has no playback here. It draws as a
// plain control and reports itself finished: its "done" field is true from the start.
#pragma once

#include "gui/core/guiControl.h"

class GuiAviBitmapCtrl : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiAviBitmapCtrl);
   static void registerFields();

protected:
   bool mDone = true; ///< reached by script through the "done" field only
};
