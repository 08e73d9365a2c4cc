/*
 * Registers the control with the console and exposes its finished flag to script.
 */
#include "gui/game/guiAviBitmapCtrl.h"

#include "console/consoleTypes.h"

IMPLEMENT_CONOBJECT(GuiAviBitmapCtrl);

void GuiAviBitmapCtrl::registerFields()
{
   Parent::registerFields();
   addGroup("Misc");
   addField("done", TypeBool, Offset(mDone, GuiAviBitmapCtrl));
   endGroup("Misc");
}
