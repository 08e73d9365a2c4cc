// The hostile server program's second addition: writes any number into a datablock's enumerated
// field, as a crafted server would send it. Script can only name the values of the field's table,
// so this is how a test makes the server send a zodiac blend of 3, a plane facing of 7 or a box
// alignment of 9.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/consoleObject.h"
#include "console/consoleTypes.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "core/stringTable.h"
#include "platform/platform.h"

ConsoleFunction(craftEnumField, void, 4, 4)
{
   SimObject* object = Sim::findObject(argv[1]);
   const AbstractClassRep::Field* field = object ? object->findField(StringTable->insert(argv[2])) : nullptr;
   if (!field || field->type != TypeEnum || field->elementCount != 1)
   {
      Con::errorf("craftEnumField() -- no enumerated field [%s] on [%s].", argv[2], argv[1]);
      return;
   }
   *reinterpret_cast<S32*>(reinterpret_cast<U8*>(static_cast<ConsoleObject*>(object)) + field->offset) =
      Platform::atoi(argv[3]);
}
