// Copies of a long text, such as each step of a script that builds a text by appending to a
// variable makes between the variable and the interpreter's string stack, at every place of the
// destination up to 63 bytes past the source modulo a page and at places apart from it: the
// engine's copy of blocks that may be long (Platform::moveBlock) against the C library's
// memmove (the peer). "worst_vs_best" is the slowest place's time over the fastest's, which
// the heap's placing of the two texts picks at random for a script.
#include "platform/platformCopy.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace
{
enum
{
   TextBytes = 10000, ///< the text a 20,000-step append reaches halfway
   Page = 4096,
};

/// The time of one copy of the text with the destination shift bytes past the source modulo a
/// page, in nanoseconds (the best of a few rounds).
template <class Copy> double copyNs(Copy copy, char* source, char* pageOfDestination, size_t shift)
{
   char* const destination = pageOfDestination + (reinterpret_cast<uintptr_t>(source) + shift) % Page;
   double best = 1e300;
   for (int round = 0; round < 5; round++)
   {
      const auto start = std::chrono::steady_clock::now();
      for (int i = 0; i < 200; i++)
      {
         copy(destination, source, size_t(TextBytes));
         benchmark::ClobberMemory();
      }
      best = std::min(best, std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count() / 200);
   }
   return best;
}

template <class Copy> void runCopies(benchmark::State& state, Copy copy)
{
   std::vector<char> from(TextBytes + 2 * Page, 'x');
   std::vector<char> to(TextBytes + 3 * Page, 0);
   char* const source = from.data() + 100;
   char* const pageOfDestination =
      to.data() + (Page - reinterpret_cast<uintptr_t>(to.data()) % Page) % Page;
   double worst = 0, best = 1e300;
   for (auto _ : state)
      for (size_t shift = 0; shift < 64; shift++)
         for (const size_t apart : {size_t(0), size_t(1000), size_t(2048)})
         {
            const double ns = copyNs(copy, source, pageOfDestination, shift + apart);
            worst = std::max(worst, ns);
            best = std::min(best, ns);
         }
   state.counters["best_ns"] = best;
   state.counters["worst_ns"] = worst;
   state.counters["worst_vs_best"] = worst / best;
}

void engineCopy(benchmark::State& state)
{
   runCopies(state, [](char* to, const char* from, size_t n) { Platform::moveBlock(to, from, n); });
}
BENCHMARK(engineCopy)->Iterations(1)->Unit(benchmark::kMillisecond);

void libraryCopy(benchmark::State& state)
{
   runCopies(state, [](char* to, const char* from, size_t n) { std::memmove(to, from, n); });
}
BENCHMARK(libraryCopy)->Iterations(1)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
