// Magic spells and missiles under load.
// - Spells stepped: 200 live spells (cast by script at a caster, casting without end, empty
//   effect lists) each given its 32 ms server tick. Target: under 1 ms a tick.
// - Server missiles: 500 spell missiles flying a tick each (their steps and collision ray),
//   beside the bare container ray of the same segments and mask. Target: within 1.2x of it.
// - Late client: one client zones in beside 32 others while 200 spells live; every spell marks
//   its late-client update for every connection, so each of the 33 connections is asked for
//   the 200 updates with constraints. Reported: the bytes that asks for, against what the
//   connections' rate limit (10 packets of 200 bytes a second) lets through in that second.
#include "../tests/consoleStart.h"
#include "collision/rayInfo.h"
#include "console/console.h"
#include "core/bitStream.h"
#include "game/processList.h"
#include "sim/container.h"
#include "sim/objectTypes.h"
#include "zph/zephrane.h"
#include "zph/zphMagicMissile.h"
#include "zph/zphMagicSpell.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
const U32 SpellCount = 200;
const U32 MissileCount = 500;
const U32 Connections = 33;
constexpr F32 TickSeconds = 0.032f;

void startWorld()
{
   static bool sStarted = false;
   if (sStarted)
      return;
   sStarted = true;
   startSim();
   initEffectsKit();
   Con::evaluate("new SimGroup(MissionCleanup);"
                 "datablock CameraData(BenchObs) { category = \"bench\"; };"
                 "new Camera(BenchCaster) { dataBlock = BenchObs; };"
                 "BenchCaster.setTransform(\"0 0 100 1 0 0 0\");"
                 "datablock zphMagicSpellData(BenchSpell) { castingDur = -1; _colour = \"red\"; };"
                 "datablock zphMagicMissileData(BenchMissile) { lifetime = 200000; muzzleVelocity = 20;"
                 " collisionMask = $TypeMasks::StaticObjectType | $TypeMasks::PlayerObjectType; };",
                 false, nullptr);
}

/// 200 spells cast and started (their finish events run once).
std::vector<zphMagicSpell*>& spells()
{
   static std::vector<zphMagicSpell*> sSpells;
   if (!sSpells.empty())
      return sSpells;
   startWorld();
   for (U32 i = 0; i < SpellCount; i++)
   {
      const SimObjectId id = SimObjectId(std::atoi(Con::evaluate("return castSpell(BenchSpell, BenchCaster, \"\");",
                                                                 false, nullptr)));
      sSpells.push_back(dynamic_cast<zphMagicSpell*>(Sim::findObject(id)));
   }
   Sim::advanceTime(0);
   for (zphMagicSpell* spell : sSpells)
      spell->processTick(nullptr);
   return sSpells;
}

void BM_SpellsStepped(benchmark::State& state)
{
   std::vector<zphMagicSpell*>& live = spells();
   for (auto _ : state)
      for (zphMagicSpell* spell : live)
         spell->processTick(nullptr);
   state.counters["spells"] = F64(live.size());
   state.counters["phase"] = F64(live.front()->getPhase());
}
BENCHMARK(BM_SpellsStepped)->Unit(benchmark::kMicrosecond);

/// 500 server missiles in flight from the caster, fanned out in pan.
std::vector<zphMagicMissile*>& missiles()
{
   static std::vector<zphMagicMissile*> sMissiles;
   if (!sMissiles.empty())
      return sMissiles;
   startWorld();
   zphMagicMissileData* data = dynamic_cast<zphMagicMissileData*>(Sim::findObject("BenchMissile"));
   SceneObject* caster = dynamic_cast<SceneObject*>(Sim::findObject("BenchCaster"));
   for (U32 i = 0; i < MissileCount; i++)
   {
      zphMagicMissile* missile = new zphMagicMissile(true, false);
      missile->setDataBlock(data);
      missile->registerObject();
      missile->setChoreographer(spells()[i % SpellCount]);
      const F32 angle = F32(i) * 0.0125f;
      missile->setStartingSpeed(20.0f);
      missile->setStartingVector(Point3F(std::sin(angle), std::cos(angle), 0.0f));
      missile->launch(nullptr, caster);
      sMissiles.push_back(missile);
   }
   return sMissiles;
}

void BM_ServerMissiles(benchmark::State& state)
{
   std::vector<zphMagicMissile*>& flying = missiles();
   for (auto _ : state)
      for (zphMagicMissile* missile : flying)
         missile->processTick(nullptr);
   state.counters["missiles"] = F64(flying.size());
}
BENCHMARK(BM_ServerMissiles)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_BareCastRay(benchmark::State& state)
{
   std::vector<zphMagicMissile*>& flying = missiles();
   const U32 mask = StaticObjectType | PlayerObjectType;
   for (auto _ : state)
      for (zphMagicMissile* missile : flying)
      {
         const Point3F from = missile->getCurrPosition();
         const Point3F to = from + missile->getVelocity() * TickSeconds;
         RayInfo info;
         benchmark::DoNotOptimize(gServerContainer.castRay(from, to, mask, &info));
      }
}
BENCHMARK(BM_BareCastRay)->Unit(benchmark::kMicrosecond)->Iterations(2000);

void BM_LateClientBytes(benchmark::State& state)
{
   std::vector<zphMagicSpell*>& live = spells();
   std::vector<U8> buffer(16384);
   U64 bytes = 0;
   for (auto _ : state)
   {
      bytes = 0;
      for (U32 connection = 0; connection < Connections; connection++)
         for (zphMagicSpell* spell : live)
         {
            BitStream out(buffer.data(), S32(buffer.size()));
            spell->packUpdate(nullptr, zphMagicSpell::LateClientMask, &out);
            bytes += out.getPosition();
         }
      benchmark::DoNotOptimize(bytes);
   }
   const F64 allowed = F64(Connections) * 10.0 * 200.0;
   state.counters["bytesAsked"] = F64(bytes);
   state.counters["bytesAllowedPerSecond"] = allowed;
   state.counters["secondsToSend"] = F64(bytes) / allowed;
}
BENCHMARK(BM_LateClientBytes)->Unit(benchmark::kMicrosecond);
} // namespace

BENCHMARK_MAIN();
