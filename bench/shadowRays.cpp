// The light maps' shadow-ray work: the double-precision segment/triangle test beside the same
// arithmetic as a plain loop without early exits, the partition tree's candidates on long rays
// beside testing every box, one light over a planar map (lexel-lights per second), and one light
// step of an interior's maps spread over the pass's worker threads: 1, 2, 4, 8 and one per core,
// side by side (the speed-up is their items per second over the single thread's); and the
// terrain's share of the scene lighting pass on 1, 4 and one worker per core: the terrain tests'
// plasma ground with six lamps over it and a sun, four scaled rooms of the interior tests standing
// on it (the lamps' shadow rays meet the ground and the rooms; the sun's texels under the rooms take
// the shadow tree's area test).
#include "../tests/consoleStart.h"
#include "core/resManager.h"
#include "interior/interiorResource.h"
#include "lightingSystem/terrainProxy.h"
#include "sceneGraph/sceneGraph.h"
#include "terrain/terrData.h"
#include "terrain/terrFile.h"
#include "lightingSystem/qfBinaryVolumePartitionTree.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/qfPlanarLightMap.h"
#include "lightingSystem/qfRayTriangle.h"
#include "lightingSystem/qfWorkerPool.h"

#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>

#include <random>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
struct Triangle
{
   Point3D v0, v1, v2;
};
struct Segment
{
   Point3D start, end;
};

const U32 kCount = 4096;

void makeRays(std::vector<Triangle>& triangles, std::vector<Segment>& segments)
{
   std::mt19937 random(96);
   std::uniform_real_distribution<F64> unit(-1.0, 1.0);
   for (U32 i = 0; i < kCount; ++i)
   {
      const Point3D base(unit(random) * 10, unit(random) * 10, unit(random) * 10);
      triangles.push_back({base, base + Point3D(unit(random), unit(random), unit(random)),
                           base + Point3D(unit(random), unit(random), unit(random))});
      segments.push_back({Point3D(unit(random) * 10, unit(random) * 10, 20), Point3D(unit(random) * 10, unit(random) * 10, -20)});
   }
}

void BM_RayTriangle(benchmark::State& state)
{
   std::vector<Triangle> triangles;
   std::vector<Segment> segments;
   makeRays(triangles, segments);
   U32 hits = 0;
   for (auto _ : state)
   {
      for (U32 i = 0; i < kCount; ++i)
         hits += qfRayHitsTriangle(segments[i].start, segments[i].end, triangles[i].v0, triangles[i].v1, triangles[i].v2);
      benchmark::DoNotOptimize(hits);
   }
   state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RayTriangle);

/// The same products with no early exit and no branch: the arithmetic floor of the test.
void BM_RayTrianglePlainLoop(benchmark::State& state)
{
   std::vector<Triangle> triangles;
   std::vector<Segment> segments;
   makeRays(triangles, segments);
   F64 sum = 0.0;
   for (auto _ : state)
   {
      for (U32 i = 0; i < kCount; ++i)
      {
         const Point3D d = segments[i].end - segments[i].start;
         const Point3D e1 = triangles[i].v1 - triangles[i].v0, e2 = triangles[i].v2 - triangles[i].v0;
         const Point3D p(d.y * e2.z - d.z * e2.y, d.z * e2.x - d.x * e2.z, d.x * e2.y - d.y * e2.x);
         const Point3D s = segments[i].start - triangles[i].v0;
         const Point3D q(s.y * e1.z - s.z * e1.y, s.z * e1.x - s.x * e1.z, s.x * e1.y - s.y * e1.x);
         sum += (e1.x * p.x + e1.y * p.y + e1.z * p.z) + (s.x * p.x + s.y * p.y + s.z * p.z) +
                (d.x * q.x + d.y * q.y + d.z * q.z) + (e2.x * q.x + e2.y * q.y + e2.z * q.z);
      }
      benchmark::DoNotOptimize(sum);
   }
   state.SetItemsProcessed(state.iterations() * kCount);
}
BENCHMARK(BM_RayTrianglePlainLoop);

struct BoxField
{
   std::vector<Box3F> boxes;
   std::vector<std::pair<Point3F, Point3F>> rays;
   qfBinaryVolumePartitionTree tree;
   BoxField()
   {
      std::mt19937 random(961);
      std::uniform_real_distribution<F32> position(0.0f, 98.0f), size(0.0f, 2.0f), across(0.0f, 100.0f);
      tree.reset(Box3F(0, 0, 0, 100, 100, 100), qfBinaryVolumePartitionTree::NoAxis);
      for (U32 i = 0; i < 10000; ++i)
      {
         const Point3F min(position(random), position(random), position(random));
         boxes.push_back(Box3F(min, min + Point3F(size(random), size(random), size(random))));
         tree.insert(i, boxes.back());
      }
      for (U32 i = 0; i < 256; ++i)
         rays.push_back({Point3F(across(random), across(random), -1), Point3F(across(random), across(random), 101)});
   }
};

void BM_TreeLongRays(benchmark::State& state)
{
   static BoxField field;
   std::vector<U32> candidates;
   size_t total = 0, rays = 0;
   for (auto _ : state)
      for (const auto& ray : field.rays)
      {
         candidates.clear();
         field.tree.collect(ray.first, ray.second, candidates);
         total += candidates.size();
         ++rays;
      }
   state.counters["candidates/ray"] = F64(total) / F64(rays);
   state.counters["boxes"] = F64(field.boxes.size());
   state.SetItemsProcessed(rays);
}
BENCHMARK(BM_TreeLongRays);

void BM_BruteForceLongRays(benchmark::State& state)
{
   static BoxField field;
   size_t rays = 0, met = 0;
   for (auto _ : state)
      for (const auto& ray : field.rays)
      {
         for (const Box3F& box : field.boxes)
         {
            F32 t;
            Point3F normal;
            met += box.collideLine(ray.first, ray.second, &t, &normal) ? 1 : 0;
         }
         ++rays;
      }
   state.counters["met/ray"] = F64(met) / F64(rays);
   state.SetItemsProcessed(rays);
}
BENCHMARK(BM_BruteForceLongRays);

/// One radius light over a 64 x 64 floor map with no occluders.
void BM_PlanarMapOneLight(benchmark::State& state)
{
   qfLightingModelManager::registerModels();
   Vector<qfPlanarLightMap::Vertex> strip;
   for (const Point3F& corner : {Point3F(0, 0, 0), Point3F(32, 0, 0), Point3F(0, 32, 0), Point3F(32, 32, 0)})
      strip.push_back({corner, Point3F(0, 0, 1)});
   LightRecord light;
   light.type = LightRecord::StaticPoint;
   light.position.set(16, 16, 10);
   light.colour.set(0.3f, 0.3f, 0.3f, 1.0f);
   light.radius = 40.0f;
   light.lightingModelName = "Original Advanced";
   size_t lexelLights = 0;
   for (auto _ : state)
   {
      state.PauseTiming();
      qfPlanarLightMap map(64, 64, PlaneF(0, 0, 1, 0), strip, qfPlanarLightMap::Settings(), nullptr, Vector<S32>(), 1,
                           false);
      map.mOrigin = {0.25, 0.25, 0.0};
      map.mColumnStep = {0.5, 0.0, 0.0};
      map.mRowStep = {0.0, 0.5, 0.0};
      map.setup();
      state.ResumeTiming();
      map.processLight(light);
      lexelLights += map.getInsideCount() + map.getOutsideCount();
   }
   state.SetItemsProcessed(lexelLights);
}
BENCHMARK(BM_PlanarMapOneLight);

/// Shadow rays against a fixed field of triangles above the floor, tested one by one (the work
/// of the interior's BSP and meshes, read-only like theirs).
class TriangleOcclusion : public qfPlanarLightMap::Occlusion
{
public:
   explicit TriangleOcclusion(const std::vector<Triangle>& triangles) : mTriangles(triangles) {}
   void gatherOccluders(const Box3F&) override {}
   bool isShadowed(const ::Point3D& from, const ::Point3D& to, bool, qfPlanarLightMap::HitCache&) override
   {
      for (const Triangle& t : mTriangles)
         if (qfRayHitsTriangle(from, to, t.v0, t.v1, t.v2))
            return true;
      return false;
   }

private:
   const std::vector<Triangle>& mTriangles;
};

/// 64 floor maps of 32 x 32 lexels, each lit with four lights casting shadows through 64 small
/// triangles, every map on one of the workers with models of its own, as one light step does.
void BM_LightStepOnWorkers(benchmark::State& state)
{
   qfLightingModelManager::registerModels();
   const U32 workers = state.range(0) > 0 ? U32(state.range(0)) : qfWorkerPool::processorCount();
   std::mt19937 random(7);
   std::uniform_real_distribution<F64> across(0.0, 16.0), up(2.0, 6.0);
   std::vector<Triangle> triangles;
   for (U32 i = 0; i < 64; ++i)
   {
      const Point3D a(across(random), across(random), up(random));
      triangles.push_back({a, a + Point3D(0.5, 0, 0), a + Point3D(0, 0.5, 0)});
   }
   Vector<qfPlanarLightMap::Vertex> strip;
   for (const Point3F& corner : {Point3F(0, 0, 0), Point3F(16, 0, 0), Point3F(0, 16, 0), Point3F(16, 16, 0)})
      strip.push_back({corner, Point3F(0, 0, 1)});
   std::vector<LightRecord> lights(4);
   for (U32 i = 0; i < lights.size(); ++i)
   {
      lights[i].type = LightRecord::StaticPoint;
      lights[i].position.set(4.0f + 8.0f * F32(i & 1), 4.0f + 8.0f * F32(i >> 1), 8.0f);
      lights[i].colour.set(0.3f, 0.3f, 0.3f, 1.0f);
      lights[i].radius = 30.0f;
      lights[i].lightingModelName = "Original Advanced";
   }
   std::vector<qfLightingModelSet> models(workers);
   const U32 maps = 64;
   size_t lexelLights = 0;
   for (auto _ : state)
   {
      std::vector<F32> sums(maps);
      qfWorkerPool::run(maps, workers, [&](U32 index, U32 worker) {
         TriangleOcclusion occlusion(triangles);
         qfPlanarLightMap::Settings settings;
         settings.models = &models[worker];
         qfPlanarLightMap map(32, 32, PlaneF(0, 0, 1, 0), strip, settings, &occlusion, Vector<S32>(), 1, false);
         map.mOrigin = {0.25, 0.25, 0.0};
         map.mColumnStep = {0.5, 0.0, 0.0};
         map.mRowStep = {0.0, 0.5, 0.0};
         map.setup();
         for (const LightRecord& light : lights)
            map.processLight(light);
         sums[index] = map.lexel(16, 16).red;
      });
      benchmark::DoNotOptimize(sums.data());
      lexelLights += size_t(maps) * 32 * 32 * lights.size();
   }
   state.counters["workers"] = F64(workers);
   state.counters["cores"] = F64(qfWorkerPool::processorCount());
   state.SetItemsProcessed(lexelLights);
}
BENCHMARK(BM_LightStepOnWorkers)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(0)->UseRealTime()->Unit(benchmark::kMillisecond);

/// The ground's height under a world point (the block's corner lies at -128 squares on x and y).
F32 groundHeight(const TerrainBlock& ground, const Point2F& at)
{
   const F32 corner = 128.0f * F32(ground.getSquareSize());
   F32 height = 0.0f;
   ground.getHeight(Point2F(at.x + corner, at.y + corner), &height);
   return height;
}

/// The plasma ground in the server's scene with four rooms scaled eight times standing on it,
/// made once in a scratch mod folder.
TerrainBlock& litGround()
{
   static TerrainBlock* sGround = nullptr;
   if (sGround)
      return *sGround;
   const std::string dir = std::filesystem::temp_directory_path().string() + "/velmarBenchTerrainLighting";
   std::filesystem::create_directories(dir + "/data");
   std::filesystem::copy_file(std::string(VELMAR_TERRAIN_FIXTURES) + "/plasma.ter", dir + "/data/plasma.ter",
                              std::filesystem::copy_options::overwrite_existing);
   std::filesystem::copy_file(std::string(VELMAR_DIF_DIR) + "/lampRoomGrey.dif", dir + "/data/lampRoomGrey.dif",
                              std::filesystem::copy_options::overwrite_existing);
   if (chdir(dir.c_str()) != 0)
      std::abort();
   startSim();
   ResourceManagerImpl::create();
   SceneGraphWorld::create();
   qfLightingModelManager::registerModels();
   ResourceManager->registerExtension(".ter", constructTerrainFile);
   ResourceManager->registerExtension(".dif", InteriorResource::create);
   ResourceManager->setModPathsFromText("data");
   Con::evaluate("new TerrainBlock(BenchGround) { terrainFile = \"data/plasma.ter\"; };");
   sGround = dynamic_cast<TerrainBlock*>(Sim::findObject("BenchGround"));
   if (!sGround)
      std::abort();
   sGround->createLightMap();
   for (U32 i = 0; i < 4; i++)
   {
      const Point2F at(-300.0f + 200.0f * F32(i), 100.0f - 80.0f * F32(i));
      const F32 height = groundHeight(*sGround, at);
      Con::evaluatef("new InteriorInstance() { interiorFile = \"data/lampRoomGrey.dif\"; position = \"%g %g %g\";"
                     " scale = \"8 8 8\"; };",
                     at.x, at.y, height);
   }
   return *sGround;
}

/// The terrain's share of one pass: its lamps and its sun (part 0), the lamps alone (1: the
/// lexel rows and their shadow rays), or the sun alone (2: the main thread's sweep with the
/// workers' area tests before it).
void BM_TerrainPassOnWorkers(benchmark::State& state)
{
   TerrainBlock& ground = litGround();
   const S64 part = state.range(1);
   const U32 workers = state.range(0) > 0 ? U32(state.range(0)) : qfWorkerPool::processorCount();
   Con::setIntVariable("$pref::sceneLighting::workerThreads", S32(workers));
   std::vector<LightRecord> lights(7);
   for (U32 i = 0; i < 6; i++)
   {
      LightRecord& lamp = lights[i];
      lamp.type = LightRecord::StaticPoint;
      const Point2F at(-400.0f + 160.0f * F32(i), 120.0f - 60.0f * F32(i));
      const F32 height = groundHeight(ground, at);
      lamp.position.set(at.x, at.y, height + 25.0f);
      lamp.colour.set(0.6f, 0.5f, 0.4f, 1.0f);
      lamp.radius = 200.0f;
      lamp.castsShadows = true;
      lamp.lightingModelName = "Original Advanced";
   }
   LightRecord& sun = lights[6];
   sun.type = LightRecord::Vector;
   sun.direction.set(0.4f, 0.3f, -0.6f);
   sun.direction.normalize();
   sun.colour.set(0.7f, 0.7f, 0.7f, 1.0f);
   sun.ambient.set(0.3f, 0.3f, 0.3f, 1.0f);
   sun.castsShadows = true;
   if (part == 1)
      lights.pop_back();
   else if (part == 2)
      lights.erase(lights.begin(), lights.begin() + 6);
   for (auto _ : state)
   {
      SceneLighting::TerrainProxy proxy(&ground);
      proxy.beginLighting();
      for (const LightRecord& light : lights)
         proxy.acceptsLight(light);
      for (const LightRecord& light : lights)
         proxy.applyLight(light);
      proxy.endLight(true);
   }
   Con::setIntVariable("$pref::sceneLighting::workerThreads", 0);
   state.counters["workers"] = F64(workers);
   state.counters["cores"] = F64(qfWorkerPool::processorCount());
}
BENCHMARK(BM_TerrainPassOnWorkers)
   ->ArgsProduct({{1, 4, 0}, {0, 1, 2}})
   ->ArgNames({"workers", "part"})
   ->UseRealTime()
   ->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
