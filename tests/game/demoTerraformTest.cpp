// The demo's terraformer recipe without a window: on the terrain mission, with a local client
// holding the terrain's ghost, demoTerraform shapes, applies and paints the ground, says which
// heights it left, and "Save terrain" writes a block that reads back with them.
#include "demoModFiles.h"
#include "programRun.h"

#include "core/stringTable.h"
#include "terrain/terrFile.h"

#include <gtest/gtest.h>
#include <memory>

namespace
{
const char* const TerraformScript = R"script(
$timeAdvance = 32;
$Demo::Mission = "terrain";
function onStart()
{
   loadDemoMission();
   new GameConnection(ServerConnection);
   ServerConnection.connectLocal();
   waitForTerrainGhost(0);
}

// The paint goes to the local client's copy of the terrain: wait until it has one.
function waitForTerrainGhost(%ticks)
{
   for (%i = 0; %i < ServerConnection.getCount(); %i++)
      if (ServerConnection.getObject(%i).getClassName() $= "TerrainBlock")
      {
         demoTerraform(7);
         demoTerraformSave();
         quit();
         return;
      }
   if (%ticks > 1000)
   {
      echo("TERRAFORM no terrain ghost");
      quit();
      return;
   }
   schedule(32, 0, "waitForTerrainGhost", %ticks + 1);
}
)script";

TEST(DemoTerraformTest, TheRecipeShapesAppliesPaintsAndSavesTheTerrain)
{
   const ProgramRun run = runProgram(demoMod::files(TerraformScript));
   ASSERT_EQ(run.status, 0) << run.log;
   EXPECT_TRUE(containsInOrder(run.log, {"Terraform: hills of seed 7.", "Terraform: a canyon of seed 8.",
                                         "Terraform: eroded.", "Terraform: applied to the terrain.",
                                         "Terraform: painted grass and rock.", "Terraformed: heights from 12 to 52.",
                                         "Terrain saved to QMV/missions/edited.ter."}))
      << run.log;
   const std::string bytes = readBytes(run.dir + "/QMV/missions/edited.ter");
   // The file's material names are interned as it is read.
   StringTableImpl::create();
   std::unique_ptr<TerrainFile> saved(
      TerrainFile::read(reinterpret_cast<const U8*>(bytes.data()), U32(bytes.size()), "edited.ter"));
   ASSERT_NE(saved, nullptr);
   U16 low = 65535, high = 0;
   for (U16 height : saved->mHeightMap)
   {
      low = std::min(low, height);
      high = std::max(high, height);
   }
   EXPECT_EQ(low, 12 * 32);
   EXPECT_EQ(high, 52 * 32);
   // The client's blender found the pictures beside the terrain file, and names them so.
   EXPECT_STRCASEEQ(saved->mMaterialFileName[0], "QMV/data/grass");
   EXPECT_STRCASEEQ(saved->mMaterialFileName[1], "QMV/data/rock");
   // Every square's two shares make up the whole, give or take the truncation.
   ASSERT_NE(saved->mMaterialAlphaMap[0], nullptr);
   ASSERT_NE(saved->mMaterialAlphaMap[1], nullptr);
   U32 rocky = 0;
   for (U32 i = 0; i < TerrainFile::SquareCount; i++)
   {
      const U32 sum = saved->mMaterialAlphaMap[0][i] + saved->mMaterialAlphaMap[1][i];
      ASSERT_TRUE(sum == 254 || sum == 255) << i << ": " << sum;
      rocky += saved->mMaterialAlphaMap[1][i] > 127;
   }
   EXPECT_GT(rocky, 0u);
   EXPECT_LT(rocky, TerrainFile::SquareCount);
   saved.reset();
   StringTableImpl::destroy();
}
} // namespace
