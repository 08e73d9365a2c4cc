// The player-side views of the effects kit.
//
// BM_TextHudLabelsFrame: one frame of the floating text labels as a client draws them: a local
// game whose client controls a shape at the origin looking along +y and sees 500 named ghosts
// spread over the view 10 to 400 units ahead (so 500 line-of-sight rays through the client
// container, 500 projections and 500 names drawn), plus 20 effect texts the frame's effects
// added. The text HUD sits in the kit's targeting view, which drew once so that its projection
// is set; the frame is the HUD's own render. Target: under 2 ms.
//
// targetingViewFrame: one 800 x 600 frame of the targeting view over the demo's terrain mission,
// drawn by the program itself (build/velmar on copies of game/QMV and game/Shaders, under Xvfb;
// skipped when it cannot open a window) from a camera looking over the basin, once with the
// water reflecting (its reflection limit 512: the view renders the scene a second time,
// mirrored, into the reflection texture) and once with the water removed. The counter
// reflectionShare is the part of the frame with water that the reflection costs.
#include "namedShapeWorld.h"
#include "terrainViewProgram.h"
#include "console/console.h"
#include "game/gameConnection.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "zph/zephrane.h"
#include "zph/zphGuiTextHud.h"
#include "zph/zphTSCtrl.h"
#include <benchmark/benchmark.h>
#include <string>

namespace
{
const S32 ShapeCount = 500;
const S32 EffectTexts = 20;

struct World
{
   GameConnection* client = nullptr;
   GameConnection* server = nullptr;
   zphTSCtrl* view = nullptr;
   zphGuiTextHud* labels = nullptr;
   bool ready = false;
};

World& world()
{
   static World world;
   if (world.client)
      return world;
   const bool shown = startNamedShapeWorld(world.client, world.server, ShapeCount, [] { initEffectsKit(); },
                                           [](S32 i) {
                                              // Spread over the view ahead, from 10 to 400 units.
                                              const F32 along = 10.0f + F32(i) * 0.78f;
                                              const F32 side = (F32(i % 21) - 10.0f) * 0.03f * along;
                                              const F32 height = (F32(i % 7) - 3.0f) * 0.02f * along;
                                              return Point3F(side, along, height);
                                           });
   if (!shown)
      return world;

   Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
                 "new GuiCanvas(BenchCanvas);"
                 "new zphTSCtrl(BenchView) { extent = \"800 600\";"
                 "  new zphGuiTextHud(BenchLabels) { extent = \"800 600\"; labelAllShapes = 1; }; };"
                 "BenchCanvas.setContent(BenchView);");
   Sim::findObject("BenchView", world.view);
   Sim::findObject("BenchLabels", world.labels);
   if (!world.view || !world.labels)
      return world;
   world.view->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
   world.ready = true;
   return world;
}

/// The targeting view's frames with the water reflecting and then removed.
const char* const Timing = R"script(
function timeFrames()
{
   LFFluid::setReflectionSize(512);
   paintFrames("water");
   BasinWater.delete();
   schedule(200, 0, "timeDry");
}

function timeDry()
{
   paintFrames("dry");
   quit();
}
)script";

/// The milliseconds of one frame with the water and without it; negative when missing.
struct ViewFigures
{
   double water = -1;
   double dry = -1;
};

ViewFigures runProgram()
{
   const std::string log = runTerrainViewProgram(terrainViewScript("zphTSCtrl", Timing));
   ViewFigures figures;
   figures.water = benchMilliseconds(log, "water");
   figures.dry = benchMilliseconds(log, "dry");
   return figures;
}
} // namespace

static void BM_TextHudLabelsFrame(benchmark::State& state)
{
   World& w = world();
   if (!w.ready)
   {
      state.SkipWithError("no window, no GL or no ghosts");
      return;
   }
   const RectI screen(0, 0, 800, 600);
   const ColorF colour(1.0f, 0.8f, 0.2f, 1.0f);
   for (auto _ : state)
   {
      // What the frame's effects add before the HUD draws: damage numbers ahead of the camera.
      for (S32 i = 0; i < EffectTexts; i++)
         zphGuiTextHud::addText(Point3F(F32(i - 10), 20.0f + F32(i), 1.0f), "-25", colour);
      w.labels->onRender(Point2I(0, 0), screen);
   }
   glFinish();
   state.counters["ghosts"] = F64(w.client->size());
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextHudLabelsFrame)->Unit(benchmark::kMicrosecond);

static void targetingViewFrame(benchmark::State& state)
{
   static const ViewFigures figures = runProgram();
   const double ms = state.range(0) ? figures.water : figures.dry;
   if (ms < 0)
   {
      state.SkipWithError("the program drew no frames (no display, or see its console.log)");
      return;
   }
   for (auto _ : state)
      state.SetIterationTime(ms / 1000.0);
   if (state.range(0) && figures.dry > 0)
      state.counters["reflectionShare"] = (figures.water - figures.dry) / figures.water;
}
BENCHMARK(targetingViewFrame)->ArgName("water")->Arg(0)->Arg(1)->Iterations(1)->UseManualTime()->Unit(
   benchmark::kMillisecond);

BENCHMARK_MAIN();
