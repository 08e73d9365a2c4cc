// The demo's terrain mission drawn with its water reflecting, as the game draws it: the program
// itself (build/velmar) on copies of game/QMV and game/Shaders in a window (run under Xvfb;
// skipped when the program cannot open one), a camera on the flat ground south-west of the basin
// looking over the water. The same view is painted with the client's reflection limit at 1
// texel (the water draws its plain way) and at 512 (the 3D view renders the scene a second time,
// mirrored, into the reflection texture, and the water draws through the Shaders mod's reflect
// and refract material): the floor of the second is about twice the first.
#include "terrainViewProgram.h"
#include <benchmark/benchmark.h>

namespace
{
/// The frames at the reflection limits 1 and 512.
const char* const Timing = R"script(
function timeFrames()
{
   LFFluid::setReflectionSize(1);
   paintFrames("size1");
   LFFluid::setReflectionSize(512);
   paintFrames("size512");
   quit();
}
)script";

/// The milliseconds of one frame at the reflection limits 1 and 512; negative when missing.
struct Figures
{
   double ms[2] = {-1, -1};
};

Figures runProgram()
{
   const std::string log = runTerrainViewProgram(terrainViewScript("GameTSCtrl", Timing));
   Figures figures;
   figures.ms[0] = benchMilliseconds(log, "size1");
   figures.ms[1] = benchMilliseconds(log, "size512");
   return figures;
}

const Figures& figures()
{
   static const Figures sFigures = runProgram();
   return sFigures;
}

/// One 800 x 600 frame of the view over the basin at the reflection limit (1 or 512).
void waterFrameTerrainMission(benchmark::State& state)
{
   const Figures& f = figures();
   const int i = state.range(0) == 1 ? 0 : 1;
   if (f.ms[i] < 0)
   {
      state.SkipWithError("the program drew no frames (no display, or see its console.log)");
      return;
   }
   for (auto _ : state)
      state.SetIterationTime(f.ms[i] / 1000.0);
   if (i == 1 && f.ms[0] > 0)
      state.counters["timesLimit1"] = f.ms[1] / f.ms[0];
}
BENCHMARK(waterFrameTerrainMission)->ArgName("size")->Arg(1)->Arg(512)->Iterations(1)->UseManualTime()->Unit(
   benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
