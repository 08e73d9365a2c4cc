// Static shapes: the object-kind bits a datablock adds (and a ray by them), the datablock's
// class, the powered switch on server and ghost, the transform reaching the ghost, following a
// moving mount after every tick and image triggers from moves while enabled only.
#include "shapeWorldTest.h"
#include "game/moveManager.h"
#include "game/rigidShape.h"
#include "game/staticShape.h"
#include "game/trigger.h"
#include "math/mMathFn.h"
#include "ts/tsShape.h"
#include <cstdio>

namespace
{
class StaticShapeTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("crate.dts");
      run("datablock StaticShapeData(Block) { shapeFile = \"" + at("crate.dts") + "\"; };");
   }

   /// Every element within tolerance (0: equal).
   static bool sameMatrix(const MatrixF& a, const MatrixF& b, F32 tolerance = 0.0f)
   {
      for (U32 i = 0; i < 16; i++)
         if (mFabs(a[i] - b[i]) > tolerance)
            return false;
      return true;
   }

   static StaticShape* shape(const char* name) { return dynamic_cast<StaticShape*>(Sim::findObject(name)); }
};
} // namespace

TEST_F(StaticShapeTest, TheDatablockAddsOnlyTheLowBitsOfItsDynamicType)
{
   run("datablock StaticShapeData(Ground : Block) { dynamicType = 16777220; };"
       "new StaticShape(G) { dataBlock = Ground; position = \"0 0 -0.5\"; };");
   ASSERT_NE(shape("G"), nullptr);
   EXPECT_EQ(eval("G.getType() & " + std::to_string(StaticTSObjectType)), "0");
   EXPECT_EQ(eval("G.getType() & 4"), "4");
   EXPECT_EQ(eval("G.getType() & 8193"), "8193");
   // A ray by the terrain bit finds it, as the mask says; the ground below the shape is no
   // terrain block, and the ambient probe, which asks what it hit, reads it as none.
   EXPECT_EQ(eval("containerRayCast(\"0 0 5\", \"0 0 -5\", 4)"), eval("G.getId()") + " 0 0 0 0 0 1");
   run("new StaticShape(Above) { dataBlock = Block; position = \"0 0 2\"; };");
   ColorF ambient;
   EXPECT_TRUE(shape("Above")->getLightingAmbientColor(&ambient));
}

TEST_F(StaticShapeTest, ADatablockOfAnotherClassRefusesTheShape)
{
   run("datablock ItemData(Thing) { category = \"tests\"; };");
   EXPECT_EQ(eval("isObject(new StaticShape(X) { dataBlock = Thing; })"), "0");
}

TEST_F(StaticShapeTest, PoweredOnTheServerOnlyAndMovesReachTheGhost)
{
   run("new StaticShape(S) { dataBlock = Block; }; S.setScopeAlways();");
   connectLocally();
   exchange(4);
   StaticShape* ghost = ghostOf<StaticShape>(shape("S"));
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(eval("S.getPoweredState()"), "0");
   run("S.setPoweredState(1); S.setTransform(\"5 6 7 0 0 1 1.5708\");");
   exchange(3);
   EXPECT_EQ(eval("S.getPoweredState()"), "1");
   EXPECT_TRUE(ghost->isPowered());
   EXPECT_EQ(eval(std::string(ghost->getIdString()) + ".getPoweredState()"), "0");
   // The transform travels compressed: its rotation within the quaternion's precision.
   EXPECT_TRUE(sameMatrix(ghost->getTransform(), shape("S")->getTransform(), 1e-4f));
   EXPECT_TRUE(sameMatrix(ghost->getRenderTransform(), shape("S")->getTransform(), 1e-4f));
   // A client object ignores the switch.
   run(std::string(ghost->getIdString()) + ".setPoweredState(0);");
   EXPECT_TRUE(ghost->isPowered());
}

TEST_F(StaticShapeTest, FollowsAMovingMountAfterEachTick)
{
   run("datablock RigidShapeData(Crate) { shapeFile = \"" + at("crate.dts") + "\"; };"
       "new RigidShape(C) { dataBlock = Crate; position = \"0 0 100\"; };"
       "datablock StaticShapeData(Bare) { category = \"tests\"; };"
       "new StaticShape(S) { dataBlock = Bare; }; C.mountObject(S, 0);");
   StaticShape* s = shape("S");
   RigidShape* c = dynamic_cast<RigidShape*>(Sim::findObject("C"));
   ASSERT_NE(c, nullptr);
   // The first tick only gives the body its speed.
   tick();
   for (S32 i = 0; i < 5; i++)
   {
      const Point3F before = c->getPosition();
      tick();
      ASSERT_NE(c->getPosition(), before);
      MatrixF mount;
      c->getMountTransform(0, &mount);
      EXPECT_TRUE(sameMatrix(s->getTransform(), mount));
      EXPECT_TRUE(sameMatrix(s->getRenderTransform(), mount));
   }
}

TEST_F(StaticShapeTest, MoveTriggersDriveTheImagesWhileEnabled)
{
   copyShape("gun.dts");
   run("datablock ShapeBaseImageData(Tool) { shapeFile = \"" + at("gun.dts") + "\"; };"
       "new StaticShape(S) { dataBlock = Block; }; S.mountImage(Tool, 0); S.mountImage(Tool, 1);");
   StaticShape* s = shape("S");
   Move move;
   move.trigger[0] = true;
   s->processTick(&move);
   EXPECT_EQ(eval("S.getImageTrigger(0) SPC S.getImageTrigger(1)"), "1 0");
   move.trigger[0] = false;
   move.trigger[1] = true;
   s->processTick(&move);
   EXPECT_EQ(eval("S.getImageTrigger(0) SPC S.getImageTrigger(1)"), "0 1");

   run("S.setDamageState(\"Disabled\");");
   move.trigger[0] = true;
   move.trigger[1] = false;
   s->processTick(&move);
   EXPECT_EQ(eval("S.getImageTrigger(0) SPC S.getImageTrigger(1)"), "0 1");
   // No move leaves the triggers alone.
   run("S.setDamageState(\"Enabled\");");
   s->processTick(nullptr);
   EXPECT_EQ(eval("S.getImageTrigger(0) SPC S.getImageTrigger(1)"), "0 1");
}
