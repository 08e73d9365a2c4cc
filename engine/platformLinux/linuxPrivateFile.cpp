// Files only the user may read: created with mode 0600, and an existing file is emptied and
// put back to 0600.
#include "platform/platformFile.h"
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace Platform
{
bool createPrivateFile(const char* path)
{
   const int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, 0600);
   if (fd < 0)
      return false;
   const bool ok = fchmod(fd, 0600) == 0;
   close(fd);
   return ok;
}
} // namespace Platform
