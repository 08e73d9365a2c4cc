// The method form of Con::execute: calls a script or console method on an object, with the
// object as the evaluation's this-object and its id as argument 1. It runs on the calling
// thread (no marshalling), and the object stays in memory for the call even if the call
// deletes it.
#include "console/console.h"
#include "console/functionByAddress.h"
#include "console/namespace.h"
#include "console/simObject.h"
#include "console/stringStack.h"
#include "console/variableDictionary.h"
#include <cstdarg>
#include <cstring>

namespace Con
{
const char* execute(SimObject* object, S32 argc, const char* argv[])
{
   if (argc < 2 || !object)
      return "";
   Namespace* const ns = object->getNamespace();
   if (!ns)
   {
      warnf(ConsoleLogEntry::Script, "Con::execute - %d has no namespace: %s", S32(object->getId()), argv[0]);
      return "";
   }
   char idText[StringStack::NumberRoom];
   StringStack::formatInt(idText, S32(object->getId()));
   argv[1] = idText;

   // The kept answers are the main thread's.
   Namespace::Entry* const entry =
      isMainThread() ? FunctionByAddress::find(ns, argv[0]) : ns->findFunction(argv[0], U32(std::strlen(argv[0])));
   if (!entry)
      return "";

   SimObjectUse use(object);
   SimObject* const savedThis = gEvalState.thisObject;
   gEvalState.thisObject = object;
   const char* result = entry->execute(argc, argv, &gEvalState);
   gEvalState.thisObject = savedThis;
   return result;
}

const char* executef(SimObject* object, S32 argc, ...)
{
   // The method name, the id slot and at most 127 arguments.
   const S32 MaxArgs = 127;
   if (argc < 1 || argc > MaxArgs)
   {
      errorf(ConsoleLogEntry::Script, "Con::executef - %d arguments; 1 to %d are allowed.", argc, MaxArgs);
      return "";
   }
   const char* argv[MaxArgs + 1];
   va_list args;
   va_start(args, argc);
   argv[0] = va_arg(args, const char*);
   argv[1] = argv[0];
   for (S32 i = 1; i < argc; i++)
      argv[i + 1] = va_arg(args, const char*);
   va_end(args);
   return execute(object, argc + 1, argv);
}

const char* executefArgv(SimObject* object, S32 argc, const char** argv, S32 count)
{
   // The method name, the id slot and at most 127 arguments.
   const S32 MaxArgs = 127;
   if (argc < 1 || argc > count || argc > MaxArgs)
   {
      errorf(ConsoleLogEntry::Script, "Con::executef - %d arguments for %d texts.", argc, count);
      return "";
   }
   const char* withSlot[MaxArgs + 1];
   withSlot[0] = argv[0];
   withSlot[1] = argv[0];
   for (S32 i = 1; i < argc; i++)
      withSlot[i + 1] = argv[i];
   return execute(object, argc + 1, withSlot);
}
} // namespace Con
