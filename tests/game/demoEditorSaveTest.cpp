// The world editor's save of the demo's terrain mission, in two headless runs of the program:
// the mission saved at once, hosted from the saved file with -mission and saved again gives a
// byte-identical file, and what the rules made at run time is not in it.
#include "demoModFiles.h"
#include "programRun.h"

#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
const char* const SaveScript = R"script(
$timeAdvance = 32;
function onStart()
{
   // -mission names the saved file; no network role is asked for.
   parseNetworkArguments();
   if ($Demo::Mission $= "")
      $Demo::Mission = "terrain";
   loadDemoMission();
   schedule(32 * 3, 0, "saveAndQuit");
}

function saveAndQuit()
{
   echo("SAVE hosted " @ ($Demo::MissionFile $= "" ? "script" : $Demo::MissionFile));
   demoEditorSave(1);
   quit();
}
)script";

std::string readText(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   std::ostringstream out;
   out << in.rdbuf();
   return out.str();
}

TEST(DemoEditorSaveTest, ASavedMissionHostedAndSavedAgainIsTheSameFile)
{
   const ProgramRun first = runProgram(demoMod::files(SaveScript));
   ASSERT_EQ(first.status, 0) << first.log;
   ASSERT_NE(first.log.find("Mission saved to QMV/missions/edited.mis."), std::string::npos) << first.log;
   const std::string saved = readText(first.dir + "/QMV/missions/edited.mis");
   ASSERT_NE(saved.find("new TerrainBlock(Terrain)"), std::string::npos);
   for (const char* made : {"(Car)", "(Flyer)", "(LandingPad)", "(RoomDoorZone)", "(HousePlume)"})
      EXPECT_EQ(saved.find(made), std::string::npos) << made;

   std::map<std::string, std::string> files = demoMod::files(SaveScript);
   files["QMV/missions/edited.mis"] = saved;
   const ProgramRun second = runProgram(files, {"-mission", "QMV/missions/edited.mis"});
   ASSERT_EQ(second.status, 0) << second.log;
   EXPECT_NE(second.log.find("SAVE hosted QMV/missions/edited.mis"), std::string::npos) << second.log;
   EXPECT_NE(second.log.find("Demo mission loaded: terrain"), std::string::npos) << second.log;
   EXPECT_EQ(readText(second.dir + "/QMV/missions/edited.mis"), saved);
}
} // namespace
