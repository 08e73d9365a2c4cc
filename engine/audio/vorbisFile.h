// Ogg Vorbis decoding over the engine's own streams, for sound buffers (decoded whole) and Vorbis
// streams (decoded piece by piece). The decoder reads, seeks and tells through a Stream: a read
// asks for no more than the bytes left and answers the count it got, so plain files and stored
// and deflated zip members (which report a short read each in their own way) all decode; a seek
// from the end is taken from the stream's size.
#pragma once

#include "platform/types.h"
#include <vorbis/vorbisfile.h>

class Stream;

namespace VorbisFile
{
/// Most bytes one decoder read asks for.
constexpr U32 ReadSize = 4096;

/// Opens the decoder over the stream (which the caller keeps and closes after ov_clear); false
/// when the stream holds no Vorbis sound.
bool open(Stream& stream, OggVorbis_File& file);
/// Decodes up to size bytes of 16-bit signed little-endian samples into out, in reads of at
/// most ReadSize bytes. A hole in the data is skipped when skipHoles is set and ends the decode
/// otherwise; the end of the data or an error ends it. The bytes decoded.
U32 decode(OggVorbis_File& file, U8* out, U32 size, bool skipHoles);
} // namespace VorbisFile
