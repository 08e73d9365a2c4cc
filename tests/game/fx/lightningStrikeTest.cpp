// Lightning on a server over the writer's floor with a crate (a rigid shape, so a vehicle) on
// it: the timed strikes at 12 a minute hit the crate on ticks 157, 1719 and 1876 through the
// datablock's "applyDamage"; strikeObject hits a shape at its box centre; a player no client
// controls and a client's ghost are never damaged.
#include "../shapeWorldTest.h"
#include "game/fx/lightning.h"
#include "game/rigidShape.h"
#include "game/staticShape.h"
#include "ts/tsShape.h"

namespace
{
class LightningStrikeTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("floor.dts");
      copyShape("crate.dts");
      run("datablock StaticShapeData(Floor) { shapeFile = \"" + at("floor.dts") + "\"; };"
          "new StaticShape(TheFloor) { dataBlock = Floor; };"
          "datablock RigidShapeData(Crate) { shapeFile = \"" + at("crate.dts") + "\"; };"
          "new RigidShape(Box) { dataBlock = Crate; position = \"0 0 2\"; };"
          "datablock LightningData(LD) { category = \"tests\"; };"
          "function LD::applyDamage(%this, %lightning, %target, %position, %normal)"
          "{ echo(\"HIT\" SPC %lightning.getId() SPC %target.getId() SPC %position SPC \"/\" SPC %normal); }");
   }
};
} // namespace

TEST_F(LightningStrikeTest, TwelveStrikesAMinuteHitTheVehicleOnTicks157And1719And1876)
{
   run("new Lightning(Sky) { dataBlock = LD; strikesPerMinute = 12; chanceToHitTarget = 1; strikeRadius = 1000; };");
   tick(10); // the crate settles
   U32 ticks = 10;
   std::vector<U32> hits;
   // Names print as the string table first met them; ids do not depend on other tests.
   const std::string hit = "HIT " + id("Sky") + " " + id("Box") + " ";
   while (ticks < 1880)
   {
      ticks++;
      if (tick(1).find(hit) != std::string::npos)
         hits.push_back(ticks);
   }
   ASSERT_EQ(hits.size(), 12u);
   EXPECT_EQ(hits[0], 157u);
   EXPECT_EQ(hits[10], 1719u);
   EXPECT_EQ(hits[11], 1876u);
}

TEST_F(LightningStrikeTest, StrikeObjectHitsAShapeAtItsBoxCentreButNeverAPlayerNoClientControls)
{
   run("new Lightning(Sky) { dataBlock = LD; strikesPerMinute = 0; };"
       "datablock PlayerData(Walker) { category = \"tests\"; };"
       "new Player(Bot) { dataBlock = Walker; position = \"-30 0 0\"; };");
   RigidShape* box = dynamic_cast<RigidShape*>(Sim::findObject("Box"));
   ASSERT_NE(box, nullptr);
   const Point3F centre = Lightning::worldBoxCentre(box);
   char expected[128];
   std::snprintf(expected, sizeof(expected), "HIT %s %s %g %g %g / 0 0 1\n", id("Sky").c_str(), id("Box").c_str(),
                 centre.x, centre.y, centre.z);
   EXPECT_EQ(run("Sky.strikeObject(Box.getId());"), expected);
   EXPECT_EQ(run("Sky.strikeObject(Bot.getId());"), "");
   EXPECT_EQ(run("Sky.strikeObject(TheFloor.getId() + 1000);"), "");
   // Alone in the search square, the bot is found but never struck.
   run("Box.delete();");
   EXPECT_EQ(run("Sky.strikeRandomPoint(); Sky.strikeRandomPoint();"), "");

   connectLocally();
   exchange(4);
   Lightning* server = dynamic_cast<Lightning*>(Sim::findObject("Sky"));
   Lightning* ghost = ghostOf<Lightning>(server);
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(run("%g = " + std::string(ghost->getIdString()) + "; %g.strikeObject(Bot.getId()); %g.strikeRandomPoint();"),
             "");
}
