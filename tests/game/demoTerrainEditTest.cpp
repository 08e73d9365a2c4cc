// The demo's terrain editor without a window: on the terrain mission demoTerrainEdit raises a
// 3 x 3 patch of the mission's terrain, undoes it, and says which heights it saw.
#include "demoModFiles.h"
#include "programRun.h"

#include <gtest/gtest.h>

namespace
{
const char* const TerrainEditScript = R"script(
$timeAdvance = 32;
$Demo::Mission = "terrain";
function onStart()
{
   loadDemoMission();
   echo("Terrain edit worked: " @ demoTerrainEdit());
   quit();
}
)script";

TEST(DemoTerrainEditTest, ARaisedPatchIsUndone)
{
   const ProgramRun run = runProgram(demoMod::files(TerrainEditScript));
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"Terrain edit: raised to ", " and back to ", "Terrain edit worked: 1"}))
      << run.log;
   EXPECT_EQ(run.log.find("TerrainEditor::"), std::string::npos) << run.log;
}
} // namespace
