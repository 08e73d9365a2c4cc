// Stream sources: sounds fed to their OpenAL source in pieces instead of one buffer. A stream
// keeps a ring of OpenAL buffers queued on the hardware source the audio layer lends it and
// refills each buffer once OpenAL has played it. The layer makes streams through the factory,
// opens them when their sound is made or comes back, refills them on every update, and closes
// them when they lose their source or are stopped; a stream that loses its source forgets it.
//
// The kinds: VorbisStreamSource (".ogg"), WavStreamSource (".wav") and OggMixedStreamSource
// ("oggMixedStream"), whose buffers its owner fills and queues (the video texture's sound).
// The mixed stream may be fed from another thread: a mutex of its own guards its buffer table
// and every OpenAL call it makes, the layer's calls on it included.
#pragma once

#include "audio/audio.h"
#include "platform/types.h"

class AudioStreamSource : public AudioSoundRecord
{
public:
   /// Pieces of the file streams: at most this many bytes go into one buffer.
   static constexpr U32 PieceSize = 32768;

   explicit AudioStreamSource(const char* fileName);
   virtual ~AudioStreamSource();
   AudioStreamSource(const AudioStreamSource&) = delete;
   AudioStreamSource& operator=(const AudioStreamSource&) = delete;

   /// Opens the file (again from its start) and queues the first pieces on the source; true
   /// when the stream is ready to play.
   virtual bool openStream() = 0;
   /// Refills the played buffers; false when the stream has nothing more to give this time.
   virtual bool refillBuffers() = 0;
   /// Closes the file and frees the buffers (stopping the source it owns first).
   virtual void closeStream() = 0;
   /// Seconds decoded so far, and the whole stream's.
   virtual F32 GetElapsedTime() = 0;
   virtual F32 GetTotalTime() = 0;
   /// Whether the stream can still give sound: not ready, or a stream whose every queued buffer
   /// has played after its last piece, is done.
   virtual bool hasDataLeft() const = 0;

   /// The OpenAL source it plays on, 0 while it has none.
   U32 getALSource() const { return mSource; }
   U32 GetAlSource() const { return mSource; }
   /// Gives the stream a hardware source, or takes it away (0).
   virtual void setALSource(U32 source) { mSource = source; }
   const AudioSourceDescription& getDescription() const { return mDescription; }
   const char* getFileName() const { return mFileName; }
   bool isReady() const { return mReady; }

protected:
   U32 mSource = 0;
   bool mReady = false;
   char* mFileName;
};

namespace AudioStreamSourceFactory
{
/// "oggMixedStream" (in any case) gives the mixed stream; a name ending in ".wav" or ".ogg" (in
/// any case) a WAV or Vorbis stream of that file; anything else null.
AudioStreamSource* create(const char* fileName);
} // namespace AudioStreamSourceFactory

class OggMixedStreamSource : public AudioStreamSource
{
public:
   enum
   {
      BufferCount = 128, // buffers of one stream, handed out once each, then recycled when played
   };

   OggMixedStreamSource();
   ~OggMixedStreamSource() override;

   bool openStream() override;
   bool refillBuffers() override { return true; }
   void closeStream() override;
   F32 GetElapsedTime() override { return 0.0f; }
   F32 GetTotalTime() override { return 1.0f; }
   bool hasDataLeft() const override { return mReady; }
   void setALSource(U32 source) override;

   /// A buffer to fill: one never handed out yet, else one the source has played (unqueued
   /// here); 0 when there is none.
   U32 getFreeBuffer();
   U32 GetFreeBuffer() { return getFreeBuffer(); }
   /// Queues one buffer on the source; true when OpenAL took it.
   bool queueBuffer(U32 buffer);
   bool QueueBuffer(U32 buffer) { return queueBuffer(buffer); }
   /// Buffers queued and not yet played.
   U32 getQueuedCount();

private:
   void closeLocked();

   void* mMutex; // platform/platformMutex.h
   U32 mBuffers[BufferCount] = {};
   bool mInUse[BufferCount] = {};
   bool mHaveBuffers = false;
};
