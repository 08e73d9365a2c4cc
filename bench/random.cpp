// The random generators: one draw of each kind.
#include "math/mRandom.h"
#include <benchmark/benchmark.h>

namespace
{
template <class Generator> void randI(benchmark::State& state)
{
   // Built before the timed loop, so the cost of seeding stays out of the figure, and each run
   // starts from the same seed.
   Generator generator(1);
   for (auto _ : state)
      benchmark::DoNotOptimize(generator.randI());
   state.SetItemsProcessed(state.iterations());
}

template <class Generator> void randF(benchmark::State& state)
{
   Generator generator(1);
   for (auto _ : state)
      benchmark::DoNotOptimize(generator.randF());
   state.SetItemsProcessed(state.iterations());
}

void r250Seed(benchmark::State& state)
{
   MRandomR250 generator(1);
   // Goes up by one each pass, so no two passes in a row seed with the same value.
   S32 seed = 1;
   for (auto _ : state)
      generator.setSeed(seed++);
}

void scriptRange(benchmark::State& state)
{
   for (auto _ : state)
      benchmark::DoNotOptimize(mRandI(-100, 100));
}
} // namespace

// The names share a prefix per generator, so a benchmark filter of "R250/" picks its two draws and
// its seeding.
BENCHMARK_TEMPLATE(randI, MRandomLCG)->Name("LCG/randI");
BENCHMARK_TEMPLATE(randF, MRandomLCG)->Name("LCG/randF");
BENCHMARK_TEMPLATE(randI, MRandomR250)->Name("R250/randI");
BENCHMARK_TEMPLATE(randF, MRandomR250)->Name("R250/randF");
BENCHMARK(r250Seed)->Name("R250/setSeed");
BENCHMARK(scriptRange)->Name("mRandI");

BENCHMARK_MAIN();
