// Small helpers the kit's packet readers share.
#pragma once

#include "core/bitStream.h"
#include "core/color.h"

/// At least the bits left to read: the stream counts whole bytes from the next byte boundary,
/// so up to 7 bits of the current byte come on top. Counts read from a packet are checked
/// against it before anything is reserved.
inline U32 zphBitsLeft(const BitStream* stream)
{
   const S32 bytes = stream->getReadByteSize();
   return (bytes > 0 ? U32(bytes) * 8 : 0) + 7;
}

/// A colour as four bytes, each channel x 255 + 0.5 truncated (clamped to 0..255).
inline void zphWriteColour(BitStream* stream, const ColorF& colour)
{
   for (const F32 channel : {colour.red, colour.green, colour.blue, colour.alpha})
   {
      const F32 scaled = channel * 255.0f + 0.5f;
      stream->write(U8(!(scaled > 0.0f) ? 0 : scaled >= 255.0f ? 255 : U8(scaled)));
   }
}

/// The four bytes of zphWriteColour, each / 255.
inline ColorF zphReadColour(BitStream* stream)
{
   U8 bytes[4] = {};
   for (U8& byte : bytes)
      stream->read(&byte);
   return ColorF(bytes[0] / 255.0f, bytes[1] / 255.0f, bytes[2] / 255.0f, bytes[3] / 255.0f);
}
