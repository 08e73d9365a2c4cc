// The string and memory wrappers, with the engine's result conventions: compares answer
// -1, 0 or 1 with bytes taken as unsigned; bounded formatting answers -1 when the text was cut.
#include "platform/platform.h"
#include "platform/platformAssert.h"
#include "platform/platformCopy.h"
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace
{
bool isByte(S32 c)
{
   return c >= 0 && c <= 255;
}

/// Most pointer arguments that Platform::sscanf passes on.
const U32 MaxScanConversions = 20;

/// The pointer arguments a scan format takes: one per conversion; "%%" is a literal percent
/// sign and "%*" a conversion whose result is skipped, neither takes a pointer.
U32 countScanConversions(const char* format)
{
   U32 count = 0;
   for (const char* p = format; *p; p++)
   {
      if (*p != '%')
         continue;
      if (p[1] == '%')
      {
         p++;
         continue;
      }
      if (p[1] != '*')
         count++;
   }
   return count;
}
} // namespace

namespace Platform
{
char* strcpy(char* dst, const char* src) { return std::strcpy(dst, src); }
char* strncpy(char* dst, const char* src, size_t n) { return std::strncpy(dst, src, n); }
char* strcat(char* dst, const char* src) { return std::strcat(dst, src); }
char* strncat(char* dst, const char* src, size_t n) { return std::strncat(dst, src, n); }

char* strcatList(char* buf, size_t size, ...)
{
   if (!size)
      return buf;
   va_list args;
   va_start(args, size);
   size_t used = 0;
   for (const char* s = va_arg(args, const char*); s; s = va_arg(args, const char*))
      while (*s && used < size - 1)
         buf[used++] = *s++;
   va_end(args);
   buf[used] = 0;
   return buf;
}

S32 strcmp16(const UTF16* a, const UTF16* b)
{
   while (*a && *a == *b)
      a++, b++;
   return *a < *b ? -1 : (*a > *b ? 1 : 0);
}
S32 strncmp(const char* a, const char* b, size_t n) { return std::strncmp(a, b, n); }

char* strupr(char* s)
{
   for (char* p = s; *p; p++)
      *p = char(std::toupper(U8(*p)));
   return s;
}
char* strlwr(char* s)
{
   for (char* p = s; *p; p++)
      *p = char(std::tolower(U8(*p)));
   return s;
}

char* strchr(char* s, S32 c) { return std::strchr(s, c); }
const char* strchr(const char* s, S32 c) { return std::strchr(s, c); }
char* strrchr(char* s, S32 c) { return std::strrchr(s, c); }
const char* strrchr(const char* s, S32 c) { return std::strrchr(s, c); }
size_t strcspn(const char* s, const char* reject) { return std::strcspn(s, reject); }
char* strstr(char* s, const char* find) { return std::strstr(s, find); }
const char* strstr(const char* s, const char* find) { return std::strstr(s, find); }
char* strtok(char* s, const char* delim) { return std::strtok(s, delim); }

S32 atoi(const char* s)
{
   while (isspace(U8(*s)))
      s++;
   const bool negative = *s == '-';
   if (*s == '-' || *s == '+')
      s++;
   S64 value = 0;
   const S64 limit = negative ? S64(2147483648LL) : S64(2147483647LL);
   for (; *s >= '0' && *s <= '9'; s++)
   {
      value = value * 10 + (*s - '0');
      if (value >= limit)
      {
         value = limit;
         break;
      }
   }
   return S32(negative ? -value : value);
}

F64 atod(const char* s)
{
   const char* p = s;
   while (isspace(U8(*p)))
      p++;
   const bool negative = *p == '-';
   if (*p == '-' || *p == '+')
      p++;
   // Only a decimal number: strtod would also read hexadecimal, "inf" and "nan".
   const bool digitFirst = (*p >= '0' && *p <= '9') || (*p == '.' && p[1] >= '0' && p[1] <= '9');
   if (!digitFirst)
      return 0.0;
   if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X'))
      return negative ? -0.0 : 0.0;

   // Digits with an optional fraction and at most 15 significant digits in all: the mantissa
   // and the power of ten are exact doubles, so one division rounds exactly as strtod does.
   static const F64 powers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
   U64 mantissa = 0;
   U32 digits = 0, fraction = 0;
   const char* q = p;
   for (; *q >= '0' && *q <= '9' && digits < 16; q++, digits++)
      mantissa = mantissa * 10 + U64(*q - '0');
   if (*q == '.')
      for (q++; *q >= '0' && *q <= '9' && digits < 16; q++, digits++, fraction++)
         mantissa = mantissa * 10 + U64(*q - '0');
   const bool plain = digits <= 15 && !(*q >= '0' && *q <= '9') && *q != 'e' && *q != 'E' && *q != '.';
   if (plain)
   {
      const F64 value = F64(mantissa) / powers[fraction];
      return negative ? -value : value;
   }
   return std::strtod(s, nullptr);
}

F32 atof(const char* s)
{
   const F64 value = atod(s);
   if (value > 3.4028234663852886e38)
      return HUGE_VALF;
   if (value < -3.4028234663852886e38)
      return -HUGE_VALF;
   return F32(value);
}
bool atob(const char* s)
{
   if (!stricmp(s, "true"))
      return true;
   return atof(s) != 0.0f;
}

// The C library's class tests take only a byte value; anything else (a signed char's negative
// value included) is in no class.
bool isalnum(S32 c) { return isByte(c) && std::isalnum(c) != 0; }
bool isalpha(S32 c) { return isByte(c) && std::isalpha(c) != 0; }
bool isspace(S32 c) { return isByte(c) && std::isspace(c) != 0; }
bool isprint(S32 c) { return isByte(c) && std::isprint(c) != 0; }
bool isdigit(S32 c) { return isByte(c) && std::isdigit(c) != 0; }

S32 printf(const char* format, ...)
{
   va_list args;
   va_start(args, format);
   S32 n = std::vprintf(format, args);
   va_end(args);
   return n;
}

S32 vsprintf(char* buf, size_t size, const char* format, va_list args)
{
   if (!size)
      return -1;
   // The C library answers the length the text would have had; a cut reports -1.
   const int n = std::vsnprintf(buf, size, format, args);
   if (n < 0 || size_t(n) >= size)
      return -1;
   return n;
}

S32 sprintf(char* buf, size_t size, const char* format, ...)
{
   va_list args;
   va_start(args, format);
   S32 n = vsprintf(buf, size, format, args);
   va_end(args);
   return n;
}

S32 sscanf(const char* text, const char* format, ...)
{
   const U32 count = countScanConversions(format);
   if (count == 0 || count > MaxScanConversions)
      return 0;
   // Exactly the pointers the format takes are read from the call; the rest stay null and
   // are never reached by the C library, which stops at the format's last conversion.
   void* ptrs[MaxScanConversions] = {};
   va_list args;
   va_start(args, format);
   for (U32 i = 0; i < count; i++)
      ptrs[i] = va_arg(args, void*);
   va_end(args);
   return S32(std::sscanf(text, format, ptrs[0], ptrs[1], ptrs[2], ptrs[3], ptrs[4], ptrs[5],
                          ptrs[6], ptrs[7], ptrs[8], ptrs[9], ptrs[10], ptrs[11], ptrs[12],
                          ptrs[13], ptrs[14], ptrs[15], ptrs[16], ptrs[17], ptrs[18], ptrs[19]));
}

void qsort(void* base, size_t count, size_t size, int (*compare)(const void*, const void*))
{
   std::qsort(base, count, size, compare);
}

void* moveByPieces(void* dst, const void* src, size_t n)
{
   char* const to = static_cast<char*>(dst);
   const char* const from = static_cast<const char*>(src);
   // Each piece is moved whole before the next is read; pieces go from the end first when the
   // destination overlaps the source from above, so that none is overwritten before it moves.
   if (to > from && to < from + n)
   {
      for (size_t end = n; end > 0;)
      {
         const size_t piece = end < size_t(LongCopy) ? end : size_t(LongCopy);
         end -= piece;
         std::memmove(to + end, from + end, piece);
      }
   }
   else
   {
      for (size_t at = 0; at < n; at += LongCopy)
         std::memmove(to + at, from + at, n - at < size_t(LongCopy) ? n - at : size_t(LongCopy));
   }
   return dst;
}

char* strdup(const char* s, const char* file, U32 line)
{
   const size_t len = std::strlen(s) + 1;
   char* copy = static_cast<char*>(Memory::malloc(len, file, line));
   std::memcpy(copy, s, len);
   return copy;
}

const char* formatTemp(const char* format, ...)
{
   static char sBuffer[4096];
   va_list args;
   va_start(args, format);
   std::vsnprintf(sBuffer, sizeof(sBuffer), format, args);
   va_end(args);
   return sBuffer;
}
} // namespace Platform

const char* getCharSetName(U32 id)
{
   static const char* const sNames[] = {
      "ansi",  "symbol", "shiftjis", "hangeul",    "hangul", "gb2312",     "chinesebig5",
      "oem",   "johab",  "hebrew",   "arabic",     "greek",  "turkish",    "vietnamese",
      "thai",  "easteurope", "russian", "mac",     "baltic",
   };
   if (id < arrayCount(sNames))
      return sNames[id];
   AssertISV(false, "getCharSetName - unknown charset! Update table in platformString.cc!");
   return "";
}
