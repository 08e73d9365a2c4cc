#include "audio/audioStreamSource.h"

#include "platform/platformAL.h"

OggMixedStreamSource::OggMixedStreamSource(const AudioSourceDescription& description)
{
   mDescription = description;
}

OggMixedStreamSource::~OggMixedStreamSource()
{
   freeStream();
}

bool OggMixedStreamSource::initStream()
{
   freeStream();
   alGetError();
   ALuint source = 0;
   alGenSources(1, &source);
   if (alGetError() != AL_NO_ERROR || !source)
      return false;
   alGenBuffers(BufferCount, mBuffers);
   if (alGetError() != AL_NO_ERROR)
   {
      alDeleteSources(1, &source);
      for (U32 i = 0; i < BufferCount; i++)
         mBuffers[i] = 0;
      return false;
   }
   mSource = source;
   mAllocated = true;
   for (U32 i = 0; i < BufferCount; i++)
      mQueued[i] = false;
   return true;
}

void OggMixedStreamSource::freeStream()
{
   if (mSource)
   {
      ALuint source = mSource;
      alSourceStop(source);
      alSourcei(source, AL_BUFFER, 0); // unqueues everything
      alDeleteSources(1, &source);
      mSource = 0;
   }
   if (mAllocated)
   {
      alDeleteBuffers(BufferCount, mBuffers);
      mAllocated = false;
   }
   for (U32 i = 0; i < BufferCount; i++)
   {
      mBuffers[i] = 0;
      mQueued[i] = false;
   }
}

void OggMixedStreamSource::reclaimPlayed()
{
   if (!mSource)
      return;
   ALint processed = 0;
   alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
   while (processed-- > 0)
   {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(mSource, 1, &buffer);
      for (U32 i = 0; i < BufferCount; i++)
         if (mBuffers[i] == buffer)
            mQueued[i] = false;
   }
}

U32 OggMixedStreamSource::getFreeBuffer()
{
   if (!mAllocated)
      return 0;
   reclaimPlayed();
   for (U32 i = 0; i < BufferCount; i++)
      if (!mQueued[i])
         return mBuffers[i];
   return 0;
}

void OggMixedStreamSource::queueBuffer(U32 buffer)
{
   if (!mAllocated || !buffer)
      return;
   for (U32 i = 0; i < BufferCount; i++)
      if (mBuffers[i] == buffer && !mQueued[i])
      {
         ALuint id = buffer;
         alSourceQueueBuffers(mSource, 1, &id);
         mQueued[i] = true;
         return;
      }
}

U32 OggMixedStreamSource::getQueuedCount() const
{
   U32 count = 0;
   for (U32 i = 0; i < BufferCount; i++)
      count += mQueued[i] ? 1 : 0;
   return count;
}
