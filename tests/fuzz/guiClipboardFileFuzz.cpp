// Feeds arbitrary text to the GUI editor's clipboard load, as a clipboard file would give it:
// only declarations may run, and only a "guiClipboard" set the text made is taken into the
// edited root. A canary function defined here must never run; what the text made is deleted
// after each input.
#include "console/namespace.h"
#include "console/simSet.h"
#include "gui/editor/guiEditCtrl.h"
#include "../consoleStart.h"
#include <string>

namespace
{
void canary(SimObject*, S32, const char**) { __builtin_trap(); }

GuiEditCtrl* makeEditor()
{
   startSim();
   Namespace::global()->addCommand(StringTable->insert("fuzzCanary"), canary, "", 1, 0);
   Con::evaluate("new GuiControlProfile(GuiDefaultProfile);"
                 "new GuiControl(FuzzRoot) { extent = \"640 480\"; };"
                 "new GuiEditCtrl(FuzzEditor) { extent = \"640 480\"; };"
                 "FuzzEditor.setRoot(FuzzRoot);",
                 false, nullptr);
   GuiEditCtrl* editor = nullptr;
   Sim::findObject("FuzzEditor", editor);
   return editor;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   static GuiEditCtrl* editor = makeEditor();
   const std::string text(reinterpret_cast<const char*>(data), size);
   const SimObjectId firstNew = Sim::peekNextObjectId();
   editor->loadSelectionText(text.c_str());
   editor->clearSelection();
   for (SimObjectId id = firstNew; id < Sim::peekNextObjectId(); id++)
      if (SimObject* made = Sim::findObject(id))
         made->deleteObject();
   return 0;
}
