// Script functions of the main loop that need no running program: the date format takes only
// integer conversions from the script's text.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "core/stringTable.h"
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
