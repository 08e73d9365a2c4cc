// The registration list of console functions and methods, running one namespace entry, and the
// function form of Con::execute.
#include "console/consoleFunctions.h"
#include "console/codeBlock.h"
#include "console/console.h"
#include "console/floatText.h"
#include "console/functionByAddress.h"
#include "console/numberCallback.h"
#include "console/simManager.h"
#include "console/stringStack.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"

#include <cstdarg>

ConsoleFunctionRegistration* ConsoleFunctionRegistration::smFirst = nullptr;

void ConsoleFunctionRegistration::registerAll()
{
   for (ConsoleFunctionRegistration* walk = smFirst; walk; walk = walk->mNext)
      walk->mEnter(*walk);
}

namespace Con
{
const char* getReturnCopy(const char* text, U32 len)
{
   char* copy = getReturnBuffer(len + 1);
   Platform::memcpy(copy, text, len);
   copy[len] = 0;
   return copy;
}
} // namespace Con

namespace
{
/// Numbers become script text with "%d" and "%g", in a return buffer of 32 bytes, the room
/// every S32 and every "%g" of an F32 fits in.
const U32 NumberTextSize = 32;

const char* intText(S32 value)
{
   char* text = Con::getReturnBuffer(NumberTextSize);
   Platform::sprintf(text, NumberTextSize, "%d", value);
   return text;
}

const char* floatText(F32 value)
{
   char* text = Con::getReturnBuffer(NumberTextSize);
   FloatText::format(F64(value), text);
   return text;
}
} // namespace

const char* Namespace::Entry::execute(S32 argc, const char** argv, ScriptEvalState* state)
{
   // A script function runs its code block from the function's offset in a new frame; one
   // declared without a body yields "".
   if (mType == ScriptFunctionType)
      return mFunctionOffset && mCode ? mCode->execFunction(this, U32(argc), argv) : "";

   if ((mMinArgs && argc < mMinArgs) || (mMaxArgs && argc > mMaxArgs))
   {
      Con::warnf(ConsoleLogEntry::Script, "%s::%s - wrong number of arguments.",
                 mNamespace && mNamespace->mName ? mNamespace->mName : "", mFunctionName);
      Con::warnf(ConsoleLogEntry::Script, "usage: %s", mUsage ? mUsage : "");
      return "";
   }

   SimObject* const object = state->thisObject;
   switch (mType)
   {
   case StringCallbackType:
   {
      const char* result = cb.mStringCallbackFunc(object, argc, argv);
      return result ? result : "";
   }
   case IntCallbackType:
      return intText(cb.mIntCallbackFunc(object, argc, argv));
   case FloatCallbackType:
      return floatText(cb.mFloatCallbackFunc(object, argc, argv));
   case VoidCallbackType:
      cb.mVoidCallbackFunc(object, argc, argv);
      return "";
   case BoolCallbackType:
      return intText(cb.mBoolCallbackFunc(object, argc, argv) ? 1 : 0);
   default:
      return "";
   }
}

FunctionByAddress::Slot FunctionByAddress::gSlots[1 << FunctionByAddress::SlotBits];

namespace Con
{
/// Most argument pointers executef packs for a function call, the name included.
const S32 MaxExecutefArgs = 128;

const char* execute(S32 argc, const char* argv[])
{
   if (argc < 1 || !Namespace::global())
      return "";
   // Script runs on the main thread only: other threads hand the call over and wait.
   if (!isMainThread())
      return Sim::executeOnMainThread(argc, argv);
   Namespace::Entry* entry = FunctionByAddress::find(Namespace::global(), argv[0]);
   if (!entry)
   {
      warnf(ConsoleLogEntry::Script, "%s: Unknown command.", argv[0]);
      return "";
   }
   return entry->execute(argc, argv, &gEvalState);
}

const char* executef(S32 argc, ...)
{
   if (argc < 1 || argc > MaxExecutefArgs)
   {
      errorf(ConsoleLogEntry::Script, "Con::executef - %d arguments; 1 to %d are allowed.", argc, MaxExecutefArgs);
      return "";
   }
   const char* argv[MaxExecutefArgs];
   va_list args;
   va_start(args, argc);
   for (S32 i = 0; i < argc; i++)
      argv[i] = va_arg(args, const char*);
   va_end(args);
   return executefArgv(argc, argv, argc);
}

const char* executefArgv(S32 argc, const char** argv, S32 count)
{
   if (argc < 1 || argc > count)
   {
      errorf(ConsoleLogEntry::Script, "Con::executef - %d arguments for %d texts.", argc, count);
      return "";
   }
   // A script function with a body, the common callback, runs at once; any other call goes
   // the way execute says what it does.
   Namespace* const global = Namespace::global();
   if (global && isMainThread())
   {
      const Namespace::Entry* const entry = FunctionByAddress::find(global, argv[0]);
      if (entry && entry->isScriptWithBody())
         return entry->mCode->execFunction(entry, U32(argc), argv);
   }
   return execute(argc, argv);
}

NumberCallback::NumberCallback(const char* name) : mName(StringTable->insert(name)) {}

const char* NumberCallback::call(S32 number)
{
   const S32 sequence = Namespace::getCacheSequence();
   if (mSequence != sequence)
   {
      Namespace::Entry* const entry =
         Namespace::global() ? Namespace::findGlobalFunction(mName, U32(Platform::strlen(mName))) : nullptr;
      mEntry = entry && entry->isScriptWithBody() ? entry : nullptr;
      mSequence = sequence;
   }
   if (!mEntry || gEvalState.traceOn || !isMainThread())
      return executef(2, mName, getIntArg(number));
   return mEntry->mCode->execFunctionWithNumber(mEntry, number);
}
} // namespace Con
