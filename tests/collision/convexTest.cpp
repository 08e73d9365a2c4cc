#include "collision/boxConvex.h"
#include "collision/clippedPolyList.h"
#include "collision/gjk.h"
#include "collision/polyhedron.h"
#include "culledEmission.h"
#include "testConvex.h"

#include <gtest/gtest.h>

namespace
{
const MatrixF Identity(true);

void expectPoint(const Point3F& expected, const Point3F& actual, F32 tol = 1e-6f)
{
   EXPECT_NEAR(expected.x, actual.x, tol);
   EXPECT_NEAR(expected.y, actual.y, tol);
   EXPECT_NEAR(expected.z, actual.z, tol);
}

SceneObject* fakeObject(uintptr_t n)
{
   return reinterpret_cast<SceneObject*>(n);
}

/// The features of a unit-half-size box at the origin along v.
ConvexFeature featuresOf(BoxConvex& box, const MatrixF& m, const Point3F& v)
{
   ConvexFeature f;
   box.getFeatures(m, v, &f);
   return f;
}
} // namespace

TEST(BoxConvex, FeaturesAlongAxisDiagonalAndEdge)
{
   TestBox box(Point3F(1, 1, 1), Point3F(0, 0, 0));

   // Along +z: the +z face (corners 4, 6, 7, 5), four edges, two triangles with the column normal.
   ConvexFeature face = featuresOf(box, Identity, Point3F(0, 0, 1));
   ASSERT_EQ(face.vertexList.size(), 4u);
   expectPoint(Point3F(-1, -1, 1), face.vertexList[0]);
   expectPoint(Point3F(-1, 1, 1), face.vertexList[1]);
   expectPoint(Point3F(1, 1, 1), face.vertexList[2]);
   expectPoint(Point3F(1, -1, 1), face.vertexList[3]);
   ASSERT_EQ(face.edgeList.size(), 4u);
   EXPECT_EQ(face.edgeList[3].vertex[0], 3);
   EXPECT_EQ(face.edgeList[3].vertex[1], 0);
   ASSERT_EQ(face.faceList.size(), 2u);
   expectPoint(Point3F(0, 0, 1), face.faceList[0].normal);
   EXPECT_EQ(face.faceList[1].vertex[1], 2);
   EXPECT_EQ(face.faceList[1].vertex[2], 3);
   // Triangles wind against the normal.
   const ConvexFeature::Face& t = face.faceList[0];
   const Point3F w = mCross(face.vertexList[t.vertex[1]] - face.vertexList[t.vertex[0]],
                            face.vertexList[t.vertex[2]] - face.vertexList[t.vertex[0]]);
   EXPECT_LT(mDot(w, t.normal), 0.0f);

   // Along (1, 1, 1): the single corner 7.
   ConvexFeature corner = featuresOf(box, Identity, Point3F(1, 1, 1));
   ASSERT_EQ(corner.vertexList.size(), 1u);
   EXPECT_EQ(corner.edgeList.size(), 0u);
   expectPoint(Point3F(1, 1, 1), corner.vertexList[0]);

   // Along (1, 0, 1): the edge from corner 7 to corner 5.
   ConvexFeature edge = featuresOf(box, Identity, Point3F(1, 0, 1));
   ASSERT_EQ(edge.vertexList.size(), 2u);
   ASSERT_EQ(edge.edgeList.size(), 1u);
   expectPoint(Point3F(1, 1, 1), edge.vertexList[0]);
   expectPoint(Point3F(1, -1, 1), edge.vertexList[1]);
   EXPECT_EQ(edge.faceList.size(), 0u);
}

TEST(BoxConvex, ScaledPlacementScalesTheFaceNormal)
{
   TestBox box(Point3F(1, 1, 1), Point3F(0, 0, 0));
   MatrixF m(true);
   m.setPosition(Point3F(10, 0, 0));
   m.scale(Point3F(2, 1, 1));
   ConvexFeature f = featuresOf(box, m, Point3F(-1, 0, 0));
   ASSERT_EQ(f.faceList.size(), 2u);
   expectPoint(Point3F(-2, 0, 0), f.faceList[0].normal);
   expectPoint(Point3F(8, -1, -1), f.vertexList[0]);
}

TEST(BoxConvex, SupportPicksTheCornerPerSign)
{
   TestBox box(Point3F(1, 2, 3), Point3F(0, 0, 0));
   box.mCenter.set(10, 0, 0);
   expectPoint(Point3F(11, 2, 3), box.support(Point3F(0, 0, 0)));
   expectPoint(Point3F(9, 2, -3), box.support(Point3F(-1, 0.5f, -0.1f)));
}

TEST(BoxConvex, PolyListFacesPointOutward)
{
   TestBox box(Point3F(1, 2, 3), Point3F(5, 0, 0));
   ClippedPolyList list;
   box.getPolyList(&list);
   ASSERT_EQ(list.mPolyList.size(), 6u);
   const PlaneF expected[6] = {PlaneF(0, -1, 0, -2), PlaneF(-1, 0, 0, 4), PlaneF(0, 1, 0, -2),
                               PlaneF(1, 0, 0, -6),  PlaneF(0, 0, -1, -3), PlaneF(0, 0, 1, -3)};
   for (U32 i = 0; i < 6; i++)
   {
      EXPECT_EQ(list.mPolyList[i].surfaceId, i);
      EXPECT_NEAR(list.mPolyList[i].plane.x, expected[i].x, 1e-6f);
      EXPECT_NEAR(list.mPolyList[i].plane.y, expected[i].y, 1e-6f);
      EXPECT_NEAR(list.mPolyList[i].plane.z, expected[i].z, 1e-6f);
      EXPECT_NEAR(list.mPolyList[i].plane.d, expected[i].d, 1e-6f);
   }
   expectPoint(Point3F(4, -2, -3), list.mVertexList[0].point);
   expectPoint(Point3F(6, 2, 3), list.mVertexList[7].point);
}

// Box a (half size 1) at the origin and box b at (2.5, 0, 0), features along +x and -x: the
// four corners of a's +x face each meet two perpendicular edges of b's -x face.
TEST(ConvexFeature, FaceAgainstFaceGivesEightEdgeContacts)
{
   TestBox a(Point3F(1, 1, 1), Point3F(0, 0, 0));
   TestBox b(Point3F(1, 1, 1), Point3F(2.5f, 0, 0));
   a.setObject(fakeObject(0x10));
   b.setObject(fakeObject(0x20));
   ConvexFeature fa = featuresOf(a, a.transform, Point3F(1, 0, 0));
   ConvexFeature fb = featuresOf(b, b.transform, Point3F(-1, 0, 0));

   CollisionList list;
   fa.collide(fb, &list, 1.0f);
   ASSERT_EQ(list.count, 8);
   S32 atCorner[2][2] = {{0, 0}, {0, 0}};
   for (S32 i = 0; i < list.count; i++)
   {
      const Collision& c = list.collision[i];
      EXPECT_EQ(c.object, fakeObject(0x20));
      expectPoint(Point3F(-1, 0, 0), c.normal);
      EXPECT_FLOAT_EQ(c.distance, 0.5f);
      EXPECT_EQ(c.point.x, 1.0f);
      ASSERT_EQ(mFabs(c.point.y), 1.0f);
      ASSERT_EQ(mFabs(c.point.z), 1.0f);
      atCorner[c.point.y > 0][c.point.z > 0]++;
   }
   for (auto& row : atCorner)
      for (S32 n : row)
         EXPECT_EQ(n, 2);
}

TEST(ConvexFeature, SmallerFaceGivesTwoVertexContacts)
{
   TestBox a(Point3F(1, 1, 1), Point3F(0, 0, 0));
   TestBox b(Point3F(1, 0.5f, 0.5f), Point3F(2.5f, 0, 0));
   b.setObject(fakeObject(0x20));
   ConvexFeature fa = featuresOf(a, a.transform, Point3F(1, 0, 0));
   ConvexFeature fb = featuresOf(b, b.transform, Point3F(-1, 0, 0));

   CollisionList list;
   fa.collide(fb, &list, 1.0f);
   ASSERT_EQ(list.count, 2);
   // b's corners (1.5, -0.5, -0.5) and (1.5, 0.5, 0.5) fall inside a's triangles; the other two
   // lie on the shared diagonal.
   bool seen[2] = {false, false};
   for (S32 i = 0; i < 2; i++)
   {
      const Collision& c = list.collision[i];
      EXPECT_EQ(c.object, fakeObject(0x20));
      expectPoint(Point3F(-1, 0, 0), c.normal);
      EXPECT_FLOAT_EQ(c.distance, 0.5f);
      EXPECT_EQ(c.point.x, 1.5f);
      EXPECT_EQ(c.point.y, c.point.z);
      seen[c.point.y > 0] = true;
   }
   EXPECT_TRUE(seen[0] && seen[1]);
}

// A box's -z face 0.2 above a small floor triangle (wound clockwise seen from above, normal +z).
// The triangle's corners fall inside the box face's triangles, except (-0.5, -0.5), which lies
// on their shared diagonal; the edges are more than tol apart, so no edge contact.
TEST(ConvexFeature, BoxFaceOverPolygonGivesItsInsideCorners)
{
   TestBox box(Point3F(1, 1, 1), Point3F(0, 0, 0));
   ConvexFeature fb = featuresOf(box, box.transform, Point3F(0, 0, -1));
   ConvexFeature tri;
   tri.object = fakeObject(0x50);
   tri.material = 6;
   tri.vertexList.push_back(Point3F(-0.5f, -0.5f, -1.2f));
   tri.vertexList.push_back(Point3F(0.0f, 0.5f, -1.2f));
   tri.vertexList.push_back(Point3F(0.5f, -0.5f, -1.2f));
   tri.edgeList.push_back(ConvexFeature::Edge{{0, 1}});
   tri.edgeList.push_back(ConvexFeature::Edge{{1, 2}});
   tri.edgeList.push_back(ConvexFeature::Edge{{2, 0}});
   tri.faceList.push_back(ConvexFeature::Face{Point3F(0, 0, 1), {0, 1, 2}});

   CollisionList list;
   fb.collide(tri, &list, 0.25f);
   ASSERT_EQ(list.count, 2);
   const Point3F expected[2] = {Point3F(0.0f, 0.5f, -1.2f), Point3F(0.5f, -0.5f, -1.2f)};
   for (S32 i = 0; i < 2; i++)
   {
      const Collision& c = list.collision[i];
      expectPoint(expected[i], c.point);
      expectPoint(Point3F(0, 0, 1), c.normal);
      EXPECT_NEAR(c.distance, 0.2f, 1e-6f);
      EXPECT_EQ(c.object, fakeObject(0x50));
      EXPECT_EQ(c.material, 6);
   }
}

TEST(ConvexFeature, PenetratingEdgesGetNegativeDistance)
{
   // Box b sunk 0.25 into a: the closest edge points lie inside the other feature's volume.
   TestBox a(Point3F(1, 1, 1), Point3F(0, 0, 0));
   TestBox b(Point3F(1, 1, 1), Point3F(1.75f, 0, 0));
   ConvexFeature fa = featuresOf(a, a.transform, Point3F(1, 0, 0));
   ConvexFeature fb = featuresOf(b, b.transform, Point3F(-1, 0, 0));
   CollisionList list;
   fa.collide(fb, &list, 1.0f);
   ASSERT_EQ(list.count, 8);
   for (S32 i = 0; i < list.count; i++)
   {
      EXPECT_FLOAT_EQ(list.collision[i].distance, -0.25f);
      expectPoint(Point3F(-1, 0, 0), list.collision[i].normal);
   }
}

TEST(ConvexFeature, ParallelOrNonInteriorEdgesGiveNoContact)
{
   ConvexFeature a;
   a.vertexList.push_back(Point3F(0, 0, 0));
   a.vertexList.push_back(Point3F(1, 0, 0));
   a.edgeList.push_back(ConvexFeature::Edge{{0, 1}});
   CollisionList list;
   // Parallel at distance 0.5.
   a.testEdge(a, Point3F(0, 0.5f, 0), Point3F(1, 0.5f, 0), &list, 1.0f);
   // Crossing beyond a's end: closest points not interior.
   a.testEdge(a, Point3F(2, -1, 0.1f), Point3F(2, 1, 0.1f), &list, 1.0f);
   EXPECT_EQ(list.count, 0);
   // Crossing over its middle: one contact 0.1 away. A feature without faces holds every point
   // in its volume, so the distance counts as penetration and the normal turns round.
   a.testEdge(a, Point3F(0.5f, -1, 0.1f), Point3F(0.5f, 1, 0.1f), &list, 1.0f);
   ASSERT_EQ(list.count, 1);
   EXPECT_FLOAT_EQ(list.collision[0].distance, -0.1f);
   expectPoint(Point3F(0.5f, 0, 0.1f), list.collision[0].point);
   expectPoint(Point3F(0, 0, -1), list.collision[0].normal, 1e-5f);
}

TEST(ConvexFeature, ListStopsAtSixtyFourContacts)
{
   ConvexFeature face;
   face.vertexList.push_back(Point3F(-10, -10, 0));
   face.vertexList.push_back(Point3F(-10, 10, 0));
   face.vertexList.push_back(Point3F(10, -10, 0));
   face.faceList.push_back(ConvexFeature::Face{Point3F(0, 0, 1), {0, 1, 2}});
   CollisionList list;
   for (S32 i = 0; i < 70; i++)
      face.testVertex(Point3F(-5, -5, 0.01f * F32(i % 10)), &list, false, 1.0f);
   EXPECT_EQ(list.count, 64);
}

// ---- Lists -----------------------------------------------------------------------------------

namespace
{
/// Counts live test boxes so the tests see which ones a list deleted.
S32 sLiveBoxes = 0;
class CountedBox : public TestBox
{
public:
   explicit CountedBox(const Point3F& pos) : TestBox(Point3F(1, 1, 1), pos) { sLiveBoxes++; }
   ~CountedBox() override { sLiveBoxes--; }
};
} // namespace

TEST(Convex, CollectGarbageKeepsReferencedConvexes)
{
   sLiveBoxes = 0;
   CountedBox head(Point3F(0, 0, 0));
   CountedBox mover(Point3F(0, 0, 0));
   CountedBox* kept = new CountedBox(Point3F(3, 0, 0));
   head.registerConvex(kept);
   head.registerConvex(new CountedBox(Point3F(6, 0, 0)));
   head.registerConvex(new CountedBox(Point3F(9, 0, 0)));
   EXPECT_EQ(sLiveBoxes, 5);

   mover.addToWorkingList(kept);
   head.collectGarbage();
   EXPECT_EQ(sLiveBoxes, 3);
   EXPECT_EQ(head.getNext(), kept);
   EXPECT_EQ(kept->getNext(), &head);

   head.nukeList();
   EXPECT_EQ(sLiveBoxes, 2);
   EXPECT_EQ(head.getNext(), &head);
   // Deleting the named convex took its node out of the mover's working ring.
   EXPECT_EQ(mover.getWorkingList().workingLink.next, &mover.getWorkingList());
}

TEST(Convex, StatesFollowTheGrownBoxAndDieWithTheirConvex)
{
   TestBox mover(Point3F(1, 1, 1), Point3F(0, 0, 0));
   TestBox nearBox(Point3F(1, 1, 1), Point3F(3, 0, 0)); // touches the grown box [-2, 2]
   TestBox* farBox = new TestBox(Point3F(1, 1, 1), Point3F(10, 0, 0));
   mover.addToWorkingList(&nearBox);
   mover.addToWorkingList(farBox);

   mover.updateStateList(mover.transform, mover.scale, nullptr);
   CollisionStateList& states = mover.getStateList();
   ASSERT_FALSE(states.isEmpty());
   EXPECT_EQ(states.next->next, &states); // one state: the far box is outside
   EXPECT_EQ(states.next->state->b, &nearBox);
   EXPECT_FALSE(nearBox.getStateList().isEmpty());

   // A displacement towards the far box sweeps the box over it.
   const Point3F move(7, 0, 0);
   mover.updateStateList(mover.transform, mover.scale, &move);
   S32 count = 0;
   for (CollisionStateList* n = states.next; n != &states; n = n->next)
      count++;
   EXPECT_EQ(count, 2);

   delete farBox; // its state goes with it, from both rings
   count = 0;
   for (CollisionStateList* n = states.next; n != &states; n = n->next)
      count++;
   EXPECT_EQ(count, 1);

   // Moving the near box away deletes the remaining state.
   nearBox.transform.setPosition(Point3F(20, 0, 0));
   mover.updateStateList(mover.transform, mover.scale, nullptr);
   EXPECT_TRUE(states.isEmpty());
   EXPECT_TRUE(nearBox.getStateList().isEmpty());
}

TEST(Convex, FindClosestStatePicksTheNearestUnderScale)
{
   TestBox mover(Point3F(1, 1, 1), Point3F(0, 0, 0));
   TestBox right(Point3F(1, 1, 1), Point3F(4, 0, 0));
   TestBox above(Point3F(1, 1, 1), Point3F(0, 2.9f, 0));
   mover.addToWorkingList(&right);
   mover.addToWorkingList(&above);

   CollisionState* s = mover.findClosestState(mover.transform, mover.scale, 100.0f);
   ASSERT_NE(s, nullptr);
   EXPECT_EQ(s->a, &mover);
   EXPECT_EQ(s->b, &above);
   EXPECT_NEAR(s->dist, 0.9f, 1e-5f);

   // Stretched to 2.5 times its length along x, the mover is 0.5 from the right box.
   mover.scale.set(2.5f, 1, 1);
   s = mover.findClosestState(mover.transform, mover.scale, 100.0f);
   ASSERT_NE(s, nullptr);
   EXPECT_EQ(s->b, &right);
   EXPECT_NEAR(s->dist, 0.5f, 1e-5f);

   // Nothing within the don't-care distance.
   EXPECT_EQ(mover.findClosestState(mover.transform, mover.scale, 0.4f), nullptr);
}

TEST(Convex, CollisionInfoGathersContactsOfCloseStates)
{
   TestBox mover(Point3F(1, 1, 1), Point3F(0, 0, 0));
   TestBox other(Point3F(1, 1, 1), Point3F(2.5f, 0, 0));
   other.setObject(fakeObject(0x30));
   mover.addToWorkingList(&other);
   // Created from the other side, the state gets swapped to put the mover first.
   other.addToWorkingList(&mover);
   other.updateStateList(other.transform, other.scale, nullptr);

   CollisionState* s = mover.findClosestState(mover.transform, mover.scale, 100.0f);
   ASSERT_NE(s, nullptr);
   EXPECT_EQ(s->a, &mover);
   EXPECT_FLOAT_EQ(s->dist, 0.5f);
   expectPoint(Point3F(-0.5f, 0, 0), s->v);

   CollisionList list;
   EXPECT_FALSE(mover.getCollisionInfo(mover.transform, mover.scale, &list, 0.25f));
   EXPECT_TRUE(mover.getCollisionInfo(mover.transform, mover.scale, &list, 1.0f));
   EXPECT_EQ(list.count, 8);
   for (S32 i = 0; i < list.count; i++)
   {
      EXPECT_EQ(list.collision[i].object, fakeObject(0x30));
      expectPoint(Point3F(-1, 0, 0), list.collision[i].normal);
   }
}

TEST(Convex, RemovedNodesAreReused)
{
   TestBox mover(Point3F(1, 1, 1), Point3F(0, 0, 0));
   TestBox other(Point3F(1, 1, 1), Point3F(3, 0, 0));
   mover.addToWorkingList(&other);
   CollisionWorkingList* first = mover.getWorkingList().workingLink.next;
   first->free();
   mover.addToWorkingList(&other);
   EXPECT_EQ(mover.getWorkingList().workingLink.next, first);
   EXPECT_EQ(first->convex, &other);
   EXPECT_TRUE(other.isReferenced());
}

TEST(Polyhedron, BuildBoxGivesPointsPlanesAndEdges)
{
   Polyhedron ph;
   MatrixF m(true);
   m.setPosition(Point3F(10, 0, 0));
   ph.buildBox(m, Box3F(0, 0, 0, 1, 2, 3));
   const Point3F points[8] = {{10, 0, 0}, {10, 2, 0}, {11, 2, 0}, {11, 0, 0},
                              {10, 0, 3}, {10, 2, 3}, {11, 2, 3}, {11, 0, 3}};
   ASSERT_EQ(ph.pointList.size(), 8u);
   for (U32 i = 0; i < 8; i++)
      expectPoint(points[i], ph.pointList[i]);
   const PlaneF planes[6] = {PlaneF(-1, 0, 0, 10), PlaneF(0, 1, 0, -2), PlaneF(1, 0, 0, -11),
                             PlaneF(0, -1, 0, 0),  PlaneF(0, 0, -1, 0), PlaneF(0, 0, 1, -3)};
   ASSERT_EQ(ph.planeList.size(), 6u);
   for (U32 i = 0; i < 6; i++)
   {
      expectPoint(planes[i], ph.planeList[i]);
      EXPECT_NEAR(planes[i].d, ph.planeList[i].d, 1e-6f);
   }
   // Every edge lies on both of its planes.
   ASSERT_EQ(ph.edgeList.size(), 12u);
   for (const Polyhedron::Edge& e : ph.edgeList)
      for (S32 f : e.face)
         for (S32 v : e.vertex)
            EXPECT_NEAR(ph.planeList[f].distToPlane(ph.pointList[v]), 0.0f, 1e-6f);
}

// A box's faces beyond a query are left out: every list kind answers as it does when given all
// six, for boxes placed, turned and scaled, over queries around them and on their faces.
TEST(BoxConvex, FacesBeyondAQueryAreLeftOutWithEveryAnswerUnchanged)
{
   struct Placement
   {
      const char* name;
      Point3F half;
      Point3F position;
      Point3F angles;
      Point3F scale;
   };
   const Placement placements[] = {
      {"at the origin", Point3F(1, 1, 1), Point3F(0, 0, 0), Point3F(0, 0, 0), Point3F(1, 1, 1)},
      {"a flat slab far out", Point3F(50, 40, 1), Point3F(120, -80, -1), Point3F(0, 0, 0), Point3F(1, 1, 1)},
      {"turned and moved", Point3F(0.5f, 2, 1), Point3F(3, 4, 5), Point3F(0.3f, -0.5f, 1.1f), Point3F(1, 1, 1)},
      {"scaled unevenly", Point3F(1, 1, 1), Point3F(-2, 0, 7), Point3F(0, 0.4f, 0), Point3F(3, 0.5f, 2)},
   };
   culledEmission::Tally tally;
   U32 seed = 7;
   for (const Placement& p : placements)
   {
      TestBox box(p.half, p.position);
      box.transform.set(p.angles, p.position);
      box.scale = p.scale;
      const auto emit = [&](AbstractPolyList& list) { box.getPolyList(&list); };
      std::vector<Point3F> corners;
      for (S32 k = 0; k < 8; k++)
      {
         Point3F c = box.getCorner(k);
         c.convolve(p.scale);
         box.transform.mulP(c);
         corners.push_back(c);
      }
      for (const culledEmission::Query& q : culledEmission::queriesAround(box.getBoundingBox(), corners, 150, seed++))
         culledEmission::expectSameAnswers(q, emit, p.name, tally);
   }
   EXPECT_GT(tally.clippedKept, 50u);
   EXPECT_GT(tally.earlyOutFound, 50u);
   EXPECT_GT(tally.sweptHits, 20u);
   EXPECT_LT(tally.pointsCulled, tally.pointsWhole);
}
