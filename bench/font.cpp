// Fonts: glyphs rasterised and packed into the sheets per second (no GL context: the sheets stay
// bitmaps); a 1,000-character string measured; and the same string drawn per frame into a
// hidden window, with the GL draw calls it takes counted through the binding table. The
// drawing benchmark needs a display (run under xvfb-run) and reports why it skipped otherwise.
#include "benchWindow.h"
#include "benchFonts.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "game/main.h"
#include "platform/glApi.h"
#include "platform/platformWindow.h"
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
/// Code points DejaVu Sans has: Latin, Greek and Cyrillic letters.
std::vector<UTF16> coveredCodePoints()
{
   std::vector<UTF16> codes;
   const UTF16 ranges[][2] = {{0x21, 0x7E}, {0xA1, 0x17F}, {0x391, 0x3A1}, {0x3A3, 0x3C9}, {0x410, 0x44F}};
   for (const auto& range : ranges)
      for (UTF16 c = range[0]; c <= range[1]; c++)
         codes.push_back(c);
   return codes;
}

void rasteriseAndPack(benchmark::State& state)
{
   startBenchFonts();
   const std::vector<UTF16> codes = coveredCodePoints();
   U32 fontNumber = 0;
   ResourceHandle<GFont> font;
   size_t next = codes.size();
   for (auto _ : state)
   {
      if (next == codes.size())
      {
         state.PauseTiming();
         font.purge();
         ResourceManager->purge(); // the full font writes its cache file and goes
         const std::string directory = "pack" + std::to_string(fontNumber++);
         font = GFont::create("DejaVu Sans", U32(state.range(0)), directory.c_str());
         next = 0;
         state.ResumeTiming();
      }
      font->loadCharInfo(codes[next++]);
   }
   state.SetItemsProcessed(state.iterations());
}

/// A thousand characters of words, with a colour change every hundred.
std::vector<UTF16> thousandCharacters()
{
   const char* words = "The quick brown fox jumps over the lazy dog. ";
   std::vector<UTF16> text;
   while (text.size() < 1000)
   {
      if (text.size() % 100 == 0)
         text.push_back(UTF16(1 + text.size() / 100 % 7));
      else
         text.push_back(UTF16(words[text.size() % 45]));
   }
   text.push_back(0);
   return text;
}

void measureString(benchmark::State& state)
{
   startBenchFonts();
   ResourceHandle<GFont> font = GFont::create("DejaVu Sans", 14, "measure");
   const std::vector<UTF16> text = thousandCharacters();
   font->getStrNWidth(text.data(), 1000); // the glyphs are loaded once
   for (auto _ : state)
      benchmark::DoNotOptimize(font->getStrNWidth(text.data(), 1000));
   state.SetItemsProcessed(state.iterations() * 1000);
}

/// A hidden window with a current context, the binding table loaded and textures uploading.
bool haveContext()
{
   static bool ready = [] {
      if (!openBenchWindow(640, 480))
         return false;
      startBenchFonts();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(640, 480);
      dglSetClipRect(RectI(0, 0, 640, 480));
      return true;
   }();
   return ready;
}

U64 sDrawCalls = 0;
void APIENTRY countDrawArrays(GLenum mode, GLint first, GLsizei count)
{
   sDrawCalls++;
   GL_LOADED(glDrawArrays)(mode, first, count);
}

void drawString(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   ResourceHandle<GFont> font = GFont::create("DejaVu Sans", 14, "draw");
   const std::vector<UTF16> text = thousandCharacters();
   ColorI colors[10];
   for (U32 i = 0; i < 10; i++)
      colors[i] = ColorI(U8(25 * i), 200, U8(255 - 25 * i), 255);
   dglDrawTextN(font, Point2I(0, 0), text.data(), 1000, colors); // glyphs loaded and uploaded
   glFinish();

   GLEntry& entry = gGLEntries[GLIndex_glDrawArrays];
   entry.active = reinterpret_cast<GLProc>(countDrawArrays);
   sDrawCalls = 0;
   for (auto _ : state)
      benchmark::DoNotOptimize(dglDrawTextN(font, Point2I(0, 0), text.data(), 1000, colors));
   glFinish();
   entry.active = entry.loaded;
   state.counters["drawCallsPerString"] = F64(sDrawCalls) / F64(state.iterations());
   state.SetItemsProcessed(state.iterations() * 1000);
}
} // namespace

BENCHMARK(rasteriseAndPack)->Arg(14)->Arg(48);
BENCHMARK(measureString);
BENCHMARK(drawString);
BENCHMARK_MAIN();
