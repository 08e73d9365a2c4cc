// The web browser: xdg-open started directly (no shell reads the address), for http and https
// addresses only, so a script cannot have a local file or another scheme opened.
#include "console/console.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

namespace
{
/// Started xdg-open processes not yet reaped; each call reaps those that have ended.
pid_t sStarted[8];
U32 sStartedCount = 0;

void reapStarted()
{
   U32 kept = 0;
   for (U32 i = 0; i < sStartedCount; i++)
      if (waitpid(sStarted[i], nullptr, WNOHANG) == 0)
         sStarted[kept++] = sStarted[i];
   sStartedCount = kept;
}
} // namespace

namespace Platform
{
bool openWebBrowser(const char* address)
{
   if (!address || (Platform::strnicmp(address, "http://", 7) != 0 && Platform::strnicmp(address, "https://", 8) != 0))
   {
      Con::errorf("Platform::openWebBrowser - only http and https addresses are opened");
      return false;
   }
   char program[] = "xdg-open";
   char* argv[] = {program, const_cast<char*>(address), nullptr};
   pid_t pid;
   if (posix_spawnp(&pid, program, nullptr, nullptr, argv, environ) != 0)
   {
      Con::errorf("Platform::openWebBrowser - xdg-open could not be started");
      return false;
   }
   // xdg-open hands the address over and ends soon; it is reaped later, never waited for.
   reapStarted();
   if (sStartedCount < sizeof(sStarted) / sizeof(sStarted[0]))
      sStarted[sStartedCount++] = pid;
   return true;
}
} // namespace Platform
