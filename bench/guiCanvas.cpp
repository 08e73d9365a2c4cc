// One canvas frame over 500 awake controls, each with an opaque fill and a border: the CPU the
// GUI spends per frame (the walk, clipping, the drawing layer's calls) with every GL entry
// pointed at a function that does nothing, so the driver's own time is left out.
// Target: under 1 ms per frame.
#include "../tests/consoleStart.h"
#include "dgl/gTexManager.h"
#include "gui/core/guiCanvas.h"
#include "platform/glBinding.h"
#include "platform/platformWindow.h"
#include <benchmark/benchmark.h>
#include <string>

namespace
{
/// A GL entry of any signature that returns zero.
template <class F> struct SilentGL;
template <class R, class... A> struct SilentGL<R (*)(A...)>
{
   static R call(A...) { return R(); }
};

void silenceGL()
{
#define GL_ENTRY(name, group, bit, type)                                                                              \
   gGLEntries[GLIndex_##name].active = gGLEntries[GLIndex_##name].loaded =                                            \
      reinterpret_cast<GLProc>(&SilentGL<GLFn_##name>::call);
#include "platform/glFunctions.h"
#undef GL_ENTRY
}

/// A canvas with content of 50 panels of 9 boxes each (plus the content and the panels: 500).
GuiCanvas* makeCanvas()
{
   startSim();
   TextureManager::create();
   silenceGL();
   Platform::setWindowSize(800, 600);
   std::string script = "new GuiControlProfile(GuiDefaultProfile) { opaque = true; fillColor = \"10 20 30 255\";"
                        " border = 1; borderColor = \"200 100 50 255\"; };"
                        "new GuiCanvas(BenchCanvas); new GuiControl(BenchScreen) { extent = \"800 600\";";
   for (int panel = 0; panel < 50; panel++)
   {
      script += "new GuiControl() { position = \"" + std::to_string((panel % 10) * 80) + " " +
                std::to_string((panel / 10) * 120) + "\"; extent = \"80 120\";";
      for (int box = 0; box < 9; box++)
         script += "new GuiControl() { position = \"" + std::to_string((box % 3) * 26) + " " +
                   std::to_string((box / 3) * 40) + "\"; extent = \"24 38\"; };";
      script += "};";
   }
   script += "}; BenchCanvas.setContent(BenchScreen);";
   Con::evaluate(script.c_str());
   GuiCanvas* canvas = nullptr;
   Sim::findObject("BenchCanvas", canvas);
   return canvas;
}
} // namespace

static void BM_CanvasFrame500Controls(benchmark::State& state)
{
   static GuiCanvas* canvas = makeCanvas();
   for (auto _ : state)
      canvas->renderFrame(false, false);
   state.SetItemsProcessed(state.iterations() * 500);
}
BENCHMARK(BM_CanvasFrame500Controls)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
