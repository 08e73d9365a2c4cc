#include "audio/audioBuffer.h"

#include "audio/audio.h"
#include "console/console.h"
#include "core/littleEndian.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "core/vector.h"
#include "platform/platform.h"
#include "platform/platformAL.h"

Vector<AudioBuffer*> AudioBuffer::smBuffers;

namespace
{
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
} // namespace

AudioBuffer::AudioBuffer(StringTableEntry fileName) : mFileName(fileName)
{
   smBuffers.push_back(this);
}

AudioBuffer::~AudioBuffer()
{
   deleteALBuffer();
   const S32 index = smBuffers.indexOf(this);
   if (index >= 0)
      smBuffers.erase(U32(index));
}

ResourceHandle<AudioBuffer> AudioBuffer::findOrCreate(const char* fileName)
{
   if (!ResourceManager || !fileName || !*fileName)
      return ResourceHandle<AudioBuffer>();
   ResourceObject* entry = ResourceManager->load(fileName);
   // The resource manager knows sound files but makes no instance of them: the first request
   // attaches one.
   if (!entry && ResourceManager->find(fileName))
   {
      ResourceManager->addNewResource(fileName, new AudioBuffer(StringTable->insert(fileName)), false);
      entry = ResourceManager->load(fileName);
   }
   return ResourceHandle<AudioBuffer>(entry);
}

U32 AudioBuffer::loadALBuffer()
{
   if (!Audio::isActive())
      return 0;
   alGetError();
   if (mALBuffer && alIsBuffer(mALBuffer))
      return mALBuffer;
   ALuint buffer = 0;
   alGenBuffers(1, &buffer);
   if (alGetError() != AL_NO_ERROR || !buffer)
      return 0;
   if (!fillALBuffer(buffer))
   {
      alDeleteBuffers(1, &buffer);
      mALBuffer = 0;
      return 0;
   }
   mALBuffer = buffer;
   return mALBuffer;
}

bool AudioBuffer::fillALBuffer(U32 buffer) const
{
   const char* dot = Platform::strrchr(mFileName, '.');
   if (!dot || Platform::stricmp(dot, ".wav") != 0)
   {
      Con::errorf("AudioBuffer::loadALBuffer - '%s' is no .wav file", mFileName);
      return false;
   }
   Vector<U8> bytes;
   if (!readFile(mFileName, bytes))
   {
      Con::errorf("AudioBuffer::loadALBuffer - could not read '%s'", mFileName);
      return false;
   }
   WavData wav;
   if (!parseWav(bytes.address(), bytes.size(), wav))
   {
      Con::errorf("AudioBuffer::loadALBuffer - '%s' is no PCM WAV file", mFileName);
      return false;
   }
   alBufferData(buffer, wav.format, wav.data, ALsizei(wav.size), ALsizei(wav.rate));
   if (alGetError() != AL_NO_ERROR)
   {
      Con::errorf("AudioBuffer::loadALBuffer - OpenAL refused the data of '%s'", mFileName);
      return false;
   }
   return true;
}

void AudioBuffer::deleteALBuffer()
{
   if (!mALBuffer)
      return;
   ALuint buffer = mALBuffer;
   alGetError();
   alDeleteBuffers(1, &buffer);
   alGetError();
   mALBuffer = 0;
}

void AudioBuffer::releaseALBuffers()
{
   for (AudioBuffer* buffer : smBuffers)
      buffer->deleteALBuffer();
}

bool AudioBuffer::parseWav(const U8* bytes, U32 size, WavData& out)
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
