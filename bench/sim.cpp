// The simulation's hot paths: the event queue with many pending events (posting, cancelling,
// running), finding objects by name and by id, and membership work on large sets.
#include "../tests/consoleStart.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simObject.h"
#include "console/simSet.h"
#include "core/stringTable.h"
#include "platform/platform.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
class NullEvent : public SimEvent
{
public:
   void process(SimObject*) override {}
};

/// Pseudo-random delays, the same on every run.
U32 delayFor(U32 i)
{
   return (i * 2654435761u >> 8) % 10000;
}
} // namespace

// Posting n events at scattered times, then cancelling every other one: the cost of keeping
// 10^5 pending events ordered.
static void BM_EventPostAndCancel(benchmark::State& state)
{
   startSim();
   SimObject* object = new SimObject;
   object->registerObject();
   const U32 count = U32(state.range(0));
   std::vector<U32> ids(count);
   for (auto _ : state)
   {
      for (U32 i = 0; i < count; i++)
         ids[i] = Sim::postEvent(object, new NullEvent, Sim::getCurrentTime() + delayFor(i));
      for (U32 i = 0; i < count; i += 2)
         Sim::cancelEvent(ids[i]);
      state.PauseTiming();
      Sim::cancelPendingEvents(object);
      state.ResumeTiming();
   }
   object->deleteObject();
   state.SetItemsProcessed(state.iterations() * (count + count / 2));
}
BENCHMARK(BM_EventPostAndCancel)->Arg(1000)->Arg(100000);

// Running n pending events to the end of their times.
static void BM_EventRun(benchmark::State& state)
{
   startSim();
   SimObject* object = new SimObject;
   object->registerObject();
   const U32 count = U32(state.range(0));
   for (auto _ : state)
   {
      state.PauseTiming();
      for (U32 i = 0; i < count; i++)
         Sim::postEvent(object, new NullEvent, Sim::getCurrentTime() + delayFor(i));
      state.ResumeTiming();
      Sim::advanceTime(10000);
   }
   object->deleteObject();
   state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_EventRun)->Arg(1000)->Arg(100000);

// Deleting one object among many that have events pending: its own events only are touched.
static void BM_EventDeleteOwner(benchmark::State& state)
{
   startSim();
   SimObject* busy = new SimObject;
   busy->registerObject();
   for (U32 i = 0; i < 100000; i++)
      Sim::postEvent(busy, new NullEvent, Sim::getCurrentTime() + 100000 + delayFor(i));
   for (auto _ : state)
   {
      SimObject* object = new SimObject;
      object->registerObject();
      Sim::postEvent(object, new NullEvent, Sim::getCurrentTime() + 5000);
      object->deleteObject();
   }
   busy->deleteObject();
}
BENCHMARK(BM_EventDeleteOwner);

// Finding one of n objects by name and by id.
static void BM_FindObject(benchmark::State& state)
{
   startSim();
   const U32 count = U32(state.range(0));
   std::vector<SimObject*> objects;
   std::vector<std::string> names;
   std::vector<std::string> ids;
   for (U32 i = 0; i < count; i++)
   {
      SimObject* object = new SimObject;
      names.push_back("benchObject" + std::to_string(i));
      object->registerObject(names.back().c_str());
      ids.push_back(object->getIdString());
      objects.push_back(object);
   }
   U32 i = 0;
   for (auto _ : state)
   {
      benchmark::DoNotOptimize(Sim::findObject(names[i].c_str()));
      benchmark::DoNotOptimize(Sim::findObject(ids[i].c_str()));
      i = (i + 7919) % count;
   }
   for (SimObject* object : objects)
      object->deleteObject();
   state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_FindObject)->Arg(100)->Arg(10000);

// A set of n members: adding them, testing membership, removing them from the front.
static void BM_SetMembership(benchmark::State& state)
{
   startSim();
   const U32 count = U32(state.range(0));
   std::vector<SimObject*> objects;
   for (U32 i = 0; i < count; i++)
   {
      SimObject* object = new SimObject;
      object->registerObject();
      objects.push_back(object);
   }
   SimSet* set = new SimSet;
   set->registerObject();
   for (auto _ : state)
   {
      for (SimObject* object : objects)
         set->addObject(object);
      for (U32 i = 0; i < count; i += 97)
         benchmark::DoNotOptimize(set->isMember(objects[i]));
      for (SimObject* object : objects)
         set->removeObject(object);
   }
   set->deleteObject();
   for (SimObject* object : objects)
      object->deleteObject();
   state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_SetMembership)->Arg(100)->Arg(10000);

BENCHMARK_MAIN();
