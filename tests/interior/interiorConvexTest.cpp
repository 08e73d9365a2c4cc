// Interior hulls as collision convexes, on the slab (one hull over its eight corners, a vehicle
// hull half a unit taller): support points and their ties, the features around a corner, poly
// lists culled by interest masks, the vehicle lists behind a complemented index, and the
// convexes a placed interior adds to a mover's working list.
#include "interiorTestFixture.h"

#include "../sim/testBox.h"
#include "collision/boxConvex.h"
#include "collision/concretePolyList.h"
#include "interior/interiorConvex.h"
#include "interior/interiorInstance.h"

using namespace interiorTest;

namespace
{
class InteriorConvexTest : public InteriorTest
{
protected:
   void SetUp() override
   {
      InteriorTest::SetUp();
      std::ofstream(mScratch + "/slab.dif", std::ios::binary) << difBytes("slab");
      const char* mods[] = {mScratch.c_str()};
      ResourceManager->setModPaths(1, mods);
      mSlab = new InteriorInstance;
      mSlab->setDataField(StringTable->insert("interiorFile"), nullptr, (mScratch + "/slab.dif").c_str());
      ASSERT_TRUE(mSlab->registerObject());
   }
   void TearDown() override
   {
      mSlab->deleteObject();
      InteriorTest::TearDown();
   }

   Interior& slab() { return *mSlab->getDetailInterior(0); }

   InteriorConvex hull(S32 index)
   {
      const Interior::ConvexHull& h =
         index >= 0 ? slab().mConvexHulls[index] : slab().mVehicleCollision.convexHulls[~index];
      return InteriorConvex(mSlab, &slab(), index, Box3F(h.minX, h.minY, h.minZ, h.maxX, h.maxY, h.maxZ));
   }

   InteriorInstance* mSlab = nullptr;
};

/// The plane normals of a list's polygons.
std::vector<Point3F> normalsOf(const ConcretePolyList& list)
{
   std::vector<Point3F> normals;
   for (const ConcretePolyList::Poly& poly : list.mPolyList)
      normals.push_back(poly.plane);
   return normals;
}
} // namespace

TEST_F(InteriorConvexTest, SupportTakesTheFirstOfEqualPoints)
{
   InteriorConvex convex = hull(0);
   // Four corners lie at x = 4; the first of them in hull order wins.
   const Point3F first = slab().mPoints[slab().mHullIndices[0]].point;
   ASSERT_EQ(first.x, 4.0f);
   EXPECT_EQ(convex.support(Point3F(1, 0, 0)), first);
   EXPECT_EQ(convex.support(Point3F(1, 1, 1)), Point3F(4, 2, 0));
   EXPECT_EQ(convex.support(Point3F(-1, -1, -1)), Point3F(-4, -2, -1));
}

TEST_F(InteriorConvexTest, TheFeaturesAtACornerAreItsThreeQuadsAsSixOutwardTriangles)
{
   InteriorConvex convex = hull(0);
   ConvexFeature feature;
   MatrixF placement(true);
   placement.setPosition(Point3F(10, 0, 0));
   convex.getFeatures(placement, Point3F(1, 1, 1), &feature);
   EXPECT_EQ(feature.object, mSlab);
   EXPECT_EQ(feature.vertexList.size(), 7u);
   EXPECT_EQ(feature.vertexList[0], Point3F(14, 2, 0));
   EXPECT_EQ(feature.edgeList.size(), 9u);
   ASSERT_EQ(feature.faceList.size(), 6u);
   U32 perNormal[3] = {0, 0, 0};
   for (const ConvexFeature::Face& face : feature.faceList)
   {
      for (U32 axis = 0; axis < 3; axis++)
      {
         Point3F out(0, 0, 0);
         out[axis] = 1;
         if (face.normal == out)
            perNormal[axis]++;
      }
      for (S32 v : face.vertex)
         EXPECT_LT(U32(v), feature.vertexList.size());
   }
   EXPECT_EQ(perNormal[0], 2u);
   EXPECT_EQ(perNormal[1], 2u);
   EXPECT_EQ(perNormal[2], 2u);
}

TEST_F(InteriorConvexTest, PolyListsKeepThePolygonsOfThePlanesOfInterest)
{
   InteriorConvex convex = hull(0);
   // No interest normal: every plane, point and polygon.
   ConcretePolyList all;
   convex.getPolyList(&all);
   EXPECT_EQ(all.mPolyList.size(), 6u);
   EXPECT_EQ(all.mVertexList.size(), 8u);

   // Looking down only the top faces against the view: the other five polygons are stepped
   // over and the top's four corners are all the points.
   ConcretePolyList down;
   down.setInterestNormal(Point3F(0, 0, -1));
   convex.getPolyList(&down);
   ASSERT_EQ(down.mPolyList.size(), 1u);
   EXPECT_EQ(normalsOf(down)[0], Point3F(0, 0, 1));
   EXPECT_EQ(down.mPolyList[0].vertexCount, 4u);
   ASSERT_EQ(down.mVertexList.size(), 4u);
   for (const Point3F& p : down.mVertexList)
      EXPECT_EQ(p.z, 0.0f);
}

TEST_F(InteriorConvexTest, AVehicleHullReadsTheVehicleLists)
{
   InteriorConvex convex = hull(~0);
   EXPECT_TRUE(convex.isVehicleHull());
   EXPECT_EQ(convex.support(Point3F(0, 0, 1)).z, 0.5f);
   ConvexFeature feature;
   convex.getFeatures(MatrixF(true), Point3F(1, 1, 1), &feature);
   EXPECT_EQ(feature.vertexList[0], Point3F(4, 2, 0.5f));
   EXPECT_EQ(feature.faceList.size(), 6u);
   ConcretePolyList list;
   list.setInterestNormal(Point3F(0, 0, -1));
   convex.getPolyList(&list);
   ASSERT_EQ(list.mPolyList.size(), 1u);
   EXPECT_EQ(list.mVertexList[0].z, 0.5f);
}

TEST_F(InteriorConvexTest, BoundsFollowTheScaleAndPlacement)
{
   InteriorConvex convex = hull(0);
   MatrixF placement(true);
   placement.setPosition(Point3F(100, 0, 0));
   const Box3F box = convex.getBoundingBoxTransformed(placement, Point3F(2, 1, 1));
   EXPECT_EQ(box.min, Point3F(92, -2, -1));
   EXPECT_EQ(box.max, Point3F(108, 2, 0));
   EXPECT_EQ(convex.getBoundingBox().min, Point3F(-4, -2, -1));
}

TEST_F(InteriorConvexTest, AMoverGetsEachHullOnceAndVehiclesTheVehicleHulls)
{
   for (U32 type : {1u, 0x10000u})
   {
      SCOPED_TRACE(type);
      TestBox mover(Box3F(-1, -1, -1, 1, 1, 1), type);
      BoxConvex convex;
      convex.setObject(&mover);
      for (U32 pass = 0; pass < 2; pass++)
         mSlab->buildConvex(Box3F(-1, -1, -0.5f, 1, 1, 0.5f), &convex);
      std::vector<S32> hulls;
      CollisionWorkingList& working = convex.getWorkingList();
      for (CollisionWorkingList* e = working.workingLink.next; e != &working; e = e->workingLink.next)
         hulls.push_back(static_cast<InteriorConvex*>(e->convex)->getHullIndex());
      EXPECT_EQ(hulls, std::vector<S32>{type == 1 ? 0 : ~0});
      // A box beside the slab reaches none.
      BoxConvex far;
      far.setObject(&mover);
      mSlab->buildConvex(Box3F(20, 20, 0, 21, 21, 1), &far);
      EXPECT_EQ(far.getWorkingList().workingLink.next, &far.getWorkingList());
   }
}
