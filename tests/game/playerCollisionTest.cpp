// The player in the world: leaving the mission area, ray casts against its box (and a dead
// player's), a low step climbed and a high wall that stops it (the writer's cube.dts scaled),
// two players running into each other, a slide along the crease of a right-angled valley, a
// displacement carried along the velocity, dismount points checked for a clear way and room,
// and the damage rules: hit locations by region and head zone, death as a corpse.
#include "shapeWorldTest.h"
#include "game/player.h"
#include "ts/tsShape.h"
#include <cstring>
#include <string>

namespace
{
class PlayerCollisionTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      Player::bindVariables();
      copyShape("player.dts");
      copyShape("floor.dts");
      copyShape("cube.dts");
      copyShape("crate.dts");
      run("datablock PlayerData(Walker) { shapeFile = \"" + at("player.dts") + "\"; };"
          "datablock StaticShapeData(FloorData) { shapeFile = \"" + at("floor.dts") + "\"; };"
          "datablock StaticShapeData(CubeData) { shapeFile = \"" + at("cube.dts") + "\"; };"
          "new StaticShape(Floor) { dataBlock = FloorData; };");
   }

   /// A player of the name at the position, facing the way, running forward when run is set.
   static Player* addPlayer(const char* name, const char* position, const char* rotation = "1 0 0 0",
                            bool running = false)
   {
      run(std::string("new Player(") + name + ") { dataBlock = Walker; position = \"" + position +
          "\"; rotation = \"" + rotation + "\"; };");
      if (running)
         run(std::string("$ai") + name + " = aiConnect(\"Bot\"); $ai" + name + ".setControlObject(" + name +
             "); $ai" + name + ".setMove(\"y\", 1);");
      return dynamic_cast<Player*>(Sim::findObject(name));
   }
};
} // namespace

TEST_F(PlayerCollisionTest, LeavingTheMissionAreaCallsTheDatablockOnce)
{
   run("new MissionArea(MissionArea) { area = \"-10 -10 20 20\"; };"
       "function Walker::onLeaveMissionArea(%db, %obj) { echo(\"leave\" SPC (%obj == P.getId())); }"
       "function Walker::onEnterMissionArea(%db, %obj) { echo(\"enter\"); }");
   addPlayer("P", "0 0 0", "1 0 0 0", true);
   for (U32 n = 1; n <= 40; n++)
   {
      const std::string lines = tick(1);
      // y = 0.32 N - 1.09312 passes 10 in tick 35.
      EXPECT_EQ(lines, n == 35 ? "leave 1\n" : "") << n;
   }
}

// The area is found by its name at every tick: one made after the player started, another
// object taking the name, and an area made again after those are each seen at once.
TEST_F(PlayerCollisionTest, AMissionAreaMadeOrReplacedWhileAPlayerRunsIsSeenAtOnce)
{
   run("function Walker::onLeaveMissionArea(%db, %obj) { echo(\"leave\"); }"
       "function Walker::onEnterMissionArea(%db, %obj) { echo(\"enter\"); }");
   addPlayer("P", "0 0 0", "1 0 0 0", true);
   EXPECT_EQ(tick(4), "");
   run("new MissionArea(MissionArea) { area = \"-10 -10 20 20\"; };");
   for (U32 n = 5; n <= 40; n++)
      EXPECT_EQ(tick(1), n == 35 ? "leave\n" : "") << n;
   run("MissionArea.delete(); new ScriptObject(MissionArea);");
   EXPECT_EQ(tick(3), "");
   run("MissionArea.delete(); new MissionArea(MissionArea) { area = \"-100 -100 200 200\"; };");
   EXPECT_EQ(tick(1), "enter\n");
}

// On the server the liquid callbacks get the player, the coverage and the liquid's type (lava,
// 4) going in, the type coming out, each once.
TEST_F(PlayerCollisionTest, EnteringAndLeavingWaterCallTheDatablockWithTheirTexts)
{
   run("new WaterBlock(Pool) { position = \"-50 -50 0\"; scale = \"100 100 1\"; liquidType = \"Lava\"; };"
       "function Walker::onEnterLiquid(%db, %obj, %coverage, %type)"
       "{ echo(\"enter\" SPC (%obj == P.getId()) SPC (%coverage > 0 && %coverage <= 1) SPC (%type $= 4)); }"
       "function Walker::onLeaveLiquid(%db, %obj, %type) { echo(\"leave\" SPC (%obj == P.getId()) SPC (%type $= 4)); }");
   addPlayer("P", "0 0 0");
   EXPECT_EQ(tick(3), "enter 1 1 1\n");
   run("P.setTransform(\"0 0 500 1 0 0 0\");");
   EXPECT_EQ(tick(2), "leave 1 1\n");
   run("P.delete(); Pool.delete();");
}

TEST_F(PlayerCollisionTest, ARayMeetsTheBoxWithTheReversedRayAsItsNormal)
{
   Player* player = addPlayer("P", "0 0 0");
   ASSERT_NE(player, nullptr);
   const std::string mask = std::to_string(PlayerObjectType | CorpseObjectType);
   const std::string id = player->getIdString();
   EXPECT_EQ(eval("containerRayCast(\"0 -5 1\", \"0 5 1\", " + mask + ")"), id + " 0 -0.5 1 0 -1 0");
   EXPECT_EQ(eval("containerRayCast(\"-5 -5 1\", \"5 5 1\", " + mask + ")"),
             id + " -0.5 -0.5 1 -0.707107 -0.707107 0");
   EXPECT_EQ(eval("containerRayCast(\"3 -5 1\", \"3 5 1\", " + mask + ")"), "0");

   run("P.applyDamage(P.getDataBlock().maxDamage);");
   EXPECT_EQ(eval("P.getDamageState()"), "Disabled");
   EXPECT_EQ(eval("containerRayCast(\"0 -5 1\", \"0 5 1\", " + mask + ")"), "0");
   run("$pref::Player::corpsesHiddenFromRayCast = 0;");
   EXPECT_EQ(eval("firstWord(containerRayCast(\"0 -5 1\", \"0 5 1\", " + mask + "))"), id);
   run("$pref::Player::corpsesHiddenFromRayCast = 1;");
}

TEST_F(PlayerCollisionTest, ADeadPlayerIsACorpseAndNoPlayer)
{
   Player* player = addPlayer("P", "0 0 0");
   ASSERT_NE(player, nullptr);
   EXPECT_TRUE(player->getType() & PlayerObjectType);
   run("P.applyDamage(P.getDataBlock().maxDamage);");
   EXPECT_STREQ(player->getStateName(), "Dead");
   EXPECT_FALSE(player->getType() & PlayerObjectType);
   EXPECT_TRUE(player->getType() & CorpseObjectType);
   EXPECT_EQ(eval("containerFindFirst(" + std::to_string(PlayerObjectType) + ", \"0 0 1\", 2, 2, 2)"), "");
   EXPECT_EQ(eval("containerFindFirst(" + std::to_string(CorpseObjectType) + ", \"0 0 1\", 2, 2, 2)"), player->getIdString());
   run("P.setDamageLevel(0);");
   EXPECT_TRUE(player->getType() & PlayerObjectType);
   EXPECT_STREQ(player->getStateName(), "Move");
}

struct LocationCase
{
   const char* name;
   Point3F point; ///< object space of a player at the origin facing +y
   const char* region;
   const char* quadrant;
};

void PrintTo(const LocationCase& c, std::ostream* out)
{
   *out << c.name;
}

class PlayerLocationTest : public PlayerCollisionTest, public testing::WithParamInterface<LocationCase>
{
};

// The default box is 1 x 1 x 2.3: legs up to 1.265, torso up to 1.955, the head above; the head
// zones split at +-0.5.
const LocationCase sLocationCases[] = {
   {"FeetFrontLeft", {-0.2f, 0.2f, 0.1f}, "legs", "front_left"},
   {"TorsoBackRight", {0.3f, -0.3f, 1.5f}, "torso", "back_right"},
   {"HeadCentre", {0.0f, 0.0f, 2.2f}, "head", "middle_middle"},
   {"HeadRight", {0.6f, 0.0f, 2.2f}, "head", "right_middle"},
   {"HeadFront", {0.0f, 0.6f, 2.2f}, "head", "middle_front"},
   {"HeadLeftBack", {-0.6f, -0.6f, 2.2f}, "head", "left_back"},
};

TEST_P(PlayerLocationTest, AHitFindsItsRegionAndQuadrant)
{
   Player* player = addPlayer("P", "10 20 0", "0 0 1 90");
   ASSERT_NE(player, nullptr);
   Point3F world;
   player->getTransform().mulP(GetParam().point, &world);
   const char* region = nullptr;
   const char* quadrant = nullptr;
   player->getDamageLocation(world, region, quadrant);
   EXPECT_STREQ(region, GetParam().region);
   EXPECT_STREQ(quadrant, GetParam().quadrant);
}

INSTANTIATE_TEST_SUITE_P(Locations, PlayerLocationTest, testing::ValuesIn(sLocationCases),
                         [](const testing::TestParamInfo<LocationCase>& info) { return info.param.name; });

TEST_F(PlayerCollisionTest, ALowStepIsClimbedAndAHighWallStops)
{
   // The cube is 2 x 2 x 2 on its base: scaled to 0.5 and 1.2 high, across the way at y 3 and x 10.
   run("new StaticShape(Step) { dataBlock = CubeData; position = \"0 3 0\"; scale = \"1 1 0.25\"; };"
       "new StaticShape(Wall) { dataBlock = CubeData; position = \"10 3 0\"; scale = \"1 1 0.6\"; };");
   Player* climber = addPlayer("Climber", "0 0 0", "1 0 0 0", true);
   Player* stopped = addPlayer("Stopped", "10 0 0", "1 0 0 0", true);
   tick(40);
   EXPECT_GT(climber->getPosition().y, 5.0f);
   EXPECT_LT(stopped->getPosition().y, 1.6f);
   EXPECT_GT(stopped->getPosition().y, 1.4f);
   EXPECT_NEAR(stopped->getPosition().x, 10.0f, 1e-3f);
}

TEST_F(PlayerCollisionTest, TwoPlayersRunningHeadOnStop)
{
   Player* one = addPlayer("One", "0 0 0", "1 0 0 0", true);
   Player* two = addPlayer("Two", "0 6 0", "0 0 1 180", true);
   tick(60);
   // Their boxes (1 deep) touch and neither passes the other.
   EXPECT_LT(one->getPosition().y, two->getPosition().y - 0.95f);
   EXPECT_GT(one->getPosition().y, 1.5f);
   EXPECT_LT(two->getPosition().y, 4.5f);
   EXPECT_LT(one->getVelocity().len(), 1.0f);
}

TEST_F(PlayerCollisionTest, DroppedIntoARightAngledValleyThePlayerSlidesAlongItsCrease)
{
   // Two crates 10 across turned 45 degrees about y: their faces meet at (0, y, 0) in a valley
   // with a right angle along y. The slopes are too steep to run on, so nothing brakes the slide.
   run("datablock StaticShapeData(CrateData) { shapeFile = \"" + at("crate.dts") + "\"; };"
       "new StaticShape(Left) { dataBlock = CrateData; position = \"-7.0710678 0 0\"; rotation = \"0 1 0 45\";"
       "   scale = \"10 60 10\"; };"
       "new StaticShape(Right) { dataBlock = CrateData; position = \"7.0710678 0 0\"; rotation = \"0 1 0 45\";"
       "   scale = \"10 60 10\"; };"
       "datablock PlayerData(Slider : Walker) { runSurfaceAngle = 30; };"
       "new Player(P) { dataBlock = Slider; position = \"0.2 -10 1.5\"; };"
       "$aiP = aiConnect(\"Bot\"); $aiP.setControlObject(P); P.setVelocity(\"0 5 0\");");
   Player* player = dynamic_cast<Player*>(Sim::findObject("P"));
   ASSERT_NE(player, nullptr);
   tick(20);
   const F32 y = player->getPosition().y;
   tick(10);
   // Resting in the crease on its bottom edges (the box is 1 wide), still moving along it: each
   // face it meets takes only what the speed had against it. The back-off from each face in a
   // tick costs a little of the 0.16 a tick the speed alone would go.
   EXPECT_NEAR(player->getPosition().x, 0.0f, 0.02f);
   EXPECT_NEAR(player->getPosition().z, 0.5f, 0.05f);
   EXPECT_EQ(player->getVelocity().y, 5.0f);
   EXPECT_GT(player->getPosition().y - y, 10 * 0.12f);
   EXPECT_LE(player->getPosition().y - y, 10 * 0.16f);
}

TEST_F(PlayerCollisionTest, ADisplacementMovesAMovingPlayerAlongItsVelocityForTheTimeItTakes)
{
   // The box's face at y 1.6, within the reach of the working list the player's tick builds.
   run("datablock StaticShapeData(CrateData) { shapeFile = \"" + at("crate.dts") + "\"; };"
       "new StaticShape(Box) { dataBlock = CrateData; position = \"0 2.1 0.5\"; scale = \"4 1 1\"; };");
   Player* player = addPlayer("P", "0 0 0");
   ASSERT_NE(player, nullptr);
   tick(1);
   ASSERT_EQ(player->getPosition().y, 0.0f);
   // At rest there is nothing to carry: no move, and false.
   EXPECT_FALSE(player->displaceObject(Point3F(0.0f, 1.0f, 0.0f)));
   EXPECT_EQ(player->getPosition().y, 0.0f);

   // Moving at 10 along y, a displacement of 1 takes 0.1 s: the player goes 1 along its own
   // velocity, whichever way the push points.
   player->setVelocity(Point3F(0.0f, 10.0f, 0.0f));
   EXPECT_TRUE(player->displaceObject(Point3F(1.0f, 0.0f, 0.0f)));
   EXPECT_EQ(player->getPosition().x, 0.0f);
   EXPECT_EQ(player->getPosition().y, 1.0f);

   // Into the box (the player's front 0.1 from its face): stopped a few hundredths short of it,
   // barely moving back off it for the rest of the time.
   EXPECT_TRUE(player->displaceObject(Point3F(0.0f, 1.0f, 0.0f)));
   EXPECT_GT(player->getPosition().y, 1.07f);
   EXPECT_LT(player->getPosition().y, 1.1f);
   EXPECT_LT(player->getVelocity().len(), 0.02f);
}

TEST_F(PlayerCollisionTest, ADismountPointNeedsAClearWayAndRoomForTheBox)
{
   run("datablock StaticShapeData(CrateData) { shapeFile = \"" + at("crate.dts") + "\"; };"
       "new StaticShape(Wall) { dataBlock = CrateData; position = \"0 3 1.5\"; scale = \"4 1 3\"; };");
   Player* player = addPlayer("P", "-10 -10 0");
   ASSERT_NE(player, nullptr);
   struct Case
   {
      const char* name;
      const char* from;
      const char* to;
      const char* clear;
   };
   const Case cases[] = {
      {"open ground", "0 0 0.5", "2 0 0.5", "1"},
      {"through the wall", "0 0 0.5", "0 6 0.5", "0"},
      {"a box reaching into the wall", "0 2.2 0.5", "1 2.2 0.5", "0"},
      {"past its end", "3 2 0.5", "3 4 0.5", "1"},
      {"into the floor", "0 0 0.5", "0 0 -0.5", "0"},
   };
   for (const Case& c : cases)
      EXPECT_EQ(eval(std::string("P.checkDismountPoint(\"") + c.from + "\", \"" + c.to + "\")"), c.clear) << c.name;
}
