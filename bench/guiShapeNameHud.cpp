// One frame of the shape-name HUD as a client draws it: a local game whose client controls a
// shape at the origin looking along +y and sees 1,000 named ghosts, 200 of them inside the view
// (so about 200 line-of-sight rays through the client container, 200 projections and 200
// names drawn) and 800 behind the camera. The HUD sits in the game's 3D view, which drew once
// so that its projection is set; the frame is the HUD's own render. Target: under 1 ms.
#include "../tests/consoleStart.h"
#include "../tests/game/testShapeData.h"
#include "benchWindow.h"
#include "console/console.h"
#include "core/resManager.h"
#include "dgl/gFont.h"
#include "dgl/gTexManager.h"
#include "game/gameCameraFov.h"
#include "game/gameConnection.h"
#include "game/gameTSCtrl.h"
#include "game/guiShapeNameHud.h"
#include "game/moveManager.h"
#include "../tests/game/testShape.h"
#include "platform/platform.h"
#include "platform/platformWindow.h"
#include "sceneGraph/sceneGraph.h"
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

void exchange(World& world, S32 count)
{
   for (S32 i = 0; i < count; i++)
   {
      NetObject::collectDirtyMasks();
      world.server->checkPacketSend(true);
      world.client->checkPacketSend(true);
   }
}

TestShape* addShape(const Point3F& position)
{
   TestShape* shape = newTestShape();
   shape->setPosition(position);
   shape->registerObject();
   Sim::getRootGroup()->addObject(shape);
   return shape;
}

World& world()
{
   static World world;
   if (world.client)
      return world;
   startNetSim();
   if (!openBenchWindow(800, 600))
      return world;
   Platform::setWindowSize(800, 600);
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".uft", GFont::createFromStream);
   TextureManager::create();
   MoveManager::init();
   SceneGraphWorld::create();
   GameBindCameraFov();

   world.client = new GameConnection;
   world.client->registerObject();
   world.client->connectLocal();
   world.server = static_cast<GameConnection*>(world.client->getRemoteConnection());
   TestShape* eye = addShape(Point3F(0.0f, 0.0f, 0.0f));
   for (S32 i = 0; i < ShapeCount; i++)
   {
      // The first 200 spread over the view ahead, from 10 to 400 units; the rest behind.
      const F32 along = 10.0f + F32(i % InView) * 1.95f;
      const F32 side = (F32(i % 21) - 10.0f) * 0.03f * along;
      const F32 height = (F32(i % 7) - 3.0f) * 0.02f * along;
      TestShape* shape = addShape(Point3F(side, i < InView ? along : -along, height));
      shape->setShapeName(("Shape " + std::to_string(i)).c_str());
   }
   world.server->setControlObject(eye);
   world.server->activateGhosting();
   for (S32 round = 0; round < 400 && S32(world.client->size()) < ShapeCount + 1; round++)
      exchange(world, 1);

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
