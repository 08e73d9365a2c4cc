#include "console/floatText.h"
#include "platform/platform.h"

#include <charconv>
#include <cmath>
#include <cstring>

namespace FloatText
{
namespace
{
/// The powers of ten that doubles hold exactly.
const F64 kPowers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                       1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
const S32 MaxExactPower = 22;

/// value * 10^power for a power whose ten's power is exact: one correctly rounded operation.
F64 scale(F64 value, S32 power)
{
   return power >= 0 ? value * kPowers[power] : value / kPowers[-power];
}

/// The three digits of every number below 1000, and how many trailing zeros each has (three
/// for 0).
struct Triples
{
   char text[1000][3];
   U8 trailingZeros[1000];
};
constexpr Triples makeTriples()
{
   Triples triples = {};
   for (U32 i = 0; i < 1000; i++)
   {
      triples.text[i][0] = char('0' + i / 100);
      triples.text[i][1] = char('0' + i / 10 % 10);
      triples.text[i][2] = char('0' + i % 10);
      U8 zeros = 0;
      for (U32 rest = i; zeros < 3 && rest % 10 == 0; rest /= 10)
         zeros++;
      triples.trailingZeros[i] = zeros;
   }
   return triples;
}
constexpr Triples kTriples = makeTriples();
} // namespace

bool toDecimal(F64 value, Decimal* out)
{
   U64 bits;
   std::memcpy(&bits, &value, sizeof(bits));
   const bool negative = (bits >> 63) != 0;
   const F64 magnitude = std::fabs(value);
   if (magnitude == 0.0)
   {
      *out = {0, 0, negative};
      return true;
   }
   // Also refuses a NaN and the infinities.
   if (!(magnitude >= 1e-17 && magnitude < 1e27))
      return false;
   // floor(log10(magnitude)), or one less: the binary exponent times log10(2), floored.
   const S32 binaryExponent = S32((bits >> 52) & 0x7FF) - 1023;
   S32 exponent = (binaryExponent * 78913) >> 18;
   if (5 - exponent > MaxExactPower)
      exponent = 5 - MaxExactPower;
   // The magnitude's six leading digits as a number from 100000 up to 10^6. The one operation
   // is off the exact product by at most half a unit in its last place, some 10^-10.
   F64 scaled = scale(magnitude, 5 - exponent);
   if (scaled >= 1e6)
   {
      exponent++;
      scaled = scale(magnitude, 5 - exponent);
   }
   if (!(scaled >= 1e5 && scaled < 1e6))
      return false;
   const U32 whole = U32(scaled);
   const F64 fraction = scaled - F64(whole);
   // Within 2^-30 of a tie the exact product may lie on either side: its side is worked out
   // exactly. A quotient's side is the dividend's against the half times the power of ten.
   bool up = fraction > 0.5;
   if (std::fabs(fraction - 0.5) < 1.0 / (1 << 30))
   {
      const F64 half = F64(whole) + 0.5;
      const S32 power = 5 - exponent;
      const S32 side = power >= 0 ? tieSide(magnitude, kPowers[power], half) : -tieSide(half, kPowers[-power], magnitude);
      // "%g" rounds an exact tie to the even digit.
      up = side > 0 || (side == 0 && (whole & 1));
   }
   U32 digits = whole + (up ? 1 : 0);
   if (digits == 1000000)
   {
      digits = 100000;
      exponent++;
   }
   *out = {digits, exponent, negative};
   return true;
}

U32 write(const Decimal& decimal, char* out)
{
   char* p = out;
   if (decimal.negative)
      *p++ = '-';
   if (decimal.digits == 0)
   {
      *p++ = '0';
      *p = 0;
      return U32(p - out);
   }
   // The six digits from two halves of three, and how many of them "%g" keeps: it drops the
   // trailing zeros of the fraction, and the point with them.
   const U32 high = decimal.digits / 1000;
   const U32 low = decimal.digits - high * 1000;
   // Room for every block read from it below (the fraction's five bytes from the sixth).
   char digits[16] = {};
   std::memcpy(digits, kTriples.text[high], 3);
   std::memcpy(digits + 3, kTriples.text[low], 3);
   const S32 kept = low ? 6 - kTriples.trailingZeros[low] : 3 - kTriples.trailingZeros[high];
   const S32 exponent = decimal.exponent;
   // out holds Room bytes: every block copied below ends inside it.
   if (exponent >= 0 && exponent < 6)
   {
      std::memcpy(p, digits, 8);
      p += exponent + 1;
      if (kept > exponent + 1)
      {
         *p++ = '.';
         std::memcpy(p, digits + exponent + 1, 5);
         p += kept - exponent - 1;
      }
   }
   else if (exponent < 0 && exponent >= -4)
   {
      std::memcpy(p, "0.000", 5);
      p += 1 - exponent;
      std::memcpy(p, digits, 8);
      p += kept;
   }
   else
   {
      *p++ = digits[0];
      if (kept > 1)
      {
         *p++ = '.';
         std::memcpy(p, digits + 1, 5);
         p += kept - 1;
      }
      *p++ = 'e';
      S32 power = exponent;
      *p++ = power < 0 ? '-' : '+';
      if (power < 0)
         power = -power;
      // At least two digits, as "%g" writes them; the decimal's exponents have at most two.
      *p++ = char('0' + power / 10);
      *p++ = char('0' + power % 10);
   }
   *p = 0;
   return U32(p - out);
}

F64 valueOf(const Decimal& decimal)
{
   const F64 magnitude = scale(F64(decimal.digits), decimal.exponent - 5);
   return decimal.negative ? -magnitude : magnitude;
}

U32 format(F64 value, char* out)
{
   Decimal decimal;
   if (toDecimal(value, &decimal))
      return write(decimal, out);
   const std::to_chars_result written = std::to_chars(out, out + Room - 1, value, std::chars_format::general, 6);
   *written.ptr = 0;
   return U32(written.ptr - out);
}

U32 formatReading(F64 value, char* out, F64* readBack)
{
   Decimal decimal;
   if (toDecimal(value, &decimal))
   {
      *readBack = valueOf(decimal);
      return write(decimal, out);
   }
   const U32 len = format(value, out);
   *readBack = Platform::atod(out);
   return len;
}

Reading readingOf(const Decimal& decimal)
{
   const F64 read = valueOf(decimal);
   const bool plain = decimal.digits == 0 || (decimal.exponent >= -4 && decimal.exponent < 6);
   // atoi reads the integer part of a plain text and the first digit before an exponent.
   const S32 integer = plain ? S32(read) : S32(decimal.digits / 100000) * (decimal.negative ? -1 : 1);
   return {read, integer, plain};
}

// The readings whose call paths are hot (float arguments and results, a field's pending
// float) have the rounding, the reading and the writing in line: each is one call.
__attribute__((flatten)) Reading read(F64 value)
{
   Decimal decimal;
   if (toDecimal(value, &decimal))
      return readingOf(decimal);
   char text[Room];
   format(value, text);
   return {Platform::atod(text), Platform::atoi(text), false};
}

__attribute__((flatten)) U32 formatRead(F64 value, char* out, Reading* reading)
{
   Decimal decimal;
   if (toDecimal(value, &decimal))
   {
      *reading = readingOf(decimal);
      return write(decimal, out);
   }
   const U32 len = format(value, out);
   *reading = {Platform::atod(out), Platform::atoi(out), false};
   return len;
}

__attribute__((flatten)) F64 readBack(F64 value)
{
   F64 read;
   if (plainReading(value, &read))
      return read;
   Decimal decimal;
   if (toDecimal(value, &decimal))
      return valueOf(decimal);
   char text[Room];
   format(value, text);
   return Platform::atod(text);
}

F64 parse(const char* text)
{
   // [-]digits[.digits][e[+|-]digits] and nothing more, of at most 19 significant digits: read
   // exactly by one operation when the digits and the power of ten are exact doubles.
   const char* p = text;
   const bool negative = *p == '-';
   if (negative)
      p++;
   U64 mantissa = 0;
   S32 significant = 0, power = 0;
   bool any = false;
   for (; *p >= '0' && *p <= '9'; p++, any = true)
   {
      if (mantissa || *p != '0')
      {
         if (++significant > 19)
            return Platform::atod(text);
         mantissa = mantissa * 10 + U64(*p - '0');
      }
   }
   if (*p == '.')
   {
      for (p++; *p >= '0' && *p <= '9'; p++, any = true)
      {
         power--;
         if (mantissa || *p != '0')
         {
            if (++significant > 19)
               return Platform::atod(text);
            mantissa = mantissa * 10 + U64(*p - '0');
         }
      }
   }
   if (!any)
      return Platform::atod(text);
   if (*p == 'e' || *p == 'E')
   {
      const char* e = p + 1;
      const bool below = *e == '-';
      if (*e == '-' || *e == '+')
         e++;
      if (!(*e >= '0' && *e <= '9'))
         return Platform::atod(text);
      S32 written = 0;
      for (; *e >= '0' && *e <= '9'; e++)
      {
         if (written > 1000)
            return Platform::atod(text);
         written = written * 10 + (*e - '0');
      }
      power += below ? -written : written;
      p = e;
   }
   if (*p || mantissa > (U64(1) << 53) || power > MaxExactPower || power < -MaxExactPower)
      return Platform::atod(text);
   const F64 magnitude = scale(F64(mantissa), power);
   return negative ? -magnitude : magnitude;
}
} // namespace FloatText
