// The demo's inspector, headless: the terrain mission hosted, one of its trees inspected, and
// the counts printed are those of the rows and groups the inspector made (the groups of a
// static shape's class and its dynamic fields).
#include "demoModFiles.h"
#include "programRun.h"

#include <gtest/gtest.h>
#include <cstdio>
#include <string>
#include <utility>

namespace
{
const char* const InspectScript = R"script(
$timeAdvance = 32;
function onStart()
{
   $Demo::Mission = "terrain";
   loadDemoMission();
   schedule(32 * 3, 0, "inspectAndQuit");
}

function inspectAndQuit()
{
   demoInspect(Tree1);
   %rows = 0;
   for (%i = 0; %i < DemoInspector.getCount(); %i++)
   {
      %group = DemoInspector.getObject(%i);
      for (%j = 0; %j < %group.getObject(0).getCount(); %j++)
         %rows += %group.getObject(0).getObject(%j).isMemberOfClass("GuiInspectorField");
   }
   echo("COUNTED " @ %rows @ " in " @ DemoInspector.getCount());
   quit();
}
)script";
/// The two numbers read by the format (two %d) at the first place the prefix appears; -1s without.
std::pair<int, int> countsIn(const std::string& log, const char* prefix, const char* format)
{
   std::pair<int, int> counts(-1, -1);
   const size_t at = log.find(prefix);
   if (at == std::string::npos || std::sscanf(log.c_str() + at, format, &counts.first, &counts.second) != 2)
      return std::pair<int, int>(-1, -1);
   return counts;
}
} // namespace

TEST(DemoGuiToolsTest, InspectingATreeCountsTheRowsItMade)
{
   const ProgramRun run = runProgram(demoMod::files(InspectScript));
   ASSERT_EQ(run.status, 0) << run.log;
   const std::pair<int, int> said = countsIn(run.log, "Inspector: Tree1 shows ", "Inspector: Tree1 shows %d fields in %d groups.");
   const std::pair<int, int> counted = countsIn(run.log, "COUNTED ", "COUNTED %d in %d");
   ASSERT_NE(said.first, -1) << run.log;
   ASSERT_NE(counted.first, -1) << run.log;
   EXPECT_EQ(said, counted);
   EXPECT_GT(said.first, 5);
   EXPECT_GE(said.second, 3);
}
