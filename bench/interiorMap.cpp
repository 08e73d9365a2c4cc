// Map-file interiors. Target: a map of 10,000 brushes (six faces each, in both texture-axis
// forms, with key/value pairs and comments as editors write them) parsed and built in under a
// second. Beside it, the floor of the tokenizer alone walking the same text.
#include "../tests/consoleStart.h"
#include "collision/convexBrush.h"
#include "core/memStream.h"
#include "core/tokenizer.h"
#include "interior/interiorMapResource.h"

#include <benchmark/benchmark.h>
#include <string>

namespace
{
/// Brushes on a grid of 16-unit cells, each a box 12 units wide with its own texture name
/// among eight; every other brush in a detail entity.
std::string generatedMap(U32 brushes)
{
   std::string text = "// generated\n{\n\"classname\" \"worldspawn\"\n\"mapversion\" \"220\"\n\"wad\" \"base.wad\"\n";
   std::string detail = "{\n\"classname\" \"detail\"\n";
   char line[256];
   for (U32 i = 0; i < brushes; i++)
   {
      const S32 x = S32(i % 100) * 16, y = S32(i / 100) * 16, lo = 0, hi = 12;
      std::string& out = i % 2 ? detail : text;
      out += "// brush " + std::to_string(i) + "\n{\n";
      const S32 faces[6][9] = {
         {x + hi, y, hi, x, y, hi, x, y + hi, hi},       {x, y + hi, lo, x, y, lo, x + hi, y, lo},
         {x + hi, y + hi, lo, x + hi, y, lo, x + hi, y, hi}, {x, y, hi, x, y, lo, x, y + hi, lo},
         {x, y + hi, hi, x, y + hi, lo, x + hi, y + hi, lo}, {x + hi, y, lo, x, y, lo, x, y, hi},
      };
      for (const S32* f : faces)
      {
         snprintf(line, sizeof(line), "( %d %d %d ) ( %d %d %d ) ( %d %d %d ) stone%u [ 1 0 0 0 ] [ 0 -1 0 0 ] 0 1 1\n",
                  f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], f[8], i % 8);
         out += line;
      }
      out += "}\n";
   }
   return text + "}\n" + detail + "}\n";
}

void startOnce()
{
   static bool started = false;
   if (!started)
      startSim();
   started = true;
}

void BM_MapLoad10kBrushes(benchmark::State& state)
{
   startOnce();
   std::string text = generatedMap(10000);
   for (auto _ : state)
   {
      MemStream stream(U32(text.size()), text.data(), true, false);
      InteriorMapResource* map = static_cast<InteriorMapResource*>(InteriorMapResource::create(stream));
      if (!map || map->mBrushes.size() != 10000 || map->mBrushes.last()->mStatus != ConvexBrush::Good)
      {
         state.SkipWithError("the generated map did not build");
         return;
      }
      delete map;
   }
   state.counters["MB/s"] = benchmark::Counter(F64(text.size()) * F64(state.iterations()) / 1e6,
                                               benchmark::Counter::kIsRate);
}
BENCHMARK(BM_MapLoad10kBrushes)->Unit(benchmark::kMillisecond);

/// The floor: every token of the same text read once, nothing parsed or built.
void BM_MapTokensOnly10kBrushes(benchmark::State& state)
{
   startOnce();
   std::string text = generatedMap(10000);
   for (auto _ : state)
   {
      MemStream stream(U32(text.size()), text.data(), true, false);
      Tokenizer toker;
      toker.openFile(&stream);
      U32 tokens = 0;
      while (toker.advanceToken(true))
         tokens++;
      benchmark::DoNotOptimize(tokens);
   }
}
BENCHMARK(BM_MapTokensOnly10kBrushes)->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
