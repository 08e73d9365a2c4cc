// Console functions over the Sim manager: finding objects and scheduling script calls.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simDatablock.h"
#include "console/simEvents.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/platform.h"

namespace Sim
{
SimTime parseScriptDelay(const char* text)
{
   const F64 delay = Platform::atof(text);
   if (!(delay == delay))
      return 0;
   if (delay >= 2147483647.0)
      return SimTime(S32_MAX);
   if (delay <= -2147483648.0)
      return SimTime(S32_MIN);
   return SimTime(S32(delay));
}
} // namespace Sim

ConsoleFunction(nameToID, S32, 2, 2)
{
   SimObject* object = Sim::findObject(argv[1]);
   return object ? S32(object->getId()) : -1;
}

ConsoleFunction(isObject, bool, 2, 2)
{
   if (!*argv[1] || Platform::strcmp(argv[1], "0") == 0)
      return false;
   return Sim::findObject(argv[1]) != nullptr;
}

ConsoleFunction(schedule, S32, 4, 0)
{
   SimObject* object = Sim::findObject(argv[2]);
   if (!object)
   {
      if (argv[2][0] != '0')
         return 0;
      object = Sim::getRootGroup();
   }
   SimConsoleEvent* event = new SimConsoleEvent(argc - 3, argv + 3, false);
   return S32(Sim::postEvent(object, event, Sim::getCurrentTime() + Sim::parseScriptDelay(argv[1])));
}

ConsoleFunction(cancel, void, 2, 2)
{
   Sim::cancelEvent(U32(Platform::atoi(argv[1])));
}

ConsoleFunction(isEventPending, bool, 2, 2)
{
   return Sim::isEventPending(U32(Platform::atoi(argv[1])));
}

ConsoleFunction(getEventTimeLeft, S32, 2, 2)
{
   return Sim::getEventTimeLeft(U32(Platform::atoi(argv[1])));
}

ConsoleFunction(getScheduleDuration, S32, 2, 2)
{
   return Sim::getScheduleDuration(U32(Platform::atoi(argv[1])));
}

ConsoleFunction(getTimeSinceStart, S32, 2, 2)
{
   return Sim::getTimeSinceStart(U32(Platform::atoi(argv[1])));
}

ConsoleFunction(deleteDataBlocks, void, 1, 1)
{
   SimGroup* group = Sim::getDataBlockGroup();
   if (!group)
      return;
   // Datablocks that others use go after them: passes until one deletes nothing. Deleting a
   // datablock may run code that deletes others: the index is checked afresh.
   for (bool deleted = true; deleted;)
   {
      deleted = false;
      for (U32 i = group->size(); i-- > 0;)
         if (i < group->size())
         {
            SimDataBlock* dataBlock = dynamic_cast<SimDataBlock*>(group->at(i));
            if (dataBlock && !dataBlock->findUser())
            {
               dataBlock->deleteObject();
               deleted = true;
            }
         }
   }
   // What objects still use stays, each with its error, and so do the ids after them.
   for (U32 i = group->size(); i-- > 0;)
      if (i < group->size())
         if (SimDataBlock* dataBlock = dynamic_cast<SimDataBlock*>(group->at(i)))
            dataBlock->deleteUnlessUsed();
   if (group->size() == 0)
      Sim::resetDataBlockIds();
}
