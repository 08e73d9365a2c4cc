// Script functions of the main loop: the mouse lock, journals and clocks.
#include "console/console.h"
#include "console/consoleFunctions.h"
#include "console/simManager.h"
#include "platform/gameInterface.h"
#include "platform/platform.h"
#include "platform/platformFile.h"
#include "platform/platformNet.h"
#include "platform/platformWindow.h"

namespace
{
/// The result of getSysDateTimeFromFormat is cut to this many characters.
const U32 MaxDateTimeLength = 255;

/// Applies the format to the integers in order. Only integer conversions take a value; a
/// conversion of any other kind, or one past the values, is copied as text, so a script's
/// format can never read what it was not given.
void formatIntegers(char* out, U32 size, const char* format, const S32* values, U32 count)
{
   U32 used = 0;
   U32 next = 0;
   out[0] = 0;
   for (const char* p = format; *p && used + 1 < size;)
   {
      if (*p != '%')
      {
         out[used++] = *p++;
         continue;
      }
      if (p[1] == '%')
      {
         out[used++] = '%';
         p += 2;
         continue;
      }
      // %[flags][width][.precision] then the conversion letter.
      const char* end = p + 1;
      while (*end && Platform::strchr("-+ #0", *end))
         end++;
      while (Platform::isdigit(*end))
         end++;
      if (*end == '.')
         for (end++; Platform::isdigit(*end);)
            end++;
      const bool integer = *end && Platform::strchr("diouxXc", *end) && next < count;
      const U32 conversionLength = U32(end - p) + (*end ? 1 : 0);
      if (integer && conversionLength < 32)
      {
         char conversion[32];
         Platform::memcpy(conversion, p, conversionLength);
         conversion[conversionLength] = 0;
         const S32 written = Platform::sprintf(out + used, size - used, conversion, values[next++]);
         used += written < 0 ? U32(Platform::strlen(out + used)) : U32(written);
      }
      else
         for (U32 i = 0; i < conversionLength && used + 1 < size; i++)
            out[used++] = p[i];
      p += conversionLength;
   }
   out[used] = 0;
}
} // namespace

ConsoleFunction(lockMouse, void, 2, 2)
{
   Platform::setMouseLocked(Platform::atob(argv[1]));
}

ConsoleFunction(setNetPort, bool, 2, 2)
{
   return Net::openPort(Platform::atoi(argv[1]));
}

// The UDP port in use, so that a program started on port 0 can tell its peers where it is.
ConsoleFunction(getNetPort, S32, 1, 1)
{
   return Net::getOwnPort();
}

ConsoleFunction(saveJournal, void, 2, 2)
{
   if (!Platform::isSafePath(argv[1]))
   {
      Con::errorf("saveJournal - refused file name %s", argv[1]);
      return;
   }
   Game->startJournalRecording(argv[1]);
}

ConsoleFunction(playJournal, void, 2, 3)
{
   Game->startJournalPlayback(argv[1], argc > 2 && Platform::atob(argv[2]));
}

ConsoleFunction(getSimTime, S32, 1, 1)
{
   return S32(Sim::getCurrentTime());
}

ConsoleFunction(getRealTime, S32, 1, 1)
{
   return S32(Platform::getRealMilliseconds());
}

ConsoleFunction(getSysTime, S32, 1, 1)
{
   LocalTime t;
   Platform::getLocalTime(t);
   return t.hour * 3600 + t.min * 60 + t.sec;
}

ConsoleFunction(getSysDateTimeFromFormat, const char*, 2, 2)
{
   LocalTime t;
   Platform::getLocalTime(t);
   const S32 values[6] = {t.year + 1900, t.month + 1, t.monthday, t.hour, t.min, t.sec};
   char* result = Con::getReturnBuffer(MaxDateTimeLength + 1);
   formatIntegers(result, MaxDateTimeLength + 1, argv[1], values, 6);
   return result;
}
