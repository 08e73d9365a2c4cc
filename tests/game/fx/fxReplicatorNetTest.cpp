// The replicators between programs on loopback: a server on the terrain tests' flat ground
// with a seeded foliage replicator and replicators whose settings would hang a client that
// took them as they come. Each client replicates once every ghost is there; a scheduled echo
// must print after it (the watchdog), and every client grows the same foliage.
#include "../../netPrograms.h"
#include "../programPictures.h"

#include <gtest/gtest.h>

namespace
{
using namespace netPrograms;

const char* const ServerWorld = R"(
new TerrainBlock(Terrain) { terrainFile = "QMV/data/flat.ter"; };
new fxFoliageReplicator(Grass) { FoliageFile = "QMV/data/none.png"; Seed = 1234; FoliageCount = 500;
   OuterRadiusX = 64; OuterRadiusY = 64; SwayOn = true; FixAspectRatio = false; };
// Settings a hostile server may send.
new fxFoliageReplicator(HoleOverArea) { FoliageFile = "x"; InnerRadiusX = 20; InnerRadiusY = 20;
   OuterRadiusX = 10; OuterRadiusY = 10; CullResolution = 8; };
new fxFoliageReplicator(Endless) { FoliageFile = "x"; FoliageCount = -1; FoliageRetries = -1;
   AllowOnTerrain = false; };
new fxShapeReplicator(GridInHole) { ShapeFile = "QMV/data/f.dts"; IsPattern = true; Rows = 2; Columns = 2;
   InnerRadiusX = 90; InnerRadiusY = 90; ShapeRetries = 4; Interactions = false; };
new fxShapeReplicator(NoRows) { ShapeFile = "QMV/data/f.dts"; IsPattern = true; Rows = -1; Columns = 3;
   Interactions = false; };
echo("READY" SPC Grass.getId());
function GameConnection::onConnect(%this) { %this.activateGhosting(); }
schedule(120000, 0, quit);
)";

const char* const ClientScript = R"(
function ghostsOf(%class)
{
   %count = 0;
   for (%i = 0; %i < $c.getCount(); %i++)
      if ($c.getObject(%i).getClassName() $= %class)
         %count++;
   return %count;
}
function poll(%n)
{
   if (ghostsOf("TerrainBlock") == 1 && ghostsOf("fxFoliageReplicator") == 3 && ghostsOf("fxShapeReplicator") == 2)
   {
      // The watchdog is due before the replication starts; it prints only if the replication ends.
      schedule(100, 0, "watchdog");
      schedule(1, 0, "replicate");
      return;
   }
   if (%n < 1500) schedule(50, 0, poll, %n + 1);
   else { echo("CLIENT no ghosts"); quit(); }
}
function replicate()
{
   StartFoliageReplication();
   StartClientReplication();
}
function watchdog()
{
   echo("WATCHDOG");
   $c.delete("done");
   schedule(200, 0, quit);
}
function GameConnection::onConnectionAccepted(%this) { poll(0); }
function GameConnection::onConnectionDropped(%this, %reason) { echo("CLIENT dropped [" @ %reason @ "]"); quit(); }
function GameConnection::onConnectionError(%this, %error) { echo("CLIENT error [" @ %error @ "]"); quit(); }
)";

/// The replication lines a client printed, without their times, in order of their text (the
/// order in which ghosts arrive is no part of the placement).
std::vector<std::string> statistics(const std::string& log)
{
   std::vector<std::string> lines;
   for (const std::string& line : linesStartingWith(log, "fxFoliageReplicator - Lev: "))
      lines.push_back("Lev: " + line.substr(0, line.find("  Time:")));
   std::sort(lines.begin(), lines.end());
   return lines;
}
} // namespace

TEST(FxReplicatorNetTest, ClientsOfOneServerGrowTheSameFoliageAndEndEveryReplication)
{
   const std::map<std::string, std::string> files = {
      {"QMV/data/flat.ter", readBytes(VELMAR_TERRAIN_FIXTURES "/flat.ter")},
      {"QMV/data/grass.png", readBytes(VELMAR_DEMO_DIR "/data/grass.png")},
      {"QMV/data/f.dts", readBytes(VELMAR_DEMO_DIR "/data/rock.dts")},
      {"QMV/data/rock.png", readBytes(VELMAR_DEMO_DIR "/data/rock.png")},
      {"QMV/data/rock_stone.png", readBytes(VELMAR_DEMO_DIR "/data/rock_stone.png")}};
   Program server;
   server.run(std::string(ServerOpening) + ServerWorld, files);
   const int port = server.reportedPort();
   ASSERT_GT(port, 0) << server.log();
   ASSERT_TRUE(server.waitForLine("READY")) << server.log();

   std::vector<std::string> runs[3];
   for (int round = 0; round < 2; round++)
   {
      // Two clients at once, then (the second round) one more on its own.
      Program clients[2];
      const int count = round == 0 ? 2 : 1;
      for (int i = 0; i < count; i++)
         clients[i].run(clientOpening(port) + ClientScript, files);
      for (int i = 0; i < count; i++)
      {
         const int index = round * 2 + i;
         ASSERT_EQ(clients[i].wait(120), 0) << clients[i].log();
         const std::string log = clients[i].log();
         EXPECT_TRUE(contains(log, "WATCHDOG")) << log;
         EXPECT_TRUE(contains(log, "fxFoliageReplicator - Could not place Foliage, inner area covers the outer area!"))
            << log;
         EXPECT_TRUE(contains(log, ") FoliageCount limited to 100000")) << log;
         EXPECT_TRUE(contains(log, ") FoliageRetries limited to 10000")) << log;
         EXPECT_TRUE(contains(log, "] - Could not find satisfactory position for shape 'QMV/data/f.dts' on Client!"))
            << log;
         EXPECT_TRUE(contains(log, "Client Replication Startup has Happened!")) << log;
         runs[index] = statistics(log);
      }
   }
   // The seeded foliage (a tree of depth 1) placed billboards on the flat ground; the endless
   // one (depth 2) none.
   ASSERT_EQ(runs[0].size(), 2u);
   EXPECT_EQ(runs[0][0].rfind("Lev: 1  PotNodes: 5  Used: ", 0), 0u) << runs[0][0];
   EXPECT_EQ(runs[0][0].find("Objs: 0"), std::string::npos) << runs[0][0];
   EXPECT_EQ(runs[0][1], "Lev: 2  PotNodes: 21  Used: 0  Objs: 0");
   EXPECT_EQ(runs[1], runs[0]);
   EXPECT_EQ(runs[2], runs[0]);
}
