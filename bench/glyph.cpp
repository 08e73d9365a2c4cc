// Glyph rasterising: one printable ASCII character after another through the platform font,
// at a GUI size and a title size.
#include "../tests/consoleStart.h"
#include "platform/platformFont.h"
#include <benchmark/benchmark.h>

namespace
{
void rasteriseGlyphs(benchmark::State& state)
{
   startConsole();
   PlatformFont* font = PlatformFont::createInstance("DejaVu Sans", U32(state.range(0)), 0);
   if (!font)
   {
      state.SkipWithError("DejaVu Sans is not installed");
      return;
   }
   U16 character = 33;
   for (auto _ : state)
   {
      GlyphInfo& glyph = font->getCharInfo(character);
      benchmark::DoNotOptimize(glyph.bitmapData);
      delete[] glyph.bitmapData;
      character = character == 126 ? 33 : U16(character + 1);
   }
   delete font;
}
} // namespace

BENCHMARK(rasteriseGlyphs)->Arg(14)->Arg(48);
BENCHMARK_MAIN();
