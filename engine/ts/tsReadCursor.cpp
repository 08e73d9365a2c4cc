/*
 * Records a cursor's first failure as formatted text; later calls leave that text untouched.
 */
#include "ts/tsReadCursor.h"

#include "platform/platform.h"
#include <cstdarg>

void TSReadCursor::fail(const char* format, ...)
{
   if (mFailed)
      return;
   mFailed = true;
   va_list args;
   va_start(args, format);
   Platform::vsprintf(mError, sizeof(mError), format, args);
   va_end(args);
}
