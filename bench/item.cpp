// Items dropped at once: 1,000 free items with gravity fall from heights up to 2 units onto a
// floor, each tick running their gravity, drag, working-set refresh, ray and swept passes, the
// container update and the rest test, until every one rests; then ticks of the same items at
// rest, which a resting item should make nearly free. Reported: the time per tick of the drop,
// the ticks it took (counter "ticks"), and the time per tick at rest.
#include "benchGameWorld.h"
#include "game/item.h"
#include <benchmark/benchmark.h>
#include <chrono>
#include <vector>

namespace
{
void startWorld()
{
   if (!startNetSimWithFloor())
      return;
   Con::evaluate("datablock ItemData(BenchAmmo) { useGravity = true; elasticity = 0.3; friction = 0.5; };");
}



std::vector<Item*> dropItems(U32 count)
{
   std::vector<Item*> items;
   ItemData* data = dynamic_cast<ItemData*>(Sim::findObject("BenchAmmo"));
   for (U32 i = 0; i < count; i++)
   {
      Item* item = new Item;
      item->setDataBlock(data);
      item->setPosition(Point3F(benchUnit(3 * i) * 600 - 300, benchUnit(3 * i + 1) * 600 - 300, 0.1f + benchUnit(3 * i + 2) * 2));
      item->registerObject();
      items.push_back(item);
   }
   return items;
}

bool allAtRest(const std::vector<Item*>& items)
{
   for (const Item* item : items)
      if (!item->isAtRest())
         return false;
   return true;
}

void BM_ItemsDroppedUntilAtRest(benchmark::State& state)
{
   startWorld();
   const U32 count = U32(state.range(0));
   U64 ticks = 0;
   for (auto _ : state)
   {
      state.PauseTiming();
      std::vector<Item*> items = dropItems(count);
      state.ResumeTiming();
      const auto begin = std::chrono::steady_clock::now();
      U32 run = 0;
      while (!allAtRest(items) && run < 500)
      {
         serverTick();
         run++;
      }
      const auto end = std::chrono::steady_clock::now();
      state.SetIterationTime(std::chrono::duration<double>(end - begin).count() / double(run ? run : 1));
      ticks += run;
      state.PauseTiming();
      for (Item* item : items)
         item->deleteObject();
      state.ResumeTiming();
   }
   state.counters["ticks"] = benchmark::Counter(double(ticks) / double(state.iterations()));
}

void BM_ItemsAtRest(benchmark::State& state)
{
   startWorld();
   std::vector<Item*> items = dropItems(U32(state.range(0)));
   for (U32 run = 0; run < 500 && !allAtRest(items); run++)
      serverTick();
   for (auto _ : state)
      serverTick();
   state.SetItemsProcessed(state.iterations() * state.range(0));
   for (Item* item : items)
      item->deleteObject();
}
} // namespace

BENCHMARK(BM_ItemsDroppedUntilAtRest)->Arg(1000)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ItemsAtRest)->Arg(1000)->Unit(benchmark::kMicrosecond);
BENCHMARK_MAIN();
