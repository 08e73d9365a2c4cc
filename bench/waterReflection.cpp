// The demo's terrain mission drawn with its water reflecting, as the game draws it: the program
// itself (build/velmar) on copies of game/QMV and game/Shaders in a window (run under Xvfb;
// skipped when the program cannot open one), a camera on the flat ground south-west of the basin
// looking over the water. The same view is painted with the client's reflection limit at 1
// texel (the water draws its plain way) and at 512 (the 3D view renders the scene a second time,
// mirrored, into the reflection texture, and the water draws through the Shaders mod's reflect
// and refract material): the floor of the second is about twice the first.
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace
{
const char* const BenchScript = R"script(
$Bench::Frames = 30;
function onStart()
{
   exec("./client/shaders.cs");
   demoSetUpShaderKit();
   if (!createCanvas("Velmar"))
   {
      echo("BENCH no canvas");
      quit();
      return;
   }
   new GuiControlProfile(BenchProfile) { opaque = true; fillColor = "0 0 0 255"; };
   new GameTSCtrl(BenchView) { profile = BenchProfile; extent = "800 600"; };
   Canvas.setContent(BenchView);
   exec("./server/terrainGame.cs");
   createTerrainDataBlocks();
   exec("./server/terrainMission.cs");
   BasinWater.ReflectionSize = 512;
   FarStorm.strikesPerMinute = 0;
   PadLightning.strikesPerMinute = 0;
   cancel($Demo::ScreenReplay);
   datablock CameraData(BenchEye) { category = "Bench"; };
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
   %client.setControlObject(new Camera(BenchCamera) { dataBlock = BenchEye; position = "40 -42 26";
      rotation = "0 0 1 45"; });
   %client.transmitDataBlocks(0);
}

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

function waitForWorld()
{
   if (!hasGhost(Terrain) || !hasGhost(BasinWater) || !isObject(ServerConnection.getControlObject()))
   {
      schedule(32, 0, "waitForWorld");
      return;
   }
   lightScene("timeFrames");
}

function paintAt(%size)
{
   LFFluid::setReflectionSize(%size);
   Canvas.repaint();
   Canvas.repaint();
   %start = getRealTime();
   for (%i = 0; %i < $Bench::Frames; %i++)
      Canvas.repaint();
   echo("BENCH size " @ %size @ " ms " @ (getRealTime() - %start) / $Bench::Frames);
}

function timeFrames()
{
   paintAt(1);
   paintAt(512);
   quit();
}
)script";

/// The milliseconds of one frame at the reflection limits 1 and 512; negative when missing.
struct Figures
{
   double ms[2] = {-1, -1};
};

double msAfter(const std::string& log, const std::string& text)
{
   const size_t at = log.find(text);
   return at == std::string::npos ? -1 : std::atof(log.c_str() + at + text.size());
}

Figures runProgram()
{
   Figures figures;
   char pattern[] = "/tmp/velmarBenchXXXXXX";
   const std::string dir = mkdtemp(pattern);
   const auto options = std::filesystem::copy_options::recursive;
   std::filesystem::copy(VELMAR_DEMO_DIR, dir + "/QMV", options);
   std::filesystem::copy(VELMAR_SHADERS_MOD, dir + "/Shaders", options);
   std::ofstream(dir + "/QMV/main.cs") << BenchScript;
   const std::string command = "cd '" + dir + "' && timeout 120 '" VELMAR_BINARY_DIR "/velmar' >/dev/null 2>&1";
   static_cast<void>(std::system(command.c_str()));
   std::ifstream in(dir + "/console.log");
   const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   std::filesystem::remove_all(dir);
   figures.ms[0] = msAfter(log, "BENCH size 1 ms ");
   figures.ms[1] = msAfter(log, "BENCH size 512 ms ");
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
