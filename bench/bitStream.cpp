// Packing and unpacking a ghost-update-like mix of fields (flags, ranged and plain integers,
// compact integers, unit and signed floats) through a 1500-byte packet. Target: at least 50
// million fields per second each way, and within 1.5 times the time of the peer: a plain 64-bit
// accumulator that writes the same bytes (and reads them back) with no limit checks, run on the
// same records beside it (the ...Peer benchmarks). The peer's packet is checked to be the bit
// stream's, byte for byte, before either is timed.
#include "core/bitStream.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <vector>

namespace
{
const U32 FieldsPerRecord = 8;

/// The peer's writer: fields gather in a 64-bit accumulator that goes out 32 bits at a time.
class AccumulatorWriter
{
public:
   explicit AccumulatorWriter(U8* out) : mOut(out) {}

   void writeInt(U32 value, S32 bits)
   {
      mBits |= U64(value & U32(~U64(0) >> (64 - bits))) << mCount;
      mCount += U32(bits);
      if (mCount >= 32)
      {
         const U32 word = U32(mBits);
         std::memcpy(mOut, &word, 4);
         mOut += 4;
         mBits >>= 32;
         mCount -= 32;
      }
   }
   bool writeFlag(bool value)
   {
      writeInt(value, 1);
      return value;
   }
   void writeSignedInt(S32 value, S32 bits)
   {
      writeFlag(value < 0);
      writeInt(value < 0 ? 0u - U32(value) : U32(value), bits - 1);
   }
   void writeRangedU32(U32 value, U32 min, U32 max) { writeInt(value - min, getBinLog2(getNextPow2(max - min + 1))); }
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
         writeInt(value, 31);
   }
   void writeFloat(F32 f, S32 bits) { writeInt(fixed(f * F32(max(bits)), max(bits)), bits); }
   void writeSignedFloat(F32 f, S32 bits) { writeInt(fixed((f + 1.0f) * 0.5f * F32(max(bits)), max(bits)), bits); }
   /// Writes the bits still in the accumulator; the bytes written so far.
   U32 finish(const U8* start)
   {
      for (; mCount > 0; mCount = mCount > 8 ? mCount - 8 : 0, mBits >>= 8)
         *mOut++ = U8(mBits);
      return U32(mOut - start);
   }

private:
   static U32 max(S32 bits) { return U32((U64(1) << bits) - 1); }
   static U32 fixed(F32 v, U32 max) { return !(v > 0.0f) ? 0 : v >= F32(max) ? max : U32(v); }

   U8* mOut;
   U64 mBits = 0;
   U32 mCount = 0;
};

/// The peer's reader: 32 bits at a time into a 64-bit accumulator. As any reader of a packet
/// must, it reads nothing past the packet's end: a refill there brings zeros.
class AccumulatorReader
{
public:
   AccumulatorReader(const U8* in, const U8* end) : mIn(in), mEnd(end) {}

   U32 readInt(S32 bits)
   {
      if (mCount < U32(bits))
      {
         U32 word = 0;
         if (mIn + 4 <= mEnd)
            std::memcpy(&word, mIn, 4);
         mIn += 4;
         mBits |= U64(word) << mCount;
         mCount += 32;
      }
      const U32 value = U32(mBits) & U32(~U64(0) >> (64 - bits));
      mBits >>= bits;
      mCount -= U32(bits);
      return value;
   }
   bool readFlag() { return readInt(1) != 0; }
   S32 readSignedInt(S32 bits)
   {
      const bool negative = readFlag();
      const U32 magnitude = readInt(bits - 1);
      return S32(negative ? 0u - magnitude : magnitude);
   }
   U32 readRangedU32(U32 min, U32 max) { return min + readInt(getBinLog2(getNextPow2(max - min + 1))); }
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
   F32 readFloat(S32 bits) { return F32(readInt(bits)) / F32(U32((U64(1) << bits) - 1)); }
   F32 readSignedFloat(S32 bits) { return F32(readInt(bits)) * 2.0f / F32(U32((U64(1) << bits) - 1)) - 1.0f; }

private:
   const U8* mIn;
   const U8* mEnd;
   U64 mBits = 0;
   U32 mCount = 0;
};

/// Writes one record of FieldsPerRecord fields. A record is one object's update, which the
/// game writes in a call of its own (a virtual packUpdate, unpackUpdate on the other side):
/// the records are kept out of line, for the peer as for the bit stream.
template <class Writer> [[gnu::noinline]] void packRecord(Writer& s, U32 i)
{
   if (s.writeFlag(i & 1))
      s.writeRangedU32(i & 1023, 0, 1023);
   else
      s.writeInt(i & 0xFFFFF, 20);
   s.writeSignedInt(S32(i & 0xFF) - 128, 9);
   s.writeCompactU32(i & 0xFFF);
   s.writeFloat(F32(i & 255) / 255.0f, 8);
   s.writeSignedFloat(F32(i & 127) / 127.0f, 10);
   s.writeInt(i, 32);
   s.writeFlag(i & 2);
}

template <class Reader> [[gnu::noinline]] U32 unpackRecord(Reader& s)
{
   U32 sum = s.readFlag() ? s.readRangedU32(0, 1023) : s.readInt(20);
   sum += U32(s.readSignedInt(9));
   sum += s.readCompactU32();
   sum += U32(s.readFloat(8) * 100.0f);
   sum += U32(s.readSignedFloat(10) * 100.0f + 100.0f);
   sum += s.readInt(32);
   sum += s.readFlag();
   return sum;
}

/// Records that fit one packet.
const U32 RecordsPerPacket = 100;

void BM_PackMixedFields(benchmark::State& state)
{
   std::vector<U8> buffer(BitStream::MaxPacketSize);
   BitStream s(buffer.data(), S32(buffer.size()));
   U32 i = 0;
   for (auto _ : state)
   {
      s.setBuffer(buffer.data(), S32(buffer.size()));
      for (U32 r = 0; r < RecordsPerPacket; r++)
         packRecord(s, i++);
      benchmark::DoNotOptimize(buffer.data());
   }
   if (!s.isValid())
      state.SkipWithError("packet overflow");
   state.SetItemsProcessed(S64(state.iterations()) * RecordsPerPacket * FieldsPerRecord);
}
BENCHMARK(BM_PackMixedFields);

void BM_UnpackMixedFields(benchmark::State& state)
{
   std::vector<U8> buffer(BitStream::MaxPacketSize);
   BitStream s(buffer.data(), S32(buffer.size()));
   for (U32 r = 0; r < RecordsPerPacket; r++)
      packRecord(s, r * 7919);
   U32 sum = 0;
   for (auto _ : state)
   {
      s.setBuffer(buffer.data(), S32(buffer.size()));
      for (U32 r = 0; r < RecordsPerPacket; r++)
         sum += unpackRecord(s);
   }
   benchmark::DoNotOptimize(sum);
   if (!s.isValid())
      state.SkipWithError("packet overrun");
   state.SetItemsProcessed(S64(state.iterations()) * RecordsPerPacket * FieldsPerRecord);
}
BENCHMARK(BM_UnpackMixedFields);

/// The peer's packet of the benchmark's records, checked against the bit stream's; false (the
/// benchmark skipped) when a byte differs.
bool peerWritesTheSameBytes(std::vector<U8>& peerBuffer, U32 first, U32 step)
{
   std::vector<U8> buffer(BitStream::MaxPacketSize);
   BitStream s(buffer.data(), S32(buffer.size()));
   AccumulatorWriter peer(peerBuffer.data());
   for (U32 r = 0; r < RecordsPerPacket; r++)
   {
      packRecord(s, first + r * step);
      packRecord(peer, first + r * step);
   }
   const U32 size = peer.finish(peerBuffer.data());
   return s.isValid() && size == s.getPosition() && std::memcmp(buffer.data(), peerBuffer.data(), size) == 0;
}

void BM_PackMixedFieldsPeer(benchmark::State& state)
{
   std::vector<U8> buffer(BitStream::MaxPacketSize + 8);
   if (!peerWritesTheSameBytes(buffer, 0, 1))
      state.SkipWithError("the peer wrote other bytes");
   U32 i = 0;
   for (auto _ : state)
   {
      AccumulatorWriter s(buffer.data());
      for (U32 r = 0; r < RecordsPerPacket; r++)
         packRecord(s, i++);
      s.finish(buffer.data());
      benchmark::DoNotOptimize(buffer.data());
   }
   state.SetItemsProcessed(S64(state.iterations()) * RecordsPerPacket * FieldsPerRecord);
}
BENCHMARK(BM_PackMixedFieldsPeer);

void BM_UnpackMixedFieldsPeer(benchmark::State& state)
{
   std::vector<U8> buffer(BitStream::MaxPacketSize + 8);
   if (!peerWritesTheSameBytes(buffer, 0, 7919))
      state.SkipWithError("the peer wrote other bytes");
   U32 sum = 0;
   for (auto _ : state)
   {
      AccumulatorReader s(buffer.data(), buffer.data() + BitStream::MaxPacketSize);
      for (U32 r = 0; r < RecordsPerPacket; r++)
         sum += unpackRecord(s);
      benchmark::DoNotOptimize(buffer.data());
   }
   benchmark::DoNotOptimize(sum);
   state.SetItemsProcessed(S64(state.iterations()) * RecordsPerPacket * FieldsPerRecord);
}
BENCHMARK(BM_UnpackMixedFieldsPeer);

void BM_HuffmanStrings(benchmark::State& state)
{
   std::vector<U8> buffer(BitStream::MaxPacketSize);
   BitStream s(buffer.data(), S32(buffer.size()));
   const char* const texts[] = {"Player joined the game.", "RocketLauncherImage",
                                "The quick brown fox jumps over the lazy dog"};
   for (auto _ : state)
   {
      s.setBuffer(buffer.data(), S32(buffer.size()));
      for (const char* text : texts)
         s.writeString(text);
      benchmark::DoNotOptimize(buffer.data());
   }
   state.SetItemsProcessed(S64(state.iterations()) * 3);
}
BENCHMARK(BM_HuffmanStrings);
} // namespace

BENCHMARK_MAIN();
