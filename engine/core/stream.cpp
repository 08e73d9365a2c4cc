// The typed helpers of Stream, all built on the raw _read/_write of the kind.
#include "core/stream.h"
#include "core/color.h"
#include "platform/platform.h"
#include "math/mPoint.h"

const char* Stream::getStatusString(StreamStatus status)
{
   switch (status)
   {
   case StreamOk: return "StreamOk";
   case StreamIOError: return "StreamIOError";
   case StreamEOS: return "StreamEOS";
   case StreamIllegalCall: return "StreamIllegalCall";
   case StreamClosed: return "StreamClosed";
   case StreamUnknownError: return "StreamUnknownError";
   }
   return "Invalid Stream::Status";
}

bool Stream::read(bool* v)
{
   // Starts at 0 so that a transfer delivering nothing gives false; any nonzero byte, not just 1,
   // gives true.
   U8 byte = 0;
   const bool ok = _read(1, &byte);
   *v = byte != 0;
   return ok;
}

bool Stream::write(bool v)
{
   const U8 byte = v ? 1 : 0;
   return _write(1, &byte);
}

void Stream::readString(char buf[ShortStringBufferSize])
{
   U8 len = 0;
   if (!read(&len))
   {
      buf[0] = 0;
      return;
   }
   // Bytes that do not arrive stay as whatever the kind left there; keep the text defined.
   Platform::memset(buf, 0, len);
   _read(len, buf);
   // len is at most 255, so the terminator lands at the latest on the last of the 256 bytes.
   buf[len] = 0;
}

void Stream::writeString(const char* text, S32 maxLen)
{
   U32 len = text ? U32(Platform::strlen(text)) : 0;
   // A negative limit converted to U32 would become huge and cut nothing, so it counts as 0 and
   // only a zero length byte is written.
   if (maxLen < 0)
      maxLen = 0;
   if (len > U32(maxLen))
      len = U32(maxLen);
   // The length must fit its one byte: 300 would be stored as 44 while 300 bytes followed, and a
   // reader would take the rest for the next record.
   if (len > 255)
      len = 255;
   write(U8(len));
   if (len)
      _write(len, text);
}

StringTableEntry Stream::readSTString(bool caseSensitive)
{
   char buf[ShortStringBufferSize];
   readString(buf);
   if (!StringTable)
      StringTableImpl::create();
   return StringTable->insert(buf, caseSensitive);
}

void Stream::writeLongString(U32 maxLen, const char* text)
{
   U32 len = text ? U32(Platform::strlen(text)) : 0;
   if (len > maxLen)
      len = maxLen;
   write(len);
   if (len)
      _write(len, text);
}

void Stream::readLongString(U32 maxLen, char* buf)
{
   U32 len = 0;
   // Terminated before anything can fail, so both early returns leave an empty text.
   buf[0] = 0;
   if (!read(&len))
      return;
   if (len > maxLen)
   {
      setStatus(StreamIOError);
      return;
   }
   Platform::memset(buf, 0, len);
   _read(len, buf);
   buf[len] = 0;
}

void Stream::readLine(U8* buf, U32 size)
{
   if (size == 0)
      return;
   U32 stored = 0;
   // One byte is kept for the terminator: size 4 stores up to three characters, and size 1 reads
   // nothing from the stream.
   while (stored + 1 < size)
   {
      U8 c = 0;
      // A file stream's read past the end returns true but delivers nothing and leaves
      // StreamEOS, so the status decides as well as the result.
      if (!_read(1, &c) || getStatus() != StreamOk)
         break;
      if (c == '\r')
         continue;
      if (c == '\n')
         break;
      buf[stored++] = c;
   }
   buf[stored] = 0;
}

void Stream::writeLine(const U8* text)
{
   _write(U32(Platform::strlen(reinterpret_cast<const char*>(text))), text);
   _write(2, "\r\n");
}

bool Stream::writeColorI(const ColorI& c)
{
   // Each result goes into a variable first, because || applied to the calls themselves would stop
   // after the first success and leave the other channels unwritten.
   const bool r = write(c.red);
   const bool g = write(c.green);
   const bool b = write(c.blue);
   const bool a = write(c.alpha);
   return r || g || b || a;
}

bool Stream::readColorI(ColorI* c)
{
   const bool r = read(&c->red);
   const bool g = read(&c->green);
   const bool b = read(&c->blue);
   const bool a = read(&c->alpha);
   return r || g || b || a;
}

bool Stream::writeColorF(const ColorF& c)
{
   // The channels are rounded to bytes: 0.5 travels as 128 and comes back as about 0.502.
   return writeColorI(c.toColorI());
}

bool Stream::readColorF(ColorF* c)
{
   ColorI bytes;
   const bool ok = readColorI(&bytes);
   *c = bytes.toColorF();
   return ok;
}

bool Stream::writePoint3F(const Point3F& p)
{
   // All three transfers are attempted even when an earlier one fails.
   const bool x = write(p.x);
   const bool y = write(p.y);
   const bool z = write(p.z);
   return x && y && z;
}

bool Stream::readPoint3F(Point3F* p)
{
   const bool x = read(&p->x);
   const bool y = read(&p->y);
   const bool z = read(&p->z);
   return x && y && z;
}
