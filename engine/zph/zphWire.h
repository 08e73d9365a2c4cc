// Small helpers the kit's packet readers share.
#pragma once

#include "core/bitStream.h"

/// At least the bits left to read: the stream counts whole bytes from the next byte boundary,
/// so up to 7 bits of the current byte come on top. Counts read from a packet are checked
/// against it before anything is reserved.
inline U32 zphBitsLeft(const BitStream* stream)
{
   const S32 bytes = stream->getReadByteSize();
   return (bytes > 0 ? U32(bytes) * 8 : 0) + 7;
}
