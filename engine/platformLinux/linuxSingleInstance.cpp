// The single-instance lock: a bound abstract UNIX socket of the lock's name. The name lives in
// the kernel's abstract namespace, so no file is left behind, and the kernel frees it when the
// process ends, however it ends. When the environment variable VELMAR_INSTANCE_LOCK is set and
// not empty, its value names the lock in place of the caller's name, so that test runs side by
// side (each on its own display) do not refuse one another.
#include "console/console.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "platformLinux/linuxWindow.h"
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{
S32 sLockSocket = -1;
}

namespace Platform
{
bool checkSingleInstance(const char* name)
{
   if (sLockSocket >= 0)
      return true;
   const char* configured = std::getenv("VELMAR_INSTANCE_LOCK");
   if (configured && configured[0])
      name = configured;
   sockaddr_un address = {};
   address.sun_family = AF_UNIX;
   // A leading NUL puts the name in the abstract namespace; the name is cut to fit.
   const size_t room = sizeof(address.sun_path) - 1;
   size_t length = Platform::strlen(name);
   if (length > room)
      length = room;
   Platform::memcpy(address.sun_path + 1, name, length);
   const S32 fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
   if (fd < 0)
   {
      Con::errorf("Platform::checkSingleInstance: no socket for the single-instance lock: %s", std::strerror(errno));
      return false;
   }
   if (bind(fd, reinterpret_cast<sockaddr*>(&address), socklen_t(offsetof(sockaddr_un, sun_path) + 1 + length)) != 0)
   {
      if (errno == EADDRINUSE)
         Con::errorf("Platform::checkSingleInstance: another copy of the program holds the single-instance lock "
                     "\"%.*s\"",
                     S32(length), name);
      else
         Con::errorf("Platform::checkSingleInstance: the single-instance lock \"%.*s\" could not be taken: %s",
                     S32(length), name, std::strerror(errno));
      close(fd);
      return false;
   }
   sLockSocket = fd;
   return true;
}

void releaseSingleInstance()
{
   if (sLockSocket >= 0)
   {
      close(sLockSocket);
      sLockSocket = -1;
   }
}
} // namespace Platform
