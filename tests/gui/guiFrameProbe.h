// A control of the GUI tests' own that notes each frame call it gets: its name is appended to
// $preRendered by onPreRender and to $rendered by onRender. With the dynamic field deleteIn set
// to "preRender" or "render" it deletes itself in that call, as a control may from its own
// callback.
#pragma once

#include "console/console.h"
#include "core/stringTable.h"
#include "gui/core/guiControl.h"
#include "platform/platform.h"

#include <string>

class GuiFrameProbe : public GuiControl
{
   typedef GuiControl Parent;

public:
   DECLARE_CONOBJECT(GuiFrameProbe);
   void onPreRender() override { note("$preRendered", "preRender"); }
   void onRender(Point2I, const RectI&) override { note("$rendered", "render"); }

private:
   void note(const char* variable, const char* call)
   {
      const std::string notes = std::string(Con::getVariable(variable)) + getName() + " ";
      Con::setVariable(variable, notes.c_str());
      if (Platform::strcmp(getDataField(StringTable->insert("deleteIn"), nullptr), call) == 0)
         deleteObject();
   }
};
