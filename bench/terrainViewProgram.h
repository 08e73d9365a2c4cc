// What the benchmarks that time the program's own frames over the demo's terrain mission share:
// the program itself (build/velmar) on copies of game/QMV and game/Shaders in a window (run
// under Xvfb; skipped when it cannot open one), a camera on the flat ground south-west of the
// basin looking over the water, the scene lit, and then the benchmark's own script function
// timeFrames(), which prints its figures as "BENCH <label> ms <milliseconds>" lines.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

/// The mod's main.cs: the mission in a 3D view of the class, then timeFrames() once the scene
/// is lit; `timing` holds timeFrames and what it calls. paintFrames(label) paints two frames
/// and then times $Bench::Frames more.
inline std::string terrainViewScript(const std::string& viewClass, const std::string& timing)
{
   std::string script = R"script(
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
   new %VIEW%(BenchView) { profile = BenchProfile; extent = "800 600"; };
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

)script";
   script.replace(script.find("%VIEW%"), 6, viewClass);
   return script + R"script(function paintFrames(%label)
{
   Canvas.repaint();
   Canvas.repaint();
   %start = getRealTime();
   for (%i = 0; %i < $Bench::Frames; %i++)
      Canvas.repaint();
   echo("BENCH " @ %label @ " ms " @ (getRealTime() - %start) / $Bench::Frames);
}
)script" + timing;
}

/// The program's console.log after it ran the script as the demo mod's main.cs.
inline std::string runTerrainViewProgram(const std::string& script)
{
   char pattern[] = "/tmp/velmarBenchXXXXXX";
   const std::string dir = mkdtemp(pattern);
   const auto options = std::filesystem::copy_options::recursive;
   std::filesystem::copy(VELMAR_DEMO_DIR, dir + "/QMV", options);
   std::filesystem::copy(VELMAR_SHADERS_MOD, dir + "/Shaders", options);
   std::ofstream(dir + "/QMV/main.cs") << script;
   const std::string command = "cd '" + dir + "' && timeout 120 '" VELMAR_BINARY_DIR "/velmar' >/dev/null 2>&1";
   static_cast<void>(std::system(command.c_str()));
   std::ifstream in(dir + "/console.log");
   const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
   std::filesystem::remove_all(dir);
   return log;
}

/// The milliseconds of the "BENCH <label> ms " line; negative when it is missing.
inline double benchMilliseconds(const std::string& log, const std::string& label)
{
   const std::string text = "BENCH " + label + " ms ";
   const size_t at = log.find(text);
   return at == std::string::npos ? -1 : std::atof(log.c_str() + at + text.size());
}
