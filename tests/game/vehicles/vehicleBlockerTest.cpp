// Vehicle blockers on a headless server: the box from the dimensions, nothing for rays, one
// box convex per mover, a rigid shape (whose collision mask holds the blocker's type) resting
// on it while an item falls through, and the ghost following the server.
#include "../shapeWorldTest.h"
#include "collision/boxConvex.h"
#include "game/item.h"
#include "game/rigidShape.h"
#include "game/vehicles/vehicleBlocker.h"
#include "ts/tsShape.h"
#include <cstdio>
#include <cstring>

namespace
{
// Each test starts with a blocker B of dimensions 5 5 10 and reads it back through script text or
// the C++ pointer. The ghost test also compares it with its copy on a local client.
class VehicleBlockerTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      // The reader for .dts must be registered before a datablock loads such a shape, as the
      // crate's does.
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      run("new VehicleBlocker(B) { dimensions = \"5 5 10\"; };");
   }

   // Looks B up by name at each call; the cast gives null if no such object exists or it has
   // another class.
   static VehicleBlocker* blocker() { return dynamic_cast<VehicleBlocker*>(Sim::findObject("B")); }
};
} // namespace

TEST_F(VehicleBlockerTest, IsABoxOfItsDimensionsThatRaysDoNotSee)
{
   ASSERT_NE(blocker(), nullptr);
   EXPECT_EQ(eval("B.getType()"), "131072");
   // The x and y dimensions reach out on both sides of the origin, while z runs up from it: 5 5 10
   // spans 10 by 10 by 10.
   EXPECT_EQ(eval("B.getObjectBox()"), "-5 -5 0 5 5 10");
   EXPECT_TRUE(blocker()->isScopeAlways());
   char ray[160];
   // The ray runs down the middle of the box with all 32 mask bits set, so a result of 0 cannot
   // come from the type filter.
   std::snprintf(ray, sizeof(ray), "containerRayCast(\"0 0 20\", \"0 0 -20\", %u)", 0xFFFFFFFFu);
   EXPECT_EQ(eval(ray), "0");

   // Negative dimensions give the same box.
   run("new VehicleBlocker(N) { dimensions = \"-5 5 -10\"; position = \"100 0 0\"; };");
   EXPECT_EQ(eval("N.getObjectBox()"), "-5 -5 0 5 5 10");
}

TEST_F(VehicleBlockerTest, GivesAMoverOneBoxWhileItsQueryMeetsIt)
{
   Convex mover;
   // This query starts at 20, beyond the box's corner at 5 5 10. The working list is a ring, so an
   // empty one links back to itself.
   blocker()->buildConvex(Box3F(Point3F(20, 20, 20), Point3F(21, 21, 21)), &mover);
   EXPECT_EQ(mover.getWorkingList().workingLink.next, &mover.getWorkingList());
   const Box3F near(Point3F(4, 4, 9), Point3F(6, 6, 11));
   blocker()->buildConvex(near, &mover);
   // The same query again must find the convex already in the list and not add a second.
   blocker()->buildConvex(near, &mover);
   CollisionWorkingList& list = mover.getWorkingList();
   ASSERT_NE(list.workingLink.next, &list);
   EXPECT_EQ(list.workingLink.next->workingLink.next, &list);
   Convex* found = list.workingLink.next->convex;
   ASSERT_EQ(found->getType(), Convex::BoxConvexType);
   EXPECT_EQ(found->getObject(), blocker());
   // The centre lies at half the height, 10 / 2 = 5, not at the blocker's origin.
   EXPECT_EQ(static_cast<BoxConvex*>(found)->mCenter, Point3F(0.0f, 0.0f, 5.0f));
   EXPECT_EQ(static_cast<BoxConvex*>(found)->mHalfSize, Point3F(5.0f, 5.0f, 5.0f));
}

TEST_F(VehicleBlockerTest, ARigidShapeRestsOnItWhileAnItemFallsThrough)
{
   copyShape("crate.dts");
   run("datablock RigidShapeData(Crate) { shapeFile = \"" + at("crate.dts") +
       "\"; bodyRestitution = 0.2; bodyFriction = 0.5; integration = 4; };"
       "new RigidShape(C) { dataBlock = Crate; position = \"0 0 11.5\"; };"
       "datablock ItemData(Ammo) { useGravity = true; mass = 2; };"
       "new Item(I) { dataBlock = Ammo; position = \"2 2 12\"; };");
   RigidShape* c = dynamic_cast<RigidShape*>(Sim::findObject("C"));
   Item* item = dynamic_cast<Item*>(Sim::findObject("I"));
   ASSERT_NE(c, nullptr);
   ASSERT_NE(item, nullptr);
   tick(60);
   EXPECT_TRUE(c->getRigid().atRest);
   EXPECT_NEAR(10.5f, c->getPosition().z, 0.11f);
   // The item starts above the same top face, so a height below 0 means it passed through the
   // whole box.
   EXPECT_LT(item->getPosition().z, 0.0f);
}

TEST_F(VehicleBlockerTest, TheGhostMatchesAndFollowsTheServer)
{
   // The blocker is turned before the client joins, so the ghost's first update has to carry the
   // transform.
   run("B.setTransform(\"1 2 3 0 0 1 0.5\");");
   connectLocally();
   exchange(4);
   VehicleBlocker* ghost = ghostOf<VehicleBlocker>(blocker());
   ASSERT_NE(ghost, nullptr);
   EXPECT_EQ(0, std::memcmp(&ghost->getTransform(), &blocker()->getTransform(), sizeof(MatrixF)));
   EXPECT_EQ(ghost->getDimensions(), Point3F(5.0f, 5.0f, 10.0f));
   EXPECT_EQ(ghost->getWorldBox().min, blocker()->getWorldBox().min);
   EXPECT_EQ(ghost->getWorldBox().max, blocker()->getWorldBox().max);

   run("B.setTransform(\"7 8 9 0 0 1 0\"); B.setScale(\"1 2 1\");");
   exchange(3);
   EXPECT_EQ(ghost->getTransform().getPosition(), Point3F(7.0f, 8.0f, 9.0f));
   EXPECT_EQ(ghost->getScale(), Point3F(1.0f, 2.0f, 1.0f));
   // The scale doubles y: 8 - 10 = -2 to 8 + 10 = 18, while x is 7 - 5 to 7 + 5 and z is 9 to 9 +
   // 10.
   EXPECT_EQ(eval("B.getWorldBox()"), "2 -2 9 12 18 19");

   // Dimensions changed in the editor reach it with the next update.
   run("B.dimensions = \"1 1 1\";");
   blocker()->afterInspectorApply();
   exchange(3);
   // The object box leaves out the scale of 1 2 1 set above, so its y is 1 and not 2.
   EXPECT_EQ(ghost->getObjBox().max, Point3F(1.0f, 1.0f, 1.0f));
}
