// Stream: the one interface every byte of the engine moves through, whether it comes from a
// file, a memory block, a zip member or a network packet. A stream has a status and a set of
// capabilities; derived kinds supply the raw transfer (_read/_write), positioning and size, and
// the base builds the typed helpers (numbers, short and long strings, text lines, colours,
// points) on top of the raw transfer.
//
// End of data shows differently by kind (callers that loop stop when the status leaves
// StreamOk): a FileStream read that wants bytes beyond the end delivers what exists, returns
// true and sets StreamEOS; a MemStream or ResizeFilterStream short read returns false with
// StreamEOS; a zip sub-stream's short read returns true with StreamOk and the next read sets
// StreamEOS.
#pragma once

#include "platform/types.h"
#include "core/stringTable.h"

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "Streams move numbers as raw little-endian bytes; a big-endian port must swap them here."
#endif

class ColorI;
class ColorF;
class Point3F;

/// The state of a stream (and of a File, which uses the same values).
enum StreamStatus
{
   StreamOk = 0,
   StreamIOError = 1,      // the system reported a read or write failure
   StreamEOS = 2,          // end of data met
   StreamIllegalCall = 3,  // a transfer the stream's capabilities do not allow
   StreamClosed = 4,
   StreamUnknownError = 5,
};

class Stream
{
public:
   /// Capability bits.
   enum Capability
   {
      StreamWrite = BIT(0),
      StreamRead = BIT(1),
      StreamPosition = BIT(2),
   };

   /// Room for a short string: a one-byte length, so at most 255 characters and a terminator.
   enum
   {
      ShortStringBufferSize = 256,
   };

   Stream() : mStatus(StreamClosed) {}
   virtual ~Stream() {}

   StreamStatus getStatus() const { return mStatus; }
   static const char* getStatusString(StreamStatus status);

   /// Raw transfer of n bytes; what a short transfer returns depends on the kind (see above).
   bool read(U32 n, void* dst) { return _read(n, dst); }
   bool write(U32 n, const void* src) { return _write(n, src); }

   virtual bool hasCapability(Capability cap) const = 0;
   virtual U32 getPosition() const = 0;
   virtual bool setPosition(U32 position) = 0;
   virtual U32 getStreamSize() = 0;

   /// Short string: one length byte, then the bytes. buf holds ShortStringBufferSize bytes;
   /// the text is empty when the length byte cannot be read.
   virtual void readString(char buf[ShortStringBufferSize]);
   /// Writes strlen(text) (0 for null) cut to maxLen, which callers keep at or below 255.
   virtual void writeString(const char* text, S32 maxLen = 255);

   /// readString, interned in the global StringTable.
   StringTableEntry readSTString(bool caseSensitive = false);
   /// Long string: a U32 length, then the bytes.
   void writeLongString(U32 maxLen, const char* text);
   /// buf holds maxLen + 1 bytes; a stored length above maxLen sets StreamIOError and reads
   /// nothing more (buf is then empty).
   void readLongString(U32 maxLen, char* buf);
   /// One line: CRs are dropped, LF ends the line and is consumed; at most size - 1 characters
   /// are stored, the rest of a longer line stays in the stream. Always terminated.
   void readLine(U8* buf, U32 size);
   /// The text, then CR LF.
   void writeLine(const U8* text);

   /// Four bytes r, g, b, a; true when at least one of the four transfers succeeded.
   bool writeColorI(const ColorI& c);
   bool readColorI(ColorI* c);
   /// As ColorI, each channel x 255 + 0.5 truncated (low 8 bits, no clamping); read back x 1/255.
   bool writeColorF(const ColorF& c);
   bool readColorF(ColorF* c);
   /// x, y, z as F32; true only when all three transfers succeeded.
   bool writePoint3F(const Point3F& p);
   bool readPoint3F(Point3F* p);

   // The same records through the overloaded read/write.
   bool write(const ColorI& c) { return writeColorI(c); }
   bool read(ColorI* c) { return readColorI(c); }
   bool write(const ColorF& c) { return writeColorF(c); }
   bool read(ColorF* c) { return readColorF(c); }
   bool write(const Point3F& p) { return writePoint3F(p); }
   bool read(Point3F* p) { return readPoint3F(p); }

   // Fixed-size numbers as their little-endian bytes. bool travels as one byte 0 or 1.
#define VELMAR_STREAM_NUMBER(T)                                   \
   bool read(T* v) { return _read(sizeof(T), v); }                \
   bool write(T v) { return _write(sizeof(T), &v); }
   VELMAR_STREAM_NUMBER(U8)
   VELMAR_STREAM_NUMBER(S8)
   VELMAR_STREAM_NUMBER(U16)
   VELMAR_STREAM_NUMBER(S16)
   VELMAR_STREAM_NUMBER(U32)
   VELMAR_STREAM_NUMBER(S32)
   VELMAR_STREAM_NUMBER(U64)
   VELMAR_STREAM_NUMBER(S64)
   VELMAR_STREAM_NUMBER(F64)
#undef VELMAR_STREAM_NUMBER
   bool read(F32* v) { return _read(sizeof(F32), v); }
   bool write(F32 v) { return _writeF32(v); }
   bool read(char* v) { return _read(1, v); }
   bool write(char v) { return _write(1, &v); }
   bool read(bool* v);
   bool write(bool v);

protected:
   virtual bool _read(U32 n, void* dst) = 0;
   virtual bool _write(U32 n, const void* src) = 0;
   /// Every F32 written, also those of the points and colours above; a stream that must never
   /// carry a non-finite one checks it here.
   virtual bool _writeF32(F32 v) { return _write(sizeof(F32), &v); }

   void setStatus(StreamStatus status) { mStatus = status; }

private:
   StreamStatus mStatus;
};
