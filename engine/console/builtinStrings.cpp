// Console functions on plain strings: comparison, search, trimming, case, replacement and
// sub-strings. Positions and lengths are in bytes.
#include "console/consoleFunctions.h"
#include "console/console.h"
#include "console/stringEscape.h"
#include "platform/platform.h"

namespace
{
/// Spaces, tabs and line feeds: what the trim functions remove.
bool isTrimmed(char c)
{
   return c == ' ' || c == '\t' || c == '\n';
}

/// Length of text without the trailing characters that drop says to remove.
template <class Drop> U32 lengthWithout(const char* text, Drop drop)
{
   U32 len = U32(Platform::strlen(text));
   while (len && drop(text[len - 1]))
      len--;
   return len;
}

const char* skipLeading(const char* text)
{
   while (isTrimmed(*text))
      text++;
   return text;
}

const char* changedCase(const char* text, char* (*change)(char*))
{
   const U32 len = U32(Platform::strlen(text));
   char* copy = const_cast<char*>(Con::getReturnCopy(text, len));
   return change(copy);
}
} // namespace

ConsoleFunction(strcmp, S32, 3, 3)
{
   return Platform::strcmp(argv[1], argv[2]);
}

ConsoleFunction(stricmp, S32, 3, 3)
{
   return Platform::stricmp(argv[1], argv[2]);
}

ConsoleFunction(strlen, S32, 2, 2)
{
   return S32(Platform::strlen(argv[1]));
}

ConsoleFunction(strstr, S32, 3, 3)
{
   const char* found = Platform::strstr(argv[1], argv[2]);
   return found ? S32(found - argv[1]) : -1;
}

ConsoleFunction(strpos, S32, 3, 4)
{
   const S32 start = argc > 3 ? Platform::atoi(argv[3]) : 0;
   if (start < 0 || size_t(start) > Platform::strlen(argv[1]))
      return -1;
   const char* found = Platform::strstr(argv[1] + start, argv[2]);
   return found ? S32(found - argv[1]) : -1;
}

ConsoleFunction(ltrim, const char*, 2, 2)
{
   return skipLeading(argv[1]);
}

ConsoleFunction(rtrim, const char*, 2, 2)
{
   return Con::getReturnCopy(argv[1], lengthWithout(argv[1], isTrimmed));
}

ConsoleFunction(trim, const char*, 2, 2)
{
   const char* start = skipLeading(argv[1]);
   return Con::getReturnCopy(start, lengthWithout(start, isTrimmed));
}

ConsoleFunction(stripChars, const char*, 3, 3)
{
   char* result = Con::getReturnBuffer(U32(Platform::strlen(argv[1]) + 1));
   char* out = result;
   for (const char* in = argv[1]; *in; in++)
      if (!Platform::strchr(argv[2], *in))
         *out++ = *in;
   *out = 0;
   return result;
}

ConsoleFunction(stripColorCodes, const char*, 2, 2)
{
   char* copy = const_cast<char*>(Con::getReturnCopy(argv[1], U32(Platform::strlen(argv[1]))));
   Con::stripColorCodes(copy);
   return copy;
}

ConsoleFunction(strlwr, const char*, 2, 2)
{
   return changedCase(argv[1], Platform::strlwr);
}

ConsoleFunction(strupr, const char*, 2, 2)
{
   return changedCase(argv[1], Platform::strupr);
}

ConsoleFunction(strchr, const char*, 3, 3)
{
   const char* found = Platform::strchr(argv[1], argv[2][0]);
   return found ? found : "";
}

ConsoleFunction(strreplace, const char*, 4, 4)
{
   const char* text = argv[1];
   const char* from = argv[2];
   const char* to = argv[3];
   const size_t fromLen = Platform::strlen(from);
   if (!fromLen)
      return text;

   const size_t toLen = Platform::strlen(to);
   size_t count = 0;
   for (const char* walk = Platform::strstr(text, from); walk; walk = Platform::strstr(walk + fromLen, from))
      count++;

   const size_t textLen = Platform::strlen(text);
   char* result = Con::getReturnBuffer(U32(textLen - count * fromLen + count * toLen + 1));
   char* out = result;
   const char* in = text;
   for (const char* found = Platform::strstr(in, from); found; found = Platform::strstr(in, from))
   {
      Platform::memcpy(out, in, size_t(found - in));
      out += found - in;
      Platform::memcpy(out, to, toLen);
      out += toLen;
      in = found + fromLen;
   }
   Platform::strcpy(out, in);
   return result;
}

ConsoleFunction(getSubStr, const char*, 4, 4)
{
   const S32 start = Platform::atoi(argv[2]);
   const S32 count = Platform::atoi(argv[3]);
   if (start < 0 || count < 0)
   {
      Con::errorf(ConsoleLogEntry::Script,
                  "getSubStr(...): error, starting position and desired length must be >= 0: (%d, %d)", start, count);
      return "";
   }
   const size_t len = Platform::strlen(argv[1]);
   if (size_t(start) >= len)
      return "";
   const size_t available = len - size_t(start);
   return Con::getReturnCopy(argv[1] + start, U32(size_t(count) < available ? size_t(count) : available));
}

ConsoleFunction(stripTrailingSpaces, const char*, 2, 2)
{
   return Con::getReturnCopy(argv[1], lengthWithout(argv[1], [](char c) { return c == ' ' || c == '_'; }));
}

ConsoleFunction(expandEscape, const char*, 2, 2)
{
   // An escape writes at most four bytes per byte.
   char* result = Con::getReturnBuffer(U32(Platform::strlen(argv[1])) * 4 + 1);
   expandEscape(result, argv[1]);
   return result;
}

// A bad escape leaves the text collapsed as far as it went.
ConsoleFunction(collapseEscape, const char*, 2, 2)
{
   char* result = const_cast<char*>(Con::getReturnCopy(argv[1], U32(Platform::strlen(argv[1]))));
   collapseEscape(result);
   return result;
}
