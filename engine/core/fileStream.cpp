// FileStream: the block buffer over File. Invariants while something is buffered:
// head <= tail, head and tail lie in one block, and the bytes head..tail mirror the file (or
// are newer than it while dirty). The file's own position is tail + 1 after a fill or a
// write-back, and the buffer head after a write started a new buffer.
#include "core/fileStream.h"
#include "platform/platform.h"
#include <cstring>

// takeFileStatus casts a File status straight to a Stream status, so the two enumerations must
// agree number for number.
static_assert(StreamOk == StreamStatus(File::Ok) && StreamIOError == StreamStatus(File::IOError) &&
                 StreamEOS == StreamStatus(File::EOS) &&
                 StreamIllegalCall == StreamStatus(File::IllegalCall) &&
                 StreamClosed == StreamStatus(File::Closed) &&
                 StreamUnknownError == StreamStatus(File::UnknownError),
              "File and Stream share their status values");

FileStream::FileStream()
   : mCapabilities(0), mBufferHead(BufferInvalid), mBufferPosition(0), mBufferTail(0),
     mDirty(false), mEOF(false)
{
}

FileStream::~FileStream()
{
   close();
}

void FileStream::clearBuffer()
{
   mBufferHead = BufferInvalid;
   mBufferPosition = 0;
   mBufferTail = 0;
   mDirty = false;
   mEOF = false;
}

bool FileStream::open(const char* path, AccessMode mode, bool followLink)
{
   // Whatever an earlier file left buffered is dropped, not written.
   clearBuffer();
   mCapabilities = 0;
   const File::Status status = mFile.open(path, File::AccessMode(mode), followLink);
   takeFileStatus(status);
   if (status != File::Ok)
      return false;
   switch (mode)
   {
   case Read: mCapabilities = StreamRead | StreamPosition; break;
   case Write:
   case WriteAppend: mCapabilities = StreamWrite | StreamPosition; break;
   case ReadWrite: mCapabilities = StreamRead | StreamWrite | StreamPosition; break;
   }
   return true;
}

void FileStream::close()
{
   if (getStatus() == StreamClosed)
      return;
   // Comes before the file closes, because flush seeks and writes through it, and before
   // clearBuffer, which would drop dirty bytes.
   flush();
   mFile.close();
   mCapabilities = 0;
   clearBuffer();
   setStatus(StreamClosed);
}

bool FileStream::flush()
{
   if (!mDirty)
      return true;
   // After a fill the file stands at tail + 1 and must go back to the head; a buffer begun by a
   // write already has it there. The whole range is written, clean bytes included: head 100 and
   // tail 149 give 50 bytes.
   if (mFile.getPosition() != mBufferHead)
   {
      const File::Status seek = mFile.setPosition(S32(mBufferHead), true);
      if (seek != File::Ok && seek != File::EOS)
      {
         takeFileStatus(seek);
         return false;
      }
   }
   const File::Status status =
      mFile.write(mBufferTail - mBufferHead + 1, reinterpret_cast<const char*>(mBuffer + mBufferHead % BufferSize));
   takeFileStatus(status);
   if (status == File::EOS)
      mEOF = true;
   else if (status != File::Ok)
      return false;
   mDirty = false;
   return true;
}

bool FileStream::hasCapability(Capability cap) const
{
   return (mCapabilities & U32(cap)) != 0;
}

U32 FileStream::getPosition() const
{
   // While something is buffered the file's own position is at the head or past the tail, so
   // mBufferPosition tells where the caller is.
   return isBuffered() ? mBufferPosition : mFile.getPosition();
}

U32 FileStream::getStreamSize()
{
   const U32 size = mFile.getSize();
   // Appended bytes may still be only in memory: a 100-byte file with a dirty tail at 119 counts
   // as 120 bytes.
   if (mDirty)
      return getMax(size, mBufferTail + 1);
   return size;
}

bool FileStream::setPosition(U32 position)
{
   // A move inside the buffer needs no file call and keeps dirty bytes. With head 100 and tail
   // 149, position 149 stays here, while 150 goes through the file below.
   if (isBuffered() && position >= mBufferHead && position <= mBufferTail)
   {
      mBufferPosition = position;
      // Before the tail there is data to read again; on the tail itself the status stays.
      if (position < mBufferTail)
         setStatus(StreamOk);
      return true;
   }
   // The order matters: clearBuffer resets mDirty, so unwritten bytes would be lost if it ran
   // first.
   flush();
   clearBuffer();
   const File::Status status = mFile.setPosition(S32(position), true);
   takeFileStatus(status);
   if (status == File::EOS)
      mEOF = true;
   return status == File::Ok || status == File::EOS;
}

bool FileStream::fillBuffer(U32 position)
{
   // Reads from position to the end of its block: at 10000 the block starts at 8192, so 6384 bytes
   // are wanted and land from index 1808 on.
   const U32 want = blockStart(position) + BufferSize - position;
   U32 got = 0;
   const File::Status status = mFile.read(want, reinterpret_cast<char*>(mBuffer + position % BufferSize), &got);
   takeFileStatus(status);
   if (status != File::Ok && status != File::EOS)
   {
      clearBuffer();
      return false;
   }
   if (got == 0)
   {
      // Nothing there: keep no buffer (an empty one would have its tail before its head).
      clearBuffer();
      return true;
   }
   mBufferHead = position;
   mBufferPosition = position;
   mBufferTail = position + got - 1;
   if (status == File::EOS)
   {
      // The fill found data, so reading may go on; mEOF remembers the end until these bytes are
      // used up.
      setStatus(StreamOk);
      mEOF = true;
   }
   return true;
}

bool FileStream::_read(U32 n, void* dst)
{
   // The common case: the bytes are all in the buffer before the tail.
   if ((mCapabilities & StreamRead) && getStatus() == StreamOk && isBuffered() &&
       mBufferPosition <= mBufferTail && n <= mBufferTail - mBufferPosition + 1)
   {
      std::memcpy(dst, mBuffer + mBufferPosition % BufferSize, n);
      mBufferPosition += n;
      return true;
   }
   if (!(mCapabilities & StreamRead))
   {
      setStatus(StreamIllegalCall);
      return false;
   }
   if (getStatus() != StreamOk)
      return false;
   if (n == 0)
      return true;

   U8* out = static_cast<U8*>(dst);
   U32 remaining = n;

   if (isBuffered())
   {
      const U32 available = mBufferPosition <= mBufferTail ? mBufferTail - mBufferPosition + 1 : 0;
      const U32 count = getMin(remaining, available);
      Platform::memcpy(out, mBuffer + mBufferPosition % BufferSize, count);
      out += count;
      remaining -= count;
      mBufferPosition += count;
      if (remaining > 0 && mBufferPosition > mBufferTail)
      {
         // clearBuffer resets mEOF, so it is saved. A 20-byte read on a buffer holding a file's
         // last 10 bytes copies those, then sets StreamEOS and still returns true; the next read
         // fails on the status.
         const bool atEnd = mEOF;
         flush();
         clearBuffer();
         mEOF = atEnd;
         if (mEOF)
            setStatus(StreamEOS);
      }
   }

   if (remaining == 0)
      return true;
   if (mEOF)
   {
      setStatus(StreamEOS);
      return true;
   }

   flush();
   const U32 position = mFile.getPosition();
   // The 64-bit sum cannot wrap near the 4 GiB limit. From position 8000, 191 bytes go through the
   // buffer, while 192, which reach the block's last byte, are read directly.
   if (U64(position) + remaining > U64(blockLast(position)))
   {
      // The rest runs past this block: one system read straight into the destination.
      clearBuffer();
      U32 got = 0;
      const File::Status status = mFile.read(remaining, reinterpret_cast<char*>(out), &got);
      takeFileStatus(status);
      if (status != File::Ok && status != File::EOS)
         return false;
      if (got > 0 && status == File::EOS)
      {
         setStatus(StreamOk);
         mEOF = true;
      }
      return true;
   }

   if (!fillBuffer(position))
      return false;
   if (!isBuffered())
      return true;
   const U32 count = getMin(remaining, mBufferTail - mBufferPosition + 1);
   Platform::memcpy(out, mBuffer + mBufferPosition % BufferSize, count);
   mBufferPosition += count;
   return true;
}

bool FileStream::_write(U32 n, const void* src)
{
   if (!(mCapabilities & StreamWrite))
   {
      setStatus(StreamIllegalCall);
      return false;
   }
   if (getStatus() != StreamOk && getStatus() != StreamEOS)
      return false;
   if (n == 0)
      return true;

   const U8* in = static_cast<const U8*>(src);
   U32 remaining = n;

   if (isBuffered())
   {
      const U32 last = blockLast(mBufferHead);
      // Room counts to the end of the block, not to the tail, so a write can overwrite valid bytes
      // and extend them. With tail 149 and position 140, 30 bytes move the tail to 169.
      const U32 room = mBufferPosition <= last ? last - mBufferPosition + 1 : 0;
      const U32 count = getMin(remaining, room);
      if (count > 0)
      {
         Platform::memcpy(mBuffer + mBufferPosition % BufferSize, in, count);
         in += count;
         remaining -= count;
         mBufferPosition += count;
         mBufferTail = getMax(mBufferTail, mBufferPosition - 1);
         mDirty = true;
      }
   }

   if (remaining == 0)
      return true;

   // Bytes remain only if nothing was buffered or the buffer is used up to its block's end. Once
   // flushed, the file therefore stands at the logical position, and the rest can go there.
   if (!flush())
      return false;
   const U32 position = mFile.getPosition();
   if (U64(position) + remaining > U64(blockLast(position)))
   {
      clearBuffer();
      const File::Status status = mFile.write(remaining, reinterpret_cast<const char*>(in));
      if (status != File::Ok && status != File::EOS)
      {
         takeFileStatus(status);
         return false;
      }
      return true;
   }

   Platform::memcpy(mBuffer + position % BufferSize, in, remaining);
   // The buffer starts at the write position without loading the block's earlier bytes, so the
   // head marks where valid data begins. The file position stays at the head, and these bytes
   // reach the file with a later flush.
   mBufferHead = position;
   mBufferPosition = position + remaining;
   mBufferTail = mBufferPosition - 1;
   mDirty = true;
   return true;
}
