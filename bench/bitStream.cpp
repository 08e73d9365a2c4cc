// Packing and unpacking a ghost-update-like mix of fields (flags, ranged and plain integers,
// compact integers, unit and signed floats) through a 1500-byte packet. Target: at least 50
// million fields per second each way.
#include "core/bitStream.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
const U32 FieldsPerRecord = 8;

/// Writes one record of FieldsPerRecord fields.
void packRecord(BitStream& s, U32 i)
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

U32 unpackRecord(BitStream& s)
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
