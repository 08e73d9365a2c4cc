// Projectiles in flight: one server tick of 1,000 projectiles flying over a floor, each with its
// gravity, its ray against players, vehicles and the static world, its source left out for the
// first ticks and the process order after its source; against the floor, one bare container
// ray of the same length per projectile. A second case fires 1,000 shots a tick into the floor,
// one from each of 1,000 guns: each hit runs the datablock's "onCollision" and "onExplode" in
// script and posts the delete.
// Reported: ns per projectile-tick (items processed), beside the bare ray.
#include "benchGameWorld.h"
#include "../tests/sim/testBox.h"
#include "game/projectile.h"
#include "game/staticShape.h"
#include "sim/container.h"
#include "collision/rayInfo.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
constexpr F32 FloorHalf = 2000.0f;

/// The world: a floor 4,000 units wide with its top at z 0, a firer, and the datablocks.
void startWorld()
{
   if (!startNetSim())
      return;
   TestBox* floor = new TestBox(Box3F(-FloorHalf, -FloorHalf, -2, FloorHalf, FloorHalf, 0), StaticObjectType);
   floor->registerObject();
   Con::evaluate("datablock ProjectileData(BenchShot) { isBallistic = true; gravityMod = 0.05; lifetime = 100000; };"
                 "datablock ProjectileData(BenchHit) { lifetime = 100000; };"
                 "datablock ShapeBaseData(BenchFirer) { category = \"bench\"; };"
                 "new ShapeBase(BenchGun) { dataBlock = BenchFirer; };"
                 "$hits = 0;"
                 "function BenchHit::onCollision(%db, %p, %col, %fade, %pos, %n) { $hits++; }"
                 "function BenchHit::onExplode(%db, %p, %pos, %fade) { $hits++; }");
}


Projectile* fire(const char* dataBlock, const Point3F& position, const Point3F& velocity, const char* gun = "BenchGun")
{
   Projectile* shot = new Projectile;
   char text[96];
   std::snprintf(text, sizeof(text), "%g %g %g", position.x, position.y, position.z);
   shot->setDataField(StringTable->insert("initialPosition"), nullptr, text);
   std::snprintf(text, sizeof(text), "%g %g %g", velocity.x, velocity.y, velocity.z);
   shot->setDataField(StringTable->insert("initialVelocity"), nullptr, text);
   shot->setDataField(StringTable->insert("sourceObject"), nullptr, Sim::findObject(gun)->getIdString());
   shot->setDataBlock(dynamic_cast<GameBaseData*>(Sim::findObject(dataBlock)));
   shot->registerObject();
   return shot;
}


/// Shots at heights 1 to 21 over the floor, flying level in every direction at 40 to 80 units a
/// second: their rays stay over the floor for the run.
Point3F startOf(U32 i)
{
   return Point3F(benchUnit(5 * i) * 400 - 200, benchUnit(5 * i + 1) * 400 - 200, 1 + benchUnit(5 * i + 2) * 20);
}

Point3F velocityOf(U32 i)
{
   const F32 angle = benchUnit(5 * i + 3) * 6.2831853f;
   const F32 speed = 40 + benchUnit(5 * i + 4) * 40;
   return Point3F(std::cos(angle) * speed, std::sin(angle) * speed, 0);
}

void BM_ProjectilesInFlight(benchmark::State& state)
{
   startWorld();
   const U32 count = U32(state.range(0));
   std::vector<SimObjectPtr<Projectile>> shots;
   U32 age = 0;
   for (auto _ : state)
   {
      if (age == 0)
      {
         state.PauseTiming();
         for (SimObjectPtr<Projectile>& shot : shots)
            if (shot.getObject())
               shot->deleteObject();
         shots.clear();
         for (U32 i = 0; i < count; i++)
            shots.push_back(fire("BenchShot", startOf(i), velocityOf(i)));
         state.ResumeTiming();
      }
      serverTick();
      age = (age + 1) % 200; // 200 ticks keep every shot above the floor and over it
   }
   state.SetItemsProcessed(state.iterations() * count);
   for (SimObjectPtr<Projectile>& shot : shots)
      if (shot.getObject())
         shot->deleteObject();
}

void BM_BareContainerRay(benchmark::State& state)
{
   startWorld();
   const U32 count = U32(state.range(0));
   // The same world: the shots are there (and fill the container's bins) but do not fly.
   std::vector<Projectile*> shots;
   for (U32 i = 0; i < count; i++)
      shots.push_back(fire("BenchShot", startOf(i), velocityOf(i)));
   const U32 mask = Projectile::DynamicCollisionMask | Projectile::StaticCollisionMask;
   U32 hits = 0;
   for (auto _ : state)
      for (U32 i = 0; i < count; i++)
      {
         const Point3F start = startOf(i);
         const Point3F end = start + velocityOf(i) * 0.032f;
         RayInfo info;
         hits += gServerContainer.castRay(start, end, mask, &info) ? 1 : 0;
      }
   benchmark::DoNotOptimize(hits);
   state.SetItemsProcessed(state.iterations() * count);
   for (Projectile* shot : shots)
      shot->deleteObject();
}

void BM_ProjectilesHittingTheFloor(benchmark::State& state)
{
   startWorld();
   const U32 count = U32(state.range(0));
   if (!Sim::findObject("BenchGun999"))
      Con::evaluate("for ($i = 0; $i < 1000; $i++) $gun[$i] = new ShapeBase(\"BenchGun\" @ $i) { dataBlock = BenchFirer; };");
   std::vector<std::string> guns;
   for (U32 i = 0; i < count; i++)
      guns.push_back(Con::getVariable(("$gun" + std::to_string(i % 1000)).c_str()));
   for (auto _ : state)
   {
      // Each shot reaches the floor in its first tick; the deletes come 500 ms later.
      for (U32 i = 0; i < count; i++)
      {
         const Point3F start = startOf(i) * 5.0f; // over 2,000 units: a few shots per container bin
         fire("BenchHit", Point3F(start.x, start.y, 1), Point3F(0, 0, -50), guns[i].c_str());
      }
      serverTick();
   }
   state.SetItemsProcessed(state.iterations() * count);
   for (U32 i = 0; i < 20; i++)
      serverTick();
}
} // namespace

BENCHMARK(BM_ProjectilesInFlight)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_BareContainerRay)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ProjectilesHittingTheFloor)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
