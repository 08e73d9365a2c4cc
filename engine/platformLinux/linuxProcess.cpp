// Ending the process at once, and breaking into a debugger when one is attached.
#include "platform/platform.h"
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace
{
/// Whether a tracer (a debugger) is attached, from the TracerPid line of /proc/self/status.
bool debuggerAttached()
{
   FILE* status = std::fopen("/proc/self/status", "r");
   if (!status)
      return false;
   char line[256];
   long tracer = 0;
   while (std::fgets(line, sizeof(line), status))
      if (!std::strncmp(line, "TracerPid:", 10))
      {
         tracer = std::strtol(line + 10, nullptr, 10);
         break;
      }
   std::fclose(status);
   return tracer != 0;
}
} // namespace

namespace Platform
{
void forceShutdown(S32 code)
{
   // The log file and standard output are C streams: flush them all, since _exit skips that.
   std::fflush(nullptr);
   _exit(code);
}

void debugBreak()
{
   if (debuggerAttached())
      std::raise(SIGTRAP);
}
} // namespace Platform
