// The text of a script float and what such a text reads back as. A float that crosses a call,
// a field or a joined text becomes its "%g" text (six significant digits), and whatever reads
// it again reads that text. Both directions are worked out here without the C library's float
// formatting and parsing in the common cases, with the same bytes and the same numbers: the
// value is rounded to six decimal digits by one multiplication or division by an exact power
// of ten (exact enough to decide every rounding that is not within 2^-30 of a tie; one fused
// multiply-add decides those), and a decimal of few digits is read back by one exact operation
// of the same kind. What the quick paths cannot decide (values that are not finite, very large
// or very small) goes to
// std::to_chars, whose general format of precision 6 writes the bytes "%g" writes, and to
// the C library's parser.
#pragma once

#include "platform/types.h"
#include <cmath>
#include <cstring>

namespace FloatText
{
enum
{
   /// Bytes a float's text may take with its NUL ("-1.23457e-308").
   Room = 16,
};

/// Six significant decimal digits and the power of ten of the first one, as "%g" rounds a
/// value: the decimal is digits * 10^(exponent - 5).
struct Decimal
{
   U32 digits;   ///< 100000 to 999999; 0 for a zero
   S32 exponent; ///< of the first digit, -17 to 27
   bool negative;
};

/// The decimal "%g" rounds value to; false when the quick path leaves it to the library (a
/// value that is not finite, above 10^27 or below 10^-17).
bool toDecimal(F64 value, Decimal* out);
/// "%g" of the decimal into out (Room bytes); its length.
U32 write(const Decimal& decimal, char* out);
/// The double the decimal's text reads as (the nearest to the decimal).
F64 valueOf(const Decimal& decimal);

/// "%g" of value into out (Room bytes); its length.
U32 format(F64 value, char* out);
/// format of value, with the double its text reads as (read(value).value) in readBack, both
/// from one rounding.
U32 formatReading(F64 value, char* out, F64* readBack);

/// What the "%g" text of a value reads as, worked out without writing the text when it can:
/// the double and the integer it reads as (the C library's atod and atoi of the text), and
/// whether it is written without an exponent, between 10^-4 and 10^6 (then a float variable
/// of that double prints the same text, and reads as the same integer, truncated).
struct Reading
{
   F64 value;
   S32 integer;
   bool plain;
};
Reading read(F64 value);
/// What the text of a decimal that toDecimal gave reads as (read of its value).
Reading readingOf(const Decimal& decimal);
/// format of value, with read(value) in reading, both from one rounding.
U32 formatRead(F64 value, char* out, Reading* reading);
/// read(value).value alone: the double the "%g" text of value reads as.
F64 readBack(F64 value);

/// The powers of ten from 10^0 to 10^10, exact doubles.
inline constexpr F64 kPlainPowers[] = {1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10};
/// The binary exponents of the magnitudes plainFloat reads, from 2^-14 (below 10^-4) to 2^19
/// (above 999999).
enum
{
   PlainLowestExponent = -14,
   PlainExponents = 34,
};
/// Per binary exponent e of those: 5 - floor(e * log10(2)), the power of ten that brings a
/// magnitude of that exponent to six digits before the point, or to seven.
inline constexpr U8 kPlainPowerOfExponent[PlainExponents] = {
   10, 9, 9, 9, 9, 8, 8, 8, 7, 7, 7, 6, 6, 6, 5, 5, 5, 5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 0, 0, 0};

/// kPlainPowers[kPlainPowerOfExponent[e]] per binary exponent: the magnitude's scale in one
/// load, which a second would wait for.
struct PlainScales
{
   F64 of[PlainExponents];
   constexpr PlainScales() : of()
   {
      for (int e = 0; e < PlainExponents; e++)
         of[e] = kPlainPowers[kPlainPowerOfExponent[e]];
   }
};
inline constexpr PlainScales kPlainScaleOfExponent;

/// Where the exact product magnitude * scale lies against half: -1 below, 0 on it, 1 above,
/// for a half within a factor of two of the rounded product. The product is split exactly
/// into the rounded one and its error (each factor cut into two halves of 26 bits, whose
/// products are exact); the rounded product less the half is exact too, so the rounded sum
/// of the two has the sign of the exact difference (the build never fuses a multiplication
/// and an addition, which would make the halves' products inexact). No call: the few values
/// near a tie that ask cost the hot paths no saved registers.
__attribute__((always_inline)) inline S32 tieSide(F64 magnitude, F64 scale, F64 half)
{
   constexpr F64 splitter = 134217729.0; // 2^27 + 1
   const F64 product = magnitude * scale;
   const F64 magnitudeCut = magnitude * splitter;
   const F64 magnitudeHigh = magnitudeCut - (magnitudeCut - magnitude);
   const F64 magnitudeLow = magnitude - magnitudeHigh;
   const F64 scaleCut = scale * splitter;
   const F64 scaleHigh = scaleCut - (scaleCut - scale);
   const F64 scaleLow = scale - scaleHigh;
   const F64 error = ((magnitudeHigh * scaleHigh - product) + magnitudeHigh * scaleLow + magnitudeLow * scaleHigh) +
                     magnitudeLow * scaleLow;
   const F64 difference = (product - half) + error;
   return difference > 0 ? 1 : difference < 0 ? -1 : 0;
}

/// The six digits and the power of ten of a value whose "%g" text is plain, as toDecimal
/// rounds it, worked out in line: true, with the decimal digits / 10^power and the sign, for a
/// magnitude from 10^-4 up to 999999 (one product of the magnitude and an exact power of ten
/// decides the rounding, tieSide where it lies near a tie), and for a zero (no digits; "-0"
/// keeps its sign); false for any other value, a NaN among them. The digits come as a double,
/// rounded by adding and taking away 2^52, which keeps the way from the value to them short:
/// no conversion to an integer and back.
__attribute__((always_inline)) inline bool plainDecimal(F64 value, F64* digitsOut, S32* powerOut, bool* negative)
{
   U64 bits;
   std::memcpy(&bits, &value, sizeof(bits));
   *negative = (bits >> 63) != 0;
   const U64 magnitudeBits = bits & ~(U64(1) << 63);
   // The magnitude's bits order as the magnitudes do: one comparison tests the range.
   constexpr U64 lowBits = 0x3F1A36E2EB1C432Dull;  // 1e-4
   constexpr U64 highBits = 0x412E847E00000000ull; // 999999
   if (magnitudeBits - lowBits >= highBits - lowBits)
   {
      *digitsOut = 0;
      *powerOut = 0;
      return magnitudeBits == 0;
   }
   const F64 magnitude = std::fabs(value);
   const S32 exponent = S32(magnitudeBits >> 52) - 1023 - PlainLowestExponent;
   S32 power = kPlainPowerOfExponent[exponent];
   F64 scale = kPlainScaleOfExponent.of[exponent];
   F64 scaled = magnitude * scale;
   if (scaled >= 1e6)
   {
      scale = kPlainPowers[--power];
      scaled = magnitude * scale;
   }
   if (!(scaled >= 1e5))
      return false;
   // Below 2^52 the sum's unit is 1, so it rounds the scaled magnitude to the nearest integer
   // (the rounding mode is the default one, which nothing in the engine changes); taking 2^52
   // away again is exact.
   constexpr F64 unitAt52 = 4503599627370496.0; // 2^52
   F64 digits = (scaled + unitAt52) - unitAt52;
   // Near a tie the one rounded product may lie on either side of it: the exact product's side
   // of the half decides (tieSide). An exact tie has rounded to the even digits already, as
   // "%g" rounds it. The difference is exact, from -0.5 to 0.5.
   const F64 fraction = scaled - digits;
   if (__builtin_expect(0.5 - std::fabs(fraction) < 1.0 / (1 << 30), false))
   {
      const F64 half = digits + std::copysign(0.5, fraction);
      const S32 side = tieSide(magnitude, scale, half);
      if (side)
         digits = half + 0.5 * side;
   }
   if (digits == 1e6)
   {
      digits = 1e5;
      power--;
   }
   *digitsOut = digits;
   *powerOut = power;
   return true;
}

/// read(value).value for a value whose "%g" text is plain (read(value).plain), worked out in
/// line with no text: true, with it in out, for a value plainDecimal takes; false for any
/// other value, which read decides. The same rounding as toDecimal and the same read-back as
/// valueOf: the six digits over an exact power of ten, one correctly rounded division, as the
/// C library reads the text.
__attribute__((always_inline)) inline bool plainReading(F64 value, F64* out)
{
   F64 digits;
   S32 power;
   bool negative;
   if (!plainDecimal(value, &digits, &power, &negative))
      return false;
   const F64 read = digits / kPlainPowers[power];
   *out = negative ? -read : read;
   return true;
}

/// The reciprocals of kPlainPowers, each the double nearest to it.
inline constexpr F64 kPlainInversePowers[] = {1e0, 1e-1, 1e-2, 1e-3, 1e-4, 1e-5, 1e-6, 1e-7, 1e-8, 1e-9, 1e-10};

/// F32 of read(value).value where plainReading works it out: the F32 of the digits times the
/// power's reciprocal, which for every six digits and power plainDecimal gives is the F32 of
/// their correctly rounded quotient (a test goes through them all). The multiplication in
/// place of the division shortens the way from a value to its F32 by the division's wait.
__attribute__((always_inline)) inline bool plainFloat(F64 value, F32* out)
{
   F64 digits;
   S32 power;
   bool negative;
   if (!plainDecimal(value, &digits, &power, &negative))
      return false;
   const F64 read = digits * kPlainInversePowers[power];
   *out = F32(negative ? -read : read);
   return true;
}

/// A text's double as its F32, as Platform::atof gives it: beyond the F32 range an infinity.
inline F32 textFloat(F64 value)
{
   if (value > 3.4028234663852886e38)
      return HUGE_VALF;
   if (value < -3.4028234663852886e38)
      return -HUGE_VALF;
   return F32(value);
}

/// The double a text reads as: the C library's parser (Platform::atod) for any text but the
/// common ones, a plain decimal with an optional exponent, which one exact operation reads.
F64 parse(const char* text);
} // namespace FloatText
