// One frame of the shape-name HUD as a client draws it: a local game whose client controls a
// shape at the origin looking along +y and sees 1,000 named ghosts, 200 of them inside the view
// (so about 200 line-of-sight rays through the client container, 200 projections and 200
// names drawn) and 800 behind the camera. The HUD sits in the game's 3D view, which drew once
// so that its projection is set; the frame is the HUD's own render. Target: under 1 ms.
#include "namedShapeWorld.h"
#include "console/console.h"
#include "game/gameConnection.h"
#include "game/gameTSCtrl.h"
#include "game/guiShapeNameHud.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include <benchmark/benchmark.h>
#include <string>

namespace
{
const S32 ShapeCount = 1000;
const S32 InView = 200;

struct World
{
   GameConnection* client = nullptr;
   GameConnection* server = nullptr;
   GameTSCtrl* view = nullptr;
   GuiShapeNameHud* names = nullptr;
   bool ready = false;
};

World& world()
{
   static World world;
   if (world.client)
      return world;
   const bool shown = startNamedShapeWorld(world.client, world.server, ShapeCount, [] {}, [](S32 i) {
      // The first 200 spread over the view ahead, from 10 to 400 units; the rest behind.
      const F32 along = 10.0f + F32(i % InView) * 1.95f;
      const F32 side = (F32(i % 21) - 10.0f) * 0.03f * along;
      const F32 height = (F32(i % 7) - 3.0f) * 0.02f * along;
      return Point3F(side, i < InView ? along : -along, height);
   });
   if (!shown)
      return world;

   Con::evaluate("new GuiControlProfile(GuiDefaultProfile) { fontType = \"DejaVu Sans\"; fontSize = 14; };"
                 "new GuiCanvas(BenchCanvas);"
                 "new GameTSCtrl(BenchView) { extent = \"800 600\";"
                 "  new GuiShapeNameHud(BenchNames) { extent = \"800 600\"; }; };"
                 "BenchCanvas.setContent(BenchView);");
   Sim::findObject("BenchView", world.view);
   Sim::findObject("BenchNames", world.names);
   if (!world.view || !world.names)
      return world;
   world.view->onRender(Point2I(0, 0), RectI(0, 0, 800, 600));
   world.ready = true;
   return world;
}
} // namespace

static void BM_ShapeNameHudFrame(benchmark::State& state)
{
   World& w = world();
   if (!w.ready)
   {
      state.SkipWithError("no window, no GL or no ghosts");
      return;
   }
   const RectI screen(0, 0, 800, 600);
   for (auto _ : state)
      w.names->onRender(Point2I(0, 0), screen);
   glFinish();
   state.counters["ghosts"] = F64(w.client->size());
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ShapeNameHudFrame)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
