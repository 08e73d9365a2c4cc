// The convexes of shape-based objects: one per collision detail near a mover's query box, made
// once per working list and gone with the object; their hull, box and placement come from the
// shape and the object, and two of them meet through the pair test with the contacts a mover
// needs (the writer's floor, top at z 0, and a unit crate).
#include "shapeWorldTest.h"
#include "collision/concretePolyList.h"
#include "collision/convex.h"
#include "game/shapeBaseConvex.h"
#include "game/staticShape.h"
#include "ts/tsShape.h"
#include <set>

namespace
{
class ShapeBaseConvexTest : public ShapeWorldTest
{
protected:
   void SetUp() override
   {
      ShapeWorldTest::SetUp();
      ResourceManager->registerExtension(".dts", TSShape::createFromStream);
      copyShape("floor.dts");
      copyShape("crate.dts");
      run("datablock StaticShapeData(Floor) { shapeFile = \"" + at("floor.dts") + "\"; };"
          "datablock StaticShapeData(Crate) { shapeFile = \"" + at("crate.dts") + "\"; };"
          "datablock StaticShapeData(Bare) { category = \"tests\"; };"
          "new StaticShape(TheFloor) { dataBlock = Floor; };");
   }

   static StaticShape* object(const char* name) { return dynamic_cast<StaticShape*>(Sim::findObject(name)); }

   /// The convexes the mover's working list names.
   static std::multiset<Convex*> working(Convex& convex)
   {
      std::multiset<Convex*> set;
      CollisionWorkingList& head = convex.getWorkingList();
      for (CollisionWorkingList* n = head.workingLink.next; n != &head; n = n->workingLink.next)
         set.insert(n->convex);
      return set;
   }
};

void expectPoint(const Point3F& expected, const Point3F& actual, F32 tol = 1e-5f)
{
   EXPECT_NEAR(expected.x, actual.x, tol);
   EXPECT_NEAR(expected.y, actual.y, tol);
   EXPECT_NEAR(expected.z, actual.z, tol);
}
} // namespace

TEST_F(ShapeBaseConvexTest, AWorkingListGetsEachDetailOnceWhileItIsNear)
{
   run("new StaticShape(Box) { dataBlock = Crate; position = \"0 0 3\"; };");
   StaticShape* box = object("Box");
   ShapeBaseConvex mover(box, 0, box->getObjBox());

   object("TheFloor")->buildConvex(Box3F(-1, -1, -0.5f, 1, 1, 0.5f), &mover);
   const std::multiset<Convex*> first = working(mover);
   ASSERT_EQ(first.size(), 1u);
   Convex* floorConvex = *first.begin();
   EXPECT_EQ(floorConvex->getType(), Convex::ShapeConvexType);
   EXPECT_EQ(floorConvex->getObject(), object("TheFloor"));
   // The floor's box, 200 x 200 x 2 with its top at 0.
   const Box3F world = floorConvex->getBoundingBox();
   expectPoint(Point3F(-100, -100, -2), world.min);
   expectPoint(Point3F(100, 100, 0), world.max);

   // Asked again it adds nothing; far above its box it adds nothing either.
   object("TheFloor")->buildConvex(Box3F(-1, -1, -0.5f, 1, 1, 0.5f), &mover);
   EXPECT_EQ(working(mover), first);
   ShapeBaseConvex other(box, 0, box->getObjBox());
   object("TheFloor")->buildConvex(Box3F(-1, -1, 5, 1, 1, 6), &other);
   EXPECT_TRUE(working(other).empty());

   // A shapeless object has no convex.
   run("new StaticShape(Nothing) { dataBlock = Bare; };");
   object("Nothing")->buildConvex(Box3F(-1000, -1000, -1000, 1000, 1000, 1000), &other);
   EXPECT_TRUE(working(other).empty());

   // Deleting the floor takes its convex out of the working list.
   run("TheFloor.delete();");
   EXPECT_TRUE(working(mover).empty());
}

TEST_F(ShapeBaseConvexTest, HullSupportAndPlacementFollowTheObject)
{
   run("new StaticShape(Box) { dataBlock = Crate; position = \"10 0 0\"; rotation = \"0 0 1 90\"; scale = \"2 1 1\"; };");
   StaticShape* box = object("Box");
   ShapeBaseConvex convex(box, 0, box->getObjBox());
   // Support points are hull vertices in object space.
   expectPoint(Point3F(0.5f, 0.5f, 0.5f), convex.support(Point3F(1, 1, 1)));
   expectPoint(Point3F(-0.5f, 0.5f, -0.5f), convex.support(Point3F(-1, 0.2f, -3)));
   // The box is scaled, then turned and moved: x 2 wide turns into y.
   const Box3F world = convex.getBoundingBox();
   expectPoint(Point3F(9.5f, -1, -0.5f), world.min);
   expectPoint(Point3F(10.5f, 1, 0.5f), world.max);
   EXPECT_EQ(&convex.getTransform() == &box->getTransform(), false);
   expectPoint(Point3F(10, 0, 0), convex.getTransform().getPosition());

   // An own placement wins while it is set.
   MatrixF trial(true);
   trial.setPosition(Point3F(0, 0, 7));
   convex.setTransform(&trial);
   expectPoint(Point3F(0, 0, 7), convex.getTransform().getPosition());
   EXPECT_NEAR(6.5f, convex.getBoundingBox().min.z, 1e-5f);
   convex.setTransform(nullptr);

   // Its polygons are the collision detail's: the six faces of the box.
   ConcretePolyList list;
   convex.getPolyList(&list);
   EXPECT_EQ(list.mPolyList.size(), 12u);
}

TEST_F(ShapeBaseConvexTest, ACrateJustAboveTheFloorTouchesItWithUpwardContacts)
{
   run("new StaticShape(Box) { dataBlock = Crate; position = \"0 0 0.55\"; };");
   StaticShape* box = object("Box");
   ShapeBaseConvex mover(box, 0, box->getObjBox());
   box->disableCollision();
   mover.updateWorkingList(Box3F(-2, -2, -1, 2, 2, 2), StaticShapeObjectType);
   box->enableCollision();
   ASSERT_EQ(working(mover).size(), 1u);

   CollisionState* state = mover.findClosestState(box->getTransform(), box->getScale(), 1.0f);
   ASSERT_NE(state, nullptr);
   EXPECT_NEAR(0.05f, state->dist, 1e-4f);

   CollisionList contacts;
   EXPECT_TRUE(mover.getCollisionInfo(box->getTransform(), box->getScale(), &contacts, 0.1f));
   ASSERT_GT(contacts.count, 0);
   for (S32 i = 0; i < contacts.count; i++)
   {
      const Collision& c = contacts.collision[i];
      EXPECT_EQ(c.object, object("TheFloor"));
      expectPoint(Point3F(0, 0, 1), c.normal);
      EXPECT_NEAR(0.05f, c.distance, 1e-4f);
   }
   // The crate's four bottom corners are among the contacts.
   std::set<std::pair<S32, S32>> corners;
   for (S32 i = 0; i < contacts.count; i++)
      if (mFabs(mFabs(contacts.collision[i].point.x) - 0.5f) < 1e-4f &&
          mFabs(mFabs(contacts.collision[i].point.y) - 0.5f) < 1e-4f)
         corners.insert({contacts.collision[i].point.x > 0, contacts.collision[i].point.y > 0});
   EXPECT_EQ(corners.size(), 4u);

   // Lifted out of the tolerance there is nothing.
   MatrixF lifted = box->getTransform();
   lifted.setPosition(Point3F(0, 0, 0.8f));
   CollisionList none;
   mover.findClosestState(lifted, box->getScale(), 1.0f);
   EXPECT_FALSE(mover.getCollisionInfo(lifted, box->getScale(), &none, 0.1f));
}
