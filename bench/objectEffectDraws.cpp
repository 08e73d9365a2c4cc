// Model effects drawn: a frame of 200 zphModels of the rune shape on a client, against a frame of
// 200 TSStatics of the same shape placed alike. Both frames go through the client scene's own
// pass (traversal, each object's render images, detail choice, sort, the draws), clear the
// window first and end with glFinish, so the software rasteriser's work counts on both sides.
// In a hidden 640 x 480 window: run under tools/onDisplay.sh; skipped without a display.
// Target: the models within 1.1 times the TSStatics.
#include "benchGameWorld.h"
#include "benchWindow.h"
#include "dgl/dgl.h"
#include "dgl/gTexManager.h"
#include "game/gameConnection.h"
#include "game/main.h"
#include "game/tsStatic.h"
#include "lightingSystem/lightManager.h"
#include "platform/platformWindow.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "zph/ce/zphModelData.h"
#include "zph/zephrane.h"
#include "zph/zphModel.h"
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <vector>

namespace
{
const S32 Width = 640, Height = 480;
const U32 Count = 200;
const U32 Columns = 20;

/// The window, the client scene, a local connection (models need one) and the rune's model
/// datablock loaded as a client does; false without a display or the shape.
bool world()
{
   static const bool ready = []() {
      startShapeWorld(VELMAR_TEST_SHAPES);
      if (!openBenchWindow(Width, Height))
         return false;
      TextureManager::create();
      GameRenderingActive = true;
      TextureManager::resurrect();
      Platform::setWindowSize(Width, Height);
      SceneGraphWorld::create();
      DetailManager::create();
      LightManager::initPrefs();
      initEffectsKit();
      GameConnection* client = new GameConnection;
      client->registerObject();
      client->connectLocal();
      Con::evaluate("datablock zphModelData(DrawnRune) { shapeFile = \"shapes/rune.dts\"; };");
      zphModelData* data = dynamic_cast<zphModelData*>(Sim::findObject("DrawnRune"));
      char error[256] = "";
      return data && data->preload(false, error);
   }();
   return ready;
}

/// Places the object at its place in a wall of 20 columns by 10 rows 4 units ahead (along +y),
/// 0.4 apart across and 0.6 apart up, turned a little each: the wall fills the view, and every
/// shape is near enough to draw its visible detail.
template <class T> T* placed(T* object, U32 i)
{
   MatrixF at(Point3F(0.0f, 0.0f, F32(i) * 0.3f));
   at.setPosition(Point3F((F32(i % Columns) - F32(Columns) / 2.0f) * 0.4f, 4.0f,
                          (F32(i / Columns) - F32(Count / Columns) / 2.0f) * 0.6f - 1.0f));
   object->setTransform(at);
   return object;
}

/// One frame of the client scene from the origin looking along +y, 90 degrees across.
void drawFrame()
{
   static const F64 frustum[6] = {-0.1, 0.1, -0.075, 0.075, 0.1, 500.0};
   MatrixF worldToCamera(true);
   dglSetViewport(RectI(0, 0, Width, Height));
   dglSetFrustum(frustum[0], frustum[1], frustum[2], frustum[3], frustum[4], frustum[5]);
   glClearColor(0.2f, 0.2f, 0.2f, 1.0f);
   glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
   gClientSceneGraph->renderSceneFrom(worldToCamera, frustum, RectI(0, 0, Width, Height), 0xFFFFFFFF);
   glFinish();
}

/// The pixels of the last frame that are not the grey it was cleared to: the wall covers the view.
U32 coveredPixels()
{
   std::vector<U8> pixels(size_t(Width) * Height * 4);
   glReadPixels(0, 0, Width, Height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
   U32 covered = 0;
   for (size_t i = 0; i < pixels.size(); i += 4)
      covered += pixels[i] != pixels[i + 2] || std::abs(int(pixels[i]) - 51) > 2;
   return covered;
}

/// Draws frames of the objects, which the benchmark then deletes.
template <class T> void drawAll(benchmark::State& state, const std::vector<T*>& objects)
{
   drawFrame(); // the first frame uploads what the draws need
   for (auto _ : state)
      drawFrame();
   state.SetItemsProcessed(state.iterations() * objects.size());
   state.counters["pixelsCovered"] = F64(coveredPixels());
   // The shapes the frame's detail choice took: all 200 on both sides.
   state.counters["queued"] = F64(gDetailManager->getActiveCount());
   for (T* object : objects)
      object->deleteObject();
}

void BM_ModelsDrawn(benchmark::State& state)
{
   if (!world())
   {
      state.SkipWithError("no display or no rune shape (run under tools/onDisplay.sh after the test shapes)");
      return;
   }
   zphModelData* data = static_cast<zphModelData*>(Sim::findObject("DrawnRune"));
   std::vector<zphModel*> models;
   for (U32 i = 0; i < Count; i++)
   {
      zphModel* model = new zphModel;
      model->setDataBlock(data);
      if (!model->registerObject())
      {
         delete model;
         state.SkipWithError("a model failed to register");
         return;
      }
      models.push_back(placed(model, i));
   }
   drawAll(state, models);
}

void BM_StaticsDrawn(benchmark::State& state)
{
   if (!world())
   {
      state.SkipWithError("no display or no rune shape (run under tools/onDisplay.sh after the test shapes)");
      return;
   }
   std::vector<TSStatic*> statics;
   for (U32 i = 0; i < Count; i++)
   {
      TSStatic* scenery = new TSStatic;
      scenery->setNetFlags(NetObject::IsGhost); // a client object, as a ghost is
      scenery->setDataField(StringTable->insert("shapeName"), nullptr, "shapes/rune.dts");
      if (!scenery->registerObject())
      {
         delete scenery;
         state.SkipWithError("a TSStatic failed to register");
         return;
      }
      statics.push_back(placed(scenery, i));
   }
   drawAll(state, statics);
}
} // namespace

// The rasteriser draws on threads of its own: wall time is the frame's cost.
BENCHMARK(BM_ModelsDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_StaticsDrawn)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_MAIN();
