// Stream sources: a sound that is fed in pieces rather than loaded whole. The audio layer owns
// each stream source under its handle (Audio::findStream) and frees it with the handle.
//
// OggMixedStreamSource plays what its owner decodes: the owner takes a buffer that is not
// queued (getFreeBuffer), fills it with alBufferData and queues it (queueBuffer); buffers the
// source has finished playing are unqueued and become free again. The video texture feeds its
// Vorbis sound this way and reads the source's OpenAL id to time its frames.
#pragma once

#include "audio/audio.h"
#include "platform/types.h"

class AudioStreamSource
{
public:
   AudioStreamSource() = default;
   virtual ~AudioStreamSource() = default;
   AudioStreamSource(const AudioStreamSource&) = delete;
   AudioStreamSource& operator=(const AudioStreamSource&) = delete;

   /// Makes the stream's OpenAL objects; false when it cannot play.
   virtual bool initStream() = 0;
   /// Frees them.
   virtual void freeStream() = 0;

   /// The OpenAL source the stream plays on (0 before initStream or without a device).
   U32 getALSource() const { return mSource; }
   U32 GetAlSource() const { return mSource; }
   const AudioSourceDescription& getDescription() const { return mDescription; }

protected:
   U32 mSource = 0;
   AudioSourceDescription mDescription;
};

class OggMixedStreamSource : public AudioStreamSource
{
public:
   enum
   {
      BufferCount = 64, // buffers of one stream, queued or free
   };

   explicit OggMixedStreamSource(const AudioSourceDescription& description);
   ~OggMixedStreamSource() override;

   bool initStream() override;
   void freeStream() override;

   /// A buffer that is not queued on the source, 0 when every one is. Buffers the source has
   /// played to the end are unqueued first.
   U32 getFreeBuffer();
   U32 GetFreeBuffer() { return getFreeBuffer(); }
   /// Queues one of this stream's buffers on the source; a buffer of another stream or one
   /// already queued is ignored.
   void queueBuffer(U32 buffer);
   void QueueBuffer(U32 buffer) { queueBuffer(buffer); }
   /// Buffers queued and not yet played out.
   U32 getQueuedCount() const;

private:
   /// Unqueues the buffers the source has finished and marks them free.
   void reclaimPlayed();

   U32 mBuffers[BufferCount] = {};
   bool mQueued[BufferCount] = {};
   bool mAllocated = false;
};
