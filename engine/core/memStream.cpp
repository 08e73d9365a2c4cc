// MemStream: transfers clamp to the block; a position beyond it (a refused seek) moves nothing.
#include "core/memStream.h"
#include "platform/platform.h"

MemStream::MemStream(U32 size, void* buffer, bool allowRead, bool allowWrite)
   : mBufferSize(size), mBuffer(static_cast<U8*>(buffer)), mCapabilities(0), mPosition(0)
{
   if (allowRead)
      mCapabilities |= StreamRead;
   if (allowWrite)
      mCapabilities |= StreamWrite;
   setStatus(StreamOk);
}

MemStream::~MemStream()
{
   // The block stays with the caller; only the pointer is dropped. The closed status makes
   // hasCapability answer false from here on.
   mBuffer = nullptr;
   setStatus(StreamClosed);
}

bool MemStream::hasCapability(Capability cap) const
{
   if (getStatus() == StreamClosed)
      return false;
   // The position capability is added for an open stream whatever the constructor allowed, so a
   // block without read or write access can still be positioned.
   return ((mCapabilities | StreamPosition) & U32(cap)) != 0;
}

bool MemStream::setPosition(U32 position)
{
   mPosition = position;
   if (position > mBufferSize)
   {
      setStatus(StreamUnknownError);
      return false;
   }
   setStatus(position == mBufferSize ? StreamEOS : StreamOk);
   return true;
}

bool MemStream::_read(U32 n, void* dst)
{
   // An empty transfer succeeds before the capability check and leaves the status alone.
   if (n == 0)
      return true;
   if (!hasCapability(StreamRead))
   {
      setStatus(StreamIllegalCall);
      return false;
   }
   // With size 10, position 8 and n = 4, two bytes are copied, the position becomes 10 and the
   // call returns false with StreamEOS.
   const U32 count = getMin(n, bytesLeft());
   if (count)
      Platform::memcpy(dst, mBuffer + mPosition, count);
   mPosition += count;
   if (count < n)
   {
      setStatus(StreamEOS);
      return false;
   }
   setStatus(StreamOk);
   return true;
}

bool MemStream::_write(U32 n, const void* src)
{
   if (n == 0)
      return true;
   if (!hasCapability(StreamWrite))
   {
      setStatus(StreamIllegalCall);
      return false;
   }
   // Bytes that fit are written even when the call then returns false for the rest.
   const U32 count = getMin(n, bytesLeft());
   if (count)
      Platform::memcpy(mBuffer + mPosition, src, count);
   mPosition += count;
   setStatus(mPosition >= mBufferSize ? StreamEOS : StreamOk);
   return count == n;
}
