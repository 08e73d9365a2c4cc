// Colour records: ColorI (four bytes r, g, b, a) and ColorF (four F32 channels, 1.0 = full).
// Converting F to I scales by 255 and adds 0.5, truncates toward zero and keeps the low 8 bits
// without clamping, which is what the stream and drawing code store; clamp() first when the
// channels may lie outside [0, 1].
#pragma once

#include "platform/types.h"

class ColorI;

/// What the two colour records share: four channels of type T, alpha FullAlpha (opaque) unless
/// given. Color is the record built on it.
template <class Color, class T, int FullAlpha>
class ColorBase
{
public:
   T red = T(0);
   T green = T(0);
   T blue = T(0);
   T alpha = T(FullAlpha);

   ColorBase() {}
   ColorBase(T r, T g, T b, T a = T(FullAlpha)) : red(r), green(g), blue(b), alpha(a) {}

   void set(T r, T g, T b, T a = T(FullAlpha))
   {
      red = r;
      green = g;
      blue = b;
      alpha = a;
   }

   bool operator==(const Color& c) const
   {
      return red == c.red && green == c.green && blue == c.blue && alpha == c.alpha;
   }
   bool operator!=(const Color& c) const { return !(*this == c); }
};

class ColorF : public ColorBase<ColorF, F32, 1>
{
public:
   using ColorBase::ColorBase;
   /// Each channel limited to [0, 1].
   void clamp();
   ColorI toColorI() const;
};

class ColorI : public ColorBase<ColorI, U8, 255>
{
public:
   using ColorBase::ColorBase;
   /// Each channel x 1/255.
   ColorF toColorF() const;
};
