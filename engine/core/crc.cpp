// The register update is crc = (crc >> 8) ^ table[(crc ^ byte) & 0xFF]. The compression
// library's crc32 computes the same update between an inversion on entry and one on exit, so
// ~crc32(~crc, ...) is this routine, at its faster speed.
#include "core/crc.h"
#include "core/stream.h"
#include <zlib.h>

U32 calculateCRC(const void* bytes, U32 length, U32 crc)
{
   return ~U32(crc32(~crc & 0xFFFFFFFFu, static_cast<const Bytef*>(bytes), length));
}

U32 calculateCRCStream(Stream* stream, U32 crc)
{
   enum
   {
      BlockSize = 4096,
   };
   U8 block[BlockSize];
   stream->setPosition(0);
   U32 remaining = stream->getStreamSize();
   while (remaining > 0)
   {
      const U32 n = remaining < U32(BlockSize) ? remaining : U32(BlockSize);
      // A stream that delivers less than its size ends the sum where the data ends.
      if (!stream->read(n, block) || stream->getStatus() == StreamEOS)
         break;
      crc = calculateCRC(block, n, crc);
      remaining -= n;
   }
   stream->setPosition(0);
   return crc;
}

