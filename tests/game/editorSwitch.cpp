// The test build's stand-in for the world editor waking and sleeping, which the game itself
// lacks: testSetEditorActive(active) tells every object below the root group that the editor
// woke (or sleeps) and sets the editor-active flag, as the editor does.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/platform.h"
#include "sim/missionEditor.h"

ConsoleFunction(testSetEditorActive, void, 2, 2)
{
   const bool active = Platform::atob(argv[1]);
   for (SimSetIterator object(Sim::getRootGroup()); *object; ++object)
      active ? (*object)->onEditorEnable() : (*object)->onEditorDisable();
   gMissionEditorActive = active;
}
