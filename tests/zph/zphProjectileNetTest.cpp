// The kit projectile's and static shape's datablocks between two copies of the program on
// loopback: what a client reads back once the server's datablocks arrived (a launch bias sent
// only when a component reaches a hundredth, the collision masks only with the override, the
// custom ambient colour only when used).
#include "datablockReport.h"
#include <gtest/gtest.h>
#include <string>

namespace
{
using namespace netPrograms;

const std::string Server = R"(
setNetPort(0);
echo("PORT" SPC getNetPort());
datablock zphProjectileData(NetFaintBias) { launchDirBias = "0.005 0 0"; dynamicCollisionMask = 5;
   staticCollisionMask = 6; };
datablock zphProjectileData(NetBentBias) { launchDirBias = "0.02 0 0"; overrideCollisionMasks = true;
   dynamicCollisionMask = 5; staticCollisionMask = 6; networking = 8; launchDirMethod = "launchDirField"; };
datablock zphStaticShapeData(NetPlainSlab) { customSceneAmbient = "1 0 0 1"; sequence = "Whirl"; };
datablock zphStaticShapeData(NetTintedSlab) { useCustomSceneAmbient = true; customSceneAmbient = "0 0 1 1";
   doSpawn = true; };
)" + std::string(datablockReport::serverTail());

/// What the client prints for each datablock of the test's classes.
const char* const ClientLines =
   "      if (%c $= \"zphProjectileData\")\n"
   "         echo(\"CLIENT shot \" @ %b.launchDirBias @ \" / \" @ %b.dynamicCollisionMask SPC"
   " %b.staticCollisionMask @ \" / \" @ %b.networking SPC %b.launchDirMethod);\n"
   "      else if (%c $= \"zphStaticShapeData\")\n"
   "         echo(\"CLIENT slab \" @ %b.customSceneAmbient @ \" / \" @ %b.sequence SPC %b.doSpawn);\n";
} // namespace

TEST(ProjectileNetTest, AClientReadsWhatTheDatablocksCarry)
{
   const std::string log = datablockReport::reportOf(Server, ClientLines);
   ASSERT_FALSE(log.empty());
   for (const char* line : {
           "CLIENT shot 0 0 0 / 0 0 / 4 towardPos2Constraint", // neither the faint bias nor the masks
           "CLIENT shot 0.02 0 0 / 5 6 / 8 launchDirField",
           "CLIENT slab 0.5 0.5 0.5 1 / Whirl 0", // the colour stays the receiver's own
           "CLIENT slab 0 0 1 1 /  1",
        })
      EXPECT_TRUE(contains(log, std::string(line) + "\n")) << line << "\n" << log;
   EXPECT_FALSE(contains(log, "CLIENT error")) << log;
}
