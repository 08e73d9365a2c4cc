// Shape files as the game loads them. Targets:
//  - BM_ShapeLoad (a 5 MB shape of 192 nodes, 100,000 vertices and 100 sequences, opened and
//    read through the ".dts" create function) within 3x of BM_ShapeLoadFloor: reading the same
//    file into memory plus one copy of it.
//  - BM_CollisionAccelerator (the accelerator of a collision detail of 1,000 faces) under 1 ms.
//  - BM_ImportSequences: 100 sequences imported from a sequence file onto the large shape.
#include "../tests/consoleStart.h"
#include "core/fileStream.h"
#include "ts/tsShape.h"
#include <benchmark/benchmark.h>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
std::string shapeFile(const char* name) { return std::string(VELMAR_BENCH_SHAPES) + "/" + name; }

std::vector<U8> readFile(const std::string& path)
{
   FileStream in;
   if (!in.open(path.c_str(), FileStream::Read))
      return {};
   std::vector<U8> bytes(in.getStreamSize());
   in.read(U32(bytes.size()), bytes.data());
   return bytes;
}

void BM_ShapeLoadFloor(benchmark::State& state)
{
   startConsole();
   const std::string path = shapeFile("bench_big.dts");
   std::vector<U8> copy;
   for (auto _ : state)
   {
      std::vector<U8> bytes = readFile(path);
      copy.resize(bytes.size());
      std::memcpy(copy.data(), bytes.data(), bytes.size());
      benchmark::DoNotOptimize(copy.data());
   }
   state.SetBytesProcessed(S64(state.iterations()) * S64(copy.size()));
}
BENCHMARK(BM_ShapeLoadFloor)->Unit(benchmark::kMillisecond);

void BM_ShapeLoad(benchmark::State& state)
{
   startConsole();
   const std::string path = shapeFile("bench_big.dts");
   U64 bytes = 0;
   for (auto _ : state)
   {
      FileStream in;
      in.open(path.c_str(), FileStream::Read);
      bytes = in.getStreamSize();
      std::unique_ptr<ResourceInstance> shape(TSShape::createFromStream(in));
      if (!shape)
         state.SkipWithError("the shape did not load");
      benchmark::DoNotOptimize(shape.get());
   }
   state.SetBytesProcessed(S64(state.iterations()) * S64(bytes));
}
BENCHMARK(BM_ShapeLoad)->Unit(benchmark::kMillisecond);

void BM_CollisionAccelerator(benchmark::State& state)
{
   startConsole();
   const std::vector<U8> bytes = readFile(shapeFile("bench_hull.dts"));
   TSShape shape;
   if (!shape.read(bytes.data(), U32(bytes.size())))
   {
      state.SkipWithError("the shape did not load");
      return;
   }
   const S32 detail = shape.findDetailByName("Collision-1");
   for (auto _ : state)
   {
      // Built on first request: the accelerator is dropped before each.
      delete shape.detailCollisionAccelerators[U32(detail)];
      shape.detailCollisionAccelerators[U32(detail)] = nullptr;
      benchmark::DoNotOptimize(shape.getAccelerator(detail));
   }
}
BENCHMARK(BM_CollisionAccelerator)->Unit(benchmark::kMicrosecond);

void BM_ImportSequences(benchmark::State& state)
{
   startConsole();
   const std::vector<U8> base = readFile(shapeFile("bench_big.dts"));
   const std::vector<U8> sequences = readFile(shapeFile("bench_import.dsq"));
   for (auto _ : state)
   {
      state.PauseTiming();
      std::unique_ptr<TSShape> shape(new TSShape);
      shape->read(base.data(), U32(base.size()));
      state.ResumeTiming();
      if (!shape->importSequences(sequences.data(), U32(sequences.size())))
         state.SkipWithError("the import failed");
      state.PauseTiming();
      shape.reset();
      state.ResumeTiming();
   }
}
BENCHMARK(BM_ImportSequences)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
