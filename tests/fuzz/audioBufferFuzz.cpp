// Feeds arbitrary bytes, as a server's sound file could hold them, to the WAV chunk walker and
// the whole-file Ogg Vorbis decode. The walker's data lies inside the bytes and holds whole
// frames; the decoder reads nothing past the end and stops within the bytes it was asked for.
#include "audio/vorbisFile.h"
#include "audio/wavFile.h"
#include "core/memStream.h"
#include "core/vector.h"
#include <cstdint>
#include <vector>

// The system's libvorbisfile keeps 8 bytes of a header it could not finish when an Ogg file's
// open fails (a plain program calling its open alone shows the same): the decoder's own, not the
// engine's, so it is not counted.
extern "C" const char* __lsan_default_suppressions()
{
   return "leak:libvorbisfile.so\n";
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
   std::vector<uint8_t> bytes(data, data + size);
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      WavLayout layout;
      Vector<U8> samples;
      if (readWavLayout(stream, layout, &samples))
      {
         if (U64(layout.dataStart) + layout.dataSize > size || samples.size() != layout.dataSize ||
             layout.getFrameSize() == 0 || layout.dataSize % layout.getFrameSize() != 0)
            __builtin_trap();
      }
   }
   {
      MemStream stream(U32(bytes.size()), bytes.data(), true, false);
      OggVorbis_File file;
      if (VorbisFile::open(stream, file))
      {
         // At most 1 MiB of what the file declares: enough to reach every decoding path.
         static U8 pcm[1 << 20];
         const U32 decoded = VorbisFile::decode(file, pcm, sizeof(pcm), true);
         if (decoded > sizeof(pcm))
            __builtin_trap();
         ov_clear(&file);
      }
   }
   return 0;
}
