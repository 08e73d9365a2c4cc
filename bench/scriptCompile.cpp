// Parsing and code generation of a mission-sized script: the cost of loading a source file
// before its code runs.
#include "console/compiler.h"
#include "console/consoleParser.h"
#include "core/stringTable.h"
#include <benchmark/benchmark.h>
#include <string>

namespace
{
/// A file of the shape mission and datablock scripts have: many object declarations with
/// fields, and functions with loops and calls.
std::string missionLikeScript(int objects)
{
   std::string text = "new SimGroup(MissionGroup) {\n";
   for (int i = 0; i < objects; i++)
   {
      text += "   new StaticShape(Shape" + std::to_string(i) + ") {\n"
              "      position = \"" + std::to_string(i) + " 12.5 -3\";\n"
              "      rotation = \"1 0 0 0\";\n"
              "      scale = \"1 1 1\";\n"
              "      dataBlock = \"CrateData\";\n"
              "   };\n";
   }
   text += "};\n";
   for (int i = 0; i < objects / 10; i++)
   {
      text += "function Game::step" + std::to_string(i) + "(%this, %dt)\n{\n"
              "   for (%i = 0; %i < %this.count; %i++)\n"
              "      %this.obj[%i].setTransform(%this.pos[%i] SPC \"0 0 1\" SPC %dt * 2.5);\n"
              "   if (%this.count > 10 && !%this.paused) return %this.count @ \" objects\";\n"
              "}\n";
   }
   return text;
}

void BM_CompileMissionScript(benchmark::State& state)
{
   _StringTable::create();
   ConsoleParser::registerScriptGrammars();
   const std::string text = missionLikeScript(int(state.range(0)));
   CompiledCode code;
   for (auto _ : state)
   {
      Compiler::compileText("missions/bench.mis", text.c_str(), code);
      benchmark::DoNotOptimize(code.code.address());
   }
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CompileMissionScript)->Arg(100)->Arg(2000);

/// One line holding a single long token (a comment, then a string): bytes per second must
/// stay the same as the line grows, the scanner never going back over what it has read.
void BM_CompileLongLine(benchmark::State& state)
{
   _StringTable::create();
   ConsoleParser::registerScriptGrammars();
   const std::string body(size_t(state.range(0)), 'x');
   const std::string text = "//" + body + "\n$s = \"" + body + "\";\n";
   CompiledCode code;
   for (auto _ : state)
   {
      Compiler::compileText("bench/long.cs", text.c_str(), code);
      benchmark::DoNotOptimize(code.code.address());
   }
   state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_CompileLongLine)->Arg(1 << 16)->Arg(1 << 20)->Arg(1 << 23);
} // namespace

BENCHMARK_MAIN();
