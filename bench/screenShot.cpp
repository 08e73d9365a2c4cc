// A 1280 x 1024 screenshot to a PNG file (the back buffer read, its rows reversed, encoded and
// written) against the bare work: glReadPixels of the same picture and libpng encoding that
// buffer into a file. Needs a display (run under tools/onDisplay.sh); without one each
// benchmark reports why it skipped.
// Target: the screenshot within 1.1x of the bare work.
#include "benchWindow.h"
#include "../tests/consoleStart.h"
#include "core/fileStream.h"
#include "core/resManager.h"
#include "dgl/gBitmap.h"
#include "game/game.h"
#include "gui/core/guiCanvas.h"
#include "platform/glApi.h"
#include <SDL.h>
#include <benchmark/benchmark.h>

namespace
{
const S32 Width = 1280, Height = 1024;

/// A window of the picture's size with a current context, the table bound, and a canvas of
/// that extent; the back buffer holds a cleared frame with a gradient over it.
bool haveCanvas()
{
   static bool ready = [] {
      if (!openBenchWindow(Width, Height, false))
         return false;
      startSim();
      ResourceManagerImpl::create();
      Con::evaluate("new GuiCanvas(BenchCanvas) { extent = \"1280 1024\"; };");
      Sim::findObject("BenchCanvas", Canvas);
      glViewport(0, 0, Width, Height);
      glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      glBegin(GL_TRIANGLES);
      glColor3f(1, 0, 0);
      glVertex2f(-1, -1);
      glColor3f(0, 1, 0);
      glVertex2f(1, -1);
      glColor3f(0, 0, 1);
      glVertex2f(0, 1);
      glEnd();
      glFinish();
      return Canvas != nullptr;
   }();
   return ready;
}

void BM_ScreenShotPNG(benchmark::State& state)
{
   if (!haveCanvas())
   {
      state.SkipWithError("no display");
      return;
   }
   for (auto _ : state)
      benchmark::DoNotOptimize(GameWriteFrame("benchShot.png", "PNG"));
}

void BM_ReadPixelsAndEncodePNG(benchmark::State& state)
{
   if (!haveCanvas())
   {
      state.SkipWithError("no display");
      return;
   }
   GBitmap bitmap(Width, Height, false, GBitmap::RGB);
   for (auto _ : state)
   {
      glPixelStorei(GL_PACK_ALIGNMENT, 1);
      glReadBuffer(GL_BACK);
      glReadPixels(0, 0, Width, Height, GL_RGB, GL_UNSIGNED_BYTE, bitmap.getWritableBits());
      FileStream file;
      file.open("benchBare.png", FileStream::Write);
      benchmark::DoNotOptimize(bitmap.writePNG(file));
      file.close();
   }
}
} // namespace

BENCHMARK(BM_ScreenShotPNG)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPixelsAndEncodePNG)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
