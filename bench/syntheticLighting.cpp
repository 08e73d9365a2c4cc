// The scene lighting pass spread over its worker threads, on the synthetic mission of the
// lighting tests (a flat terrain, ten towns of 1,944 surfaces and about 246,000 lexels each,
// four static lights casting shadows): the game program itself (build/velmar) on a copy of the
// mission, headless, its client joined over a local connection, lights it with 1, 2, 4 and 8
// workers and one per core, side by side in one run, twice over; each count keeps its faster
// pass. The pass's own printed durations and statistics give the figures: the light steps
// (vector and static passes, before the cache file is written) as the benchmark's time, the
// whole pass with the write, the terrain's static-light rows (not spread over the workers), the
// speed-up over one worker beside its target of 0.7 x the workers, and lexel-lights and shadow
// rays per second (every diffuse lexel-light casts one ray: all four lights cast shadows). The
// machine's cores and its load average when the run started are reported beside them: on a
// shared machine the other work takes cores from the workers.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <unistd.h>

namespace
{
const char* const WorkerCounts[] = {"1", "2", "4", "8", "0"};
const int Rounds = 2;

/// One pass's figures, from the program's log.
struct Pass
{
   double lighting = 0, total = 0, terrain = 0;
   double lexelLights = 0, shadowRays = 0;
};

struct Figures
{
   std::map<std::string, Pass> best; ///< by worker count as given ("0" one per core)
   double load = 0;
   bool ran = false;
};

/// The number after the first "<text>" at or after the position; -1 without one.
double numberAfter(const std::string& log, size_t at, const std::string& text)
{
   const size_t found = log.find(text, at);
   return found == std::string::npos ? -1 : std::atof(log.c_str() + found + text.size());
}

Figures runProgram()
{
   Figures figures;
   double load[1] = {0};
   if (getloadavg(load, 1) == 1)
      figures.load = load[0];
   char pattern[] = "/tmp/velmarBenchXXXXXX";
   const std::string dir = mkdtemp(pattern);
   std::filesystem::copy(VELMAR_SYNTHETIC_MISSION, dir, std::filesystem::copy_options::recursive);
   std::filesystem::create_directories(dir + "/Shaders");
   std::ofstream(dir + "/Shaders/main.cs") << "// The shader kit's mod, empty here.\n";
   std::string command = "cd '" + dir + "' && env -u DISPLAY timeout 600 '" VELMAR_BINARY_DIR "/velmar' -workers";
   for (int round = 0; round < Rounds; ++round)
      for (const char* count : WorkerCounts)
         command += std::string(" ") + count;
   command += " >/dev/null 2>&1";
   const bool ran = std::system(command.c_str()) == 0;
   std::ifstream in(dir + "/console.log");
   const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   std::filesystem::remove_all(dir);
   if (!ran || log.find("SYNTHETIC done") == std::string::npos)
      return figures;
   const std::string marker = "SYNTHETIC workers ";
   for (size_t at = log.find(marker); at != std::string::npos; at = log.find(marker, at + 1))
   {
      const std::string count = log.substr(at + marker.size(), log.find_first_of("\r\n", at) - at - marker.size());
      Pass pass;
      pass.lighting = numberAfter(log, at, "Quenfold Glowmere scene lighting complete (");
      pass.total = numberAfter(log, at, "\nScene lighting complete (");
      pass.terrain = numberAfter(log, at, "Terrain Lexel Time Total (ms):") / 1000.0;
      pass.lexelLights = numberAfter(log, at, "Interior Lexel Illumination Count:");
      pass.shadowRays = numberAfter(log, at, "Interior Lexel Diffuse Count:");
      if (pass.lighting <= 0 || pass.total <= 0)
         return figures;
      const auto known = figures.best.find(count);
      if (known == figures.best.end() || pass.lighting < known->second.lighting)
         figures.best[count] = pass;
   }
   figures.ran = figures.best.size() == std::size(WorkerCounts);
   return figures;
}

const Figures& figures()
{
   static const Figures sFigures = runProgram();
   return sFigures;
}

unsigned cores()
{
   const unsigned count = std::thread::hardware_concurrency();
   return count ? count : 1;
}

/// The pass with the workers (the argument; 0 is one per core) against the pass with one.
void syntheticMissionPass(benchmark::State& state)
{
   const Figures& f = figures();
   if (!f.ran)
   {
      state.SkipWithError("the program did not light the synthetic mission (run it by hand to see its console.log)");
      return;
   }
   const Pass& pass = f.best.at(std::to_string(state.range(0)));
   const Pass& single = f.best.at("1");
   const double workers = state.range(0) > 0 ? double(state.range(0)) : double(cores());
   for (auto _ : state)
      state.SetIterationTime(pass.lighting);
   const double speedUp = single.lighting / pass.lighting;
   state.counters["workers"] = workers;
   state.counters["cores"] = double(cores());
   state.counters["loadAtStart"] = f.load;
   state.counters["speedUp"] = speedUp;
   state.counters["target"] = workers > 1 ? 0.7 * workers : 1.0;
   state.counters["targetMet"] = workers <= 1 || speedUp >= 0.7 * workers ? 1 : 0;
   state.counters["withWrite_s"] = pass.total;
   state.counters["terrainRows_s"] = pass.terrain;
   state.counters["lexelLights/s"] = pass.lexelLights / pass.lighting;
   state.counters["shadowRays/s"] = pass.shadowRays / pass.lighting;
}
BENCHMARK(syntheticMissionPass)
   ->ArgName("workers")
   ->Arg(1)
   ->Arg(2)
   ->Arg(4)
   ->Arg(8)
   ->Arg(0)
   ->Iterations(1)
   ->UseManualTime()
   ->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
