// What the bitmap readers share of stream handling: how many bytes a stream still holds (so a
// size read from a file is checked against the data that is really there before anything is
// allocated), and reads that deliver what is there for the decoders' input callbacks.
#pragma once

#include "core/stream.h"

namespace BitmapStreamIO
{
/// Bytes between the stream's position and its end.
inline U32 bytesLeft(Stream& stream)
{
   const U32 size = stream.getStreamSize();
   const U32 position = stream.getPosition();
   return position < size ? size - position : 0;
}

/// Reads up to n bytes, as many as the stream still holds; the count read, 0 at the end or
/// after a failure.
inline U32 readAvailable(Stream& stream, void* dst, U32 n)
{
   if (stream.getStatus() != StreamOk)
      return 0;
   const U32 count = n < bytesLeft(stream) ? n : bytesLeft(stream);
   if (count == 0 || !stream.read(count, dst))
      return 0;
   return count;
}

/// Reads exactly n bytes; false when the stream ends first or fails.
inline bool readExactly(Stream& stream, void* dst, U32 n)
{
   return n <= bytesLeft(stream) && stream.read(n, dst) && stream.getStatus() != StreamIOError;
}
} // namespace BitmapStreamIO
