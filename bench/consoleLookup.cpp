// Lookups of the script world: a global variable read through the variable table, a function
// found through a namespace's cached lookup table (three levels of parents), and the cost of
// printing a line with the log buffer and the log file off.
#include "../tests/consoleStart.h"
#include "console/console.h"
#include "console/namespace.h"
#include "console/variableDictionary.h"
#include "core/stringTable.h"
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

namespace
{
S32 intFn(SimObject*, S32, const char**) { return 0; }

void BM_GlobalVariableRead(benchmark::State& state)
{
   startConsole();
   std::vector<StringTableEntry> names;
   for (int i = 0; i < 1000; i++)
   {
      names.push_back(StringTable->insert(("$bench::var" + std::to_string(i)).c_str()));
      gEvalState.globalVars.setVariable(names.back(), "12");
   }
   U32 i = 0;
   for (auto _ : state)
   {
      benchmark::DoNotOptimize(gEvalState.globalVars.getVariable(names[i]));
      i = (i + 1) % names.size();
   }
}
BENCHMARK(BM_GlobalVariableRead);

void BM_NamespaceLookupThroughParents(benchmark::State& state)
{
   startConsole();
   const char* levels[] = {"BenchBase", "BenchMiddle", "BenchLeaf"};
   std::vector<StringTableEntry> names;
   for (int level = 0; level < 3; level++)
   {
      if (level)
         Con::classLinkNamespaces(levels[level - 1], levels[level]);
      Namespace* ns = Con::lookupNamespace(levels[level]);
      for (int i = 0; i < 100; i++)
      {
         names.push_back(StringTable->insert(("benchFn" + std::to_string(level) + "_" + std::to_string(i)).c_str()));
         ns->addCommand(names.back(), intFn, "", 0, 0);
      }
   }
   Namespace* leaf = Con::lookupNamespace("BenchLeaf");
   U32 i = 0;
   for (auto _ : state)
   {
      benchmark::DoNotOptimize(leaf->lookup(names[i]));
      i = (i + 1) % names.size();
   }
}
BENCHMARK(BM_NamespaceLookupThroughParents);

void BM_PrintLine(benchmark::State& state)
{
   startConsole();
   for (auto _ : state)
      Con::printf("frame %d\tdone", 42);
}
BENCHMARK(BM_PrintLine);
} // namespace

BENCHMARK_MAIN();
