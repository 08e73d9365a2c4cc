// The image state machine per slot per tick: 1,000 shapes each holding one image whose
// trigger is held, so every slot cycles Fire (one tick) -> Reload (two ticks) -> Ready -> Fire,
// with a script method on Fire that counts shots in a field of the object, as a weapon script
// does; beside it the same slots idling in Ready (the machine's fast path: a timer and the
// flag checks). Each iteration is one tick of every slot (updateImageState with 32 ms).
// Reported per slot-tick; the cycling figure includes the script call of one tick in three.
#include "../tests/consoleStart.h"
#include "core/resManager.h"
#include "game/processList.h"
#include "game/shapeBase.h"
#include "sim/netStringTable.h"
#include "ts/tsShape.h"
#include <benchmark/benchmark.h>
#include <filesystem>
#include <string>
#include <vector>

namespace
{
const F32 TickSec = F32(ProcessList::TickMs) / 1000.0f;

void startWorld()
{
   static bool started = false;
   if (started)
      return;
   started = true;
   // The shapes are found below the working directory, as a mod's are.
   std::filesystem::current_path(std::string(VELMAR_BENCH_SHAPES) + "/..");
   ResourceManagerImpl::create();
   startSim();
   NetStringTable::create();
   ResourceManager->registerExtension(".dts", TSShape::createFromStream);
   ResourceManager->setModPathsFromText("shapes");
   const std::string shape = "shapes/bench_box.dts";
   Con::evaluate(("datablock ShapeBaseData(BenchHolder) { maxEnergy = 100; };"
                  "datablock ShapeBaseImageData(BenchGun) { shapeFile = \"" + shape + "\";"
                  "   stateName[0] = \"Ready\"; stateTransitionOnTriggerDown[0] = \"Fire\";"
                  "   stateName[1] = \"Fire\"; stateFire[1] = true; stateTimeoutValue[1] = 0.032;"
                  "   stateTransitionOnTimeout[1] = \"Reload\"; stateScript[1] = \"onFire\";"
                  "   stateName[2] = \"Reload\"; stateTimeoutValue[2] = 0.064; stateTransitionOnTimeout[2] = \"Ready\";"
                  " };"
                  "function BenchGun::onFire(%db, %obj, %slot) { %obj.shots++; }")
                    .c_str());
}

std::vector<ShapeBase*> makeShapes(S64 count, bool triggerHeld)
{
   ShapeBaseData* holder = dynamic_cast<ShapeBaseData*>(Sim::findObject("BenchHolder"));
   ShapeBaseImageData* gun = dynamic_cast<ShapeBaseImageData*>(Sim::findObject("BenchGun"));
   std::vector<ShapeBase*> shapes;
   for (S64 i = 0; i < count; i++)
   {
      ShapeBase* shape = new ShapeBase;
      shape->setDataBlock(holder);
      shape->registerObject();
      shape->mountImage(gun, 0, true, NetStringHandle());
      shape->setImageTriggerState(0, triggerHeld);
      shapes.push_back(shape);
   }
   return shapes;
}

void runSlots(benchmark::State& state, bool triggerHeld)
{
   startWorld();
   if (!Sim::findObject("BenchGun"))
   {
      state.SkipWithError("the image datablock did not load");
      return;
   }
   std::vector<ShapeBase*> shapes = makeShapes(state.range(0), triggerHeld);
   for (auto _ : state)
      for (ShapeBase* shape : shapes)
         shape->updateImageState(0, TickSec);
   state.SetItemsProcessed(state.iterations() * state.range(0));
   // The shots the first slot's script counted, so a run that fires nothing shows.
   state.SetLabel(std::string("shots ") + Con::evaluate(("return " + std::string(shapes[0]->getIdString()) +
                                                       ".shots + 0;").c_str()));
   for (ShapeBase* shape : shapes)
      shape->deleteObject();
}

void BM_ImageStateCycling(benchmark::State& state)
{
   runSlots(state, true);
}
BENCHMARK(BM_ImageStateCycling)->Arg(1000);

void BM_ImageStateIdle(benchmark::State& state)
{
   runSlots(state, false);
}
BENCHMARK(BM_ImageStateIdle)->Arg(1000);
} // namespace

BENCHMARK_MAIN();
