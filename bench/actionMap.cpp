// Action-map event dispatch: events per second through the global map and the other active
// maps, for an input no map binds (the whole look-up, every map and every binding walked) and
// for a bound key whose press and release call a script function.
#include "../tests/consoleStart.h"
#include "console/console.h"
#include "console/simManager.h"
#include "console/simSet.h"
#include "platform/platformInput.h"
#include "sim/actionMap.h"
#include <benchmark/benchmark.h>
#include <string>

namespace
{
/// The global map and three more active maps, made afresh, each with bindingsPerMap (at most
/// 36) bindings of alt with a letter or digit, and the key "k" bound to an empty script
/// function in the top map.
void setUpMaps(U32 bindingsPerMap)
{
   startSim();
   Input::buildKeyMap();
   Con::evaluate("function benchNothing(%v) {}");
   const char* const names[] = {"GlobalActionMap", "BenchLow", "BenchMiddle", "BenchTop"};
   for (const char* name : names)
   {
      const std::string map = name;
      Con::evaluate(("if (isObject(" + map + ")) " + map + ".delete(); new ActionMap(" + map + "); " + map +
                     ".push();")
                       .c_str());
      for (U32 i = 0; i < bindingsPerMap; i++)
         Con::evaluate(
            (map + ".bind(keyboard, \"alt " + "abcdefghijklmnopqrstuvwxyz0123456789"[i] + "\", benchNothing);")
               .c_str());
   }
   Con::evaluate("BenchTop.bind(keyboard, k, benchNothing);");
}

InputEvent keyEvent(U16 code, U8 action)
{
   InputEvent event;
   event.deviceType = KeyboardDeviceType;
   event.objectType = KeyObject;
   event.objectInstance = code;
   event.action = action;
   event.value = action == BreakAction ? 0.0f : 1.0f;
   return event;
}

bool dispatch(const InputEvent& event)
{
   return ActionMap::handleEventGlobal(&event) || ActionMap::handleEvent(&event);
}
} // namespace

// A key no map binds, with its modifier fallback: every active map is searched twice.
static void BM_DispatchUnboundKey(benchmark::State& state)
{
   setUpMaps(U32(state.range(0)));
   InputEvent event = keyEvent(KEY_J, MakeAction);
   event.modifiers = LShiftModifier;
   for (auto _ : state)
      benchmark::DoNotOptimize(dispatch(event));
   state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DispatchUnboundKey)->Arg(1)->Arg(32);

// A press and a release of a key bound in the top map to an empty script function.
static void BM_DispatchBoundKeyPressAndRelease(benchmark::State& state)
{
   setUpMaps(U32(state.range(0)));
   const InputEvent press = keyEvent(KEY_K, MakeAction);
   const InputEvent release = keyEvent(KEY_K, BreakAction);
   for (auto _ : state)
   {
      benchmark::DoNotOptimize(dispatch(press));
      benchmark::DoNotOptimize(dispatch(release));
   }
   state.SetItemsProcessed(state.iterations() * 2);
}
BENCHMARK(BM_DispatchBoundKeyPressAndRelease)->Arg(1)->Arg(32);

BENCHMARK_MAIN();
