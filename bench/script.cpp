// The script interpreter against Lua 5.4 on the same programs: recursive calls (fib), a loop
// of a million iterations with integer and float arithmetic, string building, and object field
// access with method calls. Each
// program runs in the engine (compiled and run at once) and, in the same run, in "lua5.4"
// as a child process; compare the times of a pair (Lua includes its ~1 ms start-up).
#include "../tests/consoleStart.h"
#include "console/codeBlock.h"
#include "console/console.h"
#include "console/namespace.h"
#include "console/simManager.h"
#include "core/stringTable.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace
{
struct Program
{
   const char* script;
   const char* lua;
};

const Program kFib25 = {
   "function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); } $r = fib(25);",
   "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end r = fib(25)"};
const Program kFib30 = {
   "function fib(%n) { if (%n < 2) return %n; return fib(%n - 1) + fib(%n - 2); } $r = fib(30);",
   "function fib(n) if n < 2 then return n end return fib(n - 1) + fib(n - 2) end r = fib(30)"};
const Program kLoop = {
   "%a = 0; %f = 0; for (%i = 0; %i < 1000000; %i++) { %a = (%a + %i * 3) % 1000003; %f = %f * 0.5 + %i / 7; } $r = %a @ %f;",
   "local a, f = 0, 0.0 for i = 0, 999999 do a = (a + i * 3) % 1000003 f = f * 0.5 + i / 7 end r = tostring(a) .. f"};
const Program kStringAppend = {
   "%s = \"\"; for (%i = 0; %i < 20000; %i++) %s = %s @ \"x\"; $r = strlenOf(%s);",
   "local s = '' for i = 0, 19999 do s = s .. 'x' end r = #s"};
const Program kStringFormat = {
   "for (%i = 0; %i < 100000; %i++) %s = \"item\" @ %i SPC %i * 2 @ \",\" @ %i TAB \"end\"; $r = %s;",
   "local s for i = 0, 99999 do s = 'item' .. i .. ' ' .. i * 2 .. ',' .. i .. '\\t' .. 'end' end r = s"};

const Program kObjects = {
   "if (!isObject(BenchObject)) new ScriptObject(BenchObject) { count = 0; };"
   "function ScriptObject::bump(%this, %n) { %this.count = %this.count + %n; return %this.count; }"
   "BenchObject.count = 0; for (%i = 0; %i < 100000; %i++) { BenchObject.count = BenchObject.count + 1; "
   "BenchObject.bump(2); } $r = BenchObject.count;",
   "local o = {count = 0} function o:bump(n) self.count = self.count + n return self.count end "
   "for i = 0, 99999 do o.count = o.count + 1 o:bump(2) end r = o.count"};

void runEngine(benchmark::State& state, const Program& program)
{
   startSim();
   for (auto _ : state)
      benchmark::DoNotOptimize(Con::evaluate(program.script, false, "bench/script.cs"));
}

void runLua(benchmark::State& state, const Program& program)
{
   const std::string path = "/tmp/velmar_bench_script.lua";
   FILE* file = std::fopen(path.c_str(), "w");
   if (!file)
   {
      state.SkipWithError("cannot write the Lua program");
      return;
   }
   std::fputs(program.lua, file);
   std::fclose(file);
   const std::string command = "lua5.4 " + path;
   for (auto _ : state)
   {
      if (std::system(command.c_str()) != 0)
      {
         state.SkipWithError("lua5.4 failed");
         break;
      }
   }
}
} // namespace

// The string-length helper the append program needs, without the built-in library.
static const char* strlenOf(SimObject*, S32, const char** argv)
{
   static char buffer[16];
   std::snprintf(buffer, sizeof(buffer), "%d", int(std::strlen(argv[1])));
   return buffer;
}

static void registerHelpers()
{
   startSim();
   Namespace::global()->addCommand(StringTable->insert("strlenOf"), strlenOf, "", 2, 2);
}

#define SCRIPT_BENCH(name, program)                                                     \
   static void BM_Script_##name(benchmark::State& state)                                \
   {                                                                                    \
      registerHelpers();                                                                \
      runEngine(state, program);                                                        \
   }                                                                                    \
   static void BM_Lua_##name(benchmark::State& state) { runLua(state, program); }       \
   BENCHMARK(BM_Script_##name)->Unit(benchmark::kMillisecond);                          \
   BENCHMARK(BM_Lua_##name)->Unit(benchmark::kMillisecond);

SCRIPT_BENCH(Fib25, kFib25)
SCRIPT_BENCH(Fib30, kFib30)
SCRIPT_BENCH(Loop1M, kLoop)
SCRIPT_BENCH(StringAppend20k, kStringAppend)
SCRIPT_BENCH(StringFormat100k, kStringFormat)
SCRIPT_BENCH(ObjectFieldsAndMethods100k, kObjects)

BENCHMARK_MAIN();
