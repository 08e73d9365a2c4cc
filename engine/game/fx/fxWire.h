// What the lights and replicators share on the wire: colours as four bytes that never wrap,
// floats that never leave a writer unless finite, and the placement that every one of them
// sends as an affine transform, refused on receipt unless finite.
#pragma once

#include "core/bitStream.h"
#include "core/color.h"
#include "math/mMatrix.h"
#include <cmath>

/// The value when it is finite, else the fallback.
inline F32 fxFinite(F32 value, F32 fallback)
{
   return std::isfinite(value) ? value : fallback;
}

/// Whether every channel of the colour is finite.
inline bool fxFiniteColour(const ColorF& colour)
{
   return std::isfinite(colour.red) && std::isfinite(colour.green) && std::isfinite(colour.blue) &&
          std::isfinite(colour.alpha);
}

/// Four bytes, each channel x 255 + 0.5 (Stream::writeColorF) after clamping it to 0..1 (NaN
/// as 0), so a channel outside the range arrives at its end instead of wrapping.
inline void fxWriteColour(BitStream* stream, const ColorF& colour)
{
   const auto unit = [](F32 channel) { return channel > 0.0f ? (channel < 1.0f ? channel : 1.0f) : 0.0f; };
   stream->writeColorF(ColorF(unit(colour.red), unit(colour.green), unit(colour.blue), unit(colour.alpha)));
}

/// readAffineTransform; false when the stream ran out or a value is not finite.
inline bool fxReadAffineTransform(BitStream* stream, MatrixF* transform)
{
   stream->readAffineTransform(transform);
   if (!stream->isValid())
      return false;
   for (U32 i = 0; i < 16; i++)
      if (!std::isfinite((*transform)[i]))
         return false;
   return true;
}
