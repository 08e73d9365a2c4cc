// Shape-based objects seen and hit: 10,000 rays each cast at one of 100 turning shapes (the
// shape animates its line-of-sight detail, then clips the ray against its hull), and one
// frame of 500 objects of a 30-node swaying shape: each advances its thread, then the scene
// traversal has every one choose its detail, animate and queue its render images.
// Target: the frame's submission and animation at most 3 ms (a 60 Hz frame is 16.7 ms).
#include "../tests/consoleStart.h"
#include "../tests/sceneGraph/sceneGLRecorder.h"
#include "collision/rayInfo.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "game/staticShape.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsShape.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
void startWorld()
{
   if (!startNetSim())
      return;
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   // Mod paths are relative: the benchmark runs beside its shapes.
   std::filesystem::current_path(std::string(VELMAR_BENCH_SHAPES) + "/..");
   ResourceManager->setModPathsFromText("shapes");
   SceneGraphWorld::create();
   DetailManager::create();
   Con::evaluate("datablock StaticShapeData(BenchTurner) { shapeFile = \"shapes/bench_box.dts\"; };"
                 "datablock StaticShapeData(BenchSway) { shapeFile = \"shapes/bench_small.dts\"; };");
   // Sizes on screen come from a 640 x 480 view of about 23 degrees; the calls reach no driver.
   static SceneGLRecorder gl;
   gl.install();
   dglSetViewport(RectI(0, 0, 640, 480));
   dglSetFrustum(-0.02, 0.02, -0.015, 0.015, 0.1, 500.0);
}

/// Static shapes of one datablock, each playing its first sequence, on a grid of columns
/// spaced step apart from distance ahead along +y; deleted with the set.
class PlacedShapes
{
public:
   PlacedShapes(const char* dataBlock, U32 count, U32 columns, F32 step, F32 ahead)
   {
      GameBaseData* data = dynamic_cast<GameBaseData*>(Sim::findObject(dataBlock));
      for (U32 i = 0; i < count; i++)
      {
         StaticShape* shape = new StaticShape;
         shape->setDataBlock(data);
         MatrixF transform(true);
         transform.setPosition(
            Point3F((F32(i % columns) - F32(columns) / 2) * step, ahead + F32(i / columns) * step, 0.0f));
         shape->setTransform(transform);
         shape->registerObject();
         shape->setThreadSequence(0, 0);
         mShapes.push_back(shape);
      }
   }
   ~PlacedShapes()
   {
      for (StaticShape* shape : mShapes)
         shape->deleteObject();
   }
   PlacedShapes(const PlacedShapes&) = delete;
   PlacedShapes& operator=(const PlacedShapes&) = delete;

   const std::vector<StaticShape*>& shapes() const { return mShapes; }

private:
   std::vector<StaticShape*> mShapes;
};

void BM_RaysAgainstTurningShapes(benchmark::State& state)
{
   startWorld();
   const PlacedShapes placed("BenchTurner", 100, 10, 4.0f, 10.0f);
   const std::vector<StaticShape*>& shapes = placed.shapes();
   U32 hits = 0;
   for (auto _ : state)
   {
      for (U32 i = 0; i < 10000; i++)
      {
         StaticShape* shape = shapes[i % shapes.size()];
         if (i % shapes.size() == 0)
         {
            // The threads move on between the sweeps, so every cast animates anew.
            for (StaticShape* moving : shapes)
               moving->advanceTime(0.001f);
         }
         // Across the box in object space, at a height that changes per ray.
         const F32 z = F32(i % 17) / 17.0f * 1.8f - 0.9f;
         RayInfo info;
         hits += shape->castRay(Point3F(-5.0f, 0.3f, z), Point3F(5.0f, -0.3f, z), &info);
      }
   }
   state.SetItemsProcessed(state.iterations() * 10000);
   state.counters["hitsPerSweep"] = F64(hits) / F64(state.iterations());
}

/// A camera at the origin looking along +y over about 23 degrees on a 640 x 480 view, where
/// the small shapes twelve units ahead and more are all big enough to draw.
SceneState* makeState(SceneGraph* graph)
{
   return new SceneState(nullptr, graph->getZoneNumberCount(), -0.02, 0.02, -0.015, 0.015, 0.1, 500,
                         RectI(0, 0, 640, 480), Point3F(0, 0, 0), MatrixF(true), 250, 500,
                         ColorF(0.5f, 0.5f, 0.5f, 1), 0, nullptr, TextureHandle(), 1.0f);
}

void BM_SubmitAndAnimateFrame(benchmark::State& state)
{
   startWorld();
   const PlacedShapes placed("BenchSway", 500, 25, 0.15f, 12.0f);
   const std::vector<StaticShape*>& shapes = placed.shapes();
   SceneGraph* graph = gServerSceneGraph;
   for (auto _ : state)
   {
      for (StaticShape* shape : shapes)
         shape->advanceTime(1.0f / 60.0f);
      SceneState* base = makeState(graph);
      gDetailManager->beginPreRender();
      graph->traverseScene(base, gServerSceneRoot, 0, 1, 0xFFFFFFFF);
      gDetailManager->computePotentialDetails();
      delete base;
   }
   // The detail records of the last frame: one per shape that queued images.
   state.counters["shapesSubmitted"] = gDetailManager->getActiveCount();
   state.SetItemsProcessed(state.iterations() * shapes.size());
}
} // namespace

BENCHMARK(BM_RaysAgainstTurningShapes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SubmitAndAnimateFrame)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
