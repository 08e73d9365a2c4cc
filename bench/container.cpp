// The container's queries over a few thousand world objects scattered over four grid spans:
// box queries of a player's size and of a room's size, and ray casts of a bullet's and of a
// long sight line's length. None of them allocates.
#include "../tests/sim/testBox.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
/// A box of the given half size placed at position, not registered: the benchmark files it itself.
TestBox* makeBox(const Point3F& position, F32 halfSize)
{
   TestBox* box = new TestBox(Box3F(-halfSize, -halfSize, -halfSize, halfSize, halfSize, halfSize));
   MatrixF placement(true);
   placement.setPosition(position);
   box->setTransform(placement);
   return box;
}

/// Pseudo-random values in [0, 1), the same on every run.
F32 unit(U32 i)
{
   return F32((i * 2654435761u) >> 8) / F32(1u << 24);
}

/// A container holding count boxes of 1 to 5 units over [-2048, 2048) in x and y; the boxes
/// leave it before it is destroyed.
class World
{
public:
   ~World() { fill(0); }

   Container& get(U32 count)
   {
      if (mBoxes.size() != count)
         fill(count);
      return mContainer;
   }

private:
   void fill(U32 count)
   {
      for (TestBox* box : mBoxes)
      {
         mContainer.removeObject(box);
         delete box;
      }
      mBoxes.clear();
      for (U32 i = 0; i < count; i++)
      {
         const Point3F position(unit(3 * i) * 4096 - 2048, unit(3 * i + 1) * 4096 - 2048, unit(3 * i + 2) * 50);
         mBoxes.push_back(makeBox(position, 0.5f + unit(i + 7) * 2));
         mContainer.addObject(mBoxes.back());
      }
   }

   Container mContainer;
   std::vector<TestBox*> mBoxes;
};

Container& world(U32 count)
{
   static World world;
   return world.get(count);
}

void countObject(SceneObject*, void* key)
{
   ++*static_cast<U32*>(key);
}
} // namespace

static void BM_FindObjectsInBox(benchmark::State& state)
{
   Container& container = world(U32(state.range(0)));
   const F32 size = F32(state.range(1));
   U32 query = 0;
   U32 found = 0;
   for (auto _ : state)
   {
      const Point3F corner(unit(query) * 4000 - 2000, unit(query + 1) * 4000 - 2000, 0);
      query += 2;
      container.findObjectsInBox(Box3F(corner, corner + Point3F(size, size, 50)), ~0u, countObject, &found);
   }
   benchmark::DoNotOptimize(found);
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FindObjectsInBox)->Args({4000, 4})->Args({4000, 64})->Args({4000, 256});

static void BM_CastRay(benchmark::State& state)
{
   Container& container = world(U32(state.range(0)));
   const F32 length = F32(state.range(1));
   U32 query = 0;
   U32 hits = 0;
   for (auto _ : state)
   {
      const Point3F start(unit(query) * 4000 - 2000, unit(query + 1) * 4000 - 2000, unit(query + 2) * 50);
      const F32 angle = unit(query + 3) * 6.2831853f;
      query += 4;
      const Point3F end = start + Point3F(std::cos(angle) * length, std::sin(angle) * length, 0);
      RayInfo info;
      hits += container.castRay(start, end, ~0u, &info);
   }
   benchmark::DoNotOptimize(hits);
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CastRay)->Args({4000, 30})->Args({4000, 500})->Args({4000, 3000});

BENCHMARK_MAIN();
