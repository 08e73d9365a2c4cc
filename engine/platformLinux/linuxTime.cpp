// Sleeping and the clocks. Real milliseconds come from the monotonic clock, so they never jump
// when the calendar time is set; the U32 count wraps after about 49 days.
#include "platform/platform.h"
#include <cerrno>
#include <ctime>

namespace Platform
{
void sleep(U32 ms)
{
   timespec left = {time_t(ms / 1000), long(ms % 1000) * 1000000L};
   while (nanosleep(&left, &left) != 0 && errno == EINTR)
      ;
}

void getLocalTime(LocalTime& lt)
{
   const time_t now = ::time(nullptr);
   tm local;
   localtime_r(&now, &local);
   lt.sec = U8(local.tm_sec);
   lt.min = U8(local.tm_min);
   lt.hour = U8(local.tm_hour);
   lt.month = U8(local.tm_mon);
   lt.monthday = U8(local.tm_mday);
   lt.weekday = U8(local.tm_wday);
   lt.year = U16(local.tm_year);
   lt.yearday = U16(local.tm_yday);
   lt.isdst = local.tm_isdst > 0;
}

U32 getTime()
{
   return U32(::time(nullptr));
}

U32 getRealMilliseconds()
{
   timespec now;
   clock_gettime(CLOCK_MONOTONIC, &now);
   return U32(U64(now.tv_sec) * 1000u + U64(now.tv_nsec) / 1000000u);
}
} // namespace Platform
