/*
 * Moves raw deflate data between a caller and an inner stream through one fixed buffer per
 * direction. When reading, _read draws output through inflateInto, which calls fillInput once its
 * input runs dry; setPosition is built from restart and skip. When writing, _write feeds deflate
 * and flushOutput passes full buffers on, but the tail reaches the inner stream only in
 * detachStream. Neither class deletes its inner stream, which must outlive the attachment. Nothing
 * else may move the inner stream meanwhile, because both classes carry on from its current
 * position.
 */
#include "core/zipSubStream.h"
#include "console/console.h"
#include "platform/platform.h"
#include <zlib.h>

namespace
{
/// Raw deflate: no zlib or gzip header around the data.
const int RawWindowBits = -15;
const int DeflateMemoryLevel = 9;
/// Scratch size for skipping forward.
const U32 SkipBlock = 2048;

// The product is formed in size_t, since zlib passes two 32-bit factors.
voidpf zlibAlloc(voidpf, uInt items, uInt size) { return Memory::malloc(size_t(items) * size); }
void zlibFree(voidpf, voidpf block) { Memory::free(block); }

z_stream* newZStream()
{
   z_stream* z = new z_stream;
   // A null state lets inflateEnd return an error harmlessly when inflateInit2 failed and
   // detachStream still calls it.
   Platform::memset(z, 0, sizeof(*z));
   z->zalloc = zlibAlloc;
   z->zfree = zlibFree;
   return z;
}
} // namespace

// ---------------------------------------------------------------------------------------------
// ZipSubRStream

ZipSubRStream::ZipSubRStream()
{
   setStatus(StreamClosed);
}

ZipSubRStream::~ZipSubRStream()
{
   detachStream();
}

bool ZipSubRStream::attachStream(Stream* stream)
{
   // Detaching also zeroes mUncompressedSize, so setUncompressedSize has to be called after
   // attachStream, not before.
   detachStream();
   mStream = stream;
   mStart = stream->getPosition();
   mDelivered = 0;
   mEnd = false;
   mInput = static_cast<U8*>(Memory::malloc(InputBufferSize));
   mZ = newZStream();
   mZ->next_in = mInput;
   mZ->avail_in = fillInput();
   if (inflateInit2(mZ, RawWindowBits) != Z_OK)
   {
      Con::errorf("ZipSubRStream::attachStream: could not start inflating.");
      detachStream();
      return false;
   }
   setStatus(StreamOk);
   return true;
}

void ZipSubRStream::detachStream()
{
   if (mZ)
   {
      inflateEnd(mZ);
      delete mZ;
      mZ = nullptr;
   }
   Memory::free(mInput);
   mInput = nullptr;
   mStream = nullptr;
   mUncompressedSize = 0;
   mDelivered = 0;
   mStart = 0;
   mEnd = false;
   setStatus(StreamClosed);
}

// Reads ahead of what inflate has used, so the inner stream's position says nothing exact about
// where the member's data ends.
U32 ZipSubRStream::fillInput()
{
   const U32 size = mStream->getStreamSize();
   const U32 position = mStream->getPosition();
   // Asks for no more than is left: at position 9000 of 10000 this gives 1000, not 4096. At or
   // past the end it gives 0 instead of a wrapped difference.
   const U32 n = position < size ? getMin(InputBufferSize, size - position) : 0;
   if (n == 0 || !mStream->read(n, mInput))
      return 0;
   return n;
}

// Decoding state stays in mZ between calls, so each call continues where the last one stopped. On
// return avail_out holds the room left unfilled, from which _read works out the count delivered.
bool ZipSubRStream::inflateInto(U8* dst, U32 size, bool& ended)
{
   mZ->next_out = dst;
   mZ->avail_out = size;
   while (mZ->avail_out > 0)
   {
      // inflate is called even when the refill brings nothing, because it may still hold output
      // from earlier input.
      if (mZ->avail_in == 0)
      {
         mZ->next_in = mInput;
         mZ->avail_in = fillInput();
      }
      const int result = inflate(mZ, Z_SYNC_FLUSH);
      if (result == Z_STREAM_END)
      {
         ended = true;
         return true;
      }
      if (result != Z_OK)
      {
         // Z_BUF_ERROR here means no progress with the input exhausted: the data ends early.
         Con::errorf("ZipSubRStream::read: %s deflate data.", result == Z_BUF_ERROR ? "truncated" : "corrupt");
         return false;
      }
   }
   return true;
}

bool ZipSubRStream::_read(U32 size, void* dst)
{
   if (size == 0)
      return true;
   if (getStatus() != StreamOk)
      return false;
   if (mEnd)
   {
      setStatus(StreamEOS);
      return true;
   }

   // With the member's size known (its header gave it) nothing beyond it is delivered: readers
   // size their buffers by it.
   const U32 left = mUncompressedSize - getMin(mDelivered, mUncompressedSize);
   // With 100 bytes given and 90 delivered, a request for 4096 is cut to 10. A size of 0 means
   // unknown and sets no limit.
   const U32 wanted = mUncompressedSize ? getMin(size, left) : size;
   bool ended = false;
   bool ok = inflateInto(static_cast<U8*>(dst), wanted, ended);
   // Must be counted before the probe below, which overwrites avail_out. A short read still
   // returns true, so the change in getPosition is what shows how much arrived.
   mDelivered += wanted - mZ->avail_out;
   if (ok && !ended && mUncompressedSize && mDelivered == mUncompressedSize)
   {
      // At the given size the data must end too: one more byte of room tells.
      U8 extra;
      ok = inflateInto(&extra, 1, ended);
      if (ok && !ended)
      {
         Con::errorf("ZipSubRStream::read: the data inflates to more than the %u bytes given for it.",
                     mUncompressedSize);
         ok = false;
      }
   }
   else if (ok && ended && mUncompressedSize && mZ->total_out != mUncompressedSize)
   {
      // total_out counts from the start of the member, so this compares the whole member and not
      // just this read.
      Con::errorf("ZipSubRStream::read: the data inflates to %lu bytes, not the %u given for it.", mZ->total_out,
                  mUncompressedSize);
      ok = false;
   }
   // The probe can set this too, so a read that stops exactly at the given size is followed by
   // end-of-stream.
   mEnd = ended;
   setStatus(ok ? StreamOk : StreamIOError);
   return ok;
}

bool ZipSubRStream::_write(U32, const void*)
{
   return false;
}

bool ZipSubRStream::hasCapability(Capability capability) const
{
   return (capability & (StreamRead | StreamPosition)) != 0;
}

bool ZipSubRStream::restart()
{
   // Copied first because detachStream clears all three members.
   Stream* const inner = mStream;
   const U32 start = mStart;
   const U32 uncompressed = mUncompressedSize;
   if (!inner)
      return false;
   detachStream();
   // The inner stream is moved before attaching, as attachStream takes its current position as the
   // member's start.
   if (!inner->setPosition(start) || !attachStream(inner))
      return false;
   mUncompressedSize = uncompressed;
   return true;
}

bool ZipSubRStream::skip(U32 n)
{
   U8 scratch[SkipBlock];
   while (n > 0)
   {
      const U32 step = getMin(n, SkipBlock);
      if (!read(step, scratch))
         return false;
      n -= step;
   }
   return true;
}

bool ZipSubRStream::setPosition(U32 position)
{
   if (position == 0)
      return restart();
   // With no size set, every position except 0 is refused here.
   if (position > mUncompressedSize)
      return false;
   // After 5000 bytes, seeking to 3000 restarts and drops 2048 and then 952 bytes; seeking to 6000
   // just drops the next 1000.
   if (position < mDelivered)
      return restart() && skip(position);
   return skip(position - mDelivered);
}

// ---------------------------------------------------------------------------------------------
// ZipSubWStream

ZipSubWStream::ZipSubWStream()
{
   setStatus(StreamClosed);
}

ZipSubWStream::~ZipSubWStream()
{
   detachStream();
}

bool ZipSubWStream::attachStream(Stream* stream)
{
   detachStream();
   mStream = stream;
   mOutput = static_cast<U8*>(Memory::malloc(OutputBufferSize));
   mZ = newZStream();
   if (deflateInit2(mZ, Z_DEFAULT_COMPRESSION, Z_DEFLATED, RawWindowBits, DeflateMemoryLevel, Z_DEFAULT_STRATEGY) !=
       Z_OK)
   {
      Con::errorf("ZipSubWStream::attachStream: could not start deflating.");
      // Deleted here so that detachStream does not run its finishing loop on a stream that was
      // never initialised.
      delete mZ;
      mZ = nullptr;
      detachStream();
      return false;
   }
   mZ->next_out = mOutput;
   mZ->avail_out = OutputBufferSize;
   setStatus(StreamOk);
   return true;
}

bool ZipSubWStream::flushOutput()
{
   // The buffer is marked empty before the write, so its bytes are not offered again if the write
   // fails.
   const U32 used = U32(mZ->next_out - mOutput);
   mZ->next_out = mOutput;
   mZ->avail_out = OutputBufferSize;
   return used == 0 || mStream->write(used, mOutput);
}

void ZipSubWStream::detachStream()
{
   if (mZ)
   {
      // Finish: no more input; drain deflate until it reports the end of the stream.
      mZ->next_in = nullptr;
      mZ->avail_in = 0;
      bool ok = true;
      for (;;)
      {
         // deflate needs output room to make progress, so a full buffer is flushed before each
         // call.
         if (mZ->avail_out == 0 && !(ok = flushOutput()))
            break;
         // Z_OK means the output filled up before the end was written, so the loop goes round
         // again.
         const int result = deflate(mZ, Z_FINISH);
         if (result == Z_STREAM_END)
         {
            ok = flushOutput();
            break;
         }
         if (result != Z_OK)
         {
            ok = false;
            break;
         }
      }
      if (!ok)
         Con::errorf("ZipSubWStream::detachStream: could not finish the compressed data.");
      deflateEnd(mZ);
      delete mZ;
      mZ = nullptr;
   }
   Memory::free(mOutput);
   mOutput = nullptr;
   mStream = nullptr;
   setStatus(StreamClosed);
}

bool ZipSubWStream::_read(U32, void*)
{
   setStatus(StreamIllegalCall);
   return false;
}

bool ZipSubWStream::_write(U32 size, const void* src)
{
   if (size == 0)
      return true;
   if (getStatus() == StreamClosed)
      return false;
   // zlib's input pointer is not const, but deflate only reads through it.
   mZ->next_in = static_cast<Bytef*>(const_cast<void*>(src));
   mZ->avail_in = size;
   // Runs until all input is consumed, so src need not outlive the call. Success does not mean the
   // bytes have reached the inner stream; they may still sit in zlib or in mOutput.
   while (mZ->avail_in > 0)
   {
      if (mZ->avail_out == 0 && !flushOutput())
      {
         setStatus(StreamIOError);
         return false;
      }
      deflate(mZ, Z_NO_FLUSH);
   }
   setStatus(StreamOk);
   return true;
}

bool ZipSubWStream::hasCapability(Capability capability) const
{
   return capability == StreamWrite;
}
