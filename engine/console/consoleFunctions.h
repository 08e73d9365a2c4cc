// Console functions: how compiled code offers functions and methods to script. Every
// ConsoleFunction or ConsoleMethod below a file's includes defines one static
// ConsoleFunctionRegistration record, built before main runs and linked into one global list;
// Con::init enters every record into its namespace (registerAll), so a later registration of a
// name replaces an earlier one.
//
// A callback has one of five result kinds (text, S32, F32, none, bool) and receives every value
// as text: argv[0] is the function name, for methods argv[1] is the object's id, the script's
// arguments follow. Counts include the name (and the object): a function of one argument has
// minimum and maximum 2; 0 means no limit. A wrong count never reaches the callback: the call
// prints two warnings and yields "". A text result must outlive the call: a constant, an
// argument, or room from Con::getReturnBuffer.
//
//    ConsoleFunction(strlen, S32, 2, 2)
//    {
//       return S32(Platform::strlen(argv[1]));
//    }
//
//    ConsoleMethod(SimObject, getId, S32, 2, 2)   // 'object' is the SimObject*
//    {
//       return object->getId();
//    }
#pragma once

#include "console/console.h"
#include "console/namespace.h"
#include "platform/types.h"

namespace Con
{
/// Makes or replaces the entry of that name (interned without case) in the namespace of nsName
/// (the global namespace for null); cb is a callback of one of the five kinds.
template <class Callback>
void addCommand(const char* nsName, const char* name, Callback cb, const char* usage, S32 minArgs, S32 maxArgs)
{
   lookupNamespace(nsName)->addCommand(StringTable->insert(name), cb, usage, minArgs, maxArgs);
}
} // namespace Con

class ConsoleFunctionRegistration
{
public:
   /// nsName is the class name of a method and null for a global function; cb is a callback of
   /// one of the five kinds. Every text must live as long as the program (literals).
   template <class Callback>
   ConsoleFunctionRegistration(const char* nsName, const char* name, Callback cb, const char* usage, S32 minArgs,
                               S32 maxArgs)
      : mEnter(&enter<Callback>), mCallback(reinterpret_cast<AnyCallback>(cb)), mMinArgs(minArgs),
        mMaxArgs(maxArgs), mUsage(usage), mName(name), mNamespaceName(nsName), mNext(smFirst)
   {
      smFirst = this;
   }
   ConsoleFunctionRegistration(const ConsoleFunctionRegistration&) = delete;
   ConsoleFunctionRegistration& operator=(const ConsoleFunctionRegistration&) = delete;

   /// Enters every record into its namespace, from the last constructed to the first. Run by
   /// Con::init; running it again re-enters the same records.
   static void registerAll();

private:
   /// The callback with its kind erased; enter casts it back to the type it was given as.
   typedef void (*AnyCallback)();

   template <class Callback> static void enter(const ConsoleFunctionRegistration& record)
   {
      Con::addCommand(record.mNamespaceName, record.mName, reinterpret_cast<Callback>(record.mCallback),
                      record.mUsage, record.mMinArgs, record.mMaxArgs);
   }

   void (*mEnter)(const ConsoleFunctionRegistration&);
   AnyCallback mCallback;
   S32 mMinArgs;
   S32 mMaxArgs;
   const char* mUsage;
   const char* mName;
   const char* mNamespaceName;
   ConsoleFunctionRegistration* mNext;

   /// Head of the global list: the record constructed last. Zero before any constructor runs,
   /// so records in any translation unit may link themselves during static initialisation.
   static ConsoleFunctionRegistration* smFirst;
};

namespace Con
{
/// A copy of the first len bytes of text, terminated, in a return buffer: the usual form of a
/// console function's text result.
const char* getReturnCopy(const char* text, U32 len);
} // namespace Con

/// A global console function; the body follows the macro and sees argc and argv. Every
/// registration carries the empty usage text.
#define ConsoleFunction(name, returnType, minArgs, maxArgs)                                            \
   static returnType cf_##name(SimObject*, S32, const char** argv);                                   \
   static ConsoleFunctionRegistration gConsoleFunction_##name(nullptr, #name, cf_##name, "", minArgs, \
                                                              maxArgs);                               \
   static returnType cf_##name(SimObject*, S32 argc, const char** argv)

/// A console method of className (a class derived from SimObject, complete where the macro is
/// used); the body sees object (className*), argc and argv.
#define ConsoleMethod(className, name, returnType, minArgs, maxArgs)                                        \
   static returnType cm_##className##_##name(className* object, S32 argc, const char** argv);               \
   static returnType cm_##className##_##name##_caller(SimObject* object, S32 argc, const char** argv)       \
   {                                                                                                        \
      return cm_##className##_##name(static_cast<className*>(object), argc, argv);                         \
   }                                                                                                        \
   static ConsoleFunctionRegistration gConsoleMethod_##className##_##name(                                  \
      #className, #name, cm_##className##_##name##_caller, "", minArgs, maxArgs);                           \
   static returnType cm_##className##_##name(className* object, S32 argc, const char** argv)
