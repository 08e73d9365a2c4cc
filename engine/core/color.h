// Colour records: ColorI (four bytes r, g, b, a) and ColorF (four F32 channels, 1.0 = full).
// Converting F to I scales by 255 and adds 0.5, truncates toward zero and keeps the low 8 bits
// without clamping, which is what the stream and drawing code store; clamp() first when the
// channels may lie outside [0, 1].
#pragma once

#include "platform/types.h"

class ColorI;

class ColorF
{
public:
   F32 red = 0.0f;
   F32 green = 0.0f;
   F32 blue = 0.0f;
   F32 alpha = 1.0f;

   ColorF() {}
   ColorF(F32 r, F32 g, F32 b, F32 a = 1.0f) : red(r), green(g), blue(b), alpha(a) {}

   void set(F32 r, F32 g, F32 b, F32 a = 1.0f)
   {
      red = r;
      green = g;
      blue = b;
      alpha = a;
   }
   /// Each channel limited to [0, 1].
   void clamp();
   ColorI toColorI() const;

   bool operator==(const ColorF& c) const
   {
      return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
   }
   bool operator!=(const ColorF& c) const { return !(*this == c); }
};

class ColorI
{
public:
   U8 red = 0;
   U8 green = 0;
   U8 blue = 0;
   U8 alpha = 255;

   ColorI() {}
   ColorI(U8 r, U8 g, U8 b, U8 a = 255) : red(r), green(g), blue(b), alpha(a) {}

   void set(U8 r, U8 g, U8 b, U8 a = 255)
   {
      red = r;
      green = g;
      blue = b;
      alpha = a;
   }
   /// Each channel x 1/255.
   ColorF toColorF() const;

   bool operator==(const ColorI& c) const
   {
      return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
   }
   bool operator!=(const ColorI& c) const { return !(*this == c); }
};
