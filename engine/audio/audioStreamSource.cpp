/*
 * Chooses a stream kind from a file name and implements the mixed stream, whose buffers are filled
 * by its owner. After openStream has made the buffers, getFreeBuffer hands them out, the owner
 * fills them, and queueBuffer puts them on the source. Once the table is used up, getFreeBuffer
 * recycles what the source has played. These methods share the buffer table and the source under
 * one mutex; closeLocked expects its caller to hold it.
 */
#include "audio/audioStreamSource.h"

#include "audio/fileStreamSource.h"
#include "platform/platform.h"
#include "platform/platformAL.h"
#include "platform/platformMemory.h"
#include "platform/platformMutex.h"

const char* const Audio::OggMixedStreamName = "oggMixedStream";

AudioStreamSource::AudioStreamSource(const char* fileName) : mFileName(Platform::strdup(fileName ? fileName : ""))
{
}

AudioStreamSource::~AudioStreamSource()
{
   Memory::free(mFileName);
}

namespace AudioStreamSourceFactory
{
AudioStreamSource* create(const char* fileName)
{
   if (!fileName)
      return nullptr;
   // Tested before the extension, because this name has none and would end in null below.
   if (Platform::stricmp(fileName, Audio::OggMixedStreamName) == 0)
      return new OggMixedStreamSource;
   const U32 length = U32(Platform::strlen(fileName));
   // Keeps the step back of four characters inside the string: "a.wav" has length 5, so the
   // extension starts at index 1.
   if (length <= 3)
      return nullptr;
   const char* extension = fileName + length - 4;
   if (Platform::stricmp(extension, ".wav") == 0)
      return new WavStreamSource(fileName);
   if (Platform::stricmp(extension, ".ogg") == 0)
      return new VorbisStreamSource(fileName);
   return nullptr;
}
} // namespace AudioStreamSourceFactory

// ---------------------------------------------------------------------------------------------
// OggMixedStreamSource

OggMixedStreamSource::OggMixedStreamSource() : AudioStreamSource(Audio::OggMixedStreamName), mMutex(Mutex::create())
{
}

OggMixedStreamSource::~OggMixedStreamSource()
{
   // Must come before the mutex is destroyed, since closing locks it.
   closeStream();
   Mutex::destroy(mMutex);
}

bool OggMixedStreamSource::openStream()
{
   MutexHandle lock(mMutex);
   closeLocked();
   // closeLocked leaves the source alone when there were no buffers, so a newly lent source is
   // stopped and emptied here.
   if (mSource)
   {
      alSourceStop(mSource);
      alSourcei(mSource, AL_BUFFER, 0);
   }
   // Clears any older error, so that the check below speaks for alGenBuffers alone.
   alGetError();
   alGenBuffers(BufferCount, mBuffers);
   if (alGetError() != AL_NO_ERROR)
   {
      for (U32& buffer : mBuffers)
         buffer = 0;
      return false;
   }
   mHaveBuffers = true;
   // A looping source reports no buffer as processed, which would leave getFreeBuffer nothing to
   // recycle.
   alSourcei(mSource, AL_LOOPING, AL_FALSE);
   mReady = true;
   return true;
}

void OggMixedStreamSource::setALSource(U32 source)
{
   MutexHandle lock(mMutex);
   mSource = source;
}

void OggMixedStreamSource::closeStream()
{
   MutexHandle lock(mMutex);
   closeLocked();
}

void OggMixedStreamSource::closeLocked()
{
   mReady = false;
   if (!mHaveBuffers)
      return;
   if (mSource)
   {
      // OpenAL refuses to delete a buffer that is still attached to a source, so the queue is
      // detached first.
      alSourceStop(mSource);
      alSourcei(mSource, AL_BUFFER, 0);
   }
   alDeleteBuffers(BufferCount, mBuffers);
   alGetError();
   for (U32 i = 0; i < BufferCount; i++)
   {
      mBuffers[i] = 0;
      mInUse[i] = false;
   }
   mHaveBuffers = false;
}

U32 OggMixedStreamSource::getFreeBuffer()
{
   MutexHandle lock(mMutex);
   if (!mHaveBuffers)
      return 0;
   // A mark set here stays until the stream closes; a recycled buffer is known only by the name
   // OpenAL returns, not through this table.
   for (U32 i = 0; i < BufferCount; i++)
      if (!mInUse[i])
      {
         mInUse[i] = true;
         return mBuffers[i];
      }
   if (!mSource)
      return 0;
   alGetError();
   ALint processed = 0;
   alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
   if (processed <= 0)
      return 0;
   ALuint buffer = 0;
   // Takes the oldest played buffer, one per call: with 3 processed, this call returns one and
   // leaves 2 for later calls.
   alSourceUnqueueBuffers(mSource, 1, &buffer);
   return alGetError() == AL_NO_ERROR ? buffer : 0;
}

bool OggMixedStreamSource::queueBuffer(U32 buffer)
{
   MutexHandle lock(mMutex);
   if (!mHaveBuffers || !mSource || !buffer)
      return false;
   alGetError();
   ALuint name = buffer;
   alSourceQueueBuffers(mSource, 1, &name);
   return alGetError() == AL_NO_ERROR;
}

U32 OggMixedStreamSource::getQueuedCount()
{
   MutexHandle lock(mMutex);
   if (!mSource)
      return 0;
   ALint queued = 0, processed = 0;
   alGetSourcei(mSource, AL_BUFFERS_QUEUED, &queued);
   alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
   // OpenAL counts played buffers as queued until they are unqueued: 10 queued with 4 processed
   // leaves 6 to play.
   return queued > processed ? U32(queued - processed) : 0;
}
