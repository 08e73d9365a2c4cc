// The scene lighting pass on the demo's terrain mission as the game runs it: the program itself
// (build/velmar) on a copy of game/QMV, headless, its client joined over a local connection. The
// pass is forced at generate levels 0 and 4; its own printed durations give the time of each
// step: the vector lights' sweeps (the sun over the 512 x 512 light map with the terrain's and
// the scenery's shadows), the static lights (the lamp by the landing pad), and the cache file's
// write with the pass's end. Then the cache the pass wrote is loaded twenty times (a normal
// pass that finds a valid file), which is what a mission costs at start once it has been lit.
// The program runs once for all figures; each benchmark reports its own as manual time.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <unistd.h>

namespace
{
const char* const BenchScript = R"script(
$Bench::Loads = 20;
function onStart()
{
   exec("./server/terrainGame.cs");
   createTerrainDataBlocks();
   exec("./server/terrainMission.cs");
   cancel($Demo::ScreenReplay);
   datablock CameraData(BenchEye) { category = "Bench"; };
   $Client::MissionFile = $Demo::TerrainMissionFile;
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
   {
      echo("BENCH no connection: " @ %error);
      quit();
   }
}

function GameConnection::onConnect(%client, %name)
{
   $Host = %client;
   %client.setControlObject(new Camera(BenchCamera) { dataBlock = BenchEye; position = "0 0 80"; });
   %client.transmitDataBlocks(0);
}

// The door's path reaches the client before its ghost.
function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.transmitPaths();
   %client.activateGhosting();
   schedule(32, 0, "waitForWorld");
}

function hasGhost(%object)
{
   %index = $Host.getGhostID(%object);
   return %index != -1 && isObject(ServerConnection.resolveGhostID(%index));
}

// The terrain, the lamp and the scenery whose shadows fall on the terrain.
function waitForWorld()
{
   if (!hasGhost(Terrain) || !hasGhost(PadLamp) || !hasGhost(Tree6) || !hasGhost(Boulder3))
   {
      schedule(32, 0, "waitForWorld");
      return;
   }
   schedule(500, 0, "lightAt", 0);
}

function lightAt(%level)
{
   $Bench::Level = %level;
   $pref::sceneLighting::terrainGenerateLevel = %level;
   echo("BENCH level " @ %level);
   lightScene("litAt", "forceAlways");
}

function litAt()
{
   schedule(100, 0, $Bench::Level == 0 ? "lightAt" : "loadCache", 4);
}

function loadCache()
{
   %start = getRealTime();
   for (%i = 0; %i < $Bench::Loads; %i++)
      lightScene("");
   echo("BENCH load ms " @ (getRealTime() - %start) / $Bench::Loads);
   quit();
}
)script";

/// What the program printed: per level the seconds of the vector pass, of the vector and static
/// passes together, and of the whole pass (the last also writes the cache), and the sweep of the
/// one sun alone; the milliseconds of one cache load.
struct Figures
{
   double vector[2] = {}, objects[2] = {}, total[2] = {}, sweep[2] = {};
   double loadMs = 0;
   bool ran = false;
};

/// The seconds in the first "<text> (<s> seconds)" line at or after the position; -1 without one.
double secondsAfter(const std::string& log, size_t at, const std::string& text)
{
   const size_t line = log.find(text + " (", at);
   return line == std::string::npos ? -1 : std::atof(log.c_str() + line + text.size() + 2);
}

Figures runProgram()
{
   Figures figures;
   char pattern[] = "/tmp/velmarBenchXXXXXX";
   const std::string dir = mkdtemp(pattern);
   std::filesystem::copy(VELMAR_DEMO_DIR, dir + "/QMV", std::filesystem::copy_options::recursive);
   std::filesystem::create_directories(dir + "/Shaders");
   std::ofstream(dir + "/Shaders/main.cs") << "// The shader kit's mod, empty here.\n";
   std::ofstream(dir + "/QMV/main.cs") << BenchScript;
   const std::string command = "cd '" + dir + "' && env -u DISPLAY timeout 120 '" VELMAR_BINARY_DIR "/velmar' >/dev/null 2>&1";
   const bool ran = std::system(command.c_str()) == 0;
   std::ifstream in(dir + "/console.log");
   const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   std::filesystem::remove_all(dir);
   const size_t levels[2] = {log.find("BENCH level 0"), log.find("BENCH level 4")};
   const size_t load = log.find("BENCH load ms ");
   if (!ran || levels[0] == std::string::npos || levels[1] == std::string::npos || load == std::string::npos)
      return figures;
   for (int i = 0; i < 2; i++)
   {
      figures.sweep[i] = secondsAfter(log, levels[i], "      Object lighting complete");
      figures.vector[i] = secondsAfter(log, levels[i], "  KRX based scene lighting complete");
      figures.objects[i] = secondsAfter(log, levels[i], "  Quenfold Glowmere scene lighting complete");
      figures.total[i] = secondsAfter(log, levels[i], "Scene lighting complete");
   }
   figures.loadMs = std::atof(log.c_str() + load + 14);
   figures.ran = true;
   return figures;
}

const Figures& figures()
{
   static const Figures sFigures = runProgram();
   return sFigures;
}

/// The whole forced pass at the level (0 or 4, the argument): its time, and each step's share.
void scenePassTerrainMission(benchmark::State& state)
{
   const Figures& f = figures();
   const int i = state.range(0) == 0 ? 0 : 1;
   if (!f.ran)
   {
      state.SkipWithError("the program did not run the pass (see its console.log)");
      return;
   }
   for (auto _ : state)
      state.SetIterationTime(f.total[i]);
   state.counters["sunSweep_s"] = f.sweep[i];
   state.counters["vectorPass_s"] = f.vector[i];
   state.counters["staticPass_s"] = f.objects[i] - f.vector[i];
   state.counters["writeAndEnd_s"] = f.total[i] - f.objects[i];
}
BENCHMARK(scenePassTerrainMission)->ArgName("G")->Arg(0)->Arg(4)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

/// One load of the cache file, and how many times faster it is than the pass at level 0.
void cacheLoadTerrainMission(benchmark::State& state)
{
   const Figures& f = figures();
   if (!f.ran)
   {
      state.SkipWithError("the program did not run the pass (see its console.log)");
      return;
   }
   for (auto _ : state)
      state.SetIterationTime(f.loadMs / 1000.0);
   state.counters["fasterThanG0"] = f.total[0] * 1000.0 / f.loadMs;
   state.counters["fasterThanG4"] = f.total[1] * 1000.0 / f.loadMs;
}
BENCHMARK(cacheLoadTerrainMission)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
} // namespace
BENCHMARK_MAIN();
