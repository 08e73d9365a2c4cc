/*
 * Packs numbers, flags, geometry and strings into a buffer at bit granularity, lowest bit first,
 * and reads them back. The fields carry no tags, so a reader must make the calls that mirror the
 * writer's, in the same order and with the same widths, scales, compression point and string
 * history. Writes and reads go through a fast word-wise path while enough buffer remains and a
 * byte loop near its end. Running past a limit sets a sticky error flag and leaves the position
 * alone, so callers test that flag rather than return values. The streams at the end own their
 * buffer and can enlarge it.
 */
#include "core/bitStream.h"
#include "core/huffmanProcessor.h"
#include "core/vector.h"
#include "console/console.h"
#include "math/mMathFn.h"
#include "math/mQuat.h"
#include "platform/platform.h"
#include <cmath>
#include <utility>

#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "writeInt and readInt hand numbers to writeBits and readBits as little-endian bytes."
#endif

BitStream::BitStream(void* buffer, S32 byteSize, S32 maxWriteSize)
   : mFastWriteReserve(0), mStringBuffer(nullptr)
{
   setBuffer(buffer, byteSize, maxWriteSize);
}

// A negative maxWriteSize means the same as byteSize: 100 and -1 give both limits 800 bits. The
// write limit may exceed the read limit, so the memory behind buffer must cover the larger one.
// Position, error and compression point are reset; the buffer's bytes and mStringBuffer are left
// as they are.
void BitStream::setBuffer(void* buffer, S32 byteSize, S32 maxWriteSize)
{
   // Limits are kept in bits in an S32.
   byteSize = getMax(0, getMin(byteSize, S32(MaxBitPosition >> 3)));
   if (maxWriteSize < 0)
      maxWriteSize = byteSize;
   maxWriteSize = getMin(maxWriteSize, S32(MaxBitPosition >> 3));

   mBuffer = static_cast<U8*>(buffer);
   mBitNum = 0;
   mByteSize = byteSize;
   mError = false;
   mReadLimit = byteSize * 8;
   mWriteLimit = maxWriteSize * 8;
   updateFastLimits();
   clearCompressionPoint();
   setStatus(StreamOk);
}

// Must run again whenever mByteSize, mWriteLimit or mFastWriteReserve changes. For 1500 bytes and
// no reserve, extent is 1484, which holds 185 whole words, so fast writes end by bit 11840; fast
// reads start below bit 11944, whose last start byte, 1492, still has 8 bytes up to the end.
void BitStream::updateFastLimits()
{
   // The buffer holds max(byte size, write size) bytes; storeBits touches the 16 bytes of the
   // word pair at the position, loadBits the 8 bytes from the position's byte.
   const S32 extent = getMax(mByteSize, mWriteLimit >> 3) - mFastWriteReserve - 16;
   mFastWriteLimit = extent > 0 ? getMin(mWriteLimit, (extent >> 3) << 6) : 0;
   mFastReadEnd = mByteSize >= 8 ? (mByteSize - 7) * 8 : 0;
}

// A fixed buffer cannot grow, so the limit test that follows each call fails the write.
// InfiniteBitStream overrides this.
void BitStream::growForWrite(S32) {}

void BitStream::setCompressionPoint(const Point3F& point)
{
   mCompressionPointSet = true;
   mCompressionPoint = point;
}

void BitStream::clearCompressionPoint()
{
   mCompressionPointSet = false;
   mCompressionPoint.set(0.0f, 0.0f, 0.0f);
}

void BitStream::clear()
{
   if (mByteSize > 0)
      Platform::memset(mBuffer, 0, mByteSize);
}

// Clamped to the largest position, not to the stream's limits; a position beyond those shows up as
// an error at the next read or write.
void BitStream::setBitPosition(S32 bitPosition)
{
   mBitNum = getMax(0, getMin(bitPosition, S32(MaxBitPosition)));
}

bool BitStream::setPosition(U32 bytePosition)
{
   // The product is formed in 64 bits: byte 0x20000000 times 8 would wrap to 0 in 32 bits and
   // silently rewind the stream.
   setBitPosition(S32(getMin(U64(bytePosition) * 8, U64(MaxBitPosition))));
   return true;
}

//------------------------------------------------------------------------------------------------
// Bits

void BitStream::writeBits(S32 bitCount, const void* src)
{
   if (bitCount <= 0)
      return;
   if (S64(mBitNum) + bitCount <= mFastWriteLimit)
   {
      // 32 bits at a time: each piece's cleared high bits are the next piece's to write, so
      // the bytes come out as from the byte loop below.
      const U8* from = static_cast<const U8*>(src);
      for (S32 left = bitCount; left > 0; left -= 32, from += 4)
      {
         const S32 count = getMin(left, 32);
         U32 value = 0;
         // Copies only the bytes the piece covers, so src is not read past its end; for 40 bits
         // the pieces take 4 bytes and then 1. The mask drops the unused high bits of the last
         // byte.
         Platform::memcpy(&value, from, U32(count + 7) >> 3);
         storeBits(U64(value) & (~U64(0) >> (64 - count)), U32(count));
      }
      return;
   }
   // Growth comes before the limit test because it can raise mWriteLimit and move mBuffer. A write
   // that still does not fit stores nothing at all.
   growForWrite(bitCount);
   if (S64(mBitNum) + bitCount > mWriteLimit)
   {
      mError = true;
      return;
   }

   // Each source byte lands across at most two buffer bytes. The bits below the shift in the
   // first belong to earlier fields and stay; everything above the written bits is cleared.
   const U8* from = static_cast<const U8*>(src);
   U8* to = mBuffer + (mBitNum >> 3);
   const U32 shift = U32(mBitNum) & 7;
   const U32 keep = (1u << shift) - 1;
   mBitNum += bitCount;

   // Example: 6 bits of value 45 at bit position 5 give shift 5 and keep 31. The first byte keeps
   // its low 5 bits and gains 0xA0, and the second becomes 45 >> 3 = 5, with its upper bits
   // cleared. Writing into the middle of finished data therefore destroys bits after the field.
   for (S32 left = bitCount; left > 0; left -= 8, from++, to++)
   {
      const U32 chunk = left < 8 ? U32(left) : 8;
      const U32 value = *from & ((1u << chunk) - 1);
      *to = U8((*to & keep) | (value << shift));
      // A piece that ends on the byte boundary must not touch the next byte, which may lie past
      // the write limit.
      if (shift + chunk > 8)
         to[1] = U8(value >> (8 - shift));
   }
}

void BitStream::readBits(S32 bitCount, void* dst)
{
   if (bitCount <= 0)
      return;
   if (((S64(mBitNum) + bitCount) >> 3) + 8 <= mByteSize)
   {
      // The bytes the loop below would store, 32 bits at a time: the stream's bits from the
      // position on, each 8-byte read inside the buffer.
      U8* to = static_cast<U8*>(dst);
      for (S32 left = bitCount; left > 0; left -= 32, to += 4)
      {
         const U32 value = U32(loadBits());
         const S32 count = getMin(left, 32);
         Platform::memcpy(to, &value, U32(count + 7) >> 3);
         mBitNum += count;
      }
      return;
   }
   // A failed read leaves dst unwritten; readIntSlow relies on this to return 0.
   if (S64(mBitNum) + bitCount > mReadLimit)
   {
      mError = true;
      return;
   }

   // Whole destination bytes are stored: the bits above the last one read carry the stream
   // bits that follow (0 beyond the buffer), so callers mask partial bytes.
   const U8* from = mBuffer + (mBitNum >> 3);
   const U8* end = mBuffer + mByteSize;
   U8* to = static_cast<U8*>(dst);
   const U32 shift = U32(mBitNum) & 7;
   mBitNum += bitCount;

   for (S32 left = bitCount; left > 0; left -= 8, from++, to++)
   {
      U32 value = *from >> shift;
      // With shift 3 the low 5 bits come from this byte and the top 3 from the next. The end test
      // keeps the last field from reading past the buffer.
      if (shift && from + 1 < end)
         value |= U32(from[1]) << (8 - shift);
      *to = U8(value);
   }
}

// Unlike writeBits this changes a single bit and keeps those above it. On failure it returns false
// whatever value was, so a caller branching on the result takes the unset path.
bool BitStream::writeFlagSlow(bool value)
{
   growForWrite(1);
   if (mBitNum >= mWriteLimit)
   {
      mError = true;
      return false;
   }
   const U8 mask = U8(1u << (mBitNum & 7));
   U8& byte = mBuffer[mBitNum >> 3];
   byte = value ? U8(byte | mask) : U8(byte & ~mask);
   mBitNum++;
   return value;
}

bool BitStream::readFlagFailed()
{
   mError = true;
   return false;
}

bool BitStream::_read(U32 n, void* dst)
{
   // Beyond 268435455 bytes the bit count would overflow an S32. The result is true even then; the
   // failure is only in mError.
   if (n > U32(S32_MAX / 8))
      mError = true;
   else
      readBits(S32(n * 8), dst);
   return true;
}

// The previous names are kept and put back by the destructor, so scopes may nest but must end in
// reverse order.
BitStream::WriterScope::WriterScope(BitStream* stream, const char* className, const char* method)
   : mStream(stream), mClassName(stream->mWriterClass), mMethod(stream->mWriterMethod)
{
   stream->mWriterClass = className;
   stream->mWriterMethod = method;
}

BitStream::WriterScope::~WriterScope()
{
   mStream->mWriterClass = mClassName;
   mStream->mWriterMethod = mMethod;
}

// The replacement by 0 applies only inside a WriterScope; without a writer class a non-finite
// value goes out unchanged.
bool BitStream::_writeF32(F32 v)
{
   if (__builtin_expect(mWriterClass && !std::isfinite(v), 0))
   {
      // Once per writer: a value computed every tick would otherwise fill the log.
      static Vector<std::pair<const char*, const char*>> reported;
      const std::pair<const char*, const char*> writer(mWriterClass, mWriterMethod);
      bool seen = false;
      // Names are compared and kept as pointers, not as text, so the strings given to a
      // WriterScope have to outlive it, as literals do.
      for (const auto& entry : reported)
         seen = seen || (entry.first == writer.first && entry.second == writer.second);
      if (!seen)
      {
         reported.push_back(writer);
         Con::errorf("%s::%s - wrote a non-finite float (%g) at bit %d; it goes out as 0", writer.first,
                     writer.second, double(v), mBitNum);
      }
      v = 0.0f;
   }
   return _write(sizeof(F32), &v);
}

bool BitStream::_write(U32 n, const void* src)
{
   if (n > U32(S32_MAX / 8))
      mError = true;
   else
      writeBits(S32(n * 8), src);
   return true;
}

//------------------------------------------------------------------------------------------------
// Numbers

void BitStream::writeIntSlow(U32 value, S32 bitCount)
{
   // The value has only 4 bytes to read from, hence the cap at 32 bits. Bits of value above
   // bitCount are dropped.
   writeBits(getMin(bitCount, 32), &value);
}

U32 BitStream::readIntSlow(S32 bitCount)
{
   if (bitCount <= 0)
      return 0;
   bitCount = getMin(bitCount, 32);
   U32 value = 0;
   readBits(bitCount, &value);
   // The mask removes the stream bits that readBits leaves above the field. 32 is handled apart
   // because shifting a 32-bit one by 32 is undefined.
   return bitCount == 32 ? value : value & ((1u << bitCount) - 1);
}

void BitStream::writeCompactU32Large(U32 value)
{
   if (value >= 0x80000000u)
   {
      Con::errorf("BitStream::writeCompactU32 - %u does not fit in 31 bits.", value);
      mError = true;
   }
   // The field is written even after the error, so its width stays the same; 0x80000000 would go
   // out as 0.
   writeInt(value, 31);
}

// Both ends must pass the same classCount, as it sets the field's width: 5 classes give 6, rounded
// up to 8, so 3 bits.
S32 BitStream::getClassIdBitSize(U32 classCount)
{
   return getBinLog2(getNextPow2(classCount + 1));
}

void BitStream::writeClassId(U32 classId, U32 classCount)
{
   writeInt(classId, getClassIdBitSize(classCount));
}

S32 BitStream::readClassId(U32 classCount)
{
   const U32 id = readInt(getClassIdBitSize(classCount));
   // The width can carry more ids than there are classes. With 5 classes, the values 5 to 7 come
   // back as -1.
   return id < classCount ? S32(id) : -1;
}

//------------------------------------------------------------------------------------------------
// Geometry

void BitStream::writeNormalVector(const Point3F& normal, S32 bitCount)
{
   const F32 heading = mAtan(normal.x, normal.y) / M_PI_F;
   const F32 elevation = mAtan(normal.z, mSqrt(normal.x * normal.x + normal.y * normal.y));
   writeSignedFloat(heading, bitCount + 1);
   writeSignedFloat(elevation / M_HALFPI_F, bitCount);
}

Point3F BitStream::readNormalVector(S32 bitCount)
{
   const F32 heading = readSignedFloat(bitCount + 1) * M_PI_F;
   const F32 elevation = readSignedFloat(bitCount) * M_HALFPI_F;
   const F32 horizontal = mCos(elevation);
   return Point3F(mSin(heading) * horizontal, mCos(heading) * horizontal, mSin(elevation));
}

namespace
{
/// Size classes of a compressed point: the signed width of each component, or 0 for floats.
const S32 csPointClassWidths[4] = {16, 18, 20, 0};
const U32 AbsolutePointClass = 3;
} // namespace

void BitStream::writeCompressedPoint(const Point3F& point, F32 scale)
{
   const F32 invScale = 1.0f / scale;
   const Point3F delta = point - mCompressionPoint;
   U32 pointClass = AbsolutePointClass;
   if (mCompressionPointSet)
   {
      // The length bounds each component, so one comparison per class is enough; the limits are 2
      // to the 15th, 17th and 19th, matching the signed widths 16, 18 and 20. At scale 0.01 an
      // offset of 100 units is 10000 steps, class 0, and the point takes 2 + 48 bits instead of 2
      // + 96. A NaN fails every comparison and goes out as floats.
      const F32 steps = delta.len() * invScale;
      pointClass = steps < 32768.0f ? 0 : steps < 131072.0f ? 1 : steps < 524288.0f ? 2 : 3;
   }

   writeInt(pointClass, 2);
   if (pointClass == AbsolutePointClass)
   {
      write(point);
      return;
   }
   const S32 width = csPointClassWidths[pointClass];
   for (U32 i = 0; i < 3; i++)
      writeSignedInt(mF32ToS32(delta[i] * invScale), width);
}

// The compression point and scale are not in the stream. Both must equal the writer's, or the
// point comes out displaced without an error.
Point3F BitStream::readCompressedPoint(F32 scale)
{
   const U32 pointClass = readInt(2);
   Point3F point;
   if (pointClass == AbsolutePointClass)
   {
      read(&point);
      return point;
   }
   const S32 width = csPointClassWidths[pointClass];
   for (U32 i = 0; i < 3; i++)
      point[i] = F32(readSignedInt(width)) * scale + mCompressionPoint[i];
   return point;
}

// Sends 193 bits: the position, three quaternion components and the sign of the fourth. Scale in
// the matrix is lost.
void BitStream::writeAffineTransform(const MatrixF& matrix)
{
   write(matrix.getColumn(3));
   QuatF rotation(matrix);
   rotation.normalize();
   write(rotation.x);
   write(rotation.y);
   write(rotation.z);
   writeFlag(rotation.w < 0.0f);
}

void BitStream::readAffineTransform(MatrixF* matrix)
{
   Point3F position;
   read(&position);
   QuatF rotation(0.0f, 0.0f, 0.0f, 0.0f);
   read(&rotation.x);
   read(&rotation.y);
   read(&rotation.z);
   // A unit quaternion's w follows from the other three: x = 0.6 with y = z = 0 gives 0.8, and the
   // flag restores its sign. The inner minimum keeps rounding that pushes the sum just above 1
   // from producing the root of a negative number.
   rotation.w = mSqrt(1.0f - getMin(1.0f, rotation.x * rotation.x + rotation.y * rotation.y +
                                               rotation.z * rotation.z));
   if (readFlag())
      rotation.w = -rotation.w;
   rotation.setMatrix(matrix);
   // The position is set last, so that it stands whatever setMatrix stores in that column.
   matrix->setColumn(3, position);
}

//------------------------------------------------------------------------------------------------
// Strings

void BitStream::writeString(const char* text, S32 maxLen)
{
   if (!text)
      text = "";
   maxLen = maxLen <= 0 ? 0 : getMin(maxLen, S32(HuffmanProcessor::MaxTextLength));
   const HuffmanProcessor& huffman = HuffmanProcessor::instance();

   if (!mStringBuffer)
   {
      huffman.writeText(*this, text, maxLen);
      return;
   }

   S32 prefix = 0;
   while (prefix < maxLen && text[prefix] && text[prefix] == mStringBuffer[prefix])
      prefix++;

   S32 length = prefix;
   while (length < maxLen && text[length])
      length++;
   // The buffer takes the text as cut to maxLen, which is what the reader will hold too, and the
   // zeros behind it end the next prefix search.
   Platform::memmove(mStringBuffer, text, length);
   Platform::memset(mStringBuffer + length, 0, maxLen + 1 - length);

   // A prefix of 1 or 2 is not used, since its length field alone costs 8 bits. After "player1",
   // the text "player2" goes out as prefix 6 and "2".
   if (writeFlag(prefix > 2))
   {
      writeInt(U32(prefix), 8);
      huffman.writeText(*this, text + prefix, maxLen - prefix);
   }
   else
      huffman.writeText(*this, text, maxLen);
}

void BitStream::readString(char buf[StringBufferSize])
{
   const HuffmanProcessor& huffman = HuffmanProcessor::instance();
   const U32 room = StringBufferSize - 1;

   if (!mStringBuffer)
   {
      huffman.readText(*this, buf, room);
      return;
   }

   if (readFlag())
   {
      // A sender never makes prefix + text longer than 255 bytes; such a packet is cut to the
      // buffer and marked bad.
      const U32 offset = readInt(8);
      // The new tail is decoded straight over the old string, whose first offset bytes are the
      // shared prefix, so the buffer then holds the whole text for the next call.
      if (!huffman.readText(*this, mStringBuffer + offset, room - offset))
      {
         Con::errorf("BitStream::readString - prefix-compressed text longer than %u bytes; cut.",
                     room);
         mError = true;
      }
      Platform::strncpy(buf, mStringBuffer, room);
   }
   else
   {
      huffman.readText(*this, buf, room);
      Platform::strncpy(mStringBuffer, buf, room);
   }
   // A copy that fills all of room may come without a terminator, so both buffers are closed here.
   buf[room] = 0;
   mStringBuffer[room] = 0;
}

//------------------------------------------------------------------------------------------------
// The packet stream

BitStream* BitStream::getPacketStream(U32 size)
{
   // Made on first use so that no static initialiser can reach it before it exists.
   static U8 sPacketBuffer[MaxPacketSize];
   static BitStream sPacketStream(nullptr, 0);

   const S32 byteSize = size == 0 ? S32(MaxPacketSize) : S32(getMin(size, U32(MaxPacketSize)));
   // There is one shared stream: each call resets it, so a packet must be finished before the next
   // call. Size limits reading only; writing may use MaxPacketSize even when size is smaller. Old
   // bytes in the buffer are not cleared.
   sPacketStream.setBuffer(sPacketBuffer, byteSize, MaxPacketSize);
   return &sPacketStream;
}

//------------------------------------------------------------------------------------------------
// Streams that own their buffer

ResizeBitStream::ResizeBitStream(U32 minSpace, U32 initialSize)
   : BitStream(nullptr, 0), mMinSpace(S32(getMin(minSpace, U32(MaxBitPosition >> 4))))
{
   resizeBuffer(initialSize ? initialSize : 2 * U32(mMinSpace));
}

ResizeBitStream::~ResizeBitStream()
{
   Memory::free(mBuffer);
}

// The buffer may move, so pointers into it do not survive this call. A size that is too large
// changes nothing, and the write that asked for it then fails at the old limit. New bytes are
// zeroed; the position is not adjusted.
void ResizeBitStream::resizeBuffer(U32 newSize)
{
   if (newSize > U32(MaxBitPosition >> 3))
   {
      Con::errorf("ResizeBitStream::resizeBuffer - %u bytes is beyond the largest bit stream.",
                  newSize);
      return;
   }
   mBuffer = static_cast<U8*>(Memory::realloc(mBuffer, newSize));
   if (newSize > U32(mByteSize))
      Platform::memset(mBuffer + mByteSize, 0, newSize - mByteSize);
   mByteSize = S32(newSize);
   mReadLimit = mWriteLimit = S32(newSize * 8);
   updateFastLimits();
}

void ResizeBitStream::validate()
{
   // With a minimum of 1500, position 2000 in a 3000-byte buffer leaves too little room, so it
   // grows to 5000 bytes.
   if (getPosition() + U32(mMinSpace) > U32(mByteSize))
      resizeBuffer(getPosition() + 2 * U32(mMinSpace));
}

InfiniteBitStream::InfiniteBitStream()
   : ResizeBitStream(1500, 3000)
{
   // Fast writes stay below the minimum free space, so none is a write that would have grown
   // the buffer.
   mFastWriteReserve = mMinSpace + 8;
   // The base constructor computed the limits with a reserve of 0. With 1508 reserved, the extent
   // is 1476 bytes and the fast path ends at bit 11776; later writes take the slow path, which
   // calls growForWrite.
   updateFastLimits();
}

void InfiniteBitStream::reserveSpace(U32 k)
{
   // Summed in 64 bits so that a huge k cannot wrap to a small size; the capped value is then
   // refused by resizeBuffer.
   const U64 needed = U64(getPosition()) + U32(mMinSpace) + k;
   if (needed > U64(mByteSize))
      resizeBuffer(U32(getMin(needed, U64(U32_MAX))));
}

void InfiniteBitStream::growForWrite(S32 bitCount)
{
   // Rounds up to whole bytes, with one to spare when the count is a multiple of 8.
   reserveSpace(U32(bitCount) / 8 + 1);
}

void InfiniteBitStream::copyToStream(Stream& stream) const
{
   stream.write(getPosition(), mBuffer);
}

void InfiniteBitStream::shrinkBuffer()
{
   // Leaves twice the minimum space behind the position: at byte 200 the buffer becomes 3200
   // bytes, which can also be an enlargement.
   resizeBuffer(getPosition() + 2 * U32(mMinSpace));
}
