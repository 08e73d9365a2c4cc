// The kit's object effects under load.
// - Machine guns: 50 machine-gun effects at 1,200 rounds a minute in one effectron on a server,
//   ticked every 32 ms, each shot a registered zphProjectile in "MissionCleanup" with its
//   "zphOwner" field, against making and registering the same number of projectiles directly
//   (the same datablock, launch state and field). Target: under 2 ms a tick.
// The projectiles a tick made are deleted outside the timing, so every tick starts alike.
#include "../tests/consoleStart.h"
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
   startSim();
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
} // namespace

BENCHMARK_MAIN();
