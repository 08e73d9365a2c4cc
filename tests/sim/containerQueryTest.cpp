// Ray casts, box sweeps, polygon queries and the radius search of the container, and the script
// functions over them.
#include "sceneTestObjects.h"

#include "collision/earlyOutPolyList.h"
#include "math/mathUtils.h"

namespace
{
void expectPoint(const Point3F& actual, const Point3F& expected, F32 tolerance = 1e-4f)
{
   EXPECT_NEAR(actual.x, expected.x, tolerance);
   EXPECT_NEAR(actual.y, expected.y, tolerance);
   EXPECT_NEAR(actual.z, expected.z, tolerance);
}
} // namespace

TEST_F(SceneTest, CastRayFindsTheNearestHitWithWorldPointAndNormal)
{
   TestBox* far = addWorldBox(20, -1, -1, 22, 1, 1);
   TestBox* near = addWorldBox(10, -1, -1, 12, 1, 1);
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(0, 0, 0), Point3F(100, 0, 0), ~0u, &info));
   EXPECT_EQ(info.object, near);
   EXPECT_FLOAT_EQ(info.t, 0.1f);
   expectPoint(info.point, Point3F(10, 0, 0));
   expectPoint(info.normal, Point3F(-1, 0, 0));

   // From the other end the far box is the near one; the point is measured from the start.
   ASSERT_TRUE(gServerContainer.castRay(Point3F(100, 0, 0), Point3F(0, 0, 0), ~0u, &info));
   EXPECT_EQ(info.object, far);
   EXPECT_FLOAT_EQ(info.t, 0.78f);
   expectPoint(info.point, Point3F(22, 0, 0));
   expectPoint(info.normal, Point3F(1, 0, 0));

   EXPECT_FALSE(gServerContainer.castRay(Point3F(0, 5, 0), Point3F(100, 5, 0), ~0u, &info));
   near->disableCollision();
   ASSERT_TRUE(gServerContainer.castRay(Point3F(0, 0, 0), Point3F(100, 0, 0), ~0u, &info));
   EXPECT_EQ(info.object, far);
   near->enableCollision();
   EXPECT_FALSE(gServerContainer.castRay(Point3F(0, 0, 0), Point3F(100, 0, 0), 2, &info));
}

TEST_F(SceneTest, CastRayTurnsTheNormalOfAPlacedScaledObjectIntoTheWorld)
{
   // A unit box turned a quarter about z and scaled 2: it spans 48..52 in x.
   TestBox* box = addBox(Box3F(-1, -1, -1, 1, 1, 1), Point3F(50, 0, 0));
   MatrixF placement(Point3F(0, 0, 1.5707964f), Point3F(50, 0, 0));
   box->setTransform(placement);
   box->setScale(Point3F(2, 2, 2));
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(0, 0, 0), Point3F(100, 0, 0), ~0u, &info));
   EXPECT_NEAR(info.t, 0.48f, 1e-5f);
   expectPoint(info.point, Point3F(48, 0, 0), 1e-3f);
   expectPoint(info.normal, Point3F(-1, 0, 0), 1e-5f);
}

TEST_F(SceneTest, CastRayAlongZWithTiesGoingToTheOverflowObject)
{
   // Both are hit at t = 0.4 by a ray straight down; the overflow bin is visited first.
   TestBox* binned = addWorldBox(-1, -1, 5, 1, 1, 6);
   TestBox* overflow = addWorldBox(-5000, -5000, 5, 5000, 5000, 6);
   ASSERT_EQ(gServerContainer.getBinIndexOfRef(overflow, 0), 256u);
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(0.5f, 0.5f, 10), Point3F(0.5f, 0.5f, 0), ~0u, &info));
   EXPECT_EQ(info.object, overflow);
   EXPECT_FLOAT_EQ(info.t, 0.4f);
   expectPoint(info.normal, Point3F(0, 0, 1));

   overflow->disableCollision();
   ASSERT_TRUE(gServerContainer.castRay(Point3F(0.5f, 0.5f, 10), Point3F(0.5f, 0.5f, 0), ~0u, &info));
   EXPECT_EQ(info.object, binned);
   overflow->enableCollision();
}

TEST_F(SceneTest, CastRayTieInOneBinGoesToTheNewestObject)
{
   addWorldBox(10, -1, -1, 12, 1, 1);
   TestBox* newer = addWorldBox(10, -1, -1, 12, 1, 1);
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(0, 0, 0), Point3F(50, 0, 0), ~0u, &info));
   EXPECT_EQ(info.object, newer);
}

TEST_F(SceneTest, CastRayWalksDiagonalsAcrossManyBinsAndGridSpans)
{
   // The segment runs from (0, 0) to (3000, 100): y = x / 30. It crosses the grid almost
   // three times, so the walk takes three pieces.
   const Point3F start(0, 0, 0), end(3000, 100, 0);
   TestBox* later = addWorldBox(2498, 2500.0f / 30 - 3, -1, 2502, 2500.0f / 30 + 3, 1);
   TestBox* earlier = addWorldBox(1498, 1500.0f / 30 - 3, -1, 1502, 1500.0f / 30 + 3, 1);
   addWorldBox(1498, 1500.0f / 30 + 10, -1, 1502, 1500.0f / 30 + 20, 1); // beside the line
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(start, end, ~0u, &info));
   EXPECT_EQ(info.object, earlier);
   EXPECT_NEAR(info.t, 1498.0f / 3000, 1e-6f);
   earlier->disableCollision();
   ASSERT_TRUE(gServerContainer.castRay(start, end, ~0u, &info));
   EXPECT_EQ(info.object, later);
   EXPECT_NEAR(info.t, 2498.0f / 3000, 1e-6f);

   // A steep diagonal over negative coordinates.
   TestBox* steep = addWorldBox(-205, -405, -1, -195, -395, 1);
   ASSERT_TRUE(gServerContainer.castRay(Point3F(-300, -600, 0), Point3F(0, 0, 0), ~0u, &info));
   EXPECT_EQ(info.object, steep);
   EXPECT_NEAR(info.t, 195.0f / 600, 1e-5f);
}

TEST_F(SceneTest, CastRayWalkStartingOnANegativeColumnBoundaryReachesTheLastColumn)
{
   // From x = -64, a boundary: the columns are [-64, 0), [0, 64) and [64, 100]. The box lies
   // where the segment crosses the last one, rows above those of the columns before.
   TestBox* box = addWorldBox(76, 140, -1, 84, 160, 1);
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(-64, -200, 0), Point3F(100, 200, 0), ~0u, &info));
   EXPECT_EQ(info.object, box);
   EXPECT_NEAR(info.t, 140.0f / 164, 1e-5f);
}

TEST_F(SceneTest, CastRayEndingOnAColumnBoundaryReachesTheColumnBeyond)
{
   // The segment ends at x = 64, on the boundary of column 1, which the bin range of [10, 64]
   // takes in. The box starts there (filed in column 1 only) and the end point touches it.
   TestBox* box = addWorldBox(64, 95, -1, 70, 105, 1);
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(10, 10, 0), Point3F(64, 100, 0), ~0u, &info));
   EXPECT_EQ(info.object, box);
   EXPECT_FLOAT_EQ(info.t, 1.0f);
   // The same from the other end: the walk runs from the smaller x either way.
   ASSERT_TRUE(gServerContainer.castRay(Point3F(64, 100, 0), Point3F(10, 10, 0), ~0u, &info));
   EXPECT_EQ(info.object, box);
   EXPECT_FLOAT_EQ(info.t, 0.0f);
}

TEST_F(SceneTest, CastRayWalkCoversTheTailOfAFullGridPiece)
{
   // From x = 10 the first piece ends at 1034, seventeen columns counting the partial
   // [1024, 1034). The steep segment crosses row 7 of that column only there.
   TestBox* box = addWorldBox(1025, 5585, -1, 1030, 5620, 1);
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(10, 0, 0), Point3F(1100, 6000, 0), ~0u, &info));
   EXPECT_EQ(info.object, box);
   EXPECT_NEAR(info.t, 1015.0f / 1090, 1e-5f);
}

TEST_F(SceneTest, CastRayOverAVeryLongSegmentVisitsEachBinOnce)
{
   // Ten million grid spans: walked piece by piece this would take millions of steps.
   TestBox* box = addWorldBox(100, 40, -1, 102, 60, 1);
   RayInfo info;
   ASSERT_TRUE(gServerContainer.castRay(Point3F(0, 0, 0), Point3F(1e10f, 5e9f, 0), ~0u, &info));
   EXPECT_EQ(info.object, box);
   EXPECT_NEAR(info.t, 100.0f / 1e10f, 1e-12f);
   EXPECT_FALSE(gServerContainer.castRay(Point3F(0, 0, 0), Point3F(INFINITY, 1, 0), ~0u, &info));
}

TEST_F(SceneTest, CastRayFindsEveryBoxOnAGridOfDiagonals)
{
   // Boxes on a line of slope 0.37 every 50 units; casting between any two centres reports
   // the box at the start first.
   const F32 slope = 0.37f;
   std::vector<TestBox*> boxes;
   for (int i = 0; i < 40; i++)
   {
      const F32 x = -1000 + 50.0f * i;
      boxes.push_back(addWorldBox(x - 1, x * slope - 1, -1, x + 1, x * slope + 1, 1));
   }
   for (int i = 0; i < 39; i += 3)
   {
      const F32 x = -1000 + 50.0f * i - 10;
      RayInfo info;
      ASSERT_TRUE(gServerContainer.castRay(Point3F(x, x * slope, 0), Point3F(x + 2000, (x + 2000) * slope, 0), ~0u,
                                           &info));
      EXPECT_EQ(info.object, boxes[i]) << i;
   }
}

TEST(SceneObjectCollideBox, SlabTestAgainstTheObjectBox)
{
   struct Probe : SceneObject
   {
      Probe() { mObjectBox.set(Point3F(-1, -1, -1), Point3F(1, 1, 1)); }
   } probe;

   struct Case
   {
      Point3F start, end;
      bool hit;
      F32 t;
      Point3F normal;
   } const cases[] = {
      {{-5, 0, 0}, {5, 0, 0}, true, 0.4f, {-1, 0, 0}},
      {{5, 0, 0}, {-5, 0, 0}, true, 0.4f, {1, 0, 0}},
      {{0, -5, 0}, {0.5f, 5, 0}, true, 0.4f, {0, -1, 0}},
      {{0, 0, 9}, {0, 0, -1}, true, 0.8f, {0, 0, 1}},
      {{0, 0, 0}, {5, 0, 0}, false, 0, {}},  // starts inside
      {{5, 0, 0}, {10, 0, 0}, false, 0, {}}, // box behind the start
      {{-5, 3, 0}, {5, 3, 0}, false, 0, {}}, // passes beside
      {{-5, 0, 0}, {-2, 0, 0}, false, 0, {}}, // ends before the box
   };
   for (const Case& c : cases)
   {
      RayInfo info;
      info.material = 7;
      ASSERT_EQ(probe.collideBox(c.start, c.end, &info), c.hit);
      if (!c.hit)
         continue;
      EXPECT_FLOAT_EQ(info.t, c.t);
      EXPECT_EQ(info.object, &probe);
      EXPECT_EQ(info.material, 0u);
      expectPoint(info.normal, c.normal);
   }
}

TEST_F(SceneTest, ContainerCollideBoxTakesTheNearestBoxAndSetsThePoint)
{
   addWorldBox(20, -1, -1, 22, 1, 1);
   TestBox* near = addWorldBox(10, -1, -1, 12, 1, 1);
   addWorldBox(-1, -1, -1, 1, 1, 1); // the segment starts inside: no hit
   RayInfo info;
   ASSERT_TRUE(gServerContainer.collideBox(Point3F(0, 0, 0), Point3F(100, 0, 0), ~0u, &info));
   EXPECT_EQ(info.object, near);
   EXPECT_FLOAT_EQ(info.t, 0.1f);
   expectPoint(info.point, Point3F(10, 0, 0));
   expectPoint(info.normal, Point3F(-1, 0, 0));
   EXPECT_FALSE(gServerContainer.collideBox(Point3F(0, 0, 0), Point3F(100, 0, 0), 2, &info));
}

TEST_F(SceneTest, BuildPolyListAsksTheObjectsInTheBox)
{
   addWorldBox(10, -1, -1, 12, 1, 1);
   EarlyOutPolyList list;
   list.mPlaneList.setSize(6);
   const Box3F query(9, -2, -2, 10.5f, 2, 2);
   list.mPlaneList[0].set(query.min, Point3F(-1, 0, 0));
   list.mPlaneList[1].set(query.max, Point3F(0, 1, 0));
   list.mPlaneList[2].set(query.max, Point3F(1, 0, 0));
   list.mPlaneList[3].set(query.min, Point3F(0, -1, 0));
   list.mPlaneList[4].set(query.min, Point3F(0, 0, -1));
   list.mPlaneList[5].set(query.max, Point3F(0, 0, 1));
   EXPECT_TRUE(gServerContainer.buildPolyList(query, ~0u, &list));

   EarlyOutPolyList untouched;
   EXPECT_FALSE(gServerContainer.buildPolyList(Box3F(0, 0, 0, 1, 1, 1), ~0u, &untouched));
}

TEST_F(SceneTest, RadiusSearchKeepsBoxesWithinTheRadiusNearestCentreFirst)
{
   TestBox* b = addWorldBox(5, -1, -1, 7, 1, 1);         // centre 6
   TestBox* a = addWorldBox(2, -1, -1, 4, 1, 1);         // centre 3
   TestBox* e = addWorldBox(7, 7, -1, 9, 9, 1);          // box 7*sqrt(2) away, centre 11.31
   TestBox* c = addWorldBox(8.5f, -1, -1, 10.5f, 1, 1);  // box 8.5 away, centre 9.5
   addWorldBox(8, 8, -1, 10, 10, 1);                     // in the cube, box 8*sqrt(2) away: dropped
   TestBox* disabled = addWorldBox(0, 2, -1, 1, 3, 1);
   disabled->disableCollision();

   gServerContainer.initRadiusSearch(Point3F(0, 0, 0), 10, ~0u);
   EXPECT_EQ(gServerContainer.searchCurrDist(), 0.0f); // before the first result
   const SceneObject* expected[] = {a, b, c, e};
   for (const SceneObject* object : expected)
      EXPECT_EQ(gServerContainer.searchNext(), object->getId());
   EXPECT_EQ(gServerContainer.searchNext(), 0u);
   EXPECT_EQ(gServerContainer.searchNext(), 0u);
   EXPECT_EQ(gServerContainer.searchCurrDist(), 0.0f);
   EXPECT_EQ(gServerContainer.searchCurrRadiusDist(), 0.0f);
   disabled->enableCollision();
}

TEST_F(SceneTest, RadiusSearchSkipsObjectsDeletedMeanwhile)
{
   TestBox* a = addWorldBox(2, -1, -1, 4, 1, 1);
   TestBox* b = addWorldBox(5, -1, -1, 7, 1, 1);
   gServerContainer.initRadiusSearch(Point3F(0, 0, 0), 10, ~0u);
   EXPECT_EQ(gServerContainer.searchNext(), a->getId());
   EXPECT_FLOAT_EQ(gServerContainer.searchCurrDist(), 3.0f);
   EXPECT_FLOAT_EQ(gServerContainer.searchCurrRadiusDist(), 1.0f); // 3 less the smallest edge 2
   a->deleteObject();
   EXPECT_EQ(gServerContainer.searchCurrDist(), 0.0f); // the current object is gone
   b->deleteObject();
   EXPECT_EQ(gServerContainer.searchNext(), 0u);
   mBoxes.clear();
}

TEST_F(SceneTest, ScriptRayCastReportsIdPointAndNormal)
{
   TestBox* near = addWorldBox(10, -1, -1, 12, 1, 1);
   TestBox* far = addWorldBox(20, -1, -1, 22, 1, 1);
   EXPECT_EQ(eval("containerRayCast(\"0 0 0\", \"100 0 0\", 1)"), std::to_string(near->getId()) + " 10 0 0 -1 0 0");
   EXPECT_EQ(eval("containerRayCast(\"0 0 0\", \"100 0 0\", 1, " + std::to_string(near->getId()) + ")"),
             std::to_string(far->getId()) + " 20 0 0 -1 0 0");
   EXPECT_EQ(near->getCollisionDisableCount(), 0);
   EXPECT_EQ(eval("containerRayCast(\"0 5 0\", \"100 5 0\", 1)"), "0");
   EXPECT_EQ(eval("containerRayCast(\"0 0 0\", \"100 0 0\", 2)"), "0");
   // An exempt id that names no world object casts without exemption.
   EXPECT_EQ(eval("containerRayCast(\"0 0 0\", \"100 0 0\", 1, RootGroup)"),
             std::to_string(near->getId()) + " 10 0 0 -1 0 0");
}

TEST_F(SceneTest, ScriptBoxEmptyTestsACubeOrABox)
{
   addWorldBox(10, -1, -1, 12, 1, 1);
   EXPECT_EQ(eval("containerBoxEmpty(1, \"10 0 0\", 0.5)"), "0");
   EXPECT_EQ(eval("containerBoxEmpty(1, \"0 0 0\", 1)"), "1");
   EXPECT_EQ(eval("containerBoxEmpty(2, \"10 0 0\", 0.5)"), "1");
   // Polygons count, not volume: a box wholly inside the object meets none of its faces.
   EXPECT_EQ(eval("containerBoxEmpty(1, \"11 0 0\", 0.5)"), "1");
   // Only an x radius: a cube reaching down to z = 0.5, into the object.
   EXPECT_EQ(eval("containerBoxEmpty(1, \"8 0 3\", 2.5)"), "0");
   EXPECT_EQ(eval("containerBoxEmpty(1, \"8 0 3\", 2.5, 2.5, 1)"), "1");
}

TEST_F(SceneTest, ScriptRadiusSearch)
{
   TestBox* b = addWorldBox(5, -1, -1, 7, 1, 1);
   TestBox* a = addWorldBox(2, -1, -1, 4, 1, 1);
   TestBox* big = addWorldBox(-20, -20, -20, 20, 20, 20);
   Con::evaluate("initContainerRadiusSearch(\"0 0 0\", 10, 1);", false, nullptr);
   EXPECT_EQ(eval("containerSearchNext()"), std::to_string(big->getId()));
   EXPECT_EQ(eval("containerSearchCurrDist()"), "0");
   EXPECT_EQ(eval("containerSearchCurrRadiusDist()"), "0");
   EXPECT_EQ(eval("containerSearchNext()"), std::to_string(a->getId()));
   EXPECT_EQ(eval("containerSearchCurrDist()"), "3");
   EXPECT_EQ(eval("containerSearchCurrRadiusDist()"), "1");
   EXPECT_EQ(eval("containerSearchNext()"), std::to_string(b->getId()));
   EXPECT_EQ(eval("containerSearchCurrRadiusDist()"), "4");
   EXPECT_EQ(eval("containerSearchNext()"), "0");
   EXPECT_EQ(eval("containerSearchNext()"), "0");
   EXPECT_EQ(eval("containerSearchCurrDist()"), "0");
}
