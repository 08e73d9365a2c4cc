// What the game asks of a terrain block, timed on rolling ground: heights at random points, ray
// casts through the server container (100-unit rays as weapons and cameras cast them, and
// 2,000-unit rays beside the brute-force oracle that tries every triangle near the ray), the
// convexes and polygons under a moving box of one to four squares (clipped to the box as physics
// does, and kept whole for the terrain's own share), the full grid map build beside
// an 8 x 8 brush's region update, the light map at generate levels 0 and 4, and the level-0 sweep
// beside a plain pass over the light map's lexels.
#include "../tests/consoleStart.h"
#include "../tests/terrain/terrainOracle.h"
#include "collision/boxConvex.h"
#include "collision/clippedPolyList.h"
#include "collision/concretePolyList.h"
#include "console/console.h"
#include "core/resManager.h"
#include "sim/container.h"
#include "terrain/terrData.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <random>
#include <vector>

namespace
{
const U32 TerrainMask = 1 << 2;

/// Rolling ground up to about 400 units: the test hills with ripples across them.
void rollingHeights(TerrainFile& file)
{
   for (S32 y = 0; y < 256; y++)
      for (S32 x = 0; x < 256; x++)
      {
         const F64 dx = 64 - (x & 127), dy = 64 - (y & 127);
         const F64 d = std::min(1.0, std::sqrt(dx * dx + dy * dy) / 64);
         const F64 h = (1 - d) * (1 - d) * 300 + 40 * (1 + std::sin(x * 0.21) * std::cos(y * 0.17));
         file.mHeightMap[TerrainFile::squareIndex(x, y)] = U16(h * 32);
      }
}

/// One server block over the rolling ground, in the server container, made once.
TerrainBlock& terrain()
{
   static TerrainBlock* sBlock = nullptr;
   if (sBlock)
      return *sBlock;
   startSim();
   ResourceManagerImpl::create();
   TerrainFile* file = new TerrainFile;
   rollingHeights(*file);
   file->getMaterialAlphaMap(0);
   file->buildGridMap();
   ResourceManager->addNewResource("bench/rolling.ter", file, true);
   sBlock = new TerrainBlock;
   sBlock->setDataField(StringTable->insert("terrainFile"), nullptr, "bench/rolling.ter");
   if (!sBlock->registerObject())
      std::abort();
   // The server block has no light map of its own; relight fills this one.
   sBlock->createLightMap();
   return *sBlock;
}

struct Ray
{
   Point3F start, end;
};

/// Rays of the given length from 2 to 60 units above the ground, falling at 11 to 40 degrees:
/// most reach the ground, some pass over a crest.
std::vector<Ray> makeRays(U32 count, F32 length, U32 seed)
{
   TerrainBlock& block = terrain();
   std::mt19937 random(seed);
   std::uniform_real_distribution<F32> unit(0, 1);
   std::vector<Ray> rays(count);
   for (Ray& ray : rays)
   {
      const F32 heading = unit(random) * 6.2831853f, fall = 0.2f + unit(random) * 0.5f;
      const Point2F at(unit(random) * 4000 - 2000, unit(random) * 4000 - 2000);
      F32 ground = 0;
      block.getHeight(Point2F(at.x + 1024, at.y + 1024), &ground);
      ray.start.set(at.x, at.y, ground + 2 + unit(random) * 58);
      const Point3F direction(std::cos(heading) * std::cos(fall), std::sin(heading) * std::cos(fall), -std::sin(fall));
      ray.end = ray.start + direction * length;
   }
   return rays;
}

void BM_GetHeight(benchmark::State& state)
{
   TerrainBlock& block = terrain();
   std::mt19937 random(52);
   std::uniform_real_distribution<F32> side(-1000, 3000);
   std::vector<Point2F> points(4096);
   for (Point2F& p : points)
      p.set(side(random), side(random));
   U32 i = 0;
   for (auto _ : state)
   {
      F32 height;
      benchmark::DoNotOptimize(block.getHeight(points[i++ & 4095], &height));
      benchmark::DoNotOptimize(height);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GetHeight);

void rayBench(benchmark::State& state, const std::vector<Ray>& rays)
{
   terrain();
   size_t i = 0;
   U32 hits = 0;
   for (auto _ : state)
   {
      RayInfo info;
      const Ray& ray = rays[i];
      i = i + 1 == rays.size() ? 0 : i + 1;
      hits += gServerContainer.castRay(ray.start, ray.end, TerrainMask, &info);
   }
   state.counters["hit%"] = 100.0 * hits / std::max<S64>(1, state.iterations());
   state.SetItemsProcessed(state.iterations());
}

void BM_Ray100(benchmark::State& state)
{
   static const std::vector<Ray> rays = makeRays(1000000, 100, 1);
   rayBench(state, rays);
}
BENCHMARK(BM_Ray100);

void BM_Ray2000(benchmark::State& state)
{
   static const std::vector<Ray> rays = makeRays(2000, 2000, 2);
   rayBench(state, rays);
}
BENCHMARK(BM_Ray2000);

void BM_Ray2000BruteForce(benchmark::State& state)
{
   static const std::vector<Ray> rays = makeRays(2000, 2000, 2);
   TerrainBlock& block = terrain();
   const terrainOracle::TerrainOracle oracle(*block.getTerrainFile(), 8, -1024, -1024, true);
   size_t i = 0;
   for (auto _ : state)
   {
      const Ray& ray = rays[i];
      i = (i + 1) % rays.size();
      benchmark::DoNotOptimize(oracle.cast({ray.start.x, ray.start.y, ray.start.z}, {ray.end.x, ray.end.y, ray.end.z}));
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Ray2000BruteForce)->Unit(benchmark::kMillisecond);

/// A box of the given side walking across the ground; each step it asks for what lies under it,
/// as a moving object does every tick.
Box3F walkingBox(U32 step, F32 side)
{
   const F32 x = F32(step % 2000) * 0.7f - 700, y = F32(step % 1700) * 0.45f - 300;
   return Box3F(x, y, 0, x + side, y + side, 500);
}

/// Boxes of 5 units (one square, at times two) and 12 (four, at times more).
void BM_BuildConvex(benchmark::State& state)
{
   TerrainBlock& block = terrain();
   const F32 side = F32(state.range(0));
   BoxConvex mover;
   mover.mCenter.set(0, 0, 0);
   mover.mHalfSize.set(side / 2, side / 2, side / 2);
   U32 step = 0;
   for (auto _ : state)
   {
      // The working list keeps what still lies under the box and gains the squares it reached.
      const Box3F box = walkingBox(step++, side);
      for (CollisionWorkingList* node = mover.getWorkingList().workingLink.next; node != &mover.getWorkingList();)
      {
         CollisionWorkingList* next = node->workingLink.next;
         if (!box.isOverlapped(node->convex->getBoundingBox()))
            node->free();
         node = next;
      }
      block.buildConvex(box, &mover);
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildConvex)->Arg(5)->Arg(12);

void BM_BuildPolyList(benchmark::State& state)
{
   TerrainBlock& block = terrain();
   const F32 side = F32(state.range(0));
   ClippedPolyList list;
   list.mPlaneList.setSize(6);
   U32 step = 0;
   for (auto _ : state)
   {
      const Box3F box = walkingBox(step++, side);
      list.clear();
      // The box's faces as the clip planes, outward.
      for (U32 axis = 0; axis < 3; axis++)
      {
         Point3F normal(0, 0, 0);
         normal[axis] = -1;
         list.mPlaneList[2 * axis].set(box.min, normal);
         normal[axis] = 1;
         list.mPlaneList[2 * axis + 1].set(box.max, normal);
      }
      benchmark::DoNotOptimize(block.buildPolyList(&list, box, SphereF()));
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildPolyList)->Arg(5)->Arg(12);

/// The terrain's own share of the above: the same boxes into a list that keeps the polygons
/// whole, without clipping them.
void BM_BuildPolyListUnclipped(benchmark::State& state)
{
   TerrainBlock& block = terrain();
   const F32 side = F32(state.range(0));
   ConcretePolyList list;
   U32 step = 0;
   for (auto _ : state)
   {
      list.clear();
      benchmark::DoNotOptimize(block.buildPolyList(&list, walkingBox(step++, side), SphereF()));
   }
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuildPolyListUnclipped)->Arg(5)->Arg(12);

void BM_BuildGridMap(benchmark::State& state)
{
   TerrainFile& file = *terrain().getTerrainFile();
   for (auto _ : state)
      file.buildGridMap();
}
BENCHMARK(BM_BuildGridMap)->Unit(benchmark::kMillisecond);

/// What the terrain editor does after one dab of an 8 x 8 brush: the heights change, then the
/// region's grid and materials are brought up to date.
void BM_BrushUpdate8x8(benchmark::State& state)
{
   TerrainFile& file = *terrain().getTerrainFile();
   U32 step = 0;
   for (auto _ : state)
   {
      const S32 x0 = S32(step * 37 % 248), y0 = S32(step * 53 % 248);
      step++;
      for (S32 y = y0; y < y0 + 8; y++)
         for (S32 x = x0; x < x0 + 8; x++)
            file.mHeightMap[TerrainFile::squareIndex(x, y)] += 16;
      file.updateGrid(x0, y0, x0 + 7, y0 + 7);
      file.updateGridMaterials(x0, y0, x0 + 7, y0 + 7);
   }
}
BENCHMARK(BM_BrushUpdate8x8);

void BM_Relight(benchmark::State& state)
{
   TerrainBlock& block = terrain();
   Con::setIntVariable("$pref::sceneLighting::terrainGenerateLevel", S32(state.range(0)));
   for (auto _ : state)
      block.relight(ColorF(0.8f, 0.8f, 0.8f, 1), ColorF(0.35f, 0.35f, 0.35f, 1), Point3F(0.5f, 0.5f, -0.5f));
   Con::setIntVariable("$pref::sceneLighting::terrainGenerateLevel", 0);
}
BENCHMARK(BM_Relight)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

/// The sun's sweep alone at generate level 0, into a buffer of 512 x 512 colours: what the
/// scene lighting pass runs for each vector light, before it adds the buffer to its sum.
void BM_SweepG0(benchmark::State& state)
{
   TerrainBlock& block = terrain();
   std::vector<ColorF> texels(TerrainBlock::LightMapSize * TerrainBlock::LightMapSize);
   for (auto _ : state)
      benchmark::DoNotOptimize(block.sweepLight(ColorF(0.8f, 0.8f, 0.8f, 1), ColorF(0.35f, 0.35f, 0.35f, 1),
                                                Point3F(0.5f, 0.5f, -0.5f), texels.data()));
}
BENCHMARK(BM_SweepG0)->Unit(benchmark::kMillisecond);

/// The floor under the level-0 sweep: one plain pass over the 2 x 512^2 lexels (two triangles
/// of each texel's half square), each taking its triangle's normal from three heights, the
/// sun's diffuse and the ambient into its texel, with no shadow test.
void BM_PlainLexelPass(benchmark::State& state)
{
   const TerrainFile& file = *terrain().getTerrainFile();
   const U32 side = TerrainBlock::LightMapSize;
   std::vector<ColorF> texels(side * side);
   const Point3F toSun = -Point3F(0.5f, 0.5f, -0.5f) / std::sqrt(0.75f);
   const F32 step = 1.0f; // half a square of 2 units: one texel's width
   for (auto _ : state)
   {
      for (U32 y = 0; y < side; y++)
         for (U32 x = 0; x < side; x++)
         {
            const S32 sx = S32(x / 2), sy = S32(y / 2);
            const F32 h00 = file.getHeight(sx, sy) / 32.0f, h10 = file.getHeight(sx + 1, sy) / 32.0f;
            const F32 h01 = file.getHeight(sx, sy + 1) / 32.0f, h11 = file.getHeight(sx + 1, sy + 1) / 32.0f;
            F32 sum = 0;
            for (const Point3F& n : {Point3F(h00 - h10, h00 - h01, 2 * step), Point3F(h01 - h11, h10 - h11, 2 * step)})
               sum += 0.5f * (0.8f * std::max(0.0f, mDot(n, toSun) / n.len()) + 0.35f);
            texels[y * side + x].set(sum, sum, sum, 1);
         }
      benchmark::DoNotOptimize(texels.data());
   }
}
BENCHMARK(BM_PlainLexelPass)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
