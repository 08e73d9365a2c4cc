#include "core/color.h"

namespace
{
F32 clampUnit(F32 v)
{
   return v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
}

// x * 255 + 0.5 truncated toward zero, low 8 bits kept. NaN and values beyond the S32 range
// (which a cast would leave undefined) give 0 and the limits' low bytes.
U8 channelToByte(F32 v)
{
   const F32 scaled = v * 255.0f + 0.5f;
   if (!(scaled == scaled))
      return 0;
   if (scaled >= 2147483648.0f)
      return U8(0xFF);
   if (scaled < -2147483648.0f)
      return 0;
   return U8(U32(S32(scaled)) & 0xFF);
}
} // namespace

void ColorF::clamp()
{
   red = clampUnit(red);
   green = clampUnit(green);
   blue = clampUnit(blue);
   alpha = clampUnit(alpha);
}

ColorI ColorF::toColorI() const
{
   return ColorI(channelToByte(red), channelToByte(green), channelToByte(blue), channelToByte(alpha));
}

ColorF ColorI::toColorF() const
{
   const F32 scale = 1.0f / 255.0f;
   return ColorF(red * scale, green * scale, blue * scale, alpha * scale);
}
