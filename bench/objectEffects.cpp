// The kit's object effects under load.
// - Machine guns: 50 machine-gun effects at 1,200 rounds a minute in one effectron on a server,
//   ticked every 32 ms, each shot a registered zphProjectile in "MissionCleanup" with its
//   "zphOwner" field, against making and registering the same number of projectiles directly
//   (the same datablock, launch state and field). Target: under 2 ms a tick.
// - Rays: 1,000 rays, each tested against 50 zphModels of the rune shape (their line-of-sight
//   detail) on a client, against the same rays and 50 TSStatics of the shape (the same
//   detail). Target: no more than the TSStatics take.
// - Moved models: 1,000 rune models on a client, each given a new transform and scale every
//   frame as the model adapter's update gives them, against 1,000 TSStatics of the shape moved
//   the same way (the container update of plain scene objects). Target: under 1 ms a frame.
// The projectiles a tick made are deleted outside the timing, so every tick starts alike.
#include "../tests/consoleStart.h"
#include "benchGameWorld.h"
#include "collision/rayInfo.h"
#include "game/gameConnection.h"
#include "game/tsStatic.h"
#include "zph/ce/zphModelData.h"
#include "zph/zphModel.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "zph/ea/zphEA_Projectile.h"
#include "zph/zephrane.h"
#include "zph/zphEffectVector.h"
#include "zph/zphEffectron.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
void startKit()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   startShapeWorld(VELMAR_TEST_SHAPES);
   initEffectsKit();
   Con::evaluate(R"X(
new SimGroup(MissionCleanup);
datablock ProjectileData(BenchSlug) { muzzleVelocity = 40; lifetime = 3000; };
datablock zphMachineGunData(BenchGun) { projectile = BenchSlug; roundsPerMinute = 1200; };
datablock zphEffectWrapperData(BenchGunWrap) { effect = BenchGun; lifetime = -1; posConstraint = "caster"; };
)X");
   std::string guns = "datablock zphEffectronData(BenchFx) { duration = -1;";
   for (int i = 0; i < 50; i++)
      guns += " addEffect = BenchGunWrap;";
   Con::evaluate((guns + " };").c_str());
}

SimGroup* cleanup()
{
   SimGroup* group = nullptr;
   Sim::findObject("MissionCleanup", group);
   return group;
}

/// Deletes the projectiles the tick left in MissionCleanup (where the effectron is too);
/// answers how many there were.
U32 clearShots()
{
   std::vector<SimObject*> shots;
   for (SimObject* object : *cleanup())
      if (dynamic_cast<zphProjectile*>(object))
         shots.push_back(object);
   for (SimObject* shot : shots)
      shot->deleteObject();
   return U32(shots.size());
}

void BM_MachineGuns(benchmark::State& state)
{
   startKit();
   SimObjectPtr<zphEffectron> effectron = dynamic_cast<zphEffectron*>(
      Sim::findObject(Con::evaluate("return startEffectron(BenchFx, \"0 0 10\", \"caster\");")));
   if (!effectron)
   {
      state.SkipWithError("the effectron did not start");
      return;
   }
   U64 shots = 0;
   for (auto _ : state)
   {
      if (!effectron)
      {
         state.SkipWithError("the effectron ended");
         break;
      }
      Sim::advanceTime(32);
      effectron->processTick(nullptr);
      state.PauseTiming();
      shots += clearShots();
      state.ResumeTiming();
   }
   if (effectron)
      effectron->deleteObject();
   state.counters["shots/tick"] = benchmark::Counter(F64(shots) / F64(state.iterations()));
}
BENCHMARK(BM_MachineGuns)->Unit(benchmark::kMicrosecond);

/// The 32 shots that 50 guns at 1,200 rounds a minute fire in a 32 ms tick, made directly.
void BM_ShotsRegisteredDirectly(benchmark::State& state)
{
   startKit();
   ProjectileData* slug = dynamic_cast<ProjectileData*>(Sim::findObject("BenchSlug"));
   StringTableEntry owner = StringTable->insert("zphOwner");
   for (auto _ : state)
   {
      for (int shot = 0; shot < 32; shot++)
      {
         zphProjectile* projectile = new zphProjectile;
         projectile->setDataBlock(slug);
         projectile->setLaunchState(Point3F(0, 0, 10), Point3F(0, 0, -40), nullptr);
         projectile->registerObject();
         projectile->setDataField(owner, nullptr, "1234");
      }
      state.PauseTiming();
      clearShots();
      state.ResumeTiming();
   }
}
BENCHMARK(BM_ShotsRegisteredDirectly)->Unit(benchmark::kMicrosecond);

/// 50 objects of the kind in a row along x, 4 units apart; the rays cross each from y = -5 to
/// y = 5 at offsets and heights spread over and around the shape's line-of-sight slab (x -1..1,
/// z 1.5..2), so most hit.
template <class T> std::vector<T*> rowOf(T* (*make)(U32))
{
   std::vector<T*> row;
   for (U32 i = 0; i < 50; i++)
   {
      T* object = make(i);
      MatrixF at(true);
      at.setPosition(Point3F(F32(i) * 4.0f, 0.0f, 0.0f));
      object->setTransform(at);
      row.push_back(object);
   }
   return row;
}

template <class T> U32 castRays(const std::vector<T*>& row)
{
   U32 hits = 0;
   RayInfo info;
   for (U32 ray = 0; ray < 1000; ray++)
   {
      // In object space: each object is tested as the container would after its transform.
      const Point3F start(benchUnit(ray) * 2.4f - 1.2f, -5.0f, 1.4f + benchUnit(ray + 7919) * 0.7f);
      const Point3F end(start.x, 5.0f, start.z);
      for (T* object : row)
         hits += object->castRay(start, end, &info);
   }
   return hits;
}

GameConnection* clientConnection()
{
   static GameConnection* sClient = nullptr;
   if (!sClient)
   {
      sClient = new GameConnection;
      sClient->registerObject();
      sClient->connectLocal();
   }
   return sClient;
}

void BM_RaysAgainstModels(benchmark::State& state)
{
   startKit();
   clientConnection();
   Con::evaluate("datablock zphModelData(BenchRune) { shapeFile = \"shapes/rune.dts\"; };");
   zphModelData* data = dynamic_cast<zphModelData*>(Sim::findObject("BenchRune"));
   char error[256] = "";
   if (!data || !data->preload(false, error))
   {
      state.SkipWithError("the rune did not load");
      return;
   }
   std::vector<zphModel*> row = rowOf<zphModel>([](U32) {
      zphModel* model = new zphModel;
      model->setDataBlock(static_cast<zphModelData*>(Sim::findObject("BenchRune")));
      model->registerObject();
      return model;
   });
   U32 hits = 0;
   for (auto _ : state)
      hits = castRays(row);
   state.counters["hits"] = F64(hits);
   for (zphModel* model : row)
      model->deleteObject();
}
BENCHMARK(BM_RaysAgainstModels)->Unit(benchmark::kMicrosecond);

void BM_RaysAgainstStatics(benchmark::State& state)
{
   startKit();
   std::vector<TSStatic*> row = rowOf<TSStatic>([](U32) {
      TSStatic* scenery = new TSStatic;
      scenery->setDataField(StringTable->insert("shapeName"), nullptr, "shapes/rune.dts");
      scenery->registerObject();
      return scenery;
   });
   U32 hits = 0;
   for (auto _ : state)
      hits = castRays(row);
   state.counters["hits"] = F64(hits);
   for (TSStatic* scenery : row)
      scenery->deleteObject();
}
BENCHMARK(BM_RaysAgainstStatics)->Unit(benchmark::kMicrosecond);

/// Moves every object of the row: a turn about z and a step along x that change every frame,
/// and a scale that pulses, as an effect's updated transform and scale do.
template <class T> void moveAll(const std::vector<T*>& row, U32 frame)
{
   const Point3F scale(1.0f + 0.1f * F32(frame & 7), 1.0f, 1.0f);
   for (U32 i = 0; i < row.size(); i++)
   {
      MatrixF at(Point3F(0.0f, 0.0f, F32(frame % 360) * 0.0174533f));
      at.setPosition(Point3F(F32(i % 100) * 4.0f + F32(frame % 10) * 0.1f, F32(i / 100) * 4.0f, 0.0f));
      row[i]->setTransform(at);
      row[i]->setScale(scale);
   }
}

template <class T> std::vector<T*> many(T* (*make)())
{
   std::vector<T*> row;
   for (U32 i = 0; i < 1000; i++)
      row.push_back(make());
   return row;
}

void BM_ModelsMoved(benchmark::State& state)
{
   startKit();
   clientConnection();
   Con::evaluate("datablock zphModelData(BenchRune) { shapeFile = \"shapes/rune.dts\"; };");
   char error[256] = "";
   zphModelData* data = dynamic_cast<zphModelData*>(Sim::findObject("BenchRune"));
   if (!data || !data->preload(false, error))
   {
      state.SkipWithError("the rune did not load");
      return;
   }
   std::vector<zphModel*> row = many<zphModel>([]() {
      zphModel* model = new zphModel;
      model->setDataBlock(static_cast<zphModelData*>(Sim::findObject("BenchRune")));
      model->registerObject();
      return model;
   });
   U32 frame = 0;
   for (auto _ : state)
      moveAll(row, ++frame);
   for (zphModel* model : row)
      model->deleteObject();
}
BENCHMARK(BM_ModelsMoved)->Unit(benchmark::kMicrosecond);

void BM_StaticsMoved(benchmark::State& state)
{
   startKit();
   std::vector<TSStatic*> row = many<TSStatic>([]() {
      TSStatic* scenery = new TSStatic;
      scenery->setDataField(StringTable->insert("shapeName"), nullptr, "shapes/rune.dts");
      scenery->registerObject();
      return scenery;
   });
   U32 frame = 0;
   for (auto _ : state)
      moveAll(row, ++frame);
   for (TSStatic* scenery : row)
      scenery->deleteObject();
}
BENCHMARK(BM_StaticsMoved)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
