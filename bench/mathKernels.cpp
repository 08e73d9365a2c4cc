// The 4x4 matrix multiply, plain and SSE, on a working set of matrices that stays in cache.
#include "math/mMatrix.h"
#include "math/mRandom.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
// At 64 bytes for sixteen F32 values, 256 matrices take 16 KB.
const U32 MatrixCount = 256;

std::vector<MatrixF> makeMatrices()
{
   // The fixed seed gives every variant the same inputs, so their timings compare like with like.
   MRandomLCG rng(42);
   std::vector<MatrixF> set(MatrixCount);
   for (MatrixF& m : set)
      for (F32& v : m.m)
         v = rng.randFRange(-1.0f, 1.0f);
   return set;
}

// The kernel is a template argument, so each instantiation names its function at compile time and
// adds no run-time pointer of its own to the timing.
template <void (*Multiply)(const MatrixF&, const MatrixF&, MatrixF&)>
void matrixMultiply(benchmark::State& state)
{
   const std::vector<MatrixF> set = makeMatrices();
   MatrixF out;
   U32 i = 0;
   for (auto _ : state)
   {
      // Neighbours are multiplied, and the modulo wraps the last pair: at i = 255 the operands are
      // set[255] and set[0].
      Multiply(set[i], set[(i + 1) % MatrixCount], out);
      benchmark::DoNotOptimize(out);
      i = (i + 1) % MatrixCount;
   }
   state.SetItemsProcessed(state.iterations());
}

/// The multiply as callers make it: through the table slot, read at every call.
void multiplyThroughTable(const MatrixF& a, const MatrixF& b, MatrixF& out)
{
   mMatrixMultiply(a, b, out);
}

void pointBulkDot(benchmark::State& state)
{
   const U32 count = U32(state.range(0));
   std::vector<Point3F> points(count, Point3F(1, 2, 3));
   std::vector<F32> out(count);
   const Point3F ref(0.5f, 0.25f, 0.125f);
   for (auto _ : state)
   {
      mPoint3FBulkDot(ref, points.data(), count, sizeof(Point3F), out.data());
      // Makes the results count as used, so the compiler can't drop the work.
      benchmark::DoNotOptimize(out.data());
   }
   // Counts points, not calls: with the argument 1024, each iteration adds 1024 items.
   state.SetItemsProcessed(state.iterations() * count);
}
} // namespace

BENCHMARK_TEMPLATE(matrixMultiply, MathKernelsC::mMatrixMultiply)->Name("MatrixMultiply/plain");
BENCHMARK_TEMPLATE(matrixMultiply, MathKernelsSSE::mMatrixMultiply)->Name("MatrixMultiply/SSE");
BENCHMARK_TEMPLATE(matrixMultiply, multiplyThroughTable)->Name("MatrixMultiply/table");
BENCHMARK(pointBulkDot)->Arg(1024);

BENCHMARK_MAIN();
