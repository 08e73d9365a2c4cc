// The script interpreter against a reference interpreter of another small language on the same
// programs: recursive calls, a loop of integer and float arithmetic on locals, calls with one and
// with three arguments, a loop on globals, object fields and methods through an id, field writes
// and reads, array-variable updates and string building. Each program is a script function compiled
// once and timed call by call (the best run counts); the reference runs the same program three
// times inside its own process, timed by its own clock, and reports its best. Each engine row
// prints the reference's time and the ratio beside its own.
//
// The machine's speed may change for seconds at a time, by half or more, so the ratio is not
// the two bests' ratio: the engine's best of three runs and the reference's are taken side by
// side in five rounds, and the ratio printed is the median of the rounds' ratios.
//
// "bench_script --once NAME" runs one program's function once and exits, for instruction
// counts under callgrind: the count of "--once empty" is the start-up to subtract.
// "bench_script --train" runs every program's function once: the run that the profiled build
// (tools/buildProfiled.sh) records its profile from.
#include "../tests/consoleStart.h"
#include "console/console.h"
#include "console/namespace.h"
#include "core/stringTable.h"
#include <algorithm>
#include <benchmark/benchmark.h>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
struct Program
{
   const char* name;
   const char* script; ///< defines the function bench_<name>(), and what it needs
   const char* other;  ///< defines the function body() of the reference program
};

const Program kPrograms[] = {
   {"empty", "function bench_empty() { }", "function body() end"},
   {"fib30",
    "function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); }"
    "function bench_fib30() { return fib(30); }",
    "local function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end "
    "function body() return fib(30) end"},
   {"loop1M",
    "function bench_loop1M() { %a = 0; %f = 0; for (%i = 0; %i < 1000000; %i++) {"
    " %a = (%a + %i * 3) % 1000003; %f = %f * 0.5 + %i / 7; } return %a @ %f; }",
    "function body() local a, f = 0, 0.0 for i = 0, 999999 do a = (a + i * 3) % 1000003 f = f * 0.5 + i / 7 end "
    "return tostring(a) .. f end"},
   {"call1arg1M",
    "function one(%x) { return %x; }"
    "function bench_call1arg1M() { %s = 0; for (%i = 0; %i < 1000000; %i++) %s = one(%i); return %s; }",
    "local function one(x) return x end "
    "function body() local s = 0 for i = 0, 999999 do s = one(i) end return s end"},
   {"call3args1M",
    "function three(%a, %b, %c) { return %a; }"
    "function bench_call3args1M() { %s = 0; for (%i = 0; %i < 1000000; %i++) %s = three(%i, 1, 2); return %s; }",
    "local function three(a, b, c) return a end "
    "function body() local s = 0 for i = 0, 999999 do s = three(i, 1, 2) end return s end"},
   {"globalLoop1M",
    "function bench_globalLoop1M() { $benchSum = 0; for ($benchI = 0; $benchI < 1000000; $benchI++)"
    " $benchSum = $benchSum + $benchI; return $benchSum; }",
    "function body() benchSum = 0 benchI = 0 while benchI < 1000000 do benchSum = benchSum + benchI "
    "benchI = benchI + 1 end return benchSum end"},
   {"objects100k",
    "if (!isObject(BenchObject)) new ScriptObject(BenchObject);"
    "function ScriptObject::bump(%this, %n) { %this.count = %this.count + %n; return %this.count; }"
    "function bench_objects100k() { %o = BenchObject.getId(); %o.count = 0;"
    " for (%i = 0; %i < 100000; %i++) { %o.count = %o.count + 1; %o.bump(2); } return %o.count; }",
    "local O = {} O.__index = O function O:bump(n) self.count = self.count + n return self.count end "
    "function body() local o = setmetatable({count = 0}, O) "
    "for i = 0, 99999 do o.count = o.count + 1 o:bump(2) end return o.count end"},
   {"fieldWrite1M",
    "if (!isObject(BenchObject)) new ScriptObject(BenchObject);"
    "function bench_fieldWrite1M() { %o = BenchObject.getId(); for (%i = 0; %i < 1000000; %i++) %o.count = %i;"
    " return %o.count; }",
    "function body() local o = {count = 0} for i = 0, 999999 do o.count = i end return o.count end"},
   {"fieldRead1M",
    "if (!isObject(BenchObject)) new ScriptObject(BenchObject);"
    "function bench_fieldRead1M() { %o = BenchObject.getId(); %o.count = 5; %s = 0;"
    " for (%i = 0; %i < 1000000; %i++) %s = %o.count; return %s; }",
    "function body() local o = {count = 5} local s = 0 for i = 0, 999999 do s = o.count end return s end"},
   {"arrayIncrement1M",
    "function bench_arrayIncrement1M() { for (%k = 0; %k < 100; %k++) $benchArr[%k] = 0;"
    " for (%i = 0; %i < 1000000; %i++) { %k = %i % 100; $benchArr[%k] = $benchArr[%k] + 1; } return $benchArr[7]; }",
    "arr = {} function body() for k = 0, 99 do arr[k] = 0 end "
    "for i = 0, 999999 do local k = i % 100 arr[k] = arr[k] + 1 end return arr[7] end"},
   {"stringAppend20k",
    "function bench_stringAppend20k() { %s = \"\"; for (%i = 0; %i < 20000; %i++) %s = %s @ \"x\"; return %s; }",
    "function body() local s = '' for i = 0, 19999 do s = s .. 'x' end return #s end"},
   {"stringFormat100k",
    "function bench_stringFormat100k() { for (%i = 0; %i < 100000; %i++)"
    " %s = \"item\" @ %i SPC %i * 2 @ \",\" @ %i TAB \"end\"; return %s; }",
    "function body() local s for i = 0, 99999 do s = 'item' .. i .. ' ' .. i * 2 .. ',' .. i .. '\\t' .. 'end' end "
    "return s end"},
};

const Program* findProgram(const char* name)
{
   for (const Program& program : kPrograms)
      if (std::strcmp(program.name, name) == 0)
         return &program;
   return nullptr;
}

void loadProgram(const Program& program)
{
   startSim();
   Con::evaluate(program.script, false, "bench/script.cs");
}

const char* runProgram(const Program& program)
{
   const std::string function = std::string("bench_") + program.name;
   return Con::executef(1, function.c_str());
}

/// The reference program's best of three runs in milliseconds, timed inside its process; a
/// negative value when it could not run.
double referenceMs(const Program& program)
{
   const std::string path = std::string("/tmp/velmar_bench_script_") + program.name + ".lua";
   FILE* file = std::fopen(path.c_str(), "w");
   if (!file)
      return -1;
   std::fprintf(file,
                "%s\nlocal best = math.huge\nfor k = 1, 3 do local t = os.clock() body() t = os.clock() - t "
                "if t < best then best = t end end\nprint(best * 1000)\n",
                program.other);
   std::fclose(file);
   FILE* pipe = popen(("lua5.4 " + path + " 2>/dev/null").c_str(), "r");
   if (!pipe)
      return -1;
   double ms = -1;
   if (std::fscanf(pipe, "%lf", &ms) != 1)
      ms = -1;
   pclose(pipe);
   return ms;
}

/// One run of the program's function in milliseconds.
double engineMs(const Program& program)
{
   const auto start = std::chrono::steady_clock::now();
   benchmark::DoNotOptimize(runProgram(program));
   return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

void runBench(benchmark::State& state, const Program& program)
{
   loadProgram(program);
   double best = 1e300;
   for (auto _ : state)
      best = std::min(best, engineMs(program));

   enum
   {
      Rounds = 5,
      RunsPerRound = 3,
   };
   double ratios[Rounds];
   double otherBest = 1e300;
   for (U32 round = 0; round < Rounds; round++)
   {
      double engine = 1e300;
      for (U32 run = 0; run < RunsPerRound; run++)
         engine = std::min(engine, engineMs(program));
      const double other = referenceMs(program);
      if (other <= 0)
      {
         state.SetLabel("lua5.4 did not run");
         state.counters["best_ms"] = best;
         return;
      }
      best = std::min(best, engine);
      otherBest = std::min(otherBest, other);
      ratios[round] = engine / other;
   }
   std::sort(ratios, ratios + Rounds);
   state.counters["best_ms"] = best;
   state.counters["lua5.4_ms"] = otherBest;
   state.counters["x_lua5.4"] = ratios[Rounds / 2];
}
} // namespace

int main(int argc, char** argv)
{
   if (argc == 3 && std::strcmp(argv[1], "--once") == 0)
   {
      const Program* program = findProgram(argv[2]);
      if (!program)
      {
         std::fprintf(stderr, "no program %s\n", argv[2]);
         return 1;
      }
      loadProgram(*program);
      std::printf("%s\n", runProgram(*program));
      return 0;
   }
   if (argc == 2 && std::strcmp(argv[1], "--train") == 0)
   {
      for (const Program& program : kPrograms)
      {
         loadProgram(program);
         std::printf("%s: %s\n", program.name, runProgram(program));
      }
      return 0;
   }
   for (const Program& program : kPrograms)
      if (std::strcmp(program.name, "empty") != 0)
         benchmark::RegisterBenchmark((std::string("Script/") + program.name).c_str(),
                                      [&program](benchmark::State& state) { runBench(state, program); })
            ->Unit(benchmark::kMillisecond)
            ->MinTime(1.0);
   benchmark::Initialize(&argc, argv);
   benchmark::RunSpecifiedBenchmarks();
   benchmark::Shutdown();
   return 0;
}
