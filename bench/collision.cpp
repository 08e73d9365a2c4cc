// Per-call cost of the collision primitives a moving object runs every tick: clipping a box's
// faces into a clipped poly list, sweeping a box onto a tiled floor through an extruded poly
// list, and GJK distances between box convexes. Once warmed up none of them may allocate: the
// lists reuse their storage and the GJK state keeps everything in fixed arrays. The only heap
// use on these paths is Vector growth, so each benchmark records the storage (address and
// capacity) of every list it touches after the first call and fails when it changed by the
// end; the GJK state owns no storage at all.
#include "collision/boxConvex.h"
#include "collision/clippedPolyList.h"
#include "collision/extrudedPolyList.h"
#include "collision/gjk.h"
#include "math/mathKernels.h"

#include <benchmark/benchmark.h>
#include <vector>

namespace
{
const MatrixF Identity(true);
const Point3F Unit(1.0f, 1.0f, 1.0f);

/// Storage of a set of vectors: any allocation on the measured path shows as a change.
class StorageWatch
{
public:
   template <class T> void watch(const Vector<T>& v) { mEntries.push_back({&v, v.address(), v.capacity(), &storageOf<T>}); }
   bool unchanged() const
   {
      for (const Entry& e : mEntries)
      {
         const void* address;
         U32 capacity;
         e.read(e.vector, &address, &capacity);
         if (address != e.address || capacity != e.capacity)
            return false;
      }
      return true;
   }

private:
   template <class T> static void storageOf(const void* v, const void** address, U32* capacity)
   {
      const Vector<T>* vec = static_cast<const Vector<T>*>(v);
      *address = vec->address();
      *capacity = vec->capacity();
   }
   struct Entry
   {
      const void* vector;
      const void* address;
      U32 capacity;
      void (*read)(const void*, const void**, U32*);
   };
   std::vector<Entry> mEntries;
};

/// Times run(), one call an item, and fails the benchmark with `what` when the storage of any
/// watched vector changed on the way.
template <class Run>
void timeWithoutAllocating(benchmark::State& state, const StorageWatch& watch, Run& run, const char* what)
{
   for (auto _ : state)
      run();
   if (!watch.unchanged())
      state.SkipWithError(what);
   state.SetItemsProcessed(S64(state.iterations()));
}

/// A box convex placed directly by its own matrix.
class PlacedBox : public BoxConvex
{
public:
   MatrixF transform{true};
   Point3F scale{1.0f, 1.0f, 1.0f};
   explicit PlacedBox(const Point3F& half) { mHalfSize = half; }
   const MatrixF& getTransform() const override { return transform; }
   const Point3F& getScale() const override { return scale; }
   Box3F getBoundingBoxTransformed(const MatrixF& m, const Point3F& s) const override
   {
      Box3F b(-mHalfSize, mHalfSize);
      b.min.convolve(s);
      b.max.convolve(s);
      mMatrixMulBox(m, b.min, b.max);
      return b;
   }
   Box3F getBoundingBox() const override { return getBoundingBoxTransformed(transform, scale); }
};

void BM_ClipBoxFaces(benchmark::State& state)
{
   ClippedPolyList list;
   for (U32 axis = 0; axis < 3; axis++)
   {
      Point3F n(0, 0, 0);
      n[axis] = 1.0f;
      list.mPlaneList.push_back(PlaneF(n.x, n.y, n.z, -0.75f));
      list.mPlaneList.push_back(PlaneF(-n.x, -n.y, -n.z, -0.75f));
   }
   MatrixF m(Point3F(0.3f, 0.2f, 0.1f), Point3F(0.1f, 0, 0));
   const Box3F box(-1, -1, -1, 1, 1, 1);

   auto run = [&] {
      list.clear();
      list.setTransform(&m, Unit);
      list.addBox(box);
      benchmark::DoNotOptimize(list.mPolyList.address());
   };
   run();
   StorageWatch watch;
   watch.watch(list.mPolyList);
   watch.watch(list.mVertexList);
   watch.watch(list.mIndexList);
   watch.watch(list.mPolyPlaneList);
   timeWithoutAllocating(state, watch, run, "clipping allocated");
}
BENCHMARK(BM_ClipBoxFaces);

void BM_ExtrudedSweepOntoFloor(benchmark::State& state)
{
   const U32 tiles = 16; // a 4 x 4 floor of unit tiles under the box
   Polyhedron box;
   box.buildBox(Identity, Box3F(-0.5f, -0.5f, 1.0f, 0.5f, 0.5f, 2.0f));
   const Point3F move(0.2f, 0.1f, -2.0f);
   ExtrudedPolyList list;
   CollisionList contacts;

   auto run = [&] {
      list.extrude(box, move);
      list.setVelocity(move);
      list.setCollisionList(&contacts);
      list.setTransform(&Identity, Unit);
      for (U32 t = 0; t < tiles; t++)
      {
         const F32 x = F32(t % 4) - 2.0f;
         const F32 y = F32(t / 4) - 2.0f;
         const U32 i = list.addPoint(Point3F(x, y, 0));
         list.addPoint(Point3F(x + 1, y, 0));
         list.addPoint(Point3F(x + 1, y + 1, 0));
         list.addPoint(Point3F(x, y + 1, 0));
         list.begin(0, t);
         list.planeFromPlane(PlaneF(0, 0, 1, 0));
         for (U32 k = 0; k < 4; k++)
            list.vertex(i + k);
         list.end();
      }
      list.adjustCollisionTime();
      benchmark::DoNotOptimize(contacts.t);
   };
   run();
   if (contacts.count == 0)
      state.SkipWithError("the sweep found no floor");
   StorageWatch watch;
   watch.watch(list.mVertexList);
   watch.watch(list.mIndexList);
   watch.watch(list.mSweptFaces);
   watch.watch(list.mPlaneList);
   watch.watch(list.mPolyPlaneList);
   timeWithoutAllocating(state, watch, run, "the sweep allocated");
}
BENCHMARK(BM_ExtrudedSweepOntoFloor);

void BM_GjkBoxBox(benchmark::State& state)
{
   PlacedBox a(Point3F(1, 1, 1));
   PlacedBox b(Point3F(0.5f, 1.5f, 0.75f));
   b.transform.set(Point3F(0.3f, 0.5f, 0.7f), Point3F(3, 1, 0.5f));
   MatrixF w2a = a.transform;
   w2a.inverse();
   MatrixF w2b = b.transform;
   w2b.inverse();
   GjkCollisionState gjk;
   gjk.set(&a, &b, a.transform, b.transform);

   F32 sum = 0;
   for (auto _ : state)
   {
      sum += gjk.distance(a.transform, b.transform, 1e30f, &w2a, &w2b);
      benchmark::DoNotOptimize(sum);
   }
   state.SetItemsProcessed(S64(state.iterations()));
}
BENCHMARK(BM_GjkBoxBox);
} // namespace

BENCHMARK_MAIN();
