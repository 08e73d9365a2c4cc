// The GUI datablocks' rows.
#include "zph/ce/zphGuiData.h"

// Each kind lists its script fields once as rows, and the base class walks that list to declare,
// send and read them.
IMPLEMENT_CO_DATABLOCK(zphGuiControllerData);
ConsoleDatablockType(zphGuiControllerData)
IMPLEMENT_CO_DATABLOCK(zphGuiTextData);
ConsoleDatablockType(zphGuiTextData)

zphParamRows zphGuiControllerData::rows()
{
   typedef zphGuiControllerData D;
   // Static because zphMakeRows returns only a pointer and a count; row order is also wire order,
   // and nothing in the stream names a field.
   static const zphParamField fields[] = {
      {"controlName", &TypeString, Offset(controlName, D), zphParamWire::Str, nullptr, 0},
      {"preservePosition", &TypeBool, Offset(preservePosition, D), zphParamWire::Flag, nullptr, 0},
      {"controllingClientOnly", &TypeBool, Offset(controllingClientOnly, D), zphParamWire::Flag, nullptr, 0},
   };
   return zphMakeRows(fields);
}

zphParamRows zphGuiTextData::rows()
{
   typedef zphGuiTextData D;
   static const zphParamField fields[] = {
      {"text", &TypeString, Offset(text, D), zphParamWire::Str, nullptr, 0},
      {"color", &TypeColorF, Offset(color, D), zphParamWire::Colour, nullptr, 0},
   };
   return zphMakeRows(fields);
}
