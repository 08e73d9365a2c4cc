// Curves and transform modifiers under load.
// - Key curves: 1,000,000 evaluations of a 64-key curve at spread arguments, by the forward scan
//   that tests four keys a pass (the reference here) and by the curve's own binary search; the
//   two are checked equal over the arguments before timing.
// - Wrappers: one step of 10,000 effect wrappers, each with a world offset, a spin, a path
//   conform (a three-point path by length) and a sine wave on its height, beside the same
//   wrappers with no modifiers. Target: under 2 ms a step at the 32 ms tick.
#include "../tests/consoleStart.h"
#include "zph/ce/zphAnimCurve.h"
#include "zph/zephrane.h"
#include "zph/zphEffectWrapper.h"
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
const U32 KeyCount = 64;
const U32 Evaluations = 1000000;
const U32 WrapperCount = 10000;

struct Key
{
   F32 x, y;
};

std::vector<Key> curveKeys()
{
   std::vector<Key> keys;
   for (U32 i = 0; i < KeyCount; i++)
      keys.push_back({F32(i) * 0.5f + F32(i % 3) * 0.1f, std::sin(F32(i))});
   return keys;
}

/// The forward scan: four keys a pass while four remain, then one at a time.
F32 scanEvaluate(const std::vector<Key>& k, F32 x)
{
   if (x <= k[0].x)
      return k[0].y;
   if (x >= k.back().x)
      return k.back().y;
   size_t i = 0;
   const size_t last = k.size() - 2;
   while (i + 4 <= last && k[i + 4].x <= x)
      i += 4;
   while (i < last && k[i + 1].x <= x)
      i++;
   const Key before = i > 0 ? k[i - 1] : k[i];
   const Key after = i + 2 < k.size() ? k[i + 2] : k[i + 1];
   const F32 m0y = (k[i + 1].y - before.y) * 0.5f, m1y = (after.y - k[i].y) * 0.5f;
   const F32 t = (x - k[i].x) / (k[i + 1].x - k[i].x);
   const F32 t2 = t * t, t3 = t2 * t;
   return k[i].y * (2 * t3 - 3 * t2 + 1) + k[i + 1].y * (-2 * t3 + 3 * t2) + m0y * (t3 - 2 * t2 + t) +
          m1y * (t3 - t2);
}

std::vector<F32> arguments(const std::vector<Key>& keys)
{
   std::vector<F32> xs(Evaluations);
   const F32 span = keys.back().x;
   for (U32 i = 0; i < Evaluations; i++)
      xs[i] = F32((i * 7919u) % 100000u) / 100000.0f * span;
   return xs;
}

zphAnimCurve* builtCurve(const std::vector<Key>& keys)
{
   static zphAnimCurve curve;
   if (!curve.getKeyCount())
   {
      for (const Key& key : keys)
         curve.addKey(key.x, key.y);
      curve.sort();
   }
   return &curve;
}

void BM_KeyCurveForwardScan(benchmark::State& state)
{
   const std::vector<Key> keys = curveKeys();
   const std::vector<F32> xs = arguments(keys);
   const zphAnimCurve* curve = builtCurve(keys);
   for (const F32 x : xs)
      if (scanEvaluate(keys, x) != curve->evaluate(x))
      {
         state.SkipWithError("the scan and the search disagree");
         return;
      }
   for (auto _ : state)
   {
      F32 sum = 0;
      for (const F32 x : xs)
         sum += scanEvaluate(keys, x);
      benchmark::DoNotOptimize(sum);
   }
   state.SetItemsProcessed(state.iterations() * Evaluations);
}
BENCHMARK(BM_KeyCurveForwardScan)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_KeyCurveBinarySearch(benchmark::State& state)
{
   const std::vector<Key> keys = curveKeys();
   const std::vector<F32> xs = arguments(keys);
   const zphAnimCurve* curve = builtCurve(keys);
   for (auto _ : state)
   {
      F32 sum = 0;
      for (const F32 x : xs)
         sum += curve->evaluate(x);
      benchmark::DoNotOptimize(sum);
   }
   state.SetItemsProcessed(state.iterations() * Evaluations);
}
BENCHMARK(BM_KeyCurveBinarySearch)->Unit(benchmark::kMillisecond)->Iterations(1);

void startKit()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   startSim();
   initEffectsKit();
   Con::evaluate("datablock zphConsoleMessageData(BenchMsg) { message = \"m\"; };"
                 "datablock zphPathData(BenchPath) { points = \"0 0 0 10 0 0 10 30 0\"; lifetime = 2;"
                 " loop = \"cycle\"; };"
                 "datablock zphXM_WorldOffsetData(BenchOffset) { worldOffset = \"0 1 0\"; };"
                 "datablock zphXM_SpinData(BenchSpin) { spinRate = 90; };"
                 "datablock zphXM_PathConformData(BenchConform) { paths = \"BenchPath\"; };"
                 "datablock zphXM_WaveScalarData(BenchWave) { parameter = \"pos.z\"; speed = 2; };"
                 "datablock zphEffectWrapperData(BenchPlain) { effect = BenchMsg; lifetime = 1000000; };"
                 "datablock zphEffectWrapperData(BenchModified) { effect = BenchMsg; lifetime = 1000000;"
                 " xfmModifiers[0] = BenchOffset;"
                 " xfmModifiers[1] = BenchSpin; xfmModifiers[2] = BenchConform; xfmModifiers[3] = BenchWave; };");
}

/// One 32 ms step of 10,000 started wrappers of the datablock.
void wrapperStep(benchmark::State& state, const char* dataName)
{
   startKit();
   zphEffectWrapperData* data = dynamic_cast<zphEffectWrapperData*>(Sim::findObject(dataName));
   if (!data)
   {
      state.SkipWithError("no datablock");
      return;
   }
   std::vector<std::unique_ptr<zphEffectWrapper>> wrappers;
   for (U32 i = 0; i < WrapperCount; i++)
   {
      wrappers.emplace_back(new zphEffectWrapper);
      wrappers.back()->init(nullptr, data, nullptr, 1.0f, data->getTiming());
      wrappers.back()->prepareTiming();
      wrappers.back()->start(0.0f);
   }
   for (auto _ : state)
      for (const std::unique_ptr<zphEffectWrapper>& wrapper : wrappers)
         wrapper->update(0.032f);
   // Every step ran the whole update (a wrapper past its life would skip it); the start ran one.
   if (wrappers.back()->getUpdateCount() != U32(state.iterations()) + 1)
      state.SkipWithError("the wrappers stopped updating");
   benchmark::DoNotOptimize(wrappers.back()->getUpdatedTransform());
   state.SetItemsProcessed(state.iterations() * WrapperCount);
}

void BM_WrapperStepWithModifiers(benchmark::State& state)
{
   wrapperStep(state, "BenchModified");
}
BENCHMARK(BM_WrapperStepWithModifiers)->Unit(benchmark::kMillisecond);

void BM_WrapperStepWithoutModifiers(benchmark::State& state)
{
   wrapperStep(state, "BenchPlain");
}
BENCHMARK(BM_WrapperStepWithoutModifiers)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
