// The constituent effects that show something in the client's GUI: a named control driven by
// the effect (zphGuiControllerData: shown while it runs, placed over the effect's position
// unless it keeps its own, its value the effect's progress) and a text shown over the effect
// by the kit's text display (zphGuiTextData).
#pragma once

#include "core/color.h"
#include "zph/ce/zphParamData.h"

struct zphGuiControllerFields
{
   StringTableEntry controlName = StringTable->insert("");
   bool preservePosition = false;
   bool controllingClientOnly = false;
};

class zphGuiControllerData : public zphParamData, public zphGuiControllerFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphGuiControllerData, zphGuiControllerFields)
};
DefineConsoleType(TypezphGuiControllerDataPtr)

struct zphGuiTextFields
{
   StringTableEntry text = StringTable->insert("");
   ColorF color = ColorF(1, 1, 1, 1);
};

class zphGuiTextData : public zphParamData, public zphGuiTextFields
{
   typedef zphParamData Parent;
   ZPH_PARAM_KIND(zphGuiTextData, zphGuiTextFields)
};
DefineConsoleType(TypezphGuiTextDataPtr)
