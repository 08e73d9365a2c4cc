// BitStream: reads and writes a byte buffer at bit granularity. Every network packet, event,
// ghost update and datablock is packed through it, and chunk file headers are written with it.
//
// Bit k of the stream is bit (k mod 8) of byte (k div 8), least significant first; a value of
// n bits goes out from its bit 0 upward, and a multi-bit write clears the bits above it in its
// last byte. A read or write past its limit transfers nothing and sets the error flag, which
// stays set until the buffer is set again: packers write and readers read on, and check the
// flag once at the end.
//
// ResizeBitStream owns its buffer and grows it on validate(); InfiniteBitStream grows it before
// every write. Widths of ranged fields come from getNextPow2 and getBinLog2.
#pragma once

#include "core/stream.h"
#include "math/mPoint.h"

class MatrixF;

/// The smallest power of two not below v; 0x80000000 for 0 (so a full 32-bit range needs 31 bits).
inline U32 getNextPow2(U32 v)
{
   if (v == 0)
      return 0x80000000u;
   v--;
   v |= v >> 1;
   v |= v >> 2;
   v |= v >> 4;
   v |= v >> 8;
   v |= v >> 16;
   return v + 1 == 0 ? 0x80000000u : v + 1;
}

/// Floor of log2 v: the index of the highest set bit; -1 for 0.
inline S32 getBinLog2(U32 v)
{
   return v == 0 ? -1 : 31 - __builtin_clz(v);
}

class BitStream : public Stream
{
public:
   enum
   {
      MaxPacketSize = 1500,   // bytes of one datagram
      StringBufferSize = 256, // a prefix-compression string buffer: 255 characters and a terminator
      MaxBitPosition = 0x7FFFFFF8, // keeps byte positions and limit checks inside S32
   };

   /// The buffer must hold max(byteSize, maxWriteSize) bytes; maxWriteSize -1 means byteSize.
   BitStream(void* buffer, S32 byteSize, S32 maxWriteSize = -1);

   void setBuffer(void* buffer, S32 byteSize, S32 maxWriteSize = -1);
   U8* getBuffer() const { return mBuffer; }
   /// Sets every byte of the buffer to 0.
   void clear();

   /// The previous string for prefix compression (StringBufferSize bytes), or null for none.
   void setStringBuffer(char* buffer) { mStringBuffer = buffer; }
   char* getStringBuffer() const { return mStringBuffer; }
   /// The reference for compressed points; both ends must set the same one.
   void setCompressionPoint(const Point3F& point);
   void clearCompressionPoint();

   bool isValid() const { return !mError; }
   S32 getBitPosition() const { return mBitNum; }
   /// Clamped to [0, MaxBitPosition].
   void setBitPosition(S32 bitPosition);
   /// Whole bytes left to read.
   S32 getReadByteSize() const { return (mReadLimit >> 3) - S32(getPosition()); }

   // Byte-level view: positions are whole bytes, (bit position + 7) / 8. Byte transfers are
   // bit transfers of 8n bits and always answer true; the error flag tells.
   bool hasCapability(Capability) const override { return true; }
   U32 getPosition() const override { return (U32(mBitNum) + 7) >> 3; }
   bool setPosition(U32 bytePosition) override;
   U32 getStreamSize() override { return U32(mByteSize); }

   virtual void writeBits(S32 bitCount, const void* src);
   virtual void readBits(S32 bitCount, void* dst);
   /// Writes one bit and answers it, or false when the write failed; callers write the fields
   /// that depend on the flag only when it answers true.
   virtual bool writeFlag(bool value);
   virtual bool readFlag();

   /// The low bitCount (1-32) bits of value.
   void writeInt(U32 value, S32 bitCount);
   /// bitCount bits masked to bitCount; 0 when the read fails.
   U32 readInt(S32 bitCount);
   /// A sign flag, then the magnitude in bitCount - 1 bits.
   void writeSignedInt(S32 value, S32 bitCount);
   S32 readSignedInt(S32 bitCount);
   /// value - min in just the bits the range needs (0 for a range of one value).
   void writeRangedU32(U32 value, U32 min, U32 max);
   U32 readRangedU32(U32 min, U32 max);
   /// 0 in 1 bit, then 4, 8, 16, 24 or 31 bits behind up to five flags; 2^31 and above do not fit.
   void writeCompactU32(U32 value);
   U32 readCompactU32();

   /// f in [0, 1] as an unsigned fixed-point fraction of bitCount bits.
   void writeFloat(F32 f, S32 bitCount);
   F32 readFloat(S32 bitCount);
   /// f in [-1, 1] as an unsigned fixed-point fraction of bitCount bits.
   void writeSignedFloat(F32 f, S32 bitCount);
   F32 readSignedFloat(S32 bitCount);

   /// The bit width of a class id among classCount classes of one class group and type.
   static S32 getClassIdBitSize(U32 classCount);
   void writeClassId(U32 classId, U32 classCount);
   /// -1 when the id read is not below classCount.
   S32 readClassId(U32 classCount);

   /// A unit vector as two angles: the heading in bitCount + 1 bits, the elevation in bitCount.
   void writeNormalVector(const Point3F& normal, S32 bitCount);
   Point3F readNormalVector(S32 bitCount);
   /// Near the compression point, a position as integer steps of scale (2 + 3 x 16 to 20 bits);
   /// farther away, or without a compression point, as three F32.
   void writeCompressedPoint(const Point3F& point, F32 scale = 0.01f);
   Point3F readCompressedPoint(F32 scale = 0.01f);
   /// A rigid transform: the translation as three F32, the rotation as a unit quaternion's
   /// x, y, z as F32 and the sign of its w.
   void writeAffineTransform(const MatrixF& matrix);
   void readAffineTransform(MatrixF* matrix);

   /// Short text with the Huffman code, prefix-compressed against the string buffer when one is
   /// set. buf holds StringBufferSize bytes.
   void readString(char buf[StringBufferSize]) override;
   void writeString(const char* text, S32 maxLen = 255) override;

   /// The global stream over the global 1500-byte packet buffer, re-pointed on every call: byte
   /// size is size (1500 for 0, never more), the write limit 1500 bytes.
   static BitStream* getPacketStream(U32 size = 0);

protected:
   bool _read(U32 n, void* dst) override;
   bool _write(U32 n, const void* src) override;

   U8* mBuffer;
   S32 mBitNum;      // next bit to read or write
   S32 mByteSize;
   bool mError;
   S32 mReadLimit;   // bits
   S32 mWriteLimit;  // bits
   char* mStringBuffer;
   bool mCompressionPointSet;
   Point3F mCompressionPoint;
};

/// A bit stream over a buffer of its own that validate() grows so that at least the minimum
/// free space (bytes) lies beyond the position.
class ResizeBitStream : public BitStream
{
public:
   /// initialSize 0 means twice the minimum free space.
   ResizeBitStream(U32 minSpace, U32 initialSize = 0);
   ~ResizeBitStream() override;

   /// Grows the buffer to the position + twice the minimum free space when less than the
   /// minimum is left.
   void validate();

protected:
   /// Reallocates to newSize bytes, keeping the bytes below it and zeroing the new ones; both
   /// limits follow.
   void resizeBuffer(U32 newSize);

   S32 mMinSpace;
};

/// A resizing bit stream that grows before every write, so writes never fail for lack of room.
/// The chunk file writer packs whole files into it.
class InfiniteBitStream : public ResizeBitStream
{
public:
   InfiniteBitStream();

   void writeBits(S32 bitCount, const void* src) override;
   bool writeFlag(bool value) override;

   /// Makes room for k more bytes beyond the position and the minimum free space.
   void reserveSpace(U32 k);
   void rewind() { setPosition(0); }
   /// Writes the bytes written so far to another stream.
   void copyToStream(Stream& stream) const;
   /// Cuts the buffer to the position + twice the minimum free space, keeping the written bytes.
   void shrinkBuffer();
};
