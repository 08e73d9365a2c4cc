// Sleeping and the clocks: real milliseconds advance with a sleep, the virtual clock only with
// advanceTime, and local time fields stay in their ranges.
#include "platform/platform.h"
#include <ctime>
#include <gtest/gtest.h>

TEST(PlatformTime, SleepAdvancesRealMillisecondsByAtLeastItsLength)
{
   const U32 before = Platform::getRealMilliseconds();
   Platform::sleep(30);
   EXPECT_GE(Platform::getRealMilliseconds() - before, 30u);
}

TEST(PlatformTime, VirtualClockMovesOnlyByAdvanceTime)
{
   const U32 start = Platform::getVirtualMilliseconds();
   Platform::sleep(2);
   EXPECT_EQ(Platform::getVirtualMilliseconds(), start);
   Platform::advanceTime(32);
   Platform::advanceTime(1);
   EXPECT_EQ(Platform::getVirtualMilliseconds(), start + 33);
}

TEST(PlatformTime, CalendarAndLocalTimeAgreeWithTheCLibrary)
{
   const U32 now = Platform::getTime();
   const U32 libraryNow = U32(time(nullptr));
   EXPECT_LE(libraryNow - now, 1u);

   LocalTime lt;
   Platform::getLocalTime(lt);
   EXPECT_GE(lt.year, 120); // years since 1900
   EXPECT_LE(lt.month, 11);
   EXPECT_GE(lt.monthday, 1);
   EXPECT_LE(lt.monthday, 31);
   EXPECT_LE(lt.weekday, 6);
   EXPECT_LE(lt.yearday, 365);
   EXPECT_LE(lt.hour, 23);
   EXPECT_LE(lt.min, 59);
   EXPECT_LE(lt.sec, 60);
}
