// Interior collision and loading, on the interiors of bench/interior/README.md. Targets: short
// rays through the BSP at about a million a second on one core and at least 100 times faster
// than testing every surface; point zones at the same log2 bound; the 50 MB file loaded in under
// a second (libpng's decoding of its light maps, 100-200 MB/s, is the floor) with the
// validation pass under a tenth of that; the terminal-zone pass over a chain of 100,000 nodes
// linear, in milliseconds; a mover's hull search and poly list per tick costing what the hulls
// of the cells it touches cost, not the total.
#include "../tests/consoleStart.h"
#include "collision/clippedPolyList.h"
#include "collision/rayInfo.h"
#include "core/memStream.h"
#include "dgl/gBitmap.h"
#include "interior/interior.h"
#include "interior/interiorResource.h"
#include "math/mMatrix.h"

#include <benchmark/benchmark.h>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// Pseudo-random values in [0, 1), the same on every run.
F32 unit(U32 i)
{
   return F32((i * 2654435761u) >> 8) / F32(1u << 24);
}

std::string readFile(const std::string& name)
{
   std::ifstream in(std::string(VELMAR_BENCH_DIF) + "/" + name, std::ios::binary);
   std::stringstream bytes;
   bytes << in.rdbuf();
   return bytes.str();
}

std::unique_ptr<InteriorResource> load(const std::string& bytes)
{
   MemStream stream(U32(bytes.size()), const_cast<char*>(bytes.data()), true, false);
   return std::unique_ptr<InteriorResource>(static_cast<InteriorResource*>(InteriorResource::create(stream)));
}

/// The city, loaded once.
Interior& city()
{
   static std::unique_ptr<InteriorResource> resource;
   if (!resource)
   {
      startSim();
      resource = load(readFile("benchCity.dif"));
      if (!resource)
         std::abort();
   }
   return *resource->getDetailLevel(0);
}

struct Segment
{
   Point3F start, end;
};

/// Short rays (three units long) from points spread over the city, in all directions.
const std::vector<Segment>& shortRays()
{
   static std::vector<Segment> rays;
   if (rays.empty())
   {
      const Box3F& bounds = city().getBoundingBox();
      for (U32 i = 0; i < 4096; i++)
      {
         const Point3F start(bounds.min.x + unit(3 * i) * (bounds.max.x - bounds.min.x),
                             bounds.min.y + unit(3 * i + 1) * (bounds.max.y - bounds.min.y), unit(3 * i + 2) * 5);
         Point3F along(unit(5 * i + 7) - 0.5f, unit(5 * i + 8) - 0.5f, unit(5 * i + 9) - 0.5f);
         along.normalize(3.0f);
         rays.push_back({start, start + along});
      }
   }
   return rays;
}

void BM_InteriorShortRays(benchmark::State& state)
{
   Interior& itr = city();
   const std::vector<Segment>& rays = shortRays();
   U32 hits = 0;
   for (auto _ : state)
      for (const Segment& ray : rays)
      {
         RayInfo info;
         hits += itr.castRay(ray.start, ray.end, &info);
      }
   state.SetItemsProcessed(S64(state.iterations()) * rays.size());
   state.counters["hits"] = F64(hits) / F64(state.iterations());
   state.counters["nodes"] = itr.mBSPNodes.size();
   state.counters["surfaces"] = itr.getNumSurfaces();
}
BENCHMARK(BM_InteriorShortRays);

/// The nearest surface a segment meets, testing every surface: the peer the BSP must beat.
bool bruteForceRay(const Interior& itr, const Segment& ray, F32* best)
{
   bool hit = false;
   for (U32 s = 0; s < itr.getNumSurfaces(); s++)
   {
      const PlaneF plane = itr.getFlippedPlane(itr.mSurfaces[s].planeIndex);
      const F32 t = plane.intersect(ray.start, ray.end);
      if (!(t >= 0.0f && t <= 1.0f) || t >= *best)
         continue;
      const Point3F p = ray.start + (ray.end - ray.start) * t;
      U32 outline[Interior::MaxSurfaceWindings];
      const U32 count = itr.collectFanPoints(s, outline);
      bool inside = true;
      for (U32 k = 0; k < count && inside; k++)
      {
         const Point3F& a = itr.mPoints[outline[k]].point;
         const Point3F& b = itr.mPoints[outline[(k + 1) % count]].point;
         inside = mDot(mCross(p - a, b - a), plane) >= 0.0f;
      }
      if (inside)
      {
         *best = t;
         hit = true;
      }
   }
   return hit;
}

void BM_InteriorShortRaysBruteForce(benchmark::State& state)
{
   const Interior& itr = city();
   const std::vector<Segment>& rays = shortRays();
   U32 hits = 0;
   for (auto _ : state)
      for (U32 i = 0; i < 256; i++)
      {
         F32 best = 2.0f;
         hits += bruteForceRay(itr, rays[i], &best);
      }
   state.SetItemsProcessed(S64(state.iterations()) * 256);
   state.counters["hits"] = F64(hits) / F64(state.iterations());
}
BENCHMARK(BM_InteriorShortRaysBruteForce);

void BM_InteriorZoneForPoint(benchmark::State& state)
{
   const Interior& itr = city();
   const std::vector<Segment>& rays = shortRays();
   S32 zones = 0;
   for (auto _ : state)
      for (const Segment& ray : rays)
         zones += itr.getZoneForPoint(ray.start);
   benchmark::DoNotOptimize(zones);
   state.SetItemsProcessed(S64(state.iterations()) * rays.size());
}
BENCHMARK(BM_InteriorZoneForPoint);

const std::string& bigFile()
{
   static const std::string bytes = readFile("benchBig.dif");
   return bytes;
}

/// The 50 MB file through the ".dif" create function, from memory.
void BM_InteriorLoad50MB(benchmark::State& state)
{
   startSim();
   const std::string& bytes = bigFile();
   for (auto _ : state)
   {
      std::unique_ptr<InteriorResource> resource = load(bytes);
      if (!resource)
         state.SkipWithError("the file did not load");
   }
   state.SetBytesProcessed(S64(state.iterations()) * S64(bytes.size()));
}
BENCHMARK(BM_InteriorLoad50MB)->Unit(benchmark::kMillisecond)->Iterations(5);

/// The validation pass alone, on the loaded 50 MB file.
void BM_InteriorValidate50MB(benchmark::State& state)
{
   startSim();
   std::unique_ptr<InteriorResource> resource = load(bigFile());
   const Interior& itr = *resource->getDetailLevel(0);
   for (auto _ : state)
      if (itr.validate())
         state.SkipWithError("the file is not valid");
   state.counters["surfaces"] = itr.getNumSurfaces();
}
BENCHMARK(BM_InteriorValidate50MB)->Unit(benchmark::kMillisecond);

/// The floor: libpng decoding the file's light-map picture.
void BM_InteriorLightMapPngDecode(benchmark::State& state)
{
   startConsole();
   const std::string bytes = readFile("noise.png");
   for (auto _ : state)
   {
      MemStream stream(U32(bytes.size()), const_cast<char*>(bytes.data()), true, false);
      GBitmap bitmap;
      if (!bitmap.readPNG(stream))
         state.SkipWithError("the picture did not decode");
   }
   state.SetBytesProcessed(S64(state.iterations()) * S64(bytes.size()));
}
BENCHMARK(BM_InteriorLightMapPngDecode);

/// Terminal zones over a chain of nodes, each with one empty leaf of its own zone.
void BM_InteriorTruncateZoneTreeChain(benchmark::State& state)
{
   Interior itr;
   itr.mFileVersion = 14;
   const U32 count = U32(state.range(0));
   for (U32 i = 0; i < count; i++)
   {
      const U32 back = i + 1 < count ? i + 1 : 0x80000 | 0x40000;
      itr.mBSPNodes.push_back({0, U32(0x80000 | (i % 4000)), back, 0});
   }
   for (auto _ : state)
      itr.truncateZoneTree();
   state.SetItemsProcessed(S64(state.iterations()) * count);
}
BENCHMARK(BM_InteriorTruncateZoneTreeChain)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

/// A player-sized box walking across an interior, one tick at a time: the hulls its box finds
/// through the grid, and the polygons of those its box reaches, as the movers' collision asks.
void moverTicks(benchmark::State& state, Interior& itr)
{
   const Box3F& bounds = itr.getBoundingBox();
   std::vector<U16> hulls(itr.mConvexHulls.size());
   U64 found = 0, touched = 0, ticks = 0;
   F32 x = bounds.min.x;
   for (auto _ : state)
   {
      x = x + 0.3f > bounds.max.x ? bounds.min.x : x + 0.3f;
      const Point3F at(x, bounds.min.y + 0.37f * (bounds.max.y - bounds.min.y), 1);
      const Box3F box(at - Point3F(0.5f, 0.5f, 1), at + Point3F(0.5f, 0.5f, 1));
      U32 count = 0;
      itr.findHullsInBox(box, hulls.data(), &count);
      ClippedPolyList list;
      const MatrixF identity(true);
      list.setTransform(&identity, Point3F(1, 1, 1));
      list.mPlaneList.setSize(6);
      list.mPlaneList[0].set(box.min, Point3F(-1, 0, 0));
      list.mPlaneList[1].set(box.max, Point3F(0, 1, 0));
      list.mPlaneList[2].set(box.max, Point3F(1, 0, 0));
      list.mPlaneList[3].set(box.min, Point3F(0, -1, 0));
      list.mPlaneList[4].set(box.min, Point3F(0, 0, -1));
      list.mPlaneList[5].set(box.max, Point3F(0, 0, 1));
      itr.buildPolyList(&list, box, identity, Point3F(1, 1, 1));
      found += count;
      ticks++;
      // What the grid cells the box lies in hold.
      const F32 w = (bounds.max.x - bounds.min.x) / 16, h = (bounds.max.y - bounds.min.y) / 16;
      const U32 cx = U32(mClampF((box.min.x - bounds.min.x) / w, 0, 15.99f));
      const U32 cy = U32(mClampF((box.min.y - bounds.min.y) / h, 0, 15.99f));
      touched += itr.mHullGridCells[cx * 16 + cy].binCount;
   }
   state.counters["hullsFound"] = F64(found) / F64(ticks);
   state.counters["hullsInCell"] = F64(touched) / F64(ticks);
   state.counters["hullsTotal"] = itr.mConvexHulls.size();
}

void BM_InteriorMoverTickCity(benchmark::State& state)
{
   moverTicks(state, city());
}
BENCHMARK(BM_InteriorMoverTickCity);

void BM_InteriorMoverTickBig(benchmark::State& state)
{
   startSim();
   static std::unique_ptr<InteriorResource> resource = load(bigFile());
   moverTicks(state, *resource->getDetailLevel(0));
}
BENCHMARK(BM_InteriorMoverTickBig);
} // namespace

BENCHMARK_MAIN();
