// The case-blind string compares, from the C library's POSIX ones (ASCII case folding, bytes as
// unsigned).
#include "platform/platform.h"
#include <strings.h>

namespace Platform
{
S32 stricmp(const char* a, const char* b) { return strcasecmp(a, b); }
S32 strnicmp(const char* a, const char* b, size_t n) { return strncasecmp(a, b, n); }
} // namespace Platform
