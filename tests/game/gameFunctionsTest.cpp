// Script functions and state of the main loop that need no running program: the date format
// takes only integer conversions from the script's text; the frame rates.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/stringTable.h"
#include "game/main.h"
#include "platform/platform.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
std::string call(const char* function, const char* argument)
{
   const char* argv[] = {function, argument};
   return Con::execute(2, argv);
}
} // namespace

TEST(GameFunctions, DateFormatsTakeOnlyIntegerConversions)
{
   StringTableImpl::create();
   Con::init();
   LocalTime t;
   Platform::getLocalTime(t);
   char expected[64];
   Platform::sprintf(expected, sizeof(expected), "%d-%02d", t.year + 1900, t.month + 1);
   EXPECT_EQ(call("getSysDateTimeFromFormat", "%d-%02d"), expected);
   // Non-integer conversions and conversions past the six values stay text.
   EXPECT_EQ(call("getSysDateTimeFromFormat", "%s %n %f 100%%"), "%s %n %f 100%");
   const std::string seven = call("getSysDateTimeFromFormat", "%d%d%d%d%d%d|%d");
   EXPECT_EQ(seven.substr(seven.find('|')), "|%d");
   Con::shutdown();
}

// The rates come from differences of the clocks: a wall clock that has counted for weeks (and
// wraps in between) gives the same rate as one just started, and the first publication comes
// 0.75 s after the first frame.
TEST(GameFunctions, FrameRatesHoldOnAClockOfAnyAge)
{
   StringTableImpl::create();
   Con::init();
   for (const U32 realStart : {1000u, 4294966000u})
   {
      SCOPED_TRACE(realStart);
      Con::setVariable("fps::real", "");
      Con::setVariable("fps::virtual", "");
      FrameRates rates;
      U32 frame = 0;
      for (; frame * 16 <= 750; frame++)
         rates.update(realStart + frame * 16, frame * 20);
      EXPECT_STREQ(Con::getVariable("fps::real"), "");
      for (; frame < 300; frame++)
         rates.update(realStart + frame * 16, frame * 20);
      EXPECT_STREQ(Con::getVariable("fps::real"), "62.5");
      EXPECT_STREQ(Con::getVariable("fps::virtual"), "50.0");
   }
   Con::shutdown();
}
