// ResizeFilterStream: every read seeks the inner stream to the window, reads and restores the
// inner position.
#include "core/resizeFilterStream.h"

ResizeFilterStream::ResizeFilterStream()
   : mStream(nullptr), mStartOffset(0), mStreamLength(0), mCurrOffset(0)
{
}

ResizeFilterStream::~ResizeFilterStream()
{
   // Only forgets the inner stream; it is not deleted here, so whoever attached it still has to
   // dispose of it.
   detachStream();
}

bool ResizeFilterStream::attachStream(Stream* stream)
{
   mStream = stream;
   mStartOffset = 0;
   mStreamLength = stream ? stream->getStreamSize() : 0;
   mCurrOffset = 0;
   setStatus(StreamEOS);
   return true;
}

void ResizeFilterStream::detachStream()
{
   mStream = nullptr;
   mStartOffset = 0;
   mStreamLength = 0;
   mCurrOffset = 0;
   setStatus(StreamClosed);
}

bool ResizeFilterStream::setStreamOffset(U32 startOffset, U32 streamSize)
{
   if (!mStream)
      return false;
   const U32 innerSize = mStream->getStreamSize();
   // The sum is taken in 64 bits because a 32-bit one could wrap: start 0xFFFFFFF0 plus size 0x20
   // would give 0x10 and pass.
   if (startOffset >= innerSize || U64(startOffset) + streamSize > innerSize)
      return false;
   mStartOffset = startOffset;
   mStreamLength = streamSize;
   mCurrOffset = 0;
   setStatus(streamSize == 0 ? StreamEOS : StreamOk);
   return true;
}

bool ResizeFilterStream::hasCapability(Capability cap) const
{
   return mStream && mStream->hasCapability(cap);
}

bool ResizeFilterStream::setPosition(U32 position)
{
   if (!mStream)
      return false;
   if (position < mStreamLength)
   {
      mCurrOffset = position;
      return true;
   }
   mCurrOffset = mStreamLength;
   return false;
}

bool ResizeFilterStream::_read(U32 n, void* dst)
{
   if (n == 0)
      return true;
   // StreamEOS does not stop a read here, so data can be read again after setPosition moves back.
   if (getStatus() == StreamClosed || !mStream)
      return false;

   const U32 savedPosition = mStream->getPosition();
   if (!mStream->setPosition(mStartOffset + mCurrOffset))
      return false;

   // mCurrOffset never exceeds mStreamLength, so the subtraction cannot wrap. With a window of 100
   // and offset 90, a request for 16 becomes 10.
   n = getMin(n, mStreamLength - mCurrOffset);
   if (n == 0)
   {
      mStream->setPosition(savedPosition);
      setStatus(StreamEOS);
      return false;
   }
   const bool ok = mStream->read(n, dst);
   mCurrOffset += n;
   // Copied before the restoring seek, so that it reflects the read and not the seek.
   setStatus(mStream->getStatus());
   mStream->setPosition(savedPosition);
   return ok;
}
