// Console functions on output and the console itself: printing, the log mode, tracing, the
// log buffer and the call-frame backtrace.
#include "console/consoleFunctions.h"
#include "console/console.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "platform/platform.h"

namespace
{
/// Arguments 1 to argc-1 joined without separator, in a return buffer.
const char* joinArguments(S32 argc, const char** argv)
{
   U32 len = 0;
   for (S32 i = 1; i < argc; i++)
      len += U32(Platform::strlen(argv[i]));
   char* text = Con::getReturnBuffer(len + 1);
   char* out = text;
   for (S32 i = 1; i < argc; i++)
   {
      const size_t partLen = Platform::strlen(argv[i]);
      Platform::memcpy(out, argv[i], partLen);
      out += partLen;
   }
   *out = 0;
   return text;
}
} // namespace

ConsoleFunction(echo, void, 2, 0)
{
   Con::printf("%s", joinArguments(argc, argv));
}

ConsoleFunction(warn, void, 2, 0)
{
   Con::warnf(ConsoleLogEntry::General, "%s", joinArguments(argc, argv));
}

ConsoleFunction(error, void, 2, 0)
{
   Con::errorf(ConsoleLogEntry::General, "%s", joinArguments(argc, argv));
}

ConsoleFunction(setLogMode, void, 2, 2)
{
   Con::setLogMode(Platform::atoi(argv[1]));
}

ConsoleFunction(trace, void, 2, 2)
{
   gEvalState.traceOn = Platform::atob(argv[1]);
   Con::printf("Console trace is %s", gEvalState.traceOn ? "on." : "off.");
}

ConsoleFunction(cls, void, 1, 1)
{
   Con::clearLogBuffer();
}

ConsoleFunction(lockConsole, void, 1, 1)
{
   ConsoleLogEntry* entries;
   U32 count;
   Con::lockLog(entries, count);
}

ConsoleFunction(unlockConsole, void, 1, 1)
{
   Con::unlockLog();
}

ConsoleFunction(getNumberOfConsoleEntries, S32, 1, 1)
{
   ConsoleLogEntry* entries;
   U32 count;
   Con::lockLog(entries, count);
   return S32(count);
}

// The entry's text stays valid while the buffer stays locked, which a found entry leaves it.
ConsoleFunction(getConsoleEntry, const char*, 2, 2)
{
   ConsoleLogEntry* entries;
   U32 count;
   Con::lockLog(entries, count);
   const S32 index = Platform::atoi(argv[1]);
   if (index >= 0 && U32(index) < count)
      return entries[index].text;
   Con::unlockLog();
   Con::errorf("Trying to get a console entry beyond the max!");
   return "";
}

ConsoleFunction(backtrace, void, 1, 1)
{
   // "->" before each frame, "Namespace::" when the frame's namespace has a name.
   U32 len = 0;
   for (const VariableDictionary* frame : gEvalState.stack)
   {
      len += 2;
      if (frame->scopeNamespace && frame->scopeNamespace->mName)
         len += U32(Platform::strlen(frame->scopeNamespace->mName)) + 2;
      if (frame->scopeName)
         len += U32(Platform::strlen(frame->scopeName));
   }
   char* text = Con::getReturnBuffer(len + 1);
   text[0] = 0;
   for (const VariableDictionary* frame : gEvalState.stack)
   {
      Platform::strcat(text, "->");
      if (frame->scopeNamespace && frame->scopeNamespace->mName)
      {
         Platform::strcat(text, frame->scopeNamespace->mName);
         Platform::strcat(text, "::");
      }
      if (frame->scopeName)
         Platform::strcat(text, frame->scopeName);
   }
   Con::printf("BackTrace: %s", text);
}
