// Desktop services that need no window: the machine-wide single-instance lock, the web
// browser's refusal of anything but http and https, and the platform clock's time events.
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
class TimeGame : public GameInterface
{
public:
   std::vector<U32> elapsed;
   void processTimeEvent(const TimeEvent* event) override { elapsed.push_back(event->elapsedTime); }
};

/// Whether a new child process, with the environment variable VELMAR_INSTANCE_LOCK set to
/// lockName (unset when empty), gets the single-instance lock of the given name.
bool childGetsLock(const std::string& lockName, const char* name)
{
   const pid_t child = fork();
   if (child == 0)
   {
      Platform::shutdown();
      if (lockName.empty())
         unsetenv("VELMAR_INSTANCE_LOCK");
      else
         setenv("VELMAR_INSTANCE_LOCK", lockName.c_str(), 1);
      _exit(Platform::checkSingleInstance(name) ? 1 : 0);
   }
   int status = 0;
   waitpid(child, &status, 0);
   return WIFEXITED(status) && WEXITSTATUS(status) == 1;
}
} // namespace

TEST(DesktopServices, TheSingleInstanceLockRefusesASecondProcess)
{
   const std::string name = "VelmarLockCheck" + std::to_string(getpid());
   ASSERT_TRUE(Platform::checkSingleInstance(name.c_str()));
   const pid_t child = fork();
   if (child == 0)
   {
      // The child lets go of its copy of the lock; the parent still holds it.
      Platform::shutdown();
      _exit(Platform::checkSingleInstance(name.c_str()) ? 1 : 0);
   }
   int status = 0;
   waitpid(child, &status, 0);
   EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
   Platform::shutdown();
}

TEST(DesktopServices, TheEnvironmentNamesTheLockInsteadOfTheCaller)
{
   const std::string lockName = "VelmarLockEnv" + std::to_string(getpid());
   const std::string callerName = lockName + "Caller";
   setenv("VELMAR_INSTANCE_LOCK", lockName.c_str(), 1);
   ASSERT_TRUE(Platform::checkSingleInstance(callerName.c_str()));
   EXPECT_FALSE(childGetsLock(lockName, "AnyOtherName")) << "the same lock name, whatever the caller asks";
   EXPECT_TRUE(childGetsLock("", callerName.c_str())) << "the caller's name was not taken";
   EXPECT_TRUE(childGetsLock(lockName + "Other", callerName.c_str())) << "another lock name is another lock";
   Platform::shutdown();
   unsetenv("VELMAR_INSTANCE_LOCK");
}

TEST(DesktopServices, OnlyWebAddressesReachTheBrowser)
{
   for (const char* address : {"file:///etc/passwd", "javascript:alert(1)", "ftp://example.com", "", "-x"})
      EXPECT_FALSE(Platform::openWebBrowser(address)) << address;
   EXPECT_FALSE(Platform::openWebBrowser(nullptr));
}

TEST(DesktopServices, TimeEventsAddUpToTheRealTime)
{
   TimeGame game;
   const U32 start = Platform::getRealMilliseconds();
   Platform::postTimeEvent(); // the first event takes what passed before the test
   game.processEvents();
   game.elapsed.clear();
   const U32 begin = Platform::getRealMilliseconds();
   while (Platform::getRealMilliseconds() - begin < 100)
   {
      Platform::sleep(1);
      Platform::postTimeEvent();
   }
   game.processEvents();
   U32 sum = 0;
   for (U32 ms : game.elapsed)
   {
      EXPECT_GE(ms, 1u);
      sum += ms;
   }
   EXPECT_GE(sum, 95u);
   EXPECT_LE(sum, Platform::getRealMilliseconds() - start + 1);
}
