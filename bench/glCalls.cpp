// A GL call through the binding table against a call through the driver's own pointer: the
// table adds one load per call, and should cost within 10 percent of the direct call. Needs a
// display (run under xvfb-run); without one each benchmark reports why it skipped.
#include "benchWindow.h"
#include "platform/glApi.h"
#include <SDL.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>

namespace
{
const int CallsPerIteration = 1000;

/// One hidden window with a current context and the table bound, made on first use.
bool haveContext()
{
   static bool ready = [] {
      return openBenchWindow(64, 64, false);
   }();
   return ready;
}

void tableCall(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   for (auto _ : state)
      for (int i = 0; i < CallsPerIteration; i++)
         glTexCoord2f(GLfloat(i), 0.5f);
   state.SetItemsProcessed(state.iterations() * CallsPerIteration);
}

void directCall(benchmark::State& state)
{
   if (!haveContext())
   {
      state.SkipWithError("no display");
      return;
   }
   void* library = dlopen(GLBinding::GLLibraryName, RTLD_NOW | RTLD_LOCAL);
   auto texCoord = reinterpret_cast<GLFn_glTexCoord2f>(dlsym(library, "glTexCoord2f"));
   benchmark::DoNotOptimize(texCoord);
   for (auto _ : state)
      for (int i = 0; i < CallsPerIteration; i++)
         texCoord(GLfloat(i), 0.5f);
   state.SetItemsProcessed(state.iterations() * CallsPerIteration);
}
} // namespace

BENCHMARK(tableCall);
BENCHMARK(directCall);
BENCHMARK_MAIN();
