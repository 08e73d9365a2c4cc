// The lighting kit's per-frame work.
//
// Choosing lights: every one of 1,000 objects has 8 to 64 point lights scored against it, sorted
// and cut to the best ten, beside a plain loop over the same records computing the same squared
// distances. Target: 64 lights x 1,000 objects under 2 ms, linear in lights.
//
// Lighting a surface point: 10M calls of the stock model's lightPoint on a point light, beside
// the same arithmetic as a plain loop over arrays. Target: at least 50M calls a second.
//
// Occlusion: 100 objects that move every frame, each choosing among 10 static lights with
// occluders between, at occlusion qualities 0 (seven rays), 2 (one ray) and 3 (none).
#include "../tests/consoleStart.h"
#include "../tests/sim/testBox.h"
#include "lightingSystem/lightManager.h"
#include "lightingSystem/qfLightingModel.h"
#include "math/mMathFn.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
/// Pseudo-random values in [0, 1), the same on every run.
F32 unit(U32 i)
{
   return F32((i * 2654435761u) >> 8) / F32(1u << 24);
}

void startLighting()
{
   startSim();
   LightManager::initPrefs();
   qfLightingModelManager::registerModels();
}

/// count point lights of radius 20 scattered over a 200 x 200 field.
std::vector<std::unique_ptr<LightRecord>> scatterLights(U32 count, S32 type)
{
   std::vector<std::unique_ptr<LightRecord>> lights;
   for (U32 i = 0; i < count; i++)
   {
      auto light = std::make_unique<LightRecord>();
      light->type = type;
      light->position = Point3F(unit(3 * i) * 200 - 100, unit(3 * i + 1) * 200 - 100, 5 + unit(3 * i + 2) * 10);
      light->radius = 20;
      light->colour = ColorF(unit(i + 11), unit(i + 12), unit(i + 13), 1);
      lights.push_back(std::move(light));
   }
   return lights;
}

/// The world boxes of count objects 2 units wide over the same field.
std::vector<Box3F> scatterBoxes(U32 count)
{
   std::vector<Box3F> boxes;
   for (U32 i = 0; i < count; i++)
   {
      const Point3F c(unit(5 * i + 1) * 200 - 100, unit(5 * i + 2) * 200 - 100, 1);
      boxes.push_back(Box3F(c - Point3F(1, 1, 1), c + Point3F(1, 1, 1)));
   }
   return boxes;
}

void BM_ChooseLightsForAFrame(benchmark::State& state)
{
   startLighting();
   const auto lights = scatterLights(U32(state.range(0)), LightRecord::Point);
   const std::vector<Box3F> boxes = scatterBoxes(1000);
   LightManager manager;
   for (const auto& light : lights)
      manager.addLight(light.get());
   U64 kept = 0;
   for (auto _ : state)
      for (const Box3F& box : boxes)
         kept += manager.selectBestLights(nullptr, box, 10, false);
   benchmark::DoNotOptimize(kept);
   state.SetComplexityN(state.range(0));
   state.counters["lights/object"] = F64(kept) / F64(state.iterations() * boxes.size());
}
BENCHMARK(BM_ChooseLightsForAFrame)->RangeMultiplier(2)->Range(8, 64)->Unit(benchmark::kMillisecond)->Complexity();

/// The floor under the choice: the squared distance of every light to every object's centre.
void BM_SquaredDistancesForAFrame(benchmark::State& state)
{
   const auto lights = scatterLights(U32(state.range(0)), LightRecord::Point);
   const std::vector<Box3F> boxes = scatterBoxes(1000);
   F32 sum = 0;
   for (auto _ : state)
      for (const Box3F& box : boxes)
      {
         const Point3F centre = box.getCenter();
         for (const auto& light : lights)
            sum += (centre - light->position).lenSquared();
      }
   benchmark::DoNotOptimize(sum);
}
BENCHMARK(BM_SquaredDistancesForAFrame)->RangeMultiplier(2)->Range(8, 64)->Unit(benchmark::kMillisecond);

const U32 SurfacePoints = 4096;
const U32 LightPointCalls = 10000000;

struct Surface
{
   std::vector<Point3F> points;
   std::vector<Point3F> normals;
};

/// Points on a 10 x 10 patch under a light at (5, 5, 4), with normals tilted around +z.
Surface surface()
{
   Surface s;
   for (U32 i = 0; i < SurfacePoints; i++)
   {
      s.points.push_back(Point3F(unit(2 * i) * 10, unit(2 * i + 1) * 10, 0));
      Point3F n(unit(i + 3) - 0.5f, unit(i + 5) - 0.5f, 1);
      n.normalize();
      s.normals.push_back(n);
   }
   return s;
}

LightRecord surfaceLight()
{
   LightRecord light;
   light.type = LightRecord::Point;
   light.position = Point3F(5, 5, 4);
   light.radius = 10;
   light.colour = ColorF(1, 0.8f, 0.6f, 1);
   light.localAmbientAmount = 0.2f;
   return light;
}

void BM_StockLightPoint(benchmark::State& state)
{
   startLighting();
   const Surface s = surface();
   LightRecord light = surfaceLight();
   qfLightingModel* model = qfLightingModelManager::getStockModel();
   model->setLight(&light);
   model->prepare();
   ColorF total(0, 0, 0, 0);
   for (auto _ : state)
      for (U32 i = 0; i < LightPointCalls; i++)
      {
         const U32 k = i & (SurfacePoints - 1);
         ColorF diffuse(0, 0, 0, 0);
         ColorF ambient(0, 0, 0, 0);
         Point3F direction;
         model->lightPoint(s.points[k], s.normals[k], diffuse, ambient, direction);
         total.red += diffuse.red + ambient.red;
         total.green += diffuse.green + ambient.green;
         total.blue += diffuse.blue + ambient.blue;
      }
   model->reset();
   benchmark::DoNotOptimize(total);
   state.SetItemsProcessed(state.iterations() * LightPointCalls);
}
BENCHMARK(BM_StockLightPoint)->Unit(benchmark::kMillisecond);

/// The same arithmetic over plain arrays, no call and no record.
void BM_PlainLightPointLoop(benchmark::State& state)
{
   startLighting();
   const Surface s = surface();
   const LightRecord light = surfaceLight();
   qfLightingModel* model = qfLightingModelManager::getStockModel();
   LightRecord copy = light;
   model->setLight(&copy);
   const Point3F terms = model->getAttenuation();
   model->reset();
   const F32 constant = terms.x;
   const F32 linear = terms.y;
   const F32 quadratic = terms.z;
   ColorF total(0, 0, 0, 0);
   for (auto _ : state)
      for (U32 i = 0; i < LightPointCalls; i++)
      {
         const U32 k = i & (SurfacePoints - 1);
         Point3F toLight = light.position - s.points[k];
         const F32 d2 = toLight.lenSquared();
         const F32 d = mSqrt(d2);
         const F32 atten = 1.0f / (constant + linear * d + quadratic * d2);
         toLight *= 1.0f / d;
         const F32 nDotL = mClampF(mDot(toLight, s.normals[k]), 0.0f, 1.0f);
         const F32 kd = mClampF((1.0f - light.localAmbientAmount) * atten * nDotL, 0.0f, 1.0f);
         const F32 ka = mClampF(atten * light.localAmbientAmount, 0.0f, 1.0f);
         total.red += light.colour.red * (kd + ka);
         total.green += light.colour.green * (kd + ka);
         total.blue += light.colour.blue * (kd + ka);
      }
   benchmark::DoNotOptimize(total);
   state.SetItemsProcessed(state.iterations() * LightPointCalls);
}
BENCHMARK(BM_PlainLightPointLoop)->Unit(benchmark::kMillisecond);

/// 100 client objects that move every frame among 10 static lights, with a slab between each
/// light and the ground; each frame every object chooses its lights.
void BM_OcclusionOfMovingObjects(benchmark::State& state)
{
   startLighting();
   Con::setIntVariable("$pref::LightManager::qfDynamicLightingOcclusionQuality", S32(state.range(0)));
   const auto lights = scatterLights(10, LightRecord::StaticPoint);
   std::vector<TestBox*> objects;
   for (U32 i = 0; i < 10; i++)
   {
      const Point3F& p = lights[i]->position;
      TestBox* slab = new TestBox(Box3F(p.x - 2, p.y - 2, p.z - 3, p.x, p.y, p.z - 2.5f), LightManager::OccluderMask);
      slab->makeGhost();
      slab->registerObject();
      objects.push_back(slab);
   }
   const U32 movers = U32(objects.size());
   for (U32 i = 0; i < 100; i++)
   {
      TestBox* box = new TestBox(Box3F(-1, -1, -1, 1, 1, 1));
      box->makeGhost();
      box->registerObject();
      objects.push_back(box);
   }
   LightManager manager;
   for (const auto& light : lights)
      manager.addLight(light.get());
   U32 frame = 0;
   U64 kept = 0;
   for (auto _ : state)
   {
      frame++;
      for (U32 i = movers; i < objects.size(); i++)
      {
         // Each object circles near one light.
         const Point3F& home = lights[i % 10]->position;
         const F32 angle = F32(frame + i) * 0.05f;
         MatrixF placement(true);
         placement.setPosition(Point3F(home.x + 6 * mCos(angle), home.y + 6 * mSin(angle), 1));
         objects[i]->setTransform(placement);
         kept += manager.selectBestLights(objects[i], objects[i]->getWorldBox(), 10, false);
      }
   }
   benchmark::DoNotOptimize(kept);
   for (TestBox* object : objects)
      object->deleteObject();
   Con::setIntVariable("$pref::LightManager::qfDynamicLightingOcclusionQuality", 3);
}
BENCHMARK(BM_OcclusionOfMovingObjects)->Arg(0)->Arg(2)->Arg(3)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
