// The scene graph's per-frame CPU work without GL: the traversal of 10,000 objects spread over
// 64 rooms (each a zone manager of one zone) and the outdoors, from a camera in the middle of
// the world, then the sort and draw walk of the render lists they queued (the draw calls
// record nothing). And the shadow-volume BSP built from 1,000 occluders. Target: traversal and
// sorting under 1 ms per frame.
#include "../tests/sceneGraph/sceneGLRecorder.h"
#include "../tests/sim/testBox.h"
#include "lightingSystem/lightManager.h"
#include "sceneGraph/sceneGraph.h"
#include "sceneGraph/sceneRoot.h"
#include "sceneGraph/shadowVolumeBSP.h"
#include <benchmark/benchmark.h>
#include <vector>

namespace
{
/// Pseudo-random values in [0, 1), the same on every run.
F32 unit(U32 i)
{
   return F32((i * 2654435761u) >> 8) / F32(1u << 24);
}

/// A drawable box: queues one image when visible, opaque or translucent by a sort key.
class BenchShape : public TestBox
{
public:
   BenchShape(const Box3F& box, U32 key) : TestBox(box, 1), mKey(key) {}
   bool submitRenderImage(SceneState* state, U32 key, U32, bool) override
   {
      if (!firstRenderedVisit(state, key))
         return false;
      SceneRenderImage* image = new SceneRenderImage;
      image->obj = this;
      image->textureSortKey = mKey % 16;
      image->isTranslucent = mKey % 8 == 0;
      image->sortType = image->isTranslucent ? SceneRenderImage::SortPoint : SceneRenderImage::SortNormal;
      state->setImageRefPoint(this, image);
      state->insertRenderImage(image);
      return false;
   }
   void renderObject(SceneState*, SceneRenderImage*) override { sDrawn++; }
   static inline U32 sDrawn = 0;

private:
   U32 mKey;
};

/// A room holding one zone over its box; what lies in it may also lie outdoors.
class Room : public TestBox
{
public:
   explicit Room(const Box3F& box) : TestBox(box, 1) {}
   bool onSceneAdd(SceneGraph* graph) override
   {
      TestBox::onSceneAdd(graph);
      graph->registerZones(this, 1);
      return true;
   }
   void onSceneRemove() override
   {
      mSceneGraph->unregisterZones(this);
      TestBox::onSceneRemove();
   }
   bool getOverlappingZones(SceneObject* object, U32* zones, U32* numZones) override
   {
      *numZones = 0;
      if (getWorldBox().isOverlapped(object->getWorldBox()))
         zones[(*numZones)++] = U32(mFirstZone);
      return true;
   }
   U32 getPointZone(const Point3F& p) override { return getWorldBox().isContained(p) ? U32(mFirstZone) : 0; }
   bool submitRenderImage(SceneState* state, U32 key, U32 startZone, bool) override
   {
      if (startZone != U32(mFirstZone))
         return false;
      mLastRenderState = state;
      mLastTraversalKey = key;
      ZoneState& zone = state->getZoneState(startZone);
      for (U32 i = 0; i < 4; i++)
         zone.frustum[i] = state->getBaseZoneState().frustum[i];
      zone.viewport = state->getBaseZoneState().viewport;
      zone.render = true;
      return true;
   }
};

/// The client scene: 64 rooms of 128 x 128 units over [-512, 512) and 10,000 boxes.
class World
{
public:
   World()
   {
      gClientSceneGraph = new SceneGraph(true);
      gClientSceneRoot = new SceneRoot;
      gClientSceneGraph->addObjectToScene(gClientSceneRoot);
      for (S32 y = 0; y < 8; y++)
         for (S32 x = 0; x < 8; x++)
         {
            const F32 x0 = -512.0f + 128 * x, y0 = -512.0f + 128 * y;
            add(new Room(Box3F(x0, y0, -50, x0 + 128, y0 + 128, 50)));
         }
      for (U32 i = 0; i < 10000; i++)
      {
         const Point3F p(unit(3 * i) * 1024 - 512, unit(3 * i + 1) * 1024 - 512, unit(3 * i + 2) * 20 - 10);
         const F32 half = 0.5f + unit(i + 7) * 2;
         add(new BenchShape(Box3F(p.x - half, p.y - half, p.z - half, p.x + half, p.y + half, p.z + half), i));
      }
   }
   ~World()
   {
      for (TestBox* object : mObjects)
      {
         object->removeFromScene();
         delete object;
      }
      gClientSceneGraph->removeObjectFromScene(gClientSceneRoot);
      delete gClientSceneRoot;
      delete gClientSceneGraph;
      gClientSceneRoot = nullptr;
      gClientSceneGraph = nullptr;
   }

   /// The base state of a camera at the origin looking along +y over 90 degrees.
   static SceneState* makeState()
   {
      return new SceneState(nullptr, gClientSceneGraph->getZoneNumberCount(), -0.1, 0.1, -0.075, 0.075, 0.1, 500,
                            RectI(0, 0, 640, 480), Point3F(0, 0, 0), MatrixF(true), 250, 500,
                            ColorF(0.5f, 0.5f, 0.5f, 1), 0, nullptr, TextureHandle(), 1.0f);
   }

private:
   void add(TestBox* object)
   {
      object->makeGhost();
      object->setTransform(MatrixF(true));
      object->addToScene();
      mObjects.push_back(object);
   }
   std::vector<TestBox*> mObjects;
};

World& world()
{
   static World instance;
   return instance;
}
} // namespace

static void BM_Traversal(benchmark::State& state)
{
   World& scene = world();
   U32 queued = 0;
   for (auto _ : state)
   {
      SceneState* base = scene.makeState();
      gClientSceneGraph->traverseScene(base, gClientSceneRoot, 0, 1, 0xFFFFFFFF);
      delete base;
      queued++;
   }
   state.SetItemsProcessed(queued);
}
BENCHMARK(BM_Traversal)->Unit(benchmark::kMicrosecond);

static void BM_RenderListSort(benchmark::State& state)
{
   World& scene = world();
   SceneGLRecorder gl;
   gl.install();
   for (auto _ : state)
   {
      state.PauseTiming();
      SceneState* base = scene.makeState();
      gClientSceneGraph->traverseScene(base, gClientSceneRoot, 0, 1, 0xFFFFFFFF);
      BenchShape::sDrawn = 0;
      state.ResumeTiming();
      base->renderCurrentImages();
      state.PauseTiming();
      delete base;
      gl.modelview.resize(1);
      state.ResumeTiming();
   }
   state.counters["drawn"] = BenchShape::sDrawn;
   SceneGLRecorder::uninstall();
}
BENCHMARK(BM_RenderListSort)->Unit(benchmark::kMicrosecond);

static void BM_TraverseAndSortFrame(benchmark::State& state)
{
   World& scene = world();
   SceneGLRecorder gl;
   gl.install();
   for (auto _ : state)
   {
      SceneState* base = scene.makeState();
      gClientSceneGraph->traverseScene(base, gClientSceneRoot, 0, 1, 0xFFFFFFFF);
      base->renderCurrentImages();
      delete base;
   }
   SceneGLRecorder::uninstall();
}
BENCHMARK(BM_TraverseAndSortFrame)->Unit(benchmark::kMicrosecond);

static void BM_ShadowVolumeBSPBuild(benchmark::State& state)
{
   LightRecord light;
   light.type = LightRecord::Vector;
   light.direction.set(0.3f, -0.2f, -1.0f);
   light.direction.normalize();
   const U32 count = U32(state.range(0));
   for (auto _ : state)
   {
      ShadowVolumeBSP bsp;
      for (U32 i = 0; i < count; i++)
      {
         // A clockwise quad seen from above, lower for each occluder (nearest the light first).
         const F32 x = unit(2 * i) * 200, y = unit(2 * i + 1) * 200, size = 1 + unit(i + 11) * 10;
         const F32 z = 1000.0f - F32(i);
         ShadowVolumeBSP::SVPoly* poly = bsp.createPoly();
         poly->numPoints = 4;
         poly->points[0].set(x, y, z);
         poly->points[1].set(x, y + size, z);
         poly->points[2].set(x + size, y + size, z);
         poly->points[3].set(x + size, y, z);
         poly->plane = PlaneF(0, 0, -1, z);
         bsp.buildPolyVolume(poly, &light);
         bsp.insertPoly(&bsp.root(), poly);
      }
      benchmark::DoNotOptimize(bsp.root());
   }
   state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_ShadowVolumeBSPBuild)->Arg(1000)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
