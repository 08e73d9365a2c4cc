/*
 * Finds the format and samples of a WAV by stepping from chunk to chunk. readWavLayout fills the
 * layout that isPlayable and getALFormat then judge, so a successful walk alone does not mean that
 * OpenAL can play the samples.
 */
#include "audio/wavFile.h"

#include "core/littleEndian.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "platform/platformAL.h"

namespace
{
/// "fmt " fields read: tag, channels, rate, byte rate, block align, bits.
constexpr U32 FormatFieldBytes = 16;
constexpr U32 RiffHeaderBytes = 12;
constexpr U32 ChunkHeaderBytes = 8;

// count must not exceed 16. Fields missing from a short chunk read as zero: with 14 bytes the bit
// depth is 0, the frame size becomes 0 and a following "data" is skipped.
void readFormat(const U8* fields, U32 count, WavLayout& layout)
{
   U8 all[FormatFieldBytes] = {};
   Platform::memcpy(all, fields, count);
   layout.formatTag = readU16LE(all);
   layout.channels = readU16LE(all + 2);
   layout.sampleRate = readU32LE(all + 4);
   layout.bitsPerSample = readU16LE(all + 14);
   layout.haveFormat = true;
   layout.haveData = false; // data belongs to the format before it
}
} // namespace

bool WavLayout::isPlayable() const
{
   // 24-bit stereo has a frame size of 6 and passes the walk, but is refused here.
   return haveFormat && formatTag == 1 && (bitsPerSample == 8 || bitsPerSample == 16) &&
          (channels == 1 || channels == 2) && sampleRate > 0;
}

S32 WavLayout::getALFormat() const
{
   if (channels == 1)
      return bitsPerSample == 8 ? AL_FORMAT_MONO8 : AL_FORMAT_MONO16;
   return bitsPerSample == 8 ? AL_FORMAT_STEREO8 : AL_FORMAT_STEREO16;
}

bool readWavLayout(Stream& stream, WavLayout& layout, Vector<U8>* samples)
{
   layout = WavLayout();
   const U64 end = stream.getStreamSize();
   U8 header[RiffHeaderBytes];
   if (end < RiffHeaderBytes || !stream.setPosition(0) || !stream.read(RiffHeaderBytes, header))
      return false;
   U64 at = RiffHeaderBytes;
   // Room for a whole chunk header also keeps the subtraction for the bytes left from wrapping.
   while (at + ChunkHeaderBytes <= end)
   {
      U8 chunk[ChunkHeaderBytes];
      if (!stream.read(ChunkHeaderBytes, chunk))
         break;
      const U64 bodyStart = at + ChunkHeaderBytes;
      const U64 size = readU32LE(chunk + 4);
      const U64 there = end - bodyStart;
      if (Platform::memcmp(chunk, "fmt ", 4) == 0)
      {
         U8 fields[FormatFieldBytes];
         const U32 count = U32(getMin(getMin(size, U64(FormatFieldBytes)), there));
         if (!stream.read(count, fields))
            break;
         readFormat(fields, count, layout);
      }
      else if (Platform::memcmp(chunk, "data", 4) == 0 && layout.haveFormat && layout.getFrameSize() > 0)
      {
         U64 bytes = getMin(size, there);
         // The frame size was checked above, so this cannot divide by zero. With 4-byte frames,
         // 1003 bytes are cut to 1000.
         bytes -= bytes % layout.getFrameSize();
         if (samples)
         {
            samples->setSize(U32(bytes));
            if (bytes && !stream.read(U32(bytes), samples->address()))
               return false;
         }
         layout.dataStart = U32(bodyStart);
         layout.dataSize = U32(bytes);
         layout.haveData = true;
      }
      // A body of 5 bytes starting at 44 puts the next chunk at 50. The position is set anew
      // because the body may be unread or read in part.
      at = bodyStart + size + (size & 1);
      if (at >= end || !stream.setPosition(U32(at)))
         break;
   }
   // A walk that broke off after finding samples still succeeds with what it has.
   return layout.haveData && layout.dataSize > 0;
}
