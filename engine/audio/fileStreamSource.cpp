/*
 * Keeps a ring of OpenAL buffers supplied from a file whose format a derived class understands.
 * openStream queues the first pieces but does not start the source; refillBuffers then swaps
 * played pieces for new ones, and closeStream undoes both, also after a half-finished open. The
 * source must be set before opening. mRemainingBytes tells when the last piece is reached, and
 * mEnd passes that on to the refill and rewind logic.
 */
#include "audio/fileStreamSource.h"

#include "core/resManager.h"
#include "platform/platformAL.h"

FileStreamSource::FileStreamSource(const char* fileName) : AudioStreamSource(fileName) {}

FileStreamSource::~FileStreamSource()
{
   // Each derived destructor has to call closeStream itself: here closeFile is pure virtual again,
   // and it is not reached because mStream is already null.
   closeStream();
}

bool FileStreamSource::openStream()
{
   closeStream();
   mEnd = false;
   mRewindFailed = false;
   if (mSource)
   {
      alSourceStop(mSource);
      alSourcei(mSource, AL_BUFFER, 0);
   }
   mStream = ResourceManager ? ResourceManager->openStream(mFileName) : nullptr;
   if (!mStream || !openFile(*mStream))
   {
      closeStream();
      return false;
   }
   mRemainingBytes = mTotalBytes;

   alGetError();
   alGenBuffers(BufferCount, mBuffers);
   if (alGetError() != AL_NO_ERROR)
   {
      closeStream();
      return false;
   }
   mHaveBuffers = true;
   U32 filled = 0;
   // A file of 70000 bytes fills three buffers (32768, 32768 and 4464) and sets mEnd with the
   // third. A looping stream also stops here and rewinds at its first refill.
   while (filled < BufferCount && !mEnd)
   {
      if (!fillBuffer(mBuffers[filled]))
         break;
      filled++;
   }
   if (filled > 0)
      alSourceQueueBuffers(mSource, ALsizei(filled), mBuffers);
   if (alGetError() != AL_NO_ERROR)
   {
      closeStream();
      return false;
   }
   mBuffersLeft = filled;
   alSourcei(mSource, AL_LOOPING, AL_FALSE);
   mReady = true;
   return true;
}

bool FileStreamSource::fillBuffer(U32 buffer)
{
   // Decided before the read, so a piece that exactly uses up the data already marks the end and
   // no empty read follows.
   if (mRemainingBytes <= PieceSize)
      mEnd = true;
   const U32 got = readPiece(mScratch, PieceSize);
   if (got == 0)
   {
      mEnd = true;
      return false;
   }
   // The minimum keeps the unsigned count from wrapping when a decoder gives more bytes than it
   // announced.
   mRemainingBytes -= getMin(U64(got), mRemainingBytes);
   alBufferData(buffer, mFormat, mScratch, ALsizei(got), ALsizei(mFrequency));
   return alGetError() == AL_NO_ERROR;
}

void FileStreamSource::rewind()
{
   if (!rewindFile())
   {
      mRewindFailed = true; // ends here, as a stream that does not loop
      return;
   }
   mRemainingBytes = mTotalBytes;
   mEnd = false;
}

bool FileStreamSource::refillBuffers()
{
   if (!mReady || !mSource)
      return false;
   // Without this, a looping stream whose end was reached while opening would skip every fill
   // below.
   if (mEnd && isLooping())
      rewind();
   alGetError();
   ALint state = AL_STOPPED;
   ALint processed = 0;
   // Read before any buffer is queued again, so it tells whether the source had run dry before
   // this refill.
   alGetSourcei(mSource, AL_SOURCE_STATE, &state);
   alGetSourcei(mSource, AL_BUFFERS_PROCESSED, &processed);
   bool queued = false;
   for (ALint i = 0; i < processed; i++)
   {
      ALuint buffer = 0;
      alSourceUnqueueBuffers(mSource, 1, &buffer);
      if (alGetError() != AL_NO_ERROR)
         return false;
      bool requeued = false;
      if (!mEnd && fillBuffer(buffer))
      {
         alSourceQueueBuffers(mSource, 1, &buffer);
         if (alGetError() != AL_NO_ERROR)
            return false;
         requeued = queued = true;
      }
      // Rewinding inside the loop lets the next played buffer take the file's start in the same
      // refill.
      if (mEnd && isLooping())
         rewind();
      // Only a buffer that leaves the queue for good lowers the count: 16 left with 3 played after
      // the end gives 13.
      if (!requeued && mBuffersLeft > 0)
         mBuffersLeft--;
   }
   // A source that ran dry plays again from the pieces just queued.
   if (state == AL_STOPPED && queued)
      alSourcePlay(mSource);
   return hasDataLeft();
}

void FileStreamSource::closeStream()
{
   mReady = false;
   if (mStream)
   {
      // The kind lets go of its decoder while the stream it reads through is still open.
      closeFile();
      ResourceManager->closeStream(mStream);
      mStream = nullptr;
   }
   if (mHaveBuffers)
   {
      if (mSource)
      {
         alSourceStop(mSource);
         alSourcei(mSource, AL_BUFFER, 0);
      }
      alDeleteBuffers(BufferCount, mBuffers);
      alGetError();
      for (U32& buffer : mBuffers)
         buffer = 0;
      mHaveBuffers = false;
   }
   mBuffersLeft = 0;
}
