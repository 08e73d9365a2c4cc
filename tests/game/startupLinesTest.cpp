// What a headless start of the program prints, line by line and in order, with a mod that
// quits at once: the subsystems report as they start (the processor, math, input, chunk
// mappings), then the mods load. What the libraries a headless run does without (the window
// system, the joystick service) would have printed never shows, whenever they load.
#include "programRun.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <sstream>

namespace
{
bool startsWith(const std::string& text, const std::string& part)
{
   return text.compare(0, part.size(), part) == 0;
}

bool endsWith(const std::string& text, const std::string& part)
{
   return text.size() >= part.size() && text.compare(text.size() - part.size(), part.size(), part) == 0;
}

/// The log's lines without the dated first one, the processor's name and speed and its feature
/// lines (which name the machine) and the audio device's (whose start is the audio layer's).
std::vector<std::string> comparedLines(const std::string& log)
{
   std::vector<std::string> lines;
   std::istringstream in(log);
   std::string line;
   std::getline(in, line);
   while (std::getline(in, line))
   {
      const std::string unindented = line.substr(std::min(line.find_first_not_of(' '), line.size()));
      const bool machine = (startsWith(line, "   ") && (endsWith(line, " Ghz") || endsWith(line, " detected"))) ||
                           startsWith(line, "     (timed at roughly ");
      if (!machine && !startsWith(unindented, "Audio"))
         lines.push_back(line);
   }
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
