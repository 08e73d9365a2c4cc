// FileStream small transfers: the block buffer should make byte, word and short-string reads
// cost a memory copy, not a system call.
#include "core/fileStream.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <unistd.h>

namespace
{
const U32 kFileSize = 1 << 20;

// The first call writes the file and later calls return the same path, so the three read
// benchmarks share one file that stays until main removes it.
std::string benchFile()
{
   static std::string path;
   if (path.empty())
   {
      // The process id keeps runs at the same time from sharing a file.
      path = "/tmp/velmarBenchFileStream" + std::to_string(getpid()) + ".bin";
      FileStream out;
      out.open(path.c_str(), FileStream::Write);
      for (U32 i = 0; i < kFileSize / 4; i++)
         out.write(i);
      out.close();
   }
   return path;
}

template <class T> void readAll(benchmark::State& state)
{
   // Fetched before the timed loop, so writing the file is never measured.
   const std::string path = benchFile();
   for (auto _ : state)
   {
      FileStream in;
      in.open(path.c_str(), FileStream::Read);
      T value;
      // The bytes per pass stay fixed while the call count varies: 1,048,576 reads for U8, 262,144
      // for U32.
      for (U32 i = 0; i < kFileSize / sizeof(T); i++)
         in.read(&value);
      benchmark::DoNotOptimize(value);
   }
   state.SetBytesProcessed(S64(state.iterations()) * kFileSize);
}

void BM_ReadU8(benchmark::State& state) { readAll<U8>(state); }
void BM_ReadU16(benchmark::State& state) { readAll<U16>(state); }
void BM_ReadU32(benchmark::State& state) { readAll<U32>(state); }

void BM_ReadShortStrings(benchmark::State& state)
{
   const std::string path = "/tmp/velmarBenchStrings" + std::to_string(getpid()) + ".bin";
   {
      // The inner block ends this stream's life before the timed loop opens the same path.
      FileStream out;
      out.open(path.c_str(), FileStream::Write);
      for (U32 i = 0; i < 20000; i++)
         out.writeString("datablock field name");
   }
   for (auto _ : state)
   {
      FileStream in;
      in.open(path.c_str(), FileStream::Read);
      char buf[256];
      for (U32 i = 0; i < 20000; i++)
         in.readString(buf);
      benchmark::DoNotOptimize(buf[0]);
   }
   std::remove(path.c_str());
}

void BM_WriteU32(benchmark::State& state)
{
   const std::string path = "/tmp/velmarBenchWrite" + std::to_string(getpid()) + ".bin";
   for (auto _ : state)
   {
      // Opening and destroying the stream both fall inside the timed pass.
      FileStream out;
      out.open(path.c_str(), FileStream::Write);
      for (U32 i = 0; i < kFileSize / 4; i++)
         out.write(i);
   }
   state.SetBytesProcessed(S64(state.iterations()) * kFileSize);
   std::remove(path.c_str());
}
} // namespace

BENCHMARK(BM_ReadU8);
BENCHMARK(BM_ReadU16);
BENCHMARK(BM_ReadU32);
BENCHMARK(BM_ReadShortStrings);
BENCHMARK(BM_WriteU32);

int main(int argc, char** argv)
{
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   // If a filter skipped the read benchmarks, benchFile() creates the file here just to have it
   // removed.
   std::remove(benchFile().c_str());
   return 0;
}
