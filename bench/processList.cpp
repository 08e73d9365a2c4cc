// The process lists with 100, 1,000 and 10,000 game objects whose tick hooks do nothing: one
// server advance of one tick (each object's processTick), and one client advance of one tick
// (processTick, then interpolateBetweenTicks and advanceTime), against a plain loop over an
// array making the same three virtual calls per object. The re-sort after 1,000 processAfter
// changes, and the ghost priority of one object.
// Targets: each advance within 3x of the plain loop, with no allocation per tick; the re-sort
// one linear pass.
#include "../tests/consoleStart.h"
#include "game/gameBase.h"
#include "game/processList.h"
#include "platform/memoryManager.h"
#include "sim/netConnection.h"
#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace
{
/// A game object whose hooks do nothing, as the cheapest objects of a world tick.
class IdleObject : public GameBase
{
public:
   void processTick(const Move*) override {}
   void interpolateBetweenTicks(F32) override {}
   void advanceTime(F32) override {}
};

/// N objects, never registered, linked into a list of their own.
struct World
{
   explicit World(U32 count, bool server) : list(server)
   {
      startSim();
      for (U32 i = 0; i < count; i++)
      {
         objects.emplace_back(new IdleObject);
         objects.back()->linkBeforeInProcessList(&list);
      }
   }
   ~World()
   {
      for (auto& object : objects)
         object->unlinkFromProcessList();
   }

   ProcessList list;
   std::vector<std::unique_ptr<IdleObject>> objects;
};

void reportAllocations(benchmark::State& state, U64 before)
{
   state.counters["allocations"] = double(MemoryManager::engine().getBlocksAllocated() - before);
}

void BM_ServerAdvanceOneTick(benchmark::State& state)
{
   World world(U32(state.range(0)), true);
   world.list.advanceServerTime(ProcessList::TickMs);
   const U64 before = MemoryManager::engine().getBlocksAllocated();
   for (auto _ : state)
      world.list.advanceServerTime(ProcessList::TickMs);
   reportAllocations(state, before);
   state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ClientAdvanceOneTick(benchmark::State& state)
{
   World world(U32(state.range(0)), false);
   world.list.advanceClientTime(ProcessList::TickMs);
   const U64 before = MemoryManager::engine().getBlocksAllocated();
   for (auto _ : state)
      world.list.advanceClientTime(ProcessList::TickMs);
   reportAllocations(state, before);
   state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_PlainLoopThreeVirtualCalls(benchmark::State& state)
{
   World world(U32(state.range(0)), false);
   std::vector<GameBase*> array;
   for (auto& object : world.objects)
      array.push_back(object.get());
   for (auto _ : state)
   {
      for (GameBase* object : array)
         object->processTick(nullptr);
      for (GameBase* object : array)
         object->interpolateBetweenTicks(0.5f);
      for (GameBase* object : array)
         object->advanceTime(0.032f);
      benchmark::ClobberMemory();
   }
   state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ResortAfter1000Changes(benchmark::State& state)
{
   World world(1000, true);
   for (auto _ : state)
   {
      // Each object after the one behind it: the whole list reverses.
      for (U32 i = 0; i + 1 < world.objects.size(); i++)
         world.objects[i]->processAfter(world.objects[i + 1].get());
      world.list.orderObjects();
      state.PauseTiming();
      for (auto& object : world.objects)
         object->clearProcessAfter();
      state.ResumeTiming();
   }
   state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_GhostPriority(benchmark::State& state)
{
   startSim();
   IdleObject object;
   object.setPosition(Point3F(3, 40, 2));
   CameraScopeQuery query;
   query.visibleDistance = 500.0f;
   S32 skips = 0;
   for (auto _ : state)
      benchmark::DoNotOptimize(object.computeGhostPriority(&query, 0, skips++ & 7));
}
} // namespace

BENCHMARK(BM_ServerAdvanceOneTick)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ClientAdvanceOneTick)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_PlainLoopThreeVirtualCalls)->Arg(100)->Arg(1000)->Arg(10000);
BENCHMARK(BM_ResortAfter1000Changes);
BENCHMARK(BM_GhostPriority);
BENCHMARK_MAIN();
