// A mission of 2,000 static scenery shapes: one frame's submission (the scene traversal has
// each visible shape fade, choose its detail and queue its render images), and line-of-sight
// rays through the container against them, each scenery shape answering over its two
// line-of-sight details. The same rays against shapes without line-of-sight details measure
// the container's own walk, the floor of the ray cost.
#include "../tests/consoleStart.h"
#include "../tests/sceneGraph/sceneGLRecorder.h"
#include "collision/rayInfo.h"
#include "core/resManager.h"
#include "dgl/dgl.h"
#include "game/tsStatic.h"
#include "sceneGraph/detailManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "sceneGraph/sceneState.h"
#include "ts/tsShape.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const U32 SceneryCount = 2000;
const U32 Columns = 50;
const F32 Spacing = 4.0f;

void startWorld()
{
   if (!startNetSim())
      return;
   ResourceManagerImpl::create();
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   std::filesystem::current_path(std::string(VELMAR_TEST_SHAPES) + "/..");
   ResourceManager->setModPathsFromText("shapes");
   SceneGraphWorld::create();
   DetailManager::create();
   // Sizes on screen come from a 640 x 480 view of about 23 degrees; the calls reach no driver.
   static SceneGLRecorder gl;
   gl.install();
   dglSetViewport(RectI(0, 0, 640, 480));
   dglSetFrustum(-0.02, 0.02, -0.015, 0.015, 0.1, 500.0);
}

/// Scenery of one shape on a grid ahead of the origin along +y, deleted with the set.
class PlacedScenery
{
public:
   explicit PlacedScenery(const char* shapeFile)
   {
      for (U32 i = 0; i < SceneryCount; i++)
      {
         TSStatic* scenery = new TSStatic;
         scenery->setDataField(StringTable->insert("shapeName"), nullptr, shapeFile);
         MatrixF transform(true);
         transform.setPosition(
            Point3F((F32(i % Columns) - F32(Columns) / 2) * Spacing, 10.0f + F32(i / Columns) * Spacing, 0.0f));
         scenery->setTransform(transform);
         scenery->registerObject();
         mScenery.push_back(scenery);
      }
   }
   ~PlacedScenery()
   {
      for (TSStatic* scenery : mScenery)
         scenery->deleteObject();
   }
   PlacedScenery(const PlacedScenery&) = delete;
   PlacedScenery& operator=(const PlacedScenery&) = delete;

private:
   std::vector<TSStatic*> mScenery;
};

SceneState* makeState(SceneGraph* graph)
{
   return new SceneState(nullptr, graph->getZoneNumberCount(), -0.02, 0.02, -0.015, 0.015, 0.1, 500,
                         RectI(0, 0, 640, 480), Point3F(0, 0, 1), MatrixF(true), 250, 500,
                         ColorF(0.5f, 0.5f, 0.5f, 1), 0, nullptr, TextureHandle(), 1.0f);
}

void BM_SubmitFrameOf2000Scenery(benchmark::State& state)
{
   startWorld();
   const PlacedScenery placed("shapes/los5.dts");
   SceneGraph* graph = gServerSceneGraph;
   for (auto _ : state)
   {
      SceneState* base = makeState(graph);
      gDetailManager->beginPreRender();
      graph->traverseScene(base, gServerSceneRoot, 0, 1, 0xFFFFFFFF);
      gDetailManager->computePotentialDetails();
      delete base;
   }
   state.counters["sceneryQueued"] = gDetailManager->getActiveCount();
}

/// 1,000 rays down through the grid (every other one on a shape), each through the script's
/// containerRayCast with its end points as text, as a mission script casts them.
void castRays(benchmark::State& state, const char* shapeFile)
{
   startWorld();
   const PlacedScenery placed(shapeFile);
   U32 hits = 0;
   char start[64], end[64], mask[16];
   std::snprintf(mask, sizeof(mask), "%u", U32(StaticTSObjectType));
   for (auto _ : state)
      for (U32 i = 0; i < 1000; i++)
      {
         const F32 x = (F32(i % Columns) - F32(Columns) / 2) * Spacing + F32(i % 2) * Spacing * 0.5f;
         const F32 y = 10.0f + F32((i * 7) % (SceneryCount / Columns)) * Spacing;
         std::snprintf(start, sizeof(start), "%g %g 10", x, y);
         std::snprintf(end, sizeof(end), "%g %g -10", x, y);
         const char* hit = Con::executef(4, "containerRayCast", start, end, mask);
         hits += hit[0] != '0' || hit[1] != 0;
      }
   state.SetItemsProcessed(state.iterations() * 1000);
   state.counters["hitsPer1000"] = F64(hits) / F64(state.iterations());
}

void BM_RaysAgainst2000Scenery(benchmark::State& state)
{
   castRays(state, "shapes/los5.dts");
}

void BM_RaysAgainst2000SceneryWithoutSightDetails(benchmark::State& state)
{
   castRays(state, "shapes/mounts.dts");
}
} // namespace

BENCHMARK(BM_SubmitFrameOf2000Scenery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RaysAgainst2000Scenery)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RaysAgainst2000SceneryWithoutSightDetails)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
