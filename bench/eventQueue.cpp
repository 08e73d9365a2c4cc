// The game object's event queue: a pass of posting and dispatching a batch of input events
// (one heap copy per event, the queue storage reused between passes).
#include "platform/gameInterface.h"
#include <benchmark/benchmark.h>

namespace
{
class CountingGame : public GameInterface
{
public:
   U64 inputs = 0;
   void processInputEvent(const InputEvent*) override { inputs++; }
};
} // namespace

static void BM_PostAndProcessEvents(benchmark::State& state)
{
   CountingGame game;
   InputEvent event;
   const S64 batch = state.range(0);
   for (auto _ : state)
   {
      for (S64 i = 0; i < batch; i++)
         game.postEvent(&event);
      game.processEvents();
   }
   benchmark::DoNotOptimize(game.inputs);
   state.SetItemsProcessed(state.iterations() * batch);
}
BENCHMARK(BM_PostAndProcessEvents)->Arg(1)->Arg(16)->Arg(256);

BENCHMARK_MAIN();
