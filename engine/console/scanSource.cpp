/*
 * Feeds script text to a scanner line by line and converts literal tokens to values. set keeps the
 * text pointer without copying, so the caller must keep the text alive while read and
 * getErrorContext use it. read moves pos, around which getErrorContext cuts its excerpt, but
 * leaves the line count alone. The conversions keep no state and expect tokens a scanner has
 * already matched.
 */
#include "console/scanSource.h"
#include "console/compiler.h"
#include "console/stringEscape.h"
#include "platform/platform.h"
#include <cstdlib>

void ScanSource::set(const char* newText, const char* newFileName)
{
   text = newText ? newText : "";
   pos = 0;
   line = 1;
   fileName = newFileName ? StringTable->insert(newFileName) : nullptr;
}

S32 ScanSource::read(char* buffer, S32 maxSize)
{
   S32 count = 0;
   // A line longer than maxSize comes out in pieces over several calls, and no NUL is added.
   while (count < maxSize && text[pos])
   {
      const char c = text[pos++];
      buffer[count++] = c;
      if (c == '\n')
         break;
   }
   return count;
}

void ScanSource::getErrorContext(char* out, U32 outSize) const
{
   // Up to half a kilobyte before and after the position; once more than 256 bytes are taken
   // on a side, a line end stops it there.
   const U32 Total = 1016;
   const U32 AtLeast = 256;
   U32 back = 0;
   U32 forward = 0;
   while (back + 1 < pos && back + forward < Total)
   {
      const char c = text[pos - 1 - back];
      if ((c == '\r' || c == '\n') && back > AtLeast)
         break;
      back++;
   }
   const bool atEnd = text[pos] == 0;
   while (!atEnd && forward < 512 && back + forward < Total)
   {
      const char c = text[pos + forward];
      if (c == 0)
         break;
      if ((c == '\r' || c == '\n') && forward > AtLeast)
         break;
      forward++;
   }
   if (back)
      back--;
   // The forward scan began at the marked byte itself, which is copied separately below.
   if (forward)
      forward--;
   // Four marks, the marked byte and the NUL make 6; a buffer too small gets an empty text, not a
   // cut one.
   if (back + forward + 6 > outSize)
   {
      out[0] = 0;
      return;
   }

   U32 n = 0;
   Platform::memcpy(out + n, text + pos - back, back);
   n += back;
   out[n++] = '#';
   out[n++] = '#';
   out[n++] = text[pos];
   out[n++] = '#';
   out[n++] = '#';
   if (!atEnd)
   {
      Platform::memcpy(out + n, text + pos + 1, forward);
      n += forward;
   }
   out[n] = 0;
   for (U32 i = 0; i < n; i++)
      if (out[i] == '\r' && out[i + 1] != '\n')
         out[i] = '\n';
}

namespace ScanLiteral
{
char* quoted(const char* token, S32 length)
{
   const S32 inner = length >= 2 ? length - 2 : 0;
   char* copy = static_cast<char*>(Compiler::consoleAlloc(U32(inner) + 1));
   Platform::memcpy(copy, token + 1, size_t(inner));
   copy[inner] = 0;
   return collapseEscape(copy) ? copy : nullptr;
}

S32 hex(const char* token)
{
   U32 value = 0;
   for (const char* p = token + 2; *p; p++)
   {
      const char c = *p;
      const U32 digit = (c >= '0' && c <= '9') ? U32(c - '0') : (c >= 'a' && c <= 'f') ? U32(c - 'a' + 10) : U32(c - 'A' + 10);
      // Unsigned arithmetic wraps: "0x1FFFFFFFF" keeps its low 32 bits and gives -1.
      value = value * 16 + digit;
   }
   return S32(value);
}

S32 decimal(const char* token)
{
   // "4294967295" gives -1; past the 64-bit range strtoll stops at its largest value, whose low
   // half is also -1.
   return S32(U32(U64(std::strtoll(token, nullptr, 10))));
}

F64 real(const char* token)
{
   return std::strtod(token, nullptr);
}
} // namespace ScanLiteral
