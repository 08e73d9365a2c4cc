// Convexes owned by world objects in a container: the working list follows the container's
// search, convexes read their placement and boxes from their objects, and an object's
// collision tree cuts the plane hull.
#include "collision/boxConvex.h"
#include "collision/bspTree.h"
#include "collision/gjk.h"
#include "collision/planeHull.h"
#include "sim/container.h"
#include "sim/sceneObject.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

namespace
{
const U32 SolidMask = 1 << 3;
const U32 OtherMask = 1 << 7;
const F32 Root2 = 1.41421356f;

void expectPoint(const Point3F& expected, const Point3F& actual, F32 tol = 1e-5f)
{
   EXPECT_NEAR(expected.x, actual.x, tol);
   EXPECT_NEAR(expected.y, actual.y, tol);
   EXPECT_NEAR(expected.z, actual.z, tol);
}

MatrixF placement(F32 angleZ, const Point3F& position)
{
   return MatrixF(Point3F(0, 0, angleZ), position);
}

/// A world object whose collision is one box convex (plain or ortho) over its object box; adds
/// it to a working list once, keeps it in its own convex list, and counts the calls.
class BoxObject : public SceneObject
{
public:
   Convex convexList; // head of this object's own convexes
   bool ortho;
   S32 buildCalls = 0;

   BoxObject(U32 typeMask, const Box3F& objBox, const MatrixF& transform, bool isOrtho = false)
      : ortho(isOrtho)
   {
      mTypeMask = typeMask;
      mObjectBox = objBox;
      setTransform(transform);
   }
   ~BoxObject() override { convexList.nukeList(); }

   void buildConvex(const Box3F&, Convex* convex) override
   {
      buildCalls++;
      if (convex->findInWorkingList(this, Convex::BoxConvexType))
         return;
      convex->addToWorkingList(getBox());
   }

   /// The object's box convex, made and registered on first use.
   BoxConvex* getBox()
   {
      if (convexList.getNext() != &convexList)
         return static_cast<BoxConvex*>(convexList.getNext());
      BoxConvex* box = ortho ? new OrthoBoxConvex : new BoxConvex;
      box->mCenter = mObjectBox.getCenter();
      box->mHalfSize = mObjectBox.getExtents() * 0.5f;
      box->setObject(this);
      convexList.registerConvex(box);
      return box;
   }

   void setScaleAndPlace(const Point3F& scale, const MatrixF& transform)
   {
      setScale(scale);
      setTransform(transform);
   }
};

/// The convexes a working list names, with their multiplicity.
std::multiset<Convex*> workingSet(Convex& c)
{
   std::multiset<Convex*> set;
   for (CollisionWorkingList* n = c.getWorkingList().workingLink.next; n != &c.getWorkingList();
        n = n->workingLink.next)
      set.insert(n->convex);
   return set;
}

const Box3F UnitBox(-1, -1, -1, 1, 1, 1);

/// A container with a moving box at the origin and boxes around it.
class WorkingListTest : public ::testing::Test
{
protected:
   Container container;
   BoxObject mover{SolidMask, UnitBox, placement(0, Point3F(0, 0, 0))};
   BoxObject right{SolidMask, UnitBox, placement(0, Point3F(3, 0, 0))};     // overlaps the query box
   BoxObject above{SolidMask, UnitBox, placement(0, Point3F(0, 0, 4))};     // touches it
   BoxObject far{SolidMask, UnitBox, placement(0, Point3F(10, 0, 0))};      // outside
   BoxObject other{OtherMask, UnitBox, placement(0, Point3F(0, 3, 0))};     // another type
   BoxObject disabled{SolidMask, UnitBox, placement(0, Point3F(-3, 0, 0))}; // collisions off
   const Box3F query{-3, -3, -3, 3, 3, 3};

   void SetUp() override
   {
      for (BoxObject* o : {&mover, &right, &above, &far, &other, &disabled})
         container.addObject(o);
      disabled.disableCollision();
   }

   /// What a moving object does: it takes itself out of the search while it updates.
   void update(U32 mask = SolidMask)
   {
      mover.disableCollision();
      mover.getBox()->updateWorkingList(query, mask);
      mover.enableCollision();
   }

   std::multiset<Convex*> working() { return workingSet(*mover.getBox()); }
};
} // namespace

TEST_F(WorkingListTest, GainsExactlyTheConvexesInTheBox)
{
   update();
   EXPECT_EQ(working(), (std::multiset<Convex*>{right.getBox(), above.getBox()}));
   EXPECT_EQ(1, right.buildCalls);
   EXPECT_EQ(1, above.buildCalls);
   EXPECT_EQ(0, far.buildCalls);
   EXPECT_EQ(0, other.buildCalls);
   EXPECT_EQ(0, disabled.buildCalls);
   EXPECT_EQ(0, mover.buildCalls);

   // Asked again, the objects are visited again but add nothing twice.
   update();
   EXPECT_EQ(working(), (std::multiset<Convex*>{right.getBox(), above.getBox()}));
   EXPECT_EQ(2, right.buildCalls);

   // The other type joins when the mask names it.
   update(SolidMask | OtherMask);
   EXPECT_EQ(working(), (std::multiset<Convex*>{right.getBox(), above.getBox(), other.getBox()}));
}

TEST_F(WorkingListTest, LosesConvexesThatLeaveTheBox)
{
   update();
   right.setTransform(placement(0, Point3F(4.5f, 0, 0))); // now from 3.5 to 5.5
   update();
   EXPECT_EQ(working(), (std::multiset<Convex*>{above.getBox()}));
   EXPECT_FALSE(right.getBox()->isReferenced());

   // Nobody names it now, so its owner's garbage collection deletes it.
   right.convexList.collectGarbage();
   EXPECT_EQ(right.convexList.getNext(), &right.convexList);
   above.convexList.collectGarbage();
   EXPECT_EQ(above.convexList.getNext(), above.getBox());

   // Back in the box, the object builds a new convex and the list names it again.
   right.setTransform(placement(0, Point3F(3, 0, 0)));
   update();
   EXPECT_EQ(2u, working().size());
   EXPECT_EQ(1u, working().count(right.getBox()));
}

TEST_F(WorkingListTest, DropsAnEntryWhoseObjectDisablesCollisions)
{
   update();
   above.disableCollision();
   update();
   EXPECT_EQ(working(), (std::multiset<Convex*>{right.getBox()}));
   EXPECT_EQ(1, above.buildCalls); // not found by the search either

   above.enableCollision();
   update();
   EXPECT_EQ(working(), (std::multiset<Convex*>{right.getBox(), above.getBox()}));
}

TEST_F(WorkingListTest, ObjectOutsideAnyContainerOnlyDropsEntries)
{
   update();
   container.removeObject(&mover);
   right.setTransform(placement(0, Point3F(10, 0, 0)));
   update();
   EXPECT_EQ(working(), (std::multiset<Convex*>{above.getBox()}));
}

TEST(SceneConvex, PlacementAndBoxesComeFromTheObject)
{
   // Object box (0, 0, 0)-(1, 2, 3), stretched twice along x to (2, 2, 3), turned a quarter
   // about z (x goes to -y, y to x) and moved to (10, 0, 0): x 10 to 12, y -2 to 0, z 0 to 3.
   BoxObject object(SolidMask, Box3F(0, 0, 0, 1, 2, 3), MatrixF(true));
   const MatrixF m = placement(M_PI_F / 2, Point3F(10, 0, 0));
   object.setScaleAndPlace(Point3F(2, 1, 1), m);
   BoxConvex* box = object.getBox();

   EXPECT_EQ(&box->getTransform(), &object.getTransform());
   expectPoint(Point3F(2, 1, 1), box->getScale());
   const Box3F world = box->getBoundingBox();
   expectPoint(object.getWorldBox().min, world.min, 0);
   expectPoint(object.getWorldBox().max, world.max, 0);

   const Box3F turned = box->getBoundingBoxTransformed(m, Point3F(2, 1, 1));
   expectPoint(Point3F(10, -2, 0), turned.min);
   expectPoint(Point3F(12, 0, 3), turned.max);
   expectPoint(world.min, turned.min);
   expectPoint(world.max, turned.max);
   // Placed by the identity, the box is the scaled object box.
   const Box3F plain = box->getBoundingBoxTransformed(MatrixF(true), Point3F(2, 1, 1));
   expectPoint(Point3F(0, 0, 0), plain.min, 0);
   expectPoint(Point3F(2, 2, 3), plain.max, 0);
}

TEST(SceneConvex, OrthoBoxKeepsTheWorldAxesOfATurnedObject)
{
   // Two unit-half-size boxes on objects turned 45 degrees about z at (5, 0, 0).
   const MatrixF turned = placement(M_PI_F / 4, Point3F(5, 0, 0));
   BoxObject plainObject(SolidMask, UnitBox, turned);
   BoxObject orthoObject(SolidMask, UnitBox, turned, true);
   BoxConvex* plain = plainObject.getBox();
   BoxConvex* ortho = orthoObject.getBox();

   // The ortho box takes only the translation, and follows the object when it moves.
   MatrixF expected(true);
   expected.setPosition(Point3F(5, 0, 0));
   for (U32 i = 0; i < 16; i++)
      EXPECT_EQ(expected[i], ortho->getTransform()[i]) << i;
   orthoObject.setTransform(placement(M_PI_F / 4, Point3F(5, 1, 0)));
   EXPECT_EQ(1.0f, ortho->getTransform()[7]);
   orthoObject.setTransform(turned);

   // Support along world +x, carried into each convex's space and back out.
   auto worldSupport = [](const Convex* c, const Point3F& worldDir) {
      MatrixF w2o = c->getTransform();
      w2o.affineInverse();
      Point3F dir;
      w2o.mulV(worldDir, &dir);
      Point3F p;
      c->getTransform().mulP(c->support(dir), &p);
      return p;
   };
   const Point3F o = worldSupport(ortho, Point3F(1, 0, 0));
   EXPECT_FLOAT_EQ(6.0f, o.x);
   const Point3F r = worldSupport(plain, Point3F(1, 0, 0));
   EXPECT_NEAR(5.0f + Root2, r.x, 1e-5f);
   EXPECT_NEAR(0.0f, r.y, 1e-5f);

   // Features along world +x: the ortho box shows its +x face at x = 6, the turned box the
   // upright edge at its corner.
   ConvexFeature orthoFeature;
   ortho->getFeatures(ortho->getTransform(), Point3F(1, 0, 0), &orthoFeature);
   ASSERT_EQ(4u, orthoFeature.vertexList.size());
   ASSERT_EQ(2u, orthoFeature.faceList.size());
   for (const Point3F& p : orthoFeature.vertexList)
      EXPECT_FLOAT_EQ(6.0f, p.x);
   expectPoint(Point3F(1, 0, 0), orthoFeature.faceList[0].normal, 0);
   EXPECT_EQ(&orthoObject, orthoFeature.object);

   MatrixF w2o = plain->getTransform();
   w2o.affineInverse();
   Point3F dir;
   w2o.mulV(Point3F(1, 0, 0), &dir);
   ConvexFeature plainFeature;
   plain->getFeatures(plain->getTransform(), dir, &plainFeature);
   ASSERT_EQ(2u, plainFeature.vertexList.size());
   ASSERT_EQ(1u, plainFeature.edgeList.size());
   for (const Point3F& p : plainFeature.vertexList)
   {
      EXPECT_NEAR(5.0f + Root2, p.x, 1e-5f);
      EXPECT_NEAR(0.0f, p.y, 1e-5f);
      EXPECT_NEAR(1.0f, mFabs(p.z), 1e-5f);
   }
   EXPECT_NE(plainFeature.vertexList[0].z, plainFeature.vertexList[1].z);
}

TEST(SceneConvex, ClosestStateReadsEachObjectsPlacement)
{
   // A mover box at (8, 0, 0) beside the two turned boxes of the test above: 1 from the ortho
   // box's face at x = 6, 2 - sqrt 2 from the turned box's corner edge. Both world boxes reach
   // into the mover's box grown by 1, from 6 to 10.
   Container container;
   const MatrixF turned = placement(M_PI_F / 4, Point3F(5, 0, 0));
   BoxObject plainObject(SolidMask, UnitBox, turned);
   BoxObject orthoObject(SolidMask, UnitBox, turned, true);
   BoxObject mover(SolidMask, UnitBox, placement(0, Point3F(8, 0, 0)));
   for (BoxObject* o : {&plainObject, &orthoObject, &mover})
      container.addObject(o);

   BoxConvex* convex = mover.getBox();
   mover.disableCollision();
   convex->updateWorkingList(Box3F(4, -4, -4, 14, 4, 4), SolidMask);
   mover.enableCollision();
   ASSERT_EQ(2u, workingSet(*convex).size());

   CollisionState* closest = convex->findClosestState(mover.getTransform(), mover.getScale(), 100.0f);
   ASSERT_NE(nullptr, closest);
   EXPECT_EQ(plainObject.getBox(), closest->b);
   EXPECT_NEAR(2.0f - Root2, closest->dist, 1e-5f);
   expectPoint(Point3F(2.0f - Root2, 0, 0), closest->v);

   // Turned square to the mover, the plain box is as far as the ortho box: both are 1 away, and
   // the plain box's world box now just touches the grown box, which keeps its state.
   plainObject.setTransform(placement(0, Point3F(5, 0, 0)));
   closest = convex->findClosestState(mover.getTransform(), mover.getScale(), 100.0f);
   ASSERT_NE(nullptr, closest);
   EXPECT_NEAR(1.0f, closest->dist, 1e-5f);
   S32 states = 0;
   for (CollisionStateList* n = convex->getStateList().next; n != &convex->getStateList(); n = n->next, states++)
      EXPECT_NEAR(1.0f, n->state->dist, 1e-5f);
   EXPECT_EQ(2, states);
}

TEST(SceneConvex, GjkDistanceBetweenScaledAndTurnedObjects)
{
   // a: half size 1 stretched twice along x at the origin: x in [-2, 2], y in [-1, 1].
   // b: half size (1, 2, 1) turned a quarter about z at (6, 3, 0): x in [4, 8], y in [2, 4].
   // The gap is 2 along x and 1 along y.
   BoxObject aObject(SolidMask, UnitBox, MatrixF(true));
   aObject.setScaleAndPlace(Point3F(2, 1, 1), MatrixF(true));
   BoxObject bObject(SolidMask, Box3F(-1, -2, -1, 1, 2, 1), placement(M_PI_F / 2, Point3F(6, 3, 0)));
   BoxConvex* a = aObject.getBox();
   BoxConvex* b = bObject.getBox();

   MatrixF a2w, w2a, b2w, w2b;
   Convex::scaledTransforms(a->getTransform(), a->getScale(), &a2w, &w2a);
   Convex::scaledTransforms(b->getTransform(), b->getScale(), &b2w, &w2b);
   GjkCollisionState state;
   state.set(a, b, a2w, b2w);
   const F32 d = state.distance(a2w, b2w, 100.0f, &w2a, &w2b);
   EXPECT_NEAR(mSqrt(5.0f), d, 1e-5f);
   expectPoint(Point3F(-2, -1, 0), state.v);

   // Moved by its object, b comes closer: at (5, 3, 0) the gap is 1 along x and 1 along y.
   bObject.setTransform(placement(M_PI_F / 2, Point3F(5, 3, 0)));
   Convex::scaledTransforms(b->getTransform(), b->getScale(), &b2w, &w2b);
   EXPECT_NEAR(Root2, state.distance(a2w, b2w, 100.0f, &w2a, &w2b), 1e-5f);
   expectPoint(Point3F(-1, -1, 0), state.v);
}

namespace
{
/// A world object whose collision tree cuts its object box by the planes x = 0.5 and, on the
/// front side, y = 0.5 (both in world space); leaves are numbered 1 to 3.
class SplitObject : public SceneObject
{
public:
   bool secondPlane;
   S32 calls = 0;

   explicit SplitObject(bool twoPlanes) : secondPlane(twoPlanes)
   {
      mObjectBox.set(Point3F(0, 0, 0), Point3F(1, 1, 1));
      setTransform(MatrixF(true));
   }

   BSPNode* buildCollisionBSP(BSPTree* tree, const Box3F&, const SphereF&) override
   {
      calls++;
      BSPNode* root = tree->newNode();
      root->plane = PlaneF(1, 0, 0, -0.5f);
      root->back = tree->newNode();
      root->back->id = 3;
      root->front = tree->newNode();
      if (!secondPlane)
      {
         root->front->id = 1;
         return root;
      }
      BSPNode* inner = root->front;
      inner->plane = PlaneF(0, 1, 0, -0.5f);
      inner->front = tree->newNode();
      inner->front->id = 1;
      inner->back = tree->newNode();
      inner->back->id = 2;
      return root;
   }
};

/// The box spanned by a cell's vertices, and the number of its edges and distinct corners.
struct CellShape
{
   Box3F bounds;
   U32 edges = 0;
   U32 corners = 0;
};

CellShape shapeOf(const PlaneHull& hull, U32 volume)
{
   CellShape shape;
   std::map<S32, int> degree;
   bool first = true;
   for (S32 e = hull.mVolumeList[volume].firstEdge; e != -1; e = hull.mEdgeList[e].next)
   {
      shape.edges++;
      for (S32 v : hull.mEdgeList[e].vertex)
      {
         degree[v]++;
         const Point3F& p = hull.mVertexList[v].position;
         if (first)
            shape.bounds.set(p, p);
         shape.bounds.extend(p);
         first = false;
      }
   }
   shape.corners = U32(degree.size());
   return shape;
}

void expectCell(const PlaneHull& hull, U32 volume, S32 id, const SceneObject* object, const Box3F& bounds)
{
   ASSERT_LT(volume, hull.mVolumeList.size());
   EXPECT_EQ(id, hull.mVolumeList[volume].id) << "volume " << volume;
   EXPECT_EQ(object, hull.mVolumeList[volume].object) << "volume " << volume;
   const CellShape shape = shapeOf(hull, volume);
   EXPECT_EQ(12u, shape.edges) << "volume " << volume;
   EXPECT_EQ(8u, shape.corners) << "volume " << volume;
   expectPoint(bounds.min, shape.bounds.min, 1e-6f);
   expectPoint(bounds.max, shape.bounds.max, 1e-6f);
}
} // namespace

TEST(SceneConvex, PlaneHullOfAnObjectsCollisionTree)
{
   struct Case
   {
      bool twoPlanes;
      std::vector<std::pair<S32, Box3F>> cells; // in the order the walk reaches the leaves
   };
   const Case cases[] = {
      {false, {{3, Box3F(0, 0, 0, 0.5f, 1, 1)}, {1, Box3F(0.5f, 0, 0, 1, 1, 1)}}},
      {true,
       {{3, Box3F(0, 0, 0, 0.5f, 1, 1)}, {2, Box3F(0.5f, 0, 0, 1, 0.5f, 1)}, {1, Box3F(0.5f, 0.5f, 0, 1, 1, 1)}}},
   };
   for (const Case& c : cases)
   {
      SplitObject object(c.twoPlanes);
      const Box3F testBox = object.getWorldBox();
      BSPTree tree;
      BSPNode* root = object.buildCollisionBSP(&tree, testBox, SphereF(testBox.getCenter(), 1));

      PlaneHull hull;
      hull.buildBox(MatrixF(true), testBox);
      hull.buildFromObject(&object, root);
      ASSERT_EQ(c.cells.size() + 1, hull.mVolumeList.size());
      expectCell(hull, 0, -1, nullptr, testBox);
      for (U32 i = 0; i < c.cells.size(); i++)
         expectCell(hull, i + 1, c.cells[i].first, &object, c.cells[i].second);
   }
}
