// The script methods of sets and groups.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/platform.h"
#include "platform/platformMutex.h"

ConsoleMethod(SimSet, listObjects, void, 2, 2)
{
   object->listObjects();
}

// The script's own arguments start at argv[2]. A name that finds nothing is reported, and the
// remaining ones are still added.
ConsoleMethod(SimSet, add, void, 3, 0)
{
   for (S32 i = 2; i < argc; i++)
   {
      if (SimObject* member = Sim::findObject(argv[i]))
         object->addObject(member);
      else
         Con::printf("Set::add: Object \"%s\" doesn't exist", argv[i]);
   }
}

ConsoleMethod(SimSet, remove, void, 3, 0)
{
   for (S32 i = 2; i < argc; i++)
   {
      SimObject* member = Sim::findObject(argv[i]);
      // An unknown object and one outside the set get the same message.
      if (member && object->isMember(member))
         object->removeObject(member);
      else
         Con::printf("Set::remove: Object \"%s\" does not exist in set", argv[i]);
   }
}

ConsoleMethod(SimSet, clear, void, 2, 2)
{
   // Held over the whole loop, while removeObject locks the same mutex again, so the mutex must
   // let its holder relock it. The virtual call makes a group unlink its members properly, and
   // they are not deleted.
   MutexHandle lock(object->mutex());
   while (!object->empty())
      object->removeObject(object->first());
}

namespace
{
// Does nothing, without a message, unless both names find an object.
void reorderChildren(SimSet* set, const char* objectName, const char* beforeName)
{
   SimObject* child = Sim::findObject(objectName);
   SimObject* before = Sim::findObject(beforeName);
   if (child && before)
      set->reorderChild(child, before);
}
} // namespace

ConsoleMethod(SimSet, reorderChild, void, 4, 4)
{
   reorderChildren(object, argv[2], argv[3]);
}

ConsoleMethod(SimSet, reorder, void, 4, 4)
{
   reorderChildren(object, argv[2], argv[3]);
}

S32 SimSet::getObjectId(S32 index) const
{
   // The sign is tested before the cast, as U32(-1) would be 4294967295. With three members, 0 to
   // 2 are valid.
   if (index < 0 || U32(index) >= size())
   {
      Con::printf("Set::getObject index out of range.");
      return -1;
   }
   return S32(at(U32(index))->getId());
}

S32 SimSet::scriptGetCount(SimObject* object, S32, const char**)
{
   // The cast relies on the registration under "SimSet" below, which ties the callback to sets.
   return S32(static_cast<SimSet*>(object)->size());
}

S32 SimSet::scriptGetObject(SimObject* object, S32, const char** argv)
{
   return static_cast<SimSet*>(object)->getObjectId(Platform::atoi(argv[2]));
}

namespace
{
ConsoleFunctionRegistration gSimSetGetCount("SimSet", "getCount", &SimSet::scriptGetCount, "", 2, 2);
ConsoleFunctionRegistration gSimSetGetObject("SimSet", "getObject", &SimSet::scriptGetObject, "", 3, 3);
} // namespace

ConsoleMethod(SimSet, isMember, bool, 3, 3)
{
   SimObject* member = Sim::findObject(argv[2]);
   if (!member)
   {
      Con::printf("SimSet::isMember: %s is not an object.", argv[2]);
      return false;
   }
   return object->isMember(member);
}

ConsoleMethod(SimSet, bringToFront, void, 3, 3)
{
   SimObject* member = Sim::findObject(argv[2]);
   // The front is index 0. A member already there is passed as both arguments, which reorderChild
   // accepts without a change.
   if (member && object->isMember(member))
      object->reorderChild(member, object->first());
}

ConsoleMethod(SimSet, pushToBack, void, 3, 3)
{
   if (SimObject* member = Sim::findObject(argv[2]))
      object->reorderChild(member, nullptr);
}

ConsoleMethod(SimGroup, findObjectByInternalName, S32, 3, 4)
{
   const bool searchChildren = argc > 3 && Platform::atob(argv[3]);
   // The name is interned because the search compares pointers. A result of 0 means that nothing
   // was found.
   SimObject* found = object->findObjectByInternalName(StringTable->insert(argv[2]), searchChildren);
   return found ? S32(found->getId()) : 0;
}
