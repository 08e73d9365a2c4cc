/*
 * Converts between the escapes of script text and the bytes they stand for, in both directions.
 * Collapsing reads and writes one buffer through two pointers, and a -1 from either digit helper
 * ends it with false. Expanding searches the same colour table backwards, so the two directions
 * agree on the colour codes. No state is kept between calls.
 */
#include "console/stringEscape.h"

namespace
{
// Bytes made by \c0 ... \c9: colour codes that skip the bytes with other meanings in text
// (8 backspace, 9 tab, 10 line feed, 13 carriage return).
const U8 sColorBytes[10] = {1, 2, 3, 4, 5, 6, 7, 11, 12, 14};

/// The byte of the escape \c<code>, or -1 when code names none.
S32 colorEscapeByte(char code)
{
   if (code >= '0' && code <= '9')
      return sColorBytes[code - '0'];
   switch (code)
   {
   case 'r': return 15;
   case 'p': return 16;
   case 'o': return 17;
   default: return -1;
   }
}
} // namespace

bool collapseEscape(char* text)
{
   char* out = text;
   const char* in = text;
   while (*in)
   {
      if (*in != '\\')
      {
         *out++ = *in++;
         continue;
      }
      const char code = in[1];
      switch (code)
      {
      case 'n': *out++ = '\n'; in += 2; break;
      case 'r': *out++ = '\r'; in += 2; break;
      case 't': *out++ = '\t'; in += 2; break;
      case 'x':
      {
         const S32 hi = hexDigit(in[2]);
         // The second digit is read only after a valid first one, so text ending right after \x is
         // not read past its NUL. For \x41 the result is 4 * 16 + 1 = 65.
         const S32 lo = hi < 0 ? -1 : hexDigit(in[3]);
         if (lo < 0)
         {
            *out = 0;
            return false;
         }
         *out++ = char(hi * 16 + lo);
         in += 4;
         break;
      }
      case 'c':
      {
         // Text that ends after \c gives the NUL here, which is no colour code and fails.
         const S32 byte = colorEscapeByte(in[2]);
         if (byte < 0)
         {
            *out = 0;
            return false;
         }
         if (byte == 1 && out == text)
            *out++ = 2;
         *out++ = char(byte);
         in += 3;
         break;
      }
      case 0:
         // A backslash that ends the text stands for nothing.
         in++;
         break;
      // Any other escaped character stands for itself, so \" gives a bare quote.
      default: *out++ = code; in += 2; break;
      }
   }
   *out = 0;
   return true;
}

void expandEscape(char* dest, const char* source)
{
   static const char sHex[] = "0123456789ABCDEF";
   // Read as unsigned, bytes from 128 up pass the test against 32 and are copied unchanged.
   for (const U8* in = reinterpret_cast<const U8*>(source); *in; in++)
   {
      const U8 c = *in;
      switch (c)
      {
      case '"':
      case '\\':
      case '\'': *dest++ = '\\'; *dest++ = char(c); continue;
      case '\r': *dest++ = '\\'; *dest++ = 'r'; continue;
      case '\n': *dest++ = '\\'; *dest++ = 'n'; continue;
      case '\t': *dest++ = '\\'; *dest++ = 't'; continue;
      case 15: *dest++ = '\\'; *dest++ = 'c'; *dest++ = 'r'; continue;
      case 16: *dest++ = '\\'; *dest++ = 'c'; *dest++ = 'p'; continue;
      case 17: *dest++ = '\\'; *dest++ = 'c'; *dest++ = 'o'; continue;
      default: break;
      }
      if (c >= 32)
      {
         *dest++ = char(c);
         continue;
      }
      S32 color = -1;
      for (S32 i = 0; i < 10; i++)
         if (sColorBytes[i] == c)
            color = i;
      *dest++ = '\\';
      // Byte 1 is written as \c0, while byte 27, which has no colour code, becomes \x1B.
      if (color >= 0)
      {
         *dest++ = 'c';
         *dest++ = char('0' + color);
      }
      else
      {
         *dest++ = 'x';
         *dest++ = sHex[c >> 4];
         *dest++ = sHex[c & 15];
      }
   }
   *dest = 0;
}

S32 hexDigit(U32 c)
{
   if (c >= '0' && c <= '9')
      return S32(c - '0');
   if (c >= 'a' && c <= 'f')
      return S32(c - 'a') + 10;
   if (c >= 'A' && c <= 'F')
      return S32(c - 'A') + 10;
   return -1;
}
