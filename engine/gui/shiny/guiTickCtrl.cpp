/*
 * Lets script switch a control's ticking; setProcessTicks without an argument turns it on.
 */
#include "gui/shiny/guiTickCtrl.h"

#include "console/consoleFunctions.h"
#include "platform/platform.h"

IMPLEMENT_CONOBJECT(GuiTickCtrl);

ConsoleMethod(GuiTickCtrl, setProcessTicks, void, 2, 3)
{
   object->setProcessTicks(argc < 3 || Platform::atob(argv[2]));
}
