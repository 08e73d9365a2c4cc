// Unpredictable random bytes from the kernel, for secrets such as the connect handshake's.
#include "platform/platform.h"
#include <cerrno>
#include <sys/random.h>

namespace Platform
{
bool getSecureRandom(void* buffer, U32 size)
{
   U8* out = static_cast<U8*>(buffer);
   while (size > 0)
   {
      const ssize_t got = getrandom(out, size, 0);
      if (got < 0)
      {
         if (errno == EINTR)
            continue;
         return false;
      }
      out += got;
      size -= U32(got);
   }
   return true;
}
} // namespace Platform
