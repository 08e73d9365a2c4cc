#include "audio/audioBuffer.h"

#include "audio/audio.h"
#include "console/console.h"
#include "core/littleEndian.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/vector.h"
#include "platform/platform.h"
#include "platform/platformAL.h"

namespace
{
struct Entry
{
   StringTableEntry name;
   U32 buffer; // 0: the file could not be loaded
};
Vector<Entry> sEntries;

/// The file's bytes; false when it cannot be read whole. Sound files are kept below 64 MiB.
bool readFile(const char* fileName, Vector<U8>& bytes)
{
   if (!ResourceManager)
      return false;
   Stream* stream = ResourceManager->openStream(fileName);
   if (!stream)
      return false;
   const U32 size = stream->getStreamSize();
   bool ok = size > 0 && size < (64u << 20);
   if (ok)
   {
      bytes.setSize(size);
      ok = stream->read(size, bytes.address());
   }
   ResourceManager->closeStream(stream);
   return ok;
}

U32 loadBuffer(const char* fileName)
{
   const char* dot = Platform::strrchr(fileName, '.');
   if (!dot || Platform::stricmp(dot, ".wav") != 0)
   {
      Con::errorf("AudioBuffer::find - '%s' is no .wav file", fileName);
      return 0;
   }
   Vector<U8> bytes;
   if (!readFile(fileName, bytes))
   {
      Con::errorf("AudioBuffer::find - could not read '%s'", fileName);
      return 0;
   }
   AudioBuffer::WavData wav;
   if (!AudioBuffer::parseWav(bytes.address(), bytes.size(), wav))
   {
      Con::errorf("AudioBuffer::find - '%s' is no PCM WAV file", fileName);
      return 0;
   }
   alGetError();
   ALuint buffer = 0;
   alGenBuffers(1, &buffer);
   if (alGetError() != AL_NO_ERROR || !buffer)
      return 0;
   alBufferData(buffer, wav.format, wav.data, ALsizei(wav.size), ALsizei(wav.rate));
   if (alGetError() != AL_NO_ERROR)
   {
      alDeleteBuffers(1, &buffer);
      Con::errorf("AudioBuffer::find - OpenAL refused the data of '%s'", fileName);
      return 0;
   }
   return buffer;
}
} // namespace

namespace AudioBuffer
{
bool parseWav(const U8* bytes, U32 size, WavData& out)
{
   if (!bytes || size < 12 || Platform::memcmp(bytes, "RIFF", 4) != 0 || Platform::memcmp(bytes + 8, "WAVE", 4) != 0)
      return false;
   U32 channels = 0, bits = 0;
   bool haveFormat = false;
   for (U32 at = 12; size - at >= 8;)
   {
      const U8* chunk = bytes + at;
      const U32 length = readU32LE(chunk + 4);
      const U32 room = size - at - 8;
      if (Platform::memcmp(chunk, "fmt ", 4) == 0)
      {
         if (length < 16 || length > room)
            return false;
         if (readU16LE(chunk + 8) != 1) // PCM
            return false;
         channels = readU16LE(chunk + 10);
         out.rate = readU32LE(chunk + 12);
         bits = readU16LE(chunk + 22);
         haveFormat = true;
      }
      else if (Platform::memcmp(chunk, "data", 4) == 0)
      {
         if (!haveFormat)
            return false;
         if (channels == 1 && bits == 8)
            out.format = AL_FORMAT_MONO8;
         else if (channels == 1 && bits == 16)
            out.format = AL_FORMAT_MONO16;
         else if (channels == 2 && bits == 8)
            out.format = AL_FORMAT_STEREO8;
         else if (channels == 2 && bits == 16)
            out.format = AL_FORMAT_STEREO16;
         else
            return false;
         // A data chunk longer than the file is cut to what is there, whole frames only.
         const U32 frame = channels * bits / 8;
         U32 dataSize = length < room ? length : room;
         dataSize -= dataSize % frame;
         if (dataSize == 0 || out.rate == 0 || out.rate > 384000)
            return false;
         out.data = chunk + 8;
         out.size = dataSize;
         return true;
      }
      if (length > room)
         return false;
      // Chunks are padded to an even length.
      const U32 step = 8 + length + (length & 1);
      if (step > size - at)
         return false;
      at += step;
   }
   return false;
}

U32 find(const char* fileName)
{
   if (!fileName || !*fileName || !Audio::isActive())
      return 0;
   const StringTableEntry name = StringTable->insert(fileName);
   for (U32 i = 0; i < sEntries.size(); i++)
      if (sEntries[i].name == name)
         return sEntries[i].buffer;
   Entry entry = {name, loadBuffer(fileName)};
   sEntries.push_back(entry);
   return entry.buffer;
}

void freeAll()
{
   for (U32 i = 0; i < sEntries.size(); i++)
      if (sEntries[i].buffer)
      {
         ALuint buffer = sEntries[i].buffer;
         alDeleteBuffers(1, &buffer);
      }
   sEntries.clear();
}
} // namespace AudioBuffer
