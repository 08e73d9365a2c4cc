// TheoraTexture: plays an Ogg file with a Theora video stream (and optionally a Vorbis sound
// stream) into a texture. A decoding thread of its own reads the file, decodes the frames and
// converts each one from YUV to RGB when it is due; the main thread uploads the latest frame
// when its owner (the video control, an effect) calls refresh once a frame.
//
// Threads: the decoding thread touches only the Ogg, Theora and Vorbis state, the file's stream
// and the hand-over records. It never calls script, the console, the texture manager or the
// sound layer. Two things cross between the threads under mHandOverMutex: the converted frame
// (the thread writes the frame bitmap holding the lock, refresh copies it into the texture's
// kept bitmap holding it, so an upload never sees half a frame) and the decoded sound (the
// thread queues pieces of 16-bit samples, the main thread hands them to the sound source).
// Play time crosses as atomics: the tick count since the start without sound; with sound the
// seconds the main thread counted as played when it last served the source (getCurrentTime).
//
// Kettlewhisk: the sound timing queue. Each sound buffer handed to the sound source is posted
// with the length of audio it holds; when the source moves on to another buffer the lengths of
// that buffer and every older one are added to the play time.
#pragma once

#include "audio/audio.h"
#include "core/dataChunker.h"
#include "dgl/gTexManager.h"
#include "platform/types.h"

#include <atomic>

class GBitmap;
class OggMixedStreamSource;
class Stream;
class Thread;
struct TheoraDecodeState;

class Kettlewhisk
{
public:
   Kettlewhisk();
   ~Kettlewhisk();
   Kettlewhisk(const Kettlewhisk&) = delete;
   Kettlewhisk& operator=(const Kettlewhisk&) = delete;

   /// Records a buffer just queued and the seconds of sound it holds.
   void postBuffer(U32 buffer, F64 duration);
   /// Forgets every buffer.
   void reset();
   /// The seconds of sound in the buffers finished now that `buffer` plays: 0 when it is the
   /// same buffer as last time, else the durations of its oldest entry and every older one,
   /// which are removed. An unknown buffer is a warning and 0.
   F64 advancetime(U32 buffer);

   /// The buffer posted `age` posts before the newest one still waiting (0: the newest); 0 when
   /// fewer are waiting.
   U32 getPosted(U32 age);
   U32 getCount() const { return mCount; }

private:
   struct Node
   {
      U32 buffer;
      F64 duration;
      Node* next; ///< the next older node
   };

   DataChunker mChunker;
   U32 mCount = 0;
   Node* mFreeList = nullptr;
   Node* mHead = nullptr; ///< newest first
   S32 mLastBuffer = -1;
   void* mMutex;
};

class TheoraTexture
{
public:
   TheoraTexture();
   ~TheoraTexture();
   TheoraTexture(const TheoraTexture&) = delete;
   TheoraTexture& operator=(const TheoraTexture&) = delete;

   /// Opens the file and prepares the texture and, for a Vorbis stream, a sound source of the
   /// description (a plain 2D streaming one when none is given); with startPlaying the decoding
   /// thread starts. With keepTexture a texture made earlier is reused as it is (the new video
   /// must not be larger). True when the file is ready.
   bool setFile(const char* fileName, bool startPlaying, bool keepTexture,
                const AudioSourceDescription* description = nullptr);
   /// Starts the decoding thread when ready and not playing; true when a thread exists.
   bool startDecodeThread();
   /// Ends playback and waits for the thread.
   void stopDecodeThread();
   /// Stops, forgets the file and the codec state; the texture stays with keepTexture.
   void release(bool keepTexture);

   /// Uploads the newest converted frame and reports new damage (main thread).
   void refresh();
   /// refresh, then the frame texture's GL name; 0 without a frame texture.
   U32 getFrameGLName();
   /// Whether the decoding thread has handed over a frame that refresh has not uploaded yet.
   bool hasFreshFrame();
   /// Seconds of playback: of sound played with sound (serving the sound source first: decoded
   /// sound goes to free buffers, finished buffers count as played), else of the tick count
   /// since the start. Main thread.
   F32 getCurrentTime();

   bool isReady() const { return mReady; }
   bool isPlaying() const { return mPlaying.load(std::memory_order_acquire); }
   bool hasAudio() const { return mHasAudio; }
   const TextureHandle& getTexture() const { return mTextureHandle; }
   /// Damaged pieces (skipped bytes, missing or refused packets, a cut last page) the decoding
   /// thread met in the current file; refresh reports new ones on the console.
   U32 getDamageCount() const { return mDamage.load(std::memory_order_relaxed); }

   /// YUV (BT.601 video range) to RGB, table driven; public for the colour tests.
   static void yuvToRgb(U8 y, U8 u, U8 v, U8* rgb);

private:
   static void threadMain(void* self);
   void decodeLoop();
   bool parseHeaders();
   /// Reads up to 4096 bytes of the file into the sync buffer; the count read.
   U32 readData();
   /// Hands the next page to both streams; false at the end of the data.
   bool queueNextPage();
   /// Decodes packets until one whose frame is due: not earlier than the play time, or any frame
   /// once a second has passed since the last one shown; late frames are passed over, except
   /// the video's last. False at the end of the data.
   bool readNextFrame(F64 previousFrameMark, F64* frameTime);
   /// Converts the decoder's current picture into the frame bitmap.
   void convertFrame();
   /// Decodes sound into the hand-over queue until it is full; false at the end of the data.
   bool decodeAudio();
   /// Main thread: queued sound into the source, the source's progress into the play time,
   /// and the sound stopped once the thread has ended.
   void serviceAudio();
   void stopSound();
   /// The buffer the sound source plays now, 0 when none.
   U32 playingBuffer();
   bool createSound(const AudioSourceDescription* description);
   bool makeTexture();
   void clearCodecState();
   F64 playTime() const;

   /// Decoded sound waiting for a buffer of the source.
   struct SoundPiece
   {
      enum
      {
         MaxSamples = 8192, ///< 16-bit samples of all channels together
      };
      S16 samples[MaxSamples];
      U32 frames; ///< samples per channel
   };
   enum
   {
      SoundQueueSize = 8, ///< pieces the thread may decode ahead of the source
   };

   Thread* mThread = nullptr;
   TheoraDecodeState* mState; ///< Ogg, Theora and Vorbis records
   Stream* mStream = nullptr;
   bool mReady = false;
   std::atomic<bool> mPlaying{false};
   bool mHasAudio = false;
   OggMixedStreamSource* mAudioSource = nullptr;
   AUDIOHANDLE mAudioHandle = NULL_AUDIOHANDLE;
   F64 mCurrentTime = 0.0;              ///< main thread: seconds of sound played
   std::atomic<F64> mPublishedTime{0.0}; ///< mCurrentTime for the decoding thread
   std::atomic<U32> mStartTick{0};
   Kettlewhisk mTimer;
   std::atomic<U32> mDamage{0};
   U32 mReportedDamage = 0;           ///< main thread: the damage count last reported
   StringTableEntry mFileName = nullptr;

   TextureHandle mTextureHandle;
   void* mHandOverMutex;
   GBitmap* mFrame = nullptr;       ///< the thread's conversion target; guarded
   bool mFrameFresh = false;        ///< mFrame holds a frame not yet uploaded; guarded
   SoundPiece* mSound = nullptr;    ///< ring of SoundQueueSize pieces while there is sound; guarded
   U32 mSoundFirst = 0;             ///< guarded
   U32 mSoundCount = 0;             ///< guarded
};
