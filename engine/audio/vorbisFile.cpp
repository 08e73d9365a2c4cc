/*
 * Lets libvorbisfile work on an engine Stream through stdio-like callbacks, and wraps opening and
 * decoding. open checks the start of the data before handing it over; decode then gathers many
 * small decoder reads into one caller buffer.
 */
#include "audio/vorbisFile.h"

#include "core/stream.h"
#include "platform/platform.h"
#include <cstdio>

namespace
{
size_t readFrom(void* destination, size_t size, size_t count, void* source)
{
   Stream& stream = *static_cast<Stream*>(source);
   if (size == 0)
      return 0;
   const U64 position = stream.getPosition();
   const U64 total = stream.getStreamSize();
   // A position beyond the size counts as nothing left instead of wrapping to a huge number.
   const U64 left = total > position ? total - position : 0;
   const U64 wanted = U64(size) * U64(count);
   const U32 bytes = U32(wanted < left ? wanted : left);
   if (bytes == 0 || !stream.read(bytes, destination))
      return 0;
   return bytes / size;
}

int seekTo(void* source, ogg_int64_t offset, int whence)
{
   Stream& stream = *static_cast<Stream*>(source);
   const S64 size = S64(stream.getStreamSize());
   S64 target = offset;
   if (whence == SEEK_CUR)
      target += S64(stream.getPosition());
   else if (whence == SEEK_END)
      target += size;
   // The end itself is a valid target, since the decoder seeks there to learn the length; SEEK_SET
   // leaves the offset as it came.
   if (target < 0 || target > size)
      return -1;
   return stream.setPosition(U32(target)) ? 0 : -1;
}

long tellOf(void* source)
{
   return long(static_cast<Stream*>(source)->getPosition());
}

// The null close callback makes ov_clear leave the stream open for its owner.
const ov_callbacks sCallbacks = {readFrom, seekTo, nullptr, tellOf};
} // namespace

namespace VorbisFile
{
bool open(Stream& stream, OggVorbis_File& file)
{
   // An Ogg file starts with a page's capture pattern; anything else is no Vorbis sound, and the
   // decoder is not started on it.
   char capture[4];
   if (!stream.setPosition(0) || !stream.read(sizeof(capture), capture) || Platform::memcmp(capture, "OggS", 4) != 0 ||
       !stream.setPosition(0))
      return false;
   return ov_open_callbacks(&stream, &file, nullptr, 0, sCallbacks) == 0;
}

U32 decode(OggVorbis_File& file, U8* out, U32 size, bool skipHoles)
{
   U32 done = 0;
   while (done < size)
   {
      // The last request shrinks to the room left: with 32000 of 32768 bytes done, it asks for
      // 768.
      const U32 ask = size - done < ReadSize ? size - done : ReadSize;
      int section = 0;
      const long got = ov_read(&file, reinterpret_cast<char*>(out + done), int(ask), 0, 2, 1, &section);
      // OV_HOLE is negative, so it has to be tested before the general stop below.
      if (got == OV_HOLE && skipHoles)
         continue;
      if (got <= 0)
         break;
      done += U32(got);
   }
   return done;
}
} // namespace VorbisFile
