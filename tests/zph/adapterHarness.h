// The script harness of the effect adapters' program tests: a headless program on virtual time
// ($timeAdvance: one 32 ms tick a frame) with a shapeless camera "Caster" at (0, 0, 100) for
// startEffectron(<Fx>, Caster, "caster"), the marker wrapper WM (a script event whose method,
// on an effectron datablock named Fx, records the time it fired) and report(%what), which
// prints "T <what> <ms since the marker>". A case adds its datablocks and its start; the program
// quits after 4 s of virtual time. The lines a case compares are those beginning "T ", "R " or
// "ConsoleMessage".
#pragma once

#include "../game/programRun.h"

#include <sstream>
#include <string>
#include <vector>

inline const char* const AdapterHarness = R"script(
$timeAdvance = 32;
new SimGroup(MissionCleanup);
datablock CameraData(CasterCam) { category = "kit"; };
new Camera(Caster) { dataBlock = CasterCam; position = "0 0 100"; };
MissionCleanup.add(Caster);
datablock zphScriptEventData(Mark) { methodName = "onMark"; };
datablock zphEffectWrapperData(WM) { effect = Mark; };
function Fx::onMark(%db, %e) { $a = getSimTime(); }
function report(%what) { echo("T " @ %what SPC getSimTime() - $a); }
schedule(4000, 0, "quit");
)script";

/// The log's lines beginning "T ", "R " or "ConsoleMessage", in order.
inline std::vector<std::string> adapterReportedLines(const std::string& log)
{
   std::vector<std::string> lines;
   std::istringstream in(log);
   for (std::string line; std::getline(in, line);)
      if (line.rfind("ConsoleMessage", 0) == 0 || line.rfind("T ", 0) == 0 || line.rfind("R ", 0) == 0)
         lines.push_back(line);
   return lines;
}

/// Runs the harness with the case's script; the program's run.
inline ProgramRun runAdapterCase(const std::string& script)
{
   return runProgram({{"QMV/main.cs", std::string(AdapterHarness) + script}});
}
