// Inflating one large deflated member through ZipSubRStream against zlib alone on the same
// bytes. The sub-stream feeds inflate 4096 bytes of input at a time through its inner stream;
// target: within 1.2x of plain zlib with the whole input in memory.
#include "../tests/core/zipFixture.h"
#include "core/memStream.h"
#include "core/zipSubStream.h"
#include <benchmark/benchmark.h>
#include <zlib.h>
#include <string>
#include <vector>

namespace
{
const size_t MemberSize = 16 * 1024 * 1024;
const U32 ReadSize = 64 * 1024;

const std::string& compressedMember()
{
   // Built on the first call and kept for the run. Both benchmarks fetch it before their timed
   // loop, so the deflating is never measured.
   static const std::string bytes = ZipFixture::deflateRaw(ZipFixture::sampleBytes(MemberSize, 7));
   return bytes;
}

void BM_ZipSubRStream(benchmark::State& state)
{
   // A copy of its own, because the stream is given a writable pointer.
   std::string compressed = compressedMember();
   std::vector<char> out(ReadSize);
   for (auto _ : state)
   {
      MemStream inner(U32(compressed.size()), &compressed[0], true, false);
      ZipSubRStream stream;
      stream.attachStream(&inner);
      stream.setUncompressedSize(U32(MemberSize));
      size_t total = 0;
      // The total moves only after a read that succeeds and leaves the status at StreamOk. 16 MiB
      // in 64 KiB reads is 256 full reads, and the total must reach MemberSize before the loop
      // ends.
      while (stream.read(ReadSize, out.data()) && stream.getStatus() == StreamOk)
         total = stream.getPosition();
      if (total != MemberSize)
         state.SkipWithError("short member");
      benchmark::DoNotOptimize(out.data());
   }
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(MemberSize));
}
BENCHMARK(BM_ZipSubRStream)->Unit(benchmark::kMillisecond);

void BM_RawZlib(benchmark::State& state)
{
   const std::string& compressed = compressedMember();
   std::vector<char> out(ReadSize);
   for (auto _ : state)
   {
      // Zeroed allocator fields select zlib's default allocator; the negative window bits mean raw
      // deflate data without a zlib header.
      z_stream z = {};
      inflateInit2(&z, -15);
      z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(compressed.data()));
      z.avail_in = uInt(compressed.size());
      int result = Z_OK;
      // Each round overwrites the same 64 KiB buffer. Z_STREAM_END leaves the loop as an error
      // does, so the two are told apart below.
      while (result == Z_OK)
      {
         z.next_out = reinterpret_cast<Bytef*>(out.data());
         z.avail_out = ReadSize;
         result = inflate(&z, Z_SYNC_FLUSH);
      }
      if (result != Z_STREAM_END || z.total_out != MemberSize)
         state.SkipWithError("inflate failed");
      inflateEnd(&z);
      benchmark::DoNotOptimize(out.data());
   }
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(MemberSize));
}
BENCHMARK(BM_RawZlib)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
