// Shadow mask work per frame: the silhouette of a subdivided sphere (512 triangles) projected
// into a 128 x 128 mask, then the mask expanded to alpha hard-edged and smoothed. Target: each
// of the three under 40 microseconds, so a dozen shadows cost a millisecond a frame at most.
#include "collision/bitRender.h"
#include "collision/sphere.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
const S32 Dim = 128;

/// The sphere's level 3 projected on z = 0 into mask pixels, as one triangle list.
struct Silhouette
{
   std::vector<Point2I> points;
   std::vector<U16> indices;

   Silhouette()
   {
      Sphere sphere(Sphere::Octahedron);
      const Sphere::LevelMesh* mesh = sphere.getMesh(3);
      for (U32 i = 0; i < mesh->facetCount; i++)
         for (U32 k = 0; k < 3; k++)
         {
            const Point3F& p = mesh->facets[i].p[k];
            indices.push_back(U16(points.size()));
            points.push_back(Point2I(S32((p.x + 1.0f) * 63.0f), S32((p.y + 1.0f) * 63.0f)));
         }
   }
};

struct Draw
{
   S16 start;
   S16 count;
};

void BM_DrawSilhouette(benchmark::State& state)
{
   const Silhouette s;
   const Draw draw = {0, S16(s.indices.size())};
   std::vector<U32> bits(Dim * Dim / 32);
   for (auto _ : state)
   {
      std::fill(bits.begin(), bits.end(), 0u);
      BitRender::drawTriangles(&draw, 1, sizeof(Draw), s.indices.data(), s.points.data(), Dim,
                               bits.data());
      benchmark::DoNotOptimize(bits.data());
   }
   state.SetItemsProcessed(S64(state.iterations()) * S64(s.indices.size() / 3));
}
BENCHMARK(BM_DrawSilhouette);

void BM_ExpandToBytes(benchmark::State& state)
{
   std::vector<U32> bits(Dim * Dim / 32, 0x0F0F33CCu);
   std::vector<U8> bytes(Dim * Dim);
   for (auto _ : state)
   {
      BitRender::expandToBytes(bits.data(), bytes.data(), Dim);
      benchmark::DoNotOptimize(bytes.data());
   }
   state.SetBytesProcessed(S64(state.iterations()) * Dim * Dim);
}
BENCHMARK(BM_ExpandToBytes);

void BM_ExpandToBytesSmoothed(benchmark::State& state)
{
   std::vector<U32> bits(Dim * Dim / 32, 0x0F0F33CCu);
   std::vector<U32> bytes(Dim * Dim / 4);
   for (auto _ : state)
   {
      BitRender::expandToBytesSmoothed(reinterpret_cast<const U8*>(bits.data()), bytes.data(),
                                       Dim);
      benchmark::DoNotOptimize(bytes.data());
   }
   state.SetBytesProcessed(S64(state.iterations()) * Dim * Dim);
}
BENCHMARK(BM_ExpandToBytesSmoothed);
} // namespace

BENCHMARK_MAIN();
