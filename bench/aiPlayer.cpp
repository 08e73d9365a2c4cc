// AI players on a server without clients: players on a grid on the writer's floor, each
// walking to a random point within 50 of where it started and, when it arrives or gets stuck,
// given a new one by its datablock's script callback. Spread out, they stand 5 apart (50, 100
// and 200 of them: the time per player-tick should stay about flat); the 100 of a 10 x 10
// grid wander within 50, and other counts within 50 x sqrt(count / 100), so that the players
// keep the density of the 100 (the area they roam grows with the grid; a fixed 50 would pack
// 200 of them half as densely again and measure crowding, not the count); clustered, 100
// stand 1.5 apart and run into one another. Each run is 3,125 ticks (100 s of game time); reported:
// microseconds per player-tick ("us_per_player_tick"), milliseconds per tick, and the engine
// allocations per tick, both over the whole run and over a stretch in which every player is
// walking with no callback due ("steady_allocations_per_tick", which should be 0).
// Targets: <= 30 us per player-tick spread out (<= 3 ms a tick for 100), at most 2.2x per
// doubling, <= 10 ms a tick clustered.
#include "benchGameWorld.h"
#include "game/aiPlayer.h"
#include "game/staticShape.h"
#include "platform/memoryManager.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace
{
const std::string ShapeDir = VELMAR_TEST_SHAPES;
const U32 RunTicks = 3125;

void startWorld()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   startShapeWorld(ShapeDir);
   Player::bindVariables();
   Con::evaluate("datablock StaticShapeData(BenchFloor) { shapeFile = \"shapes/floor.dts\"; };"
                 "new StaticShape(BenchFloorShape) { dataBlock = BenchFloor; };"
                 "datablock PlayerData(BenchBot) { shapeFile = \"shapes/player.dts\"; };"
                 "function BenchBot::newDestination(%db, %obj) {"
                 "  %home = %obj.home; %r = %obj.wander;"
                 "  %obj.setMoveDestination(getWord(%home, 0) + getRandom(-%r, %r) SPC getWord(%home, 1) + getRandom(-%r, %r) SPC 0);"
                 "}"
                 "function BenchBot::onReachDestination(%db, %obj) { %db.newDestination(%obj); }"
                 "function BenchBot::onMoveStuck(%db, %obj) { %db.newDestination(%obj); }");
}

/// count players on a square grid with that spacing, centred on the origin, each walking to
/// points up to wander away on either axis.
std::vector<SimObjectId> spawn(U32 count, F32 spacing, S32 wander)
{
   Con::evaluate("setRandomSeed(1);");
   std::vector<SimObjectId> ids;
   const U32 side = U32(mSqrt(F32(count)) + 0.5f);
   for (U32 i = 0; i < count; i++)
   {
      const F32 x = (F32(i % side) - F32(side - 1) / 2.0f) * spacing;
      const F32 y = (F32(i / side) - F32(side - 1) / 2.0f) * spacing;
      char text[256];
      std::snprintf(text, sizeof(text),
                    "$benchBot = new AIPlayer() { dataBlock = BenchBot; position = \"%g %g 0\"; home = \"%g %g\"; "
                    "wander = %d; };"
                    "BenchBot.newDestination($benchBot);",
                    double(x), double(y), double(x), double(y), int(wander));
      Con::evaluate(text);
      ids.push_back(SimObjectId(Con::getIntVariable("$benchBot")));
   }
   return ids;
}

void removeAll(const std::vector<SimObjectId>& ids)
{
   for (SimObjectId id : ids)
      if (SimObject* object = Sim::findObject(id))
         object->deleteObject();
}

void runPlayers(benchmark::State& state, F32 spacing, bool keepDensity)
{
   startWorld();
   const U32 count = U32(state.range(0));
   const S32 wander = keepDensity ? S32(50.0f * mSqrt(F32(count) / 100.0f) + 0.5f) : 50;
   double perPlayerTick = 0.0, allocations = 0.0, steadyAllocations = 0.0;
   for (auto _ : state)
   {
      state.PauseTiming();
      const std::vector<SimObjectId> ids = spawn(count, spacing, wander);
      // A few ticks to settle onto the floor and start walking.
      for (U32 i = 0; i < 8; i++)
         serverTick();
      state.ResumeTiming();

      const U64 before = MemoryManager::engine().getBlocksAllocated();
      const auto begin = std::chrono::steady_clock::now();
      for (U32 i = 0; i < RunTicks; i++)
         serverTick();
      const auto end = std::chrono::steady_clock::now();
      const double seconds = std::chrono::duration<double>(end - begin).count();
      state.SetIterationTime(seconds / RunTicks);
      perPlayerTick = seconds * 1e6 / (double(RunTicks) * count);
      allocations = double(MemoryManager::engine().getBlocksAllocated() - before) / RunTicks;

      // Every player walking far away: no callback is due for a while.
      state.PauseTiming();
      for (SimObjectId id : ids)
         if (AIPlayer* bot = dynamic_cast<AIPlayer*>(Sim::findObject(id)))
            bot->setMoveDestination(bot->getPosition() + Point3F(0.0f, 90.0f, 0.0f), true);
      serverTick();
      const U64 steadyBefore = MemoryManager::engine().getBlocksAllocated();
      for (U32 i = 0; i < 32; i++)
         serverTick();
      steadyAllocations = double(MemoryManager::engine().getBlocksAllocated() - steadyBefore) / 32.0;
      removeAll(ids);
      state.ResumeTiming();
   }
   state.counters["us_per_player_tick"] = perPlayerTick;
   state.counters["allocations_per_tick"] = allocations;
   state.counters["steady_allocations_per_tick"] = steadyAllocations;
}

void BM_AIPlayersSpreadOut(benchmark::State& state)
{
   runPlayers(state, 5.0f, true);
}

void BM_AIPlayersClustered(benchmark::State& state)
{
   runPlayers(state, 1.5f, false);
}
} // namespace

BENCHMARK(BM_AIPlayersSpreadOut)->Arg(50)->Arg(100)->Arg(200)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_AIPlayersClustered)->Arg(100)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_MAIN();
