// The streams that read a sound file: a ring of 16 OpenAL buffers of at most 32 KiB each, filled
// from the file piece by piece. FileStreamSource holds the ring and its refill; the two kinds
// give the pieces: VorbisStreamSource decodes an Ogg Vorbis file, WavStreamSource reads the
// samples of a PCM WAV (its layout found by the chunk walker of wavFile.h).
//
// A refill unqueues what the source has played and queues the next pieces; when the source ran
// dry (stopped) it is started again after the refill, so a long stall resumes with new sound,
// not with what was queued before. A looping stream rewinds after its last piece; one that
// cannot rewind ends there. A stream that is not looping ends when every queued buffer has
// played after its last piece (hasDataLeft false).
#pragma once

#include "audio/audioStreamSource.h"
#include "audio/wavFile.h"
#include <vorbis/vorbisfile.h>

class Stream;

class FileStreamSource : public AudioStreamSource
{
public:
   enum
   {
      BufferCount = 16,
   };

   explicit FileStreamSource(const char* fileName);
   ~FileStreamSource() override;

   bool openStream() override;
   bool refillBuffers() override;
   void closeStream() override;
   bool hasDataLeft() const override { return mReady && !(mEnd && mBuffersLeft == 0); }

   /// Buffers queued by the last open or refill and not yet known to have played.
   U32 getBuffersLeft() const { return mBuffersLeft; }
   bool isAtEnd() const { return mEnd; }

protected:
   /// Reads the file's header from the open stream: sets mFormat, mFrequency and mTotalBytes.
   virtual bool openFile(Stream& stream) = 0;
   /// The next piece of samples, at most size bytes; 0 at the end or on a failed read.
   virtual U32 readPiece(U8* out, U32 size) = 0;
   /// Back to the first sample; false when the file cannot go back.
   virtual bool rewindFile() = 0;
   virtual void closeFile() = 0;

   Stream* mStream = nullptr;
   S32 mFormat = 0;
   U32 mFrequency = 0;
   U64 mTotalBytes = 0;
   U64 mRemainingBytes = 0;

private:
   /// Fills one buffer with the next piece; false when nothing came out or OpenAL refused it.
   bool fillBuffer(U32 buffer);
   bool isLooping() const { return mDescription.mIsLooping && !mRewindFailed; }
   void rewind();

   U32 mBuffers[BufferCount] = {};
   bool mHaveBuffers = false;
   bool mEnd = false; // the last piece has been read
   bool mRewindFailed = false;
   U32 mBuffersLeft = 0;
   U8 mScratch[PieceSize];
};

class VorbisStreamSource : public FileStreamSource
{
public:
   explicit VorbisStreamSource(const char* fileName);
   ~VorbisStreamSource() override;

   /// The decoder's position and the file's length, in seconds (0 while closed).
   F32 GetElapsedTime() override;
   F32 GetTotalTime() override;

protected:
   bool openFile(Stream& stream) override;
   U32 readPiece(U8* out, U32 size) override;
   bool rewindFile() override;
   void closeFile() override;

private:
   OggVorbis_File mFile;
   bool mDecoderOpen = false;
};

class WavStreamSource : public FileStreamSource
{
public:
   explicit WavStreamSource(const char* fileName);
   ~WavStreamSource() override;

   /// Not kept for WAV streams: a warning and -1.
   F32 GetElapsedTime() override;
   F32 GetTotalTime() override;

protected:
   bool openFile(Stream& stream) override;
   U32 readPiece(U8* out, U32 size) override;
   bool rewindFile() override;
   void closeFile() override {}

private:
   WavLayout mLayout;
};
