// The script methods that every simulation object answers.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simDatablock.h"
#include "console/simEvents.h"
#include "console/simFieldDictionary.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/platform.h"

// Turns script calls on an object into calls on the C++ object behind it; most bodies only convert
// arguments and results. A script's own arguments start at argv[2], since argv[1] carries the
// object's id, and the limits in each declaration count those two leading entries. Absent values
// become something a script can hold: "" for a missing name, -1 for a missing group, 0 for a
// missing field dictionary. Deletion and scheduling do more than forward: the first treats
// datablocks apart, the second builds an event for later.
ConsoleMethod(SimObject, save, bool, 3, 5)
{
   const bool selectedOnly = argc > 3 && Platform::atob(argv[3]);
   const bool leaveOutDeleteLine = argc > 4 ? Platform::atob(argv[4]) : true;
   return object->save(argv[2], selectedOnly, leaveOutDeleteLine);
}

ConsoleMethod(SimObject, setName, void, 3, 3)
{
   object->assignName(argv[2]);
}

ConsoleMethod(SimObject, getName, const char*, 2, 2)
{
   return object->getName() ? object->getName() : "";
}

ConsoleMethod(SimObject, getClassName, const char*, 2, 2)
{
   return object->getClassName();
}

ConsoleMethod(SimObject, getFieldValue, const char*, 3, 3)
{
   return object->getDataField(StringTable->insert(argv[2]), nullptr);
}

ConsoleMethod(SimObject, setFieldValue, bool, 4, 4)
{
   object->setDataField(StringTable->insert(argv[2]), nullptr, argv[3]);
   return true;
}

ConsoleMethod(SimObject, setInternalName, void, 3, 3)
{
   object->setInternalName(argv[2]);
}

ConsoleMethod(SimObject, getInternalName, const char*, 2, 2)
{
   return object->getInternalName() ? object->getInternalName() : "";
}

ConsoleMethod(SimObject, dumpClassHierarchy, void, 2, 2)
{
   object->dumpClassHierarchy();
}

ConsoleMethod(SimObject, isMemberOfClass, bool, 3, 3)
{
   // Starts at the object's own class, so that name matches too, and climbs until a class has no
   // parent. Case is ignored.
   for (AbstractClassRep* rep = object->getClassRep(); rep; rep = rep->getParentClass())
      if (Platform::stricmp(rep->getClassName(), argv[2]) == 0)
         return true;
   return false;
}

ConsoleMethod(SimObject, getId, S32, 2, 2)
{
   return S32(object->getId());
}

ConsoleMethod(SimObject, getGroup, S32, 2, 2)
{
   return object->getGroup() ? S32(object->getGroup()->getId()) : -1;
}

ConsoleMethod(SimObject, delete, void, 2, 2)
{
   if (SimDataBlock* dataBlock = dynamic_cast<SimDataBlock*>(object))
      dataBlock->deleteUnlessUsed();
   else
      object->deleteObject();
}

ConsoleMethod(SimObject, schedule, S32, 4, 0)
{
   // (method, object id, arguments...) for the call on the object.
   const S32 count = argc - 2;
   // With (1000, "fire", a, b) argc is 6, count is 4 and callArgv becomes fire, id, a, b. The
   // minimum of 4 entries guarantees slots 0 and 1 even when no arguments follow the method name.
   const char** callArgv = static_cast<const char**>(Memory::malloc(sizeof(const char*) * size_t(count)));
   callArgv[0] = argv[3];
   callArgv[1] = argv[1];
   for (S32 i = 2; i < count; i++)
      callArgv[i] = argv[i + 2];
   SimConsoleEvent* event = new SimConsoleEvent(count, callArgv, true);
   // Releases the pointer array only; the strings it points at came with argv.
   Memory::free(callArgv);
   return S32(Sim::postEvent(object, event, Sim::getCurrentTime() + Sim::parseScriptDelay(argv[2])));
}

ConsoleMethod(SimObject, getDynamicFieldCount, S32, 2, 2)
{
   return object->getFieldDictionary() ? S32(object->getFieldDictionary()->getCount()) : 0;
}

ConsoleMethod(SimObject, getDynamicField, const char*, 3, 3)
{
   const S32 index = Platform::atoi(argv[2]);
   const SimFieldDictionary* fields = object->getFieldDictionary();
   // The sign is checked before the cast, as -1 would turn into 4294967295.
   const SimFieldDictionary::Entry* entry = fields && index >= 0 ? fields->getEntry(U32(index)) : nullptr;
   if (!entry)
   {
      Con::warnf("Invalid dynamic field index passed to SimObject::getDynamicField!");
      return "";
   }
   const U32 size = 256;
   char* text = Con::getReturnBuffer(size);
   Platform::sprintf(text, size, "%s\t%s", entry->slotName, entry->text());
   return text;
}

ConsoleMethod(SimObject, dump, void, 2, 2)
{
   object->dump();
}

ConsoleMethod(SimObject, getType, S32, 2, 2)
{
   return S32(object->getType());
}

ConsoleMethod(SimObject, isMethod, bool, 3, 3)
{
   return object->isMethod(argv[2]);
}

ConsoleMethod(SimObject, isChildOfGroup, bool, 3, 3)
{
   // An id that finds nothing and the id of an object that is no group both give a null group, and
   // so false.
   SimGroup* group = dynamic_cast<SimGroup*>(Sim::findObject(SimObjectId(Platform::atoi(argv[2]))));
   return group && object->isChildOfGroup(group);
}
