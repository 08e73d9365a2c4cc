/*
 * Finds sound files through the resource manager and turns them into OpenAL buffers on demand.
 * findOrCreate attaches an AudioBuffer to a known file. loadALBuffer later picks readWAV or
 * readOgg by extension, and both pass their PCM through fill to OpenAL. Live instances are listed
 * in smBuffers, so releaseALBuffers can drop their OpenAL names while the objects stay. The OpenAL
 * error flag is shared state: old errors are cleared before the calls whose result is tested.
 */
#include "audio/audioBuffer.h"

#include "audio/vorbisFile.h"
#include "audio/wavFile.h"
#include "core/frameAllocator.h"
#include "core/resManager.h"
#include "core/stream.h"
#include "platform/platform.h"
#include "platform/platformAL.h"

// Plain pointers that own nothing: the constructor adds an instance and the destructor removes it,
// so releaseALBuffers can walk the list without meeting a deleted object.
Vector<AudioBuffer*> AudioBuffer::smBuffers;

namespace
{
bool hasExtension(const char* name, const char* extension)
{
   // A null name counts as length 0 and fails the length test, which also keeps name + length - 4
   // from pointing before the string.
   const U32 length = name ? U32(Platform::strlen(name)) : 0;
   return length > 3 && Platform::stricmp(name + length - 4, extension) == 0;
}

/// Sound files are known to the resource manager but never loaded by it.
ResourceInstance* makeNoInstance(Stream&)
{
   return nullptr;
}

/// The OpenAL buffer gets the bytes; true when OpenAL took them.
bool fill(U32 buffer, S32 format, const void* bytes, U32 size, U32 rate)
{
   alBufferData(buffer, format, bytes, ALsizei(size), ALsizei(rate));
   return alGetError() == AL_NO_ERROR;
}
} // namespace

AudioBuffer::AudioBuffer(StringTableEntry fileName) : mFileName(StringTable->insert(fileName))
{
   smBuffers.push_back(this);
}

AudioBuffer::~AudioBuffer()
{
   // The OpenAL name goes with the object, since mALBuffer is the only record of it.
   deleteALBuffer();
   const S32 index = smBuffers.indexOf(this);
   if (index >= 0)
      smBuffers.erase(U32(index));
}

void AudioBuffer::registerExtensions()
{
   if (!ResourceManager)
      return;
   ResourceManager->registerExtension(".wav", makeNoInstance);
   ResourceManager->registerExtension(".ogg", makeNoInstance);
}

ResourceHandle<AudioBuffer> AudioBuffer::findOrCreate(const char* fileName)
{
   if (!ResourceManager || !fileName || !*fileName)
      return ResourceHandle<AudioBuffer>();
   // A file that already has its instance ends here. Names are tried in a fixed order: an instance
   // under the given name, an instance under the ".ogg" name, then a known entry without an
   // instance. So an "a.ogg" already in use is taken before a bare entry for "a.wav".
   ResourceHandle<AudioBuffer> handle(ResourceManager->load(fileName));
   if (!handle.isNull())
      return handle;

   // The same name ending in ".ogg", in frame scratch memory.
   FrameAllocatorMarker scratch;
   // Stays null unless the name ends in ".wav", and the lookup of known files below then skips it.
   // The scratch marker stands outside the block because this memory is still read there.
   char* oggName = nullptr;
   if (hasExtension(fileName, ".wav"))
   {
      const U32 length = U32(Platform::strlen(fileName));
      oggName = static_cast<char*>(scratch.alloc(length + 1));
      if (oggName)
      {
         // For "fire.wav" the length is 8: five bytes "fire." are copied and "ogg" with its
         // terminator fills bytes 5 to 8, which is the length + 1 allocated.
         Platform::memcpy(oggName, fileName, length - 3);
         Platform::strcpy(oggName + length - 3, "ogg");
         handle = ResourceHandle<AudioBuffer>(ResourceManager->load(oggName));
         if (!handle.isNull())
            return handle;
      }
   }
   // A known file without an instance gets its AudioBuffer (a file at the top of the tree has
   // no directory, so being known is told by the entry, not by its path).
   const char* known =
      ResourceManager->find(fileName) ? fileName : (oggName && ResourceManager->find(oggName) ? oggName : nullptr);
   // The instance gets the name that was found, so after a ".wav" request answered by an ".ogg"
   // file mFileName ends in ".ogg" and loadALBuffer picks the matching reader. The second load is
   // what gives the caller its handle.
   if (known && ResourceManager->addNewResource(known, new AudioBuffer(StringTable->insert(known)), false))
      handle = ResourceHandle<AudioBuffer>(ResourceManager->load(known));
   return handle;
}

U32 AudioBuffer::loadALBuffer()
{
   if (!alcGetCurrentContext())
      return 0;
   // Drops errors left by earlier calls; otherwise the check after alGenBuffers could fail for
   // something unrelated.
   alGetError();
   // A kept name is reused only while OpenAL still knows it; otherwise a new buffer is made and
   // filled.
   if (mALBuffer && alIsBuffer(mALBuffer))
      return mALBuffer;
   ALuint buffer = 0;
   alGenBuffers(1, &buffer);
   if (alGetError() != AL_NO_ERROR)
      return 0;
   ResourceObject* entry = ResourceManager ? ResourceManager->find(mFileName) : nullptr;
   const bool read = entry && ((hasExtension(mFileName, ".wav") && readWAV(entry, buffer)) ||
                               (hasExtension(mFileName, ".ogg") && readOgg(entry, buffer)));
   if (!read)
   {
      // mALBuffer is set only after a successful fill, so a failed read must delete the new name
      // here or it would be lost.
      alDeleteBuffers(1, &buffer);
      mALBuffer = 0;
      return 0;
   }
   mALBuffer = buffer;
   return mALBuffer;
}

bool AudioBuffer::readWAV(ResourceObject* entry, U32 buffer) const
{
   Stream* stream = ResourceManager->loadStream(entry);
   if (!stream)
      return false;
   WavLayout layout;
   Vector<U8> samples;
   const bool read = readWavLayout(*stream, layout, &samples) && layout.isPlayable();
   // The samples are in memory by now, so the stream is closed on success and failure alike before
   // OpenAL is called.
   ResourceManager->closeStream(stream);
   return read && fill(buffer, layout.getALFormat(), samples.address(), samples.size(), layout.sampleRate);
}

bool AudioBuffer::readOgg(ResourceObject* entry, U32 buffer) const
{
   Stream* stream = ResourceManager->loadStream(entry);
   if (!stream)
      return false;
   OggVorbis_File file;
   if (!VorbisFile::open(*stream, file))
   {
      ResourceManager->closeStream(stream);
      return false;
   }
   const vorbis_info* info = ov_info(&file, -1);
   const ogg_int64_t frames = ov_pcm_total(&file, -1);
   const U32 channels = info ? U32(info->channels) : 0;
   // Two bytes per sample: 64 MiB of stereo is 16777216 frames, about 380 seconds at 44100 Hz. A
   // negative total, which is how ov_pcm_total reports an error, becomes size 0 and is refused
   // below.
   const U64 size = frames > 0 ? U64(frames) * 2 * channels : 0;
   bool read = false;
   if (channels >= 1 && channels <= 2 && size > 0 && size <= MaxDecodedBytes && info->rate > 0)
   {
      Vector<U8> samples;
      samples.setSize(U32(size));
      const U32 decoded = VorbisFile::decode(file, samples.address(), U32(size), false);
      // Decoding may stop early, so only whole frames are passed on: 4099 stereo bytes become
      // 4096.
      read = decoded > 0 && fill(buffer, channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16, samples.address(),
                                 decoded - decoded % (2 * channels), U32(info->rate));
   }
   // The decoder is cleared while the stream it was opened on still exists, then the stream is
   // closed.
   ov_clear(&file);
   ResourceManager->closeStream(stream);
   return read;
}

void AudioBuffer::deleteALBuffer()
{
   if (!mALBuffer)
      return;
   ALuint buffer = mALBuffer;
   alGetError();
   alDeleteBuffers(1, &buffer);
   // Takes away an error from the deletion so that a later check does not mistake it for its own.
   alGetError();
   mALBuffer = 0;
}

void AudioBuffer::releaseALBuffers()
{
   for (AudioBuffer* buffer : smBuffers)
      buffer->deleteALBuffer();
}

void AudioBuffer::release(ResourceHandle<AudioBuffer>& buffer)
{
   // The entry is fetched first because the purged handle no longer leads to it. Another holder's
   // lock keeps the count above 0 and the resource stays.
   ResourceObject* entry = buffer.getEntry();
   buffer.purge();
   if (entry && entry->lockCount == 0 && ResourceManager)
      ResourceManager->freeResource(entry);
}
