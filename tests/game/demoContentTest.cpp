// The demo mission's committed content (game/QMV/data) read by the engine as the mission uses
// it: every shape preloads in its datablock without a warning or an error; the player's action
// list, skeleton, eye, camera and mount nodes come from its shape with sane ground speeds; the
// weapon finds its nodes and its "fire" sequence; the solid shapes have collision details a ray
// meets where their faces are, and a running player climbs the step and the ramp.
#include "shapeWorldTest.h"
#include "game/item.h"
#include "game/player.h"
#include "game/projectile.h"
#include "game/rigidShape.h"
#include "game/shapeImage.h"
#include "ts/tsShape.h"
#include "ts/tsShapeInstance.h"
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace
{
class DemoContentTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      Player::bindVariables();
      for (const auto& entry : std::filesystem::directory_iterator(VELMAR_DEMO_DATA))
         if (entry.is_regular_file())
            std::filesystem::copy_file(entry.path(), at(entry.path().filename().string()));
      ResourceManager->setModPathsFromText(mScratch.c_str());
   }

   /// A datablock of the class over one of the content's shapes, with more fields.
   void datablock(const std::string& className, const std::string& name, const std::string& shape,
                  const std::string& fields = "")
   {
      run("datablock " + className + "(" + name + ") { shapeFile = \"" + at(shape) + "\"; " + fields + " };");
   }

   /// The warning and error lines printed so far.
   static std::vector<std::string> complaints()
   {
      std::vector<std::string> out;
      for (const PrintedLine& line : sLines)
         if (line.level == ConsoleLogEntry::Warning || line.level == ConsoleLogEntry::Error)
            out.push_back(line.text);
      return out;
   }

   template <class T> static T* find(const char* name) { return dynamic_cast<T*>(Sim::findObject(name)); }

   /// The z of the first static shape a vertical ray at (x, y) meets coming down from 10; -100
   /// when it meets none.
   static F32 surfaceAt(F32 x, F32 y)
   {
      std::ostringstream ray;
      ray << "containerRayCast(\"" << x << " " << y << " 10\", \"" << x << " " << y << " -10\", "
          << StaticShapeObjectType << ")";
      std::istringstream hit(eval(ray.str()));
      std::string id;
      F32 hx = 0.0f, hy = 0.0f, hz = -100.0f;
      hit >> id >> hx >> hy >> hz;
      return id == "0" ? -100.0f : hz;
   }
};

const std::vector<std::string> kSolidShapes = {"floor", "ramp", "step", "gate", "crate"};
} // namespace

TEST_F(DemoContentTest, EveryShapePreloadsInItsDatablockWithoutComplaint)
{
   for (const std::string solid : {"floor", "ramp", "step", "gate"})
      datablock("StaticShapeData", "Demo_" + solid, solid + ".dts");
   datablock("StaticShapeData", "Demo_pad", "pad.dts");
   datablock("MissionMarkerData", "Demo_marker", "marker.dts");
   datablock("ItemData", "Demo_coin", "coin.dts", "rotate = true; static = true; pickupRadius = 1;");
   datablock("RigidShapeData", "Demo_crate", "crate.dts", "mass = 2; dragForce = 0.05;");
   datablock("PlayerData", "Demo_player", "player.dts");
   datablock("ShapeBaseImageData", "Demo_gun", "gun.dts",
             "stateName[0] = \"Ready\"; stateTransitionOnTriggerDown[0] = \"Fire\";"
             "stateName[1] = \"Fire\"; stateFire[1] = true; stateSequence[1] = \"fire\"; stateTimeoutValue[1] = 0.2;"
             "stateTransitionOnTimeout[1] = \"Ready\";");
   run("datablock ProjectileData(Demo_bullet) { projectileShapeName = \"" + at("bullet.dts") + "\"; };");

   for (const char* name : {"Demo_floor", "Demo_ramp", "Demo_step", "Demo_gate", "Demo_pad", "Demo_marker",
                            "Demo_coin", "Demo_crate", "Demo_player"})
   {
      ShapeBaseData* data = find<ShapeBaseData>(name);
      ASSERT_NE(data, nullptr) << name;
      EXPECT_NE(data->getShape(), nullptr) << name;
   }
   for (const std::string& solid : kSolidShapes)
      EXPECT_FALSE(find<ShapeBaseData>(("Demo_" + solid).c_str())->collisionDetails.empty()) << solid;
   EXPECT_NE(find<ProjectileData>("Demo_bullet")->getShape(), nullptr);
   EXPECT_EQ(complaints(), std::vector<std::string>());
}

TEST_F(DemoContentTest, ThePlayerFindsItsActionsNodesAndGroundSpeeds)
{
   datablock("PlayerData", "Demo_player", "player.dts");
   PlayerData* data = find<PlayerData>("Demo_player");
   ASSERT_NE(data, nullptr);
   EXPECT_EQ(complaints(), std::vector<std::string>());

   for (S32 i = 0; i < PlayerData::NumTableActionAnims; i++)
      EXPECT_NE(data->actionList[i].sequence, -1) << data->actionList[i].name;
   struct Ground
   {
      S32 action;
      F32 speed;
      Point3F dir;
   };
   const Ground grounds[] = {{PlayerData::RunForwardAnim, 8.0f, Point3F(0.0f, 1.0f, 0.0f)},
                             {PlayerData::BackBackwardAnim, 6.0f, Point3F(0.0f, -1.0f, 0.0f)},
                             {PlayerData::SideLeftAnim, 6.0f, Point3F(-1.0f, 0.0f, 0.0f)}};
   for (const Ground& ground : grounds)
   {
      const ActionAnimation& action = data->actionList[ground.action];
      EXPECT_NEAR(action.speed, ground.speed, 1e-3f) << action.name;
      EXPECT_NEAR((action.dir - ground.dir).len(), 0.0f, 1e-4f) << action.name;
   }
   EXPECT_EQ(data->actionList[PlayerData::RootAnim].speed, 0.0f);

   const TSShape* shape = data->getShape();
   ASSERT_NE(shape, nullptr);
   ASSERT_GT(data->lookAction, 0);
   EXPECT_STREQ(data->actionList[data->lookAction].name, "look");
   bool deathFound = false;
   for (S32 i = PlayerData::NumTableActionAnims; i < data->actionCount; i++)
      deathFound |= data->actionList[i].death;
   EXPECT_TRUE(deathFound);
   for (const char* sequence : {"head", "headside", "death1"})
      EXPECT_NE(shape->findSequenceByName(sequence), -1) << sequence;
   for (S32 node : data->skeletonNode)
      EXPECT_NE(node, -1);
   for (S32 recoil : data->recoilSequence)
      EXPECT_NE(recoil, -1);
   EXPECT_NE(data->eyeNode, -1);
   EXPECT_NE(data->cameraNode, data->eyeNode);
   EXPECT_NE(data->mountPointNode[0], -1);
   // The figure stands on its origin inside the player's box.
   EXPECT_NEAR(shape->bounds.min.z, 0.0f, 1e-6f);
   EXPECT_LE(shape->bounds.max.z, data->boxSize.z + 1e-6f);

   // Nothing of the figure stands in the view forward from its eye (the first-person camera),
   // nor on the line the third-person camera takes back from its node as it is pulled out, and
   // forward from there: a ray along each meets none of the visible meshes.
   TSShapeInstance instance(data->getShape(), false);
   instance.animate(0);
   const Point3F eye = instance.mNodeTransforms[U32(data->eyeNode)].getPosition();
   const Point3F camera = instance.mNodeTransforms[U32(data->cameraNode)].getPosition();
   const Point3F forward(0.0f, 3.0f, 0.0f);
   RayInfo hit;
   EXPECT_FALSE(instance.castRay(eye, eye + forward, &hit, 0));
   EXPECT_FALSE(instance.castRay(camera - forward, camera + forward, &hit, 0));
}

TEST_F(DemoContentTest, TheWeaponFindsItsNodesAndFireSequence)
{
   datablock("ShapeBaseImageData", "Demo_gun", "gun.dts",
             "stateName[0] = \"Fire\"; stateSequence[0] = \"fire\";");
   ShapeBaseImageData* data = find<ShapeBaseImageData>("Demo_gun");
   ASSERT_NE(data, nullptr);
   EXPECT_EQ(complaints(), std::vector<std::string>());
   EXPECT_NE(data->muzzleNode, -1);
   EXPECT_NE(data->ejectNode, -1);
   EXPECT_NE(data->retractNode, -1);
   EXPECT_NE(data->state[0].sequence, -1);
   EXPECT_TRUE(data->isAnimated);
}

TEST_F(DemoContentTest, RaysMeetTheSolidShapesOnTheirFaces)
{
   for (const std::string solid : {"floor", "ramp", "step", "gate"})
      datablock("StaticShapeData", "Demo_" + solid, solid + ".dts");
   // The floor at the origin, the step at (10, 0), the ramp's low edge at (-10, 0), the gate at (0, 20).
   run("new StaticShape(Floor) { dataBlock = Demo_floor; };"
       "new StaticShape(Step) { dataBlock = Demo_step; position = \"10 0 0\"; };"
       "new StaticShape(Ramp) { dataBlock = Demo_ramp; position = \"-10 0 0\"; };"
       "new StaticShape(Gate) { dataBlock = Demo_gate; position = \"0 20 0\"; };");
   EXPECT_NEAR(surfaceAt(30.0f, 30.0f), 0.0f, 1e-4f);
   EXPECT_NEAR(surfaceAt(99.0f, -99.0f), 0.0f, 1e-4f);
   EXPECT_NEAR(surfaceAt(10.0f, 1.5f), 0.5f, 1e-4f);
   // The ramp rises 2 over its 8.
   EXPECT_NEAR(surfaceAt(-10.0f, 2.0f), 0.5f, 1e-4f);
   EXPECT_NEAR(surfaceAt(-10.0f, 6.0f), 1.5f, 1e-4f);
   // The gate's lintel above its opening, its posts at x -2 and 2.
   EXPECT_NEAR(surfaceAt(0.0f, 20.0f), 3.4f, 1e-4f);
   EXPECT_NEAR(surfaceAt(2.0f, 20.0f), 3.4f, 1e-4f);
   const std::string mask = std::to_string(StaticShapeObjectType);
   EXPECT_EQ(eval("getWords(containerRayCast(\"-5 20 1\", \"5 20 1\", " + mask + "), 1, 6)"), "-2.2 20 1 -1 0 0");
}

TEST_F(DemoContentTest, ARunningPlayerClimbsTheStepAndTheRamp)
{
   for (const std::string solid : {"floor", "ramp", "step"})
      datablock("StaticShapeData", "Demo_" + solid, solid + ".dts");
   datablock("PlayerData", "Demo_player", "player.dts");
   // Two lanes running +y: the step's near face at y 8, the ramp's low edge at y 0.
   run("new StaticShape(Floor) { dataBlock = Demo_floor; };"
       "new StaticShape(Step) { dataBlock = Demo_step; position = \"10 10 0\"; };"
       "new StaticShape(Ramp) { dataBlock = Demo_ramp; position = \"-10 0 0\"; };"
       "new Player(Climber) { dataBlock = Demo_player; position = \"10 0 0\"; };"
       "new Player(Walker) { dataBlock = Demo_player; position = \"-10 -5 0\"; };"
       "$c = aiConnect(\"C\"); $c.setControlObject(Climber); $c.setMove(\"y\", 1);"
       "$w = aiConnect(\"W\"); $w.setControlObject(Walker); $w.setMove(\"y\", 1);");
   Player* climber = find<Player>("Climber");
   Player* walker = find<Player>("Walker");
   ASSERT_NE(climber, nullptr);
   ASSERT_NE(walker, nullptr);
   // After 30 ticks at 10 units a second the climber stands on the step's top, and the walker is
   // part way up the ramp, the front edge of its box (0.5 ahead of it) on the slope.
   tick(30);
   EXPECT_GT(climber->getPosition().y, 8.2f);
   EXPECT_NEAR(climber->getPosition().z, 0.5f, 0.02f);
   const F32 y = walker->getPosition().y;
   ASSERT_GT(y, 1.0f);
   ASSERT_LT(y, 7.0f);
   EXPECT_NEAR(walker->getPosition().z, (y + 0.5f) * 0.25f, 0.02f);
   EXPECT_EQ(complaints(), std::vector<std::string>());
}
