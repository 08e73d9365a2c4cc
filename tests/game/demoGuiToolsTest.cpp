// The demo's inspector, headless: the terrain mission hosted, one of its trees inspected, and
// the counts printed are those of the rows and groups the inspector made (the groups of a
// static shape's class and its dynamic fields).
#include "demoModFiles.h"
#include "programRun.h"

#include <gtest/gtest.h>
#include <regex>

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
} // namespace

TEST(DemoGuiToolsTest, InspectingATreeCountsTheRowsItMade)
{
   const ProgramRun run = runProgram(demoMod::files(InspectScript));
   ASSERT_EQ(run.status, 0) << run.log;
   std::smatch said, counted;
   ASSERT_TRUE(std::regex_search(run.log, said, std::regex("Inspector: Tree1 shows (\\d+) fields in (\\d+) groups\\.")))
      << run.log;
   ASSERT_TRUE(std::regex_search(run.log, counted, std::regex("COUNTED (\\d+) in (\\d+)"))) << run.log;
   EXPECT_EQ(said[1], counted[1]);
   EXPECT_EQ(said[2], counted[2]);
   EXPECT_GT(std::stoi(said[1]), 5);
   EXPECT_GE(std::stoi(said[2]), 3);
}
