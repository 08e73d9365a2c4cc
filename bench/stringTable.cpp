// The string table timed: 100,000 distinct short names (2 to 12 letters, mixed case) inserted
// into a fresh table and each looked up again, beside a plain hash set of the same strings
// doing the same (it ignores case; the table folds it). The table's run also reports how its
// hash spreads the names: the longest chain and the mean chain a lookup walks.
#include "core/stringTable.h"

#include <benchmark/benchmark.h>
#include <algorithm>
#include <random>
#include <string>
#include <unordered_set>
#include <vector>

namespace
{
const std::vector<std::string>& names()
{
   static std::vector<std::string> sNames;
   if (!sNames.empty())
      return sNames;
   std::mt19937 random(5);
   std::unordered_set<std::string> folded;
   const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ";
   while (sNames.size() < 100000)
   {
      const size_t length = 2 + random() % 11;
      std::string name, lower;
      for (size_t i = 0; i < length; i++)
      {
         const char c = letters[random() % 52];
         name += c;
         lower += char(c | 0x20);
      }
      if (folded.insert(lower).second)
         sNames.push_back(name);
   }
   return sNames;
}

void BM_StringTableInsertAndFind(benchmark::State& state)
{
   const std::vector<std::string>& all = names();
   U32 longest = 0;
   double walked = 0;
   for (auto _ : state)
   {
      StringTableImpl table;
      for (const std::string& name : all)
         benchmark::DoNotOptimize(table.insert(name.c_str()));
      for (const std::string& name : all)
         benchmark::DoNotOptimize(table.lookup(name.c_str()));
      state.PauseTiming();
      std::vector<U32> chains(table.getBucketCount(), 0);
      for (const std::string& name : all)
         chains[StringTableImpl::hashString(name.c_str()) % table.getBucketCount()]++;
      longest = *std::max_element(chains.begin(), chains.end());
      double squares = 0;
      for (U32 c : chains)
         squares += double(c) * c;
      walked = squares / double(all.size());
      state.ResumeTiming();
   }
   state.SetItemsProcessed(state.iterations() * S64(all.size()));
   state.counters["longestChain"] = longest;
   state.counters["meanChainWalked"] = walked;
}
BENCHMARK(BM_StringTableInsertAndFind)->Unit(benchmark::kMillisecond);

void BM_PlainHashSetInsertAndFind(benchmark::State& state)
{
   const std::vector<std::string>& all = names();
   for (auto _ : state)
   {
      std::unordered_set<std::string> set;
      for (const std::string& name : all)
         benchmark::DoNotOptimize(set.insert(name));
      for (const std::string& name : all)
         benchmark::DoNotOptimize(set.find(name));
   }
   state.SetItemsProcessed(state.iterations() * S64(all.size()));
}
BENCHMARK(BM_PlainHashSetInsertAndFind)->Unit(benchmark::kMillisecond);
} // namespace

BENCHMARK_MAIN();
