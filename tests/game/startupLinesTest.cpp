// What a headless start of the program prints, line by line and in order, with a mod that
// quits at once: the subsystems report as they start (the processor, math, input, chunk
// mappings), then the mods load. What the libraries a headless run does without (the window
// system, the joystick service) would have printed never shows, whenever they load.
#include "programRun.h"
#include <gtest/gtest.h>
#include <regex>
#include <sstream>

namespace
{
/// The log's lines without the dated first one, the processor's name and speed and its feature
/// lines (which name the machine) and the audio device's (whose start is the audio layer's).
std::vector<std::string> comparedLines(const std::string& log)
{
   const std::regex machine("^   .* ~[0-9.]+ Ghz$|^     \\(timed at roughly .*\\)$|^   [A-Za-z0-9 ]+ detected$|"
                            "^( +)?Audio.*");
   std::vector<std::string> lines;
   std::istringstream in(log);
   std::string line;
   std::getline(in, line);
   while (std::getline(in, line))
      if (!std::regex_match(line, machine))
         lines.push_back(line);
   return lines;
}
} // namespace

TEST(StartupLines, AHeadlessStartPrintsTheSubsystemsThenTheMods)
{
   const ProgramRun run = runProgram({{"QMV/main.cs", "echo(\"main ran\");\nquit();\n"}});
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_EQ(comparedLines(run.log), (std::vector<std::string>{"Processor Init:",
                                                               " ",
                                                               "Math Init:",
                                                               "   Installing Standard C extensions",
                                                               "   Installing Assembly extensions",
                                                               "   Installing FPU extensions",
                                                               "   Installing MMX extensions",
                                                               "   Installing SSE extensions",
                                                               " ",
                                                               "Input Init:",
                                                               "   DirectInput enabled.",
                                                               "",
                                                               "Initializing chunk mappings...",
                                                               "   o 'TEXT' maps to TextChunk",
                                                               "   o 'SCHK' maps to UnknownChunk",
                                                               "   o 'SCHK' maps to SimChunk",
                                                               "",
                                                               "--------- Loading Game ---------",
                                                               "main ran",
                                                               "",
                                                               "Engine initialized..."}))
      << run.log;
}
