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
   /// The bits the stream may be written up to.
   S32 getMaxWriteBitNum() const { return mWriteLimit; }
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

   void writeBits(S32 bitCount, const void* src);
   void readBits(S32 bitCount, void* dst);
   /// Writes one bit and answers it, or false when the write failed; callers write the fields
   /// that depend on the flag only when it answers true.
   bool writeFlag(bool value)
   {
      if (__builtin_expect(mBitNum >= mFastWriteLimit, 0))
         return writeFlagSlow(value);
      // Through the 8-byte word that storeBits uses, so the next field reads back this store.
      BufferWord& word = reinterpret_cast<BufferWord*>(mBuffer)[U32(mBitNum) >> 6];
      const U64 mask = U64(1) << (U32(mBitNum) & 63);
      word = value ? word | mask : word & ~mask;
      mBitNum++;
      return value;
   }
   bool readFlag()
   {
      if (__builtin_expect(mBitNum >= mReadLimit, 0))
         return readFlagFailed();
      const bool value = (mBuffer[U32(mBitNum) >> 3] >> (U32(mBitNum) & 7)) & 1;
      mBitNum++;
      return value;
   }

   /// The low bitCount (1-32) bits of value.
   void writeInt(U32 value, S32 bitCount)
   {
      if (__builtin_expect(bitCount > 0 && bitCount <= 32 && mBitNum + bitCount <= mFastWriteLimit, 1))
         storeBits(U64(value) & (~U64(0) >> (64 - bitCount)), U32(bitCount));
      else
         writeIntSlow(value, bitCount);
   }
   /// bitCount bits masked to bitCount; 0 when the read fails.
   U32 readInt(S32 bitCount)
   {
      if (__builtin_expect(bitCount > 0 && bitCount <= 32 && mBitNum < mFastReadEnd, 1))
      {
         const U32 value = U32(loadBits() & (~U64(0) >> (64 - bitCount)));
         mBitNum += bitCount;
         return value;
      }
      return readIntSlow(bitCount);
   }
   /// A sign flag, then the magnitude in bitCount - 1 bits.
   void writeSignedInt(S32 value, S32 bitCount)
   {
      writeFlag(value < 0);
      writeInt(value < 0 ? 0u - U32(value) : U32(value), bitCount - 1);
   }
   S32 readSignedInt(S32 bitCount)
   {
      const bool negative = readFlag();
      const U32 magnitude = readInt(bitCount - 1);
      return S32(negative ? 0u - magnitude : magnitude);
   }
   /// value - min in just the bits the range needs (0 for a range of one value).
   void writeRangedU32(U32 value, U32 min, U32 max) { writeInt(value - min, getBinLog2(getNextPow2(max - min + 1))); }
   U32 readRangedU32(U32 min, U32 max) { return min + readInt(getBinLog2(getNextPow2(max - min + 1))); }
   /// 0 in 1 bit, then 4, 8, 16, 24 or 31 bits behind up to five flags; 2^31 and above do not fit.
   void writeCompactU32(U32 value)
   {
      if (writeFlag(value == 0))
         return;
      if (writeFlag(value < 0x10))
         writeInt(value, 4);
      else if (writeFlag(value < 0x100))
         writeInt(value, 8);
      else if (writeFlag(value < 0x10000))
         writeInt(value, 16);
      else if (writeFlag(value < 0x1000000))
         writeInt(value, 24);
      else
         writeCompactU32Large(value);
   }
   U32 readCompactU32()
   {
      if (readFlag())
         return 0;
      if (readFlag())
         return readInt(4);
      if (readFlag())
         return readInt(8);
      if (readFlag())
         return readInt(16);
      if (readFlag())
         return readInt(24);
      return readInt(31);
   }

   /// f in [0, 1] as an unsigned fixed-point fraction of bitCount bits.
   void writeFloat(F32 f, S32 bitCount)
   {
      const U32 max = fixedPointMax(bitCount);
      writeInt(toFixedPoint(f * F32(max), max), bitCount);
   }
   F32 readFloat(S32 bitCount) { return F32(readInt(bitCount)) / F32(fixedPointMax(bitCount)); }
   /// f in [-1, 1] as an unsigned fixed-point fraction of bitCount bits.
   void writeSignedFloat(F32 f, S32 bitCount)
   {
      const U32 max = fixedPointMax(bitCount);
      writeInt(toFixedPoint((f + 1.0f) * 0.5f * F32(max), max), bitCount);
   }
   F32 readSignedFloat(S32 bitCount)
   {
      return F32(readInt(bitCount)) * 2.0f / F32(fixedPointMax(bitCount)) - 1.0f;
   }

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

   /// Marks what follows, for the scope's lifetime, as bound for a peer and names its writer (a
   /// connection's packet, a class and its packUpdate, packData or writePacketData): inside a
   /// writer scope no F32 goes out non-finite. Streams outside any scope (files, a test's own
   /// packets) write every float as it is.
   class WriterScope
   {
   public:
      WriterScope(BitStream* stream, const char* className, const char* method);
      ~WriterScope();
      WriterScope(const WriterScope&) = delete;
      WriterScope& operator=(const WriterScope&) = delete;

   private:
      BitStream* mStream;
      const char* mClassName;
      const char* mMethod;
   };

protected:
   bool _read(U32 n, void* dst) override;
   bool _write(U32 n, const void* src) override;
   /// Inside a writer scope a non-finite F32 never reaches the peer, whose readers refuse it and
   /// drop the connection: it is reported (once per writer, naming its class and method) and
   /// sent as 0.
   bool _writeF32(F32 v) override;

   /// Called before a write of bitCount bits that the fast path does not take: a stream that
   /// grows makes room here. The base does nothing.
   virtual void growForWrite(S32 bitCount);
   /// Sets the fast read end and write limit from the limits, the buffer's extent and the
   /// reserve.
   void updateFastLimits();

   /// 2^bitCount - 1: the largest value of a fixed-point fraction of 1 to 32 bits.
   static U32 fixedPointMax(S32 bitCount) { return U32((U64(1) << getMax(1, getMin(bitCount, 32))) - 1); }
   /// A fixed-point fraction: v truncated toward zero, saturated to [0, max] (NaN gives 0). In
   /// range this is plain truncation; the saturation keeps 1.0 at 25 bits and more, where the
   /// F32 product rounds up to 2^b, and out-of-range inputs from wrapping around.
   static U32 toFixedPoint(F32 v, U32 max)
   {
      if (!(v > 0.0f))
         return 0;
      if (v >= F32(max))
         return max;
      return U32(v);
   }

   /// One 8-byte word of the buffer, at any alignment. The fast write paths store through it
   /// (the buffer's bytes are an array of U8, in which such words may live): a store of this
   /// type cannot change the stream's own fields, so they stay in registers from one field to
   /// the next instead of being read back after every store, as a store of U8 would force.
   typedef U64 BufferWord __attribute__((aligned(1)));

   /// The fast write of count (1-32) bits, already masked, at the position. The buffer is
   /// taken as 8-byte words from its start; the bits land in one word or two, so fields
   /// written one after another read back the word the last one stored. As in writeBits, the
   /// first byte keeps its bits below the position, the last byte written is cleared above the
   /// value and the bytes after it are left as they are.
   void storeBits(U64 bits, U32 count)
   {
      const U32 offset = U32(mBitNum) & 63;
      BufferWord* word = reinterpret_cast<BufferWord*>(mBuffer + ((U32(mBitNum) >> 6) << 3));
      const U32 endByte = (offset + count + 7) & ~7u; // the end of the last byte written, in bits
      mBitNum += S32(count);
      if (__builtin_expect(endByte <= 64, 1))
      {
         // The bits replaced: from the position to the end of the last byte (at most 39).
         const U64 replaced = ((U64(1) << (endByte - offset)) - 1) << offset;
         word[0] = (word[0] & ~replaced) | (bits << offset);
         return;
      }
      // Crossing into the next word: offset is above 32 here, so neither shift is by 64.
      word[0] = (word[0] & ((U64(1) << offset) - 1)) | (bits << offset);
      word[1] = (word[1] & (~U64(0) << (endByte - 64))) | (bits >> (64 - offset));
   }
   /// The 57 or more stream bits from the position, from one 8-byte read inside the buffer.
   U64 loadBits() const
   {
      U64 bits;
      __builtin_memcpy(&bits, mBuffer + (U32(mBitNum) >> 3), 8);
      return bits >> (U32(mBitNum) & 7);
   }
   // The paths off the fast ones, kept out of line.
   [[gnu::cold]] bool writeFlagSlow(bool value);
   [[gnu::cold]] bool readFlagFailed();
   [[gnu::cold]] void writeIntSlow(U32 value, S32 bitCount);
   [[gnu::cold]] U32 readIntSlow(S32 bitCount);
   /// The 31-bit form of a compact number (and the error of one that does not fit).
   void writeCompactU32Large(U32 value);

   U8* mBuffer;
   S32 mBitNum;      // next bit to read or write
   S32 mByteSize;
   bool mError;
   S32 mReadLimit;   // bits
   S32 mWriteLimit;  // bits
   /// Writes that end at or below this bit position take the fast path: inside the write
   /// limit, with the two 8-byte words of storeBits inside the buffer and, for a stream that
   /// grows, inside the room it keeps free.
   S32 mFastWriteLimit;
   /// Reads from a position below this one take the fast path: the 8 bytes from the position's
   /// byte lie inside the buffer.
   S32 mFastReadEnd;
   /// Bytes the fast path leaves free at the end of the buffer (a growing stream's minimum
   /// free space); 0 for a plain stream.
   S32 mFastWriteReserve;
   char* mStringBuffer;
   const char* mWriterClass = nullptr; // the WriterScope's, for the report of a non-finite float
   const char* mWriterMethod = nullptr;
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

   /// Makes room for k more bytes beyond the position and the minimum free space.
   void reserveSpace(U32 k);
   void rewind() { setPosition(0); }
   /// Writes the bytes written so far to another stream.
   void copyToStream(Stream& stream) const;
   /// Cuts the buffer to the position + twice the minimum free space, keeping the written bytes.
   void shrinkBuffer();

protected:
   /// Makes room for the write and the minimum free space beyond it.
   void growForWrite(S32 bitCount) override;
};
