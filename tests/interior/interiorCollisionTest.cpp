// The object-space queries of one interior: rays down the BSP with the edge cases of the plane
// tolerance, the lighting-ray switch, zones of points and boxes, hull searches through the grid
// (the tag wrap and a flat interior included), poly lists and the surfaces whose planes cut a
// box, and the outline and vertex-normal helpers.
#include "interiorTestFixture.h"

#include "collision/concretePolyList.h"
#include "collision/rayInfo.h"
#include "math/mMatrix.h"

using namespace interiorTest;

namespace
{
class InteriorCollisionTest : public InteriorTest
{
protected:
   void SetUp() override
   {
      InteriorTest::SetUp();
      mSlab = loadFixture("slab");
      ASSERT_TRUE(mSlab);
   }
   void TearDown() override
   {
      mSlab.reset();
      Interior::smLightingRaySwitch = false;
      Interior::smHullSearchSwitch = false;
      InteriorTest::TearDown();
   }

   Interior& slab() { return *mSlab->getDetailLevel(0); }

   /// The hull indices a box finds.
   static std::vector<U16> hullsIn(Interior& itr, const Box3F& box)
   {
      std::vector<U16> hulls(itr.mConvexHulls.size() + 1);
      U32 count = 0;
      itr.findHullsInBox(box, hulls.data(), &count);
      hulls.resize(count);
      return hulls;
   }

   /// The polygons a box reaches, through a list in object space.
   static U32 polygonsIn(Interior& itr, const Box3F& box)
   {
      ConcretePolyList list;
      const MatrixF identity(true);
      list.setTransform(&identity, Point3F(1, 1, 1));
      itr.buildPolyList(&list, box, identity, Point3F(1, 1, 1));
      return list.mPolyList.size();
   }

   std::unique_ptr<InteriorResource> mSlab;
};

struct Ray
{
   const char* name;
   Point3F start, end;
   bool hit;
   Point3F point, normal;
   F32 t;
   S32 face; ///< -2: not checked
};

void PrintTo(const Ray& ray, std::ostream* out)
{
   *out << ray.name;
}

// The slab is the solid box [-4, 4] x [-2, 2] x [-1, 0]; its faces are surfaces 0-5 in the order
// +x, -x, +y, -y, -z, +z, and its BSP tests the top plane last.
const Ray SlabRays[] = {
   {"DownOntoTheTop", {1, 1, 5}, {1, 1, -5}, true, {1, 1, 0}, {0, 0, 1}, 0.5f, 5},
   {"InFromPlusX", {10, 0, -0.5f}, {0, 0, -0.5f}, true, {4, 0, -0.5f}, {1, 0, 0}, 0.6f, 0},
   {"OutFromInside", {0, 0, -0.5f}, {0, 0, 5}, true, {0, 0, -0.5f}, {0, 0, -1}, 0.0f, -1},
   {"AlongXJustBelowTheTolerance", {-10, 0, -0.006f}, {10, 0, -0.006f}, true, {-4, 0, -0.006f}, {-1, 0, 0}, 0.3f, 1},
   {"AlongXWithinTheTopsTolerance", {-10, 0, -0.004f}, {10, 0, -0.004f}, false, {}, {}, 0, -2},
   {"AlongXInTheTop", {-10, 0, 0}, {10, 0, 0}, false, {}, {}, 0, -2},
   {"DownBesideTheSlab", {10, 10, 5}, {10, 10, -5}, false, {}, {}, 0, -2},
   {"ZeroLengthInSolid", {1, 1, -0.5f}, {1, 1, -0.5f}, true, {1, 1, -0.5f}, {0, 0, 1}, 0.0f, -1},
   {"UpIntoTheBottom", {2, 1, -5}, {2, 1, 5}, true, {2, 1, -1}, {0, 0, -1}, 0.4f, 4},
};

class InteriorRayTest : public InteriorCollisionTest, public ::testing::WithParamInterface<Ray>
{
};
} // namespace

TEST_P(InteriorRayTest, TheSlabAnswersTheRay)
{
   const Ray& ray = GetParam();
   RayInfo info;
   ASSERT_EQ(slab().castRay(ray.start, ray.end, &info), ray.hit);
   if (!ray.hit)
      return;
   EXPECT_EQ(info.point, ray.point);
   EXPECT_EQ(info.normal, ray.normal);
   EXPECT_FLOAT_EQ(info.t, ray.t);
   if (ray.face != -2)
   {
      EXPECT_EQ(info.face, ray.face);
   }
}

INSTANTIATE_TEST_SUITE_P(Slab, InteriorRayTest, ::testing::ValuesIn(SlabRays),
                         [](const ::testing::TestParamInfo<Ray>& info) { return std::string(info.param.name); });

TEST_F(InteriorCollisionTest, ALightingRayPassesALeafOfPassableNullSurfacesOnly)
{
   auto glass = loadFixture("lightPass");
   ASSERT_TRUE(glass);
   Interior& itr = *glass->getDetailLevel(0);
   RayInfo info;
   EXPECT_TRUE(itr.castRay(Point3F(0, 0, 5), Point3F(0, 0, -5), &info));
   EXPECT_EQ(info.face, -1);
   // The mode given with the call, as worker threads give it, holds whatever the switch says.
   EXPECT_FALSE(itr.castRay(Point3F(0, 0, 5), Point3F(0, 0, -5), &info, true));
   Interior::smLightingRaySwitch = true;
   EXPECT_FALSE(itr.castRay(Point3F(0, 0, 5), Point3F(0, 0, -5), &info));
   EXPECT_TRUE(itr.castRay(Point3F(0, 0, 5), Point3F(0, 0, -5), &info, false));
   // Visible surfaces stop it still.
   EXPECT_TRUE(slab().castRay(Point3F(1, 1, 5), Point3F(1, 1, -5), &info));
   EXPECT_TRUE(slab().castRay(Point3F(1, 1, 5), Point3F(1, 1, -5), &info, true));
}

TEST_F(InteriorCollisionTest, ASolidLeafWithoutSurfacesIsAHit)
{
   Interior itr;
   itr.mFileVersion = 14;
   itr.mPlanes.push_back(PlaneF(0, 0, 1, 0));
   itr.mBSPNodes.push_back({0, 0x80000, 0x80000 | 0x40000, 0});
   itr.mBSPSolidLeaves.push_back({0, 0});
   Interior::smLightingRaySwitch = true;
   RayInfo info;
   ASSERT_TRUE(itr.castRay(Point3F(0, 0, 1), Point3F(0, 0, -1), &info));
   EXPECT_EQ(info.point, Point3F(0, 0, 0));
   EXPECT_EQ(info.normal, Point3F(0, 0, 1));
   EXPECT_EQ(info.face, -1);
}

TEST_F(InteriorCollisionTest, PointsFindTheirZones)
{
   auto row = loadFixture("zones");
   ASSERT_TRUE(row);
   const Interior& zones = *row->getDetailLevel(0);
   EXPECT_EQ(zones.getZoneForPoint(Point3F(-3, 0, 0)), 0);
   EXPECT_EQ(zones.getZoneForPoint(Point3F(5.5f, 0, 0)), 6);
   EXPECT_EQ(zones.getZoneForPoint(Point3F(250, 0, 0)), 199);
   EXPECT_EQ(slab().getZoneForPoint(Point3F(0, 0, -0.5f)), -1);
   EXPECT_EQ(slab().getZoneForPoint(Point3F(0, 0, 3)), 0);
   Interior empty;
   EXPECT_EQ(empty.getZoneForPoint(Point3F(0, 0, 0)), -1);
}

TEST_F(InteriorCollisionTest, BoxesFindTheZonesTheyReach)
{
   // Zone 1 is [0, 4) in x, zone 2 [4, 8), the outside beyond.
   auto portal = loadFixture("portal");
   ASSERT_TRUE(portal);
   const Interior& itr = *portal->getDetailLevel(0);
   struct Case
   {
      Box3F box;
      bool outside;
      std::vector<U16> zones;
   };
   const Case cases[] = {
      {Box3F(1, 0, 0, 2, 1, 1), false, {1}},
      {Box3F(3, 0, 0, 5, 1, 1), false, {2, 1}},
      {Box3F(-1, 0, 0, 1, 1, 1), true, {1}},
      {Box3F(-5, 0, 0, -3, 1, 1), true, {}},
   };
   for (const Case& c : cases)
   {
      U16 zones[3];
      U32 count = 0;
      EXPECT_EQ(itr.findBoxZones(c.box, MatrixF(true), zones, &count), c.outside);
      EXPECT_EQ(std::vector<U16>(zones, zones + count), c.zones);
   }
   // The matrix places the box: turned a quarter about z, a box long in y reaches both zones.
   MatrixF turned(Point3F(0, 0, M_PI_F / 2));
   turned.setPosition(Point3F(4, 0, 0));
   U16 zones[3];
   U32 count = 0;
   EXPECT_FALSE(itr.findBoxZones(Box3F(-0.5f, -2, 0, 0.5f, 2, 1), turned, zones, &count));
   EXPECT_EQ(count, 2u);
}

TEST_F(InteriorCollisionTest, HullSearchesGoThroughTheGridAndSurviveTheTagWrap)
{
   EXPECT_EQ(hullsIn(slab(), Box3F(-1, -1, -0.5f, 1, 1, 0.5f)), std::vector<U16>{0});
   EXPECT_EQ(hullsIn(slab(), Box3F(3.9f, 1.9f, -0.1f, 5, 3, 1)), std::vector<U16>{0});
   EXPECT_TRUE(hullsIn(slab(), Box3F(10, 10, 0, 11, 11, 1)).empty());
   EXPECT_TRUE(hullsIn(slab(), Box3F(-1, -1, 1, 1, 1, 2)).empty()); // above the hull
   for (U32 i = 0; i < 70000; i++)
      ASSERT_EQ(hullsIn(slab(), Box3F(-1, -1, -0.5f, 1, 1, 0.5f)).size(), 1u) << "search " << i;

   // A flat interior (no width in x) searches the whole grid.
   auto sign = loadFixture("sign");
   ASSERT_TRUE(sign);
   EXPECT_EQ(hullsIn(*sign->getDetailLevel(0), Box3F(-0.5f, -0.5f, 0.5f, 0.5f, 0.5f, 1)), std::vector<U16>{0});
   U16 vehicle[2];
   U32 count = 0;
   EXPECT_TRUE(slab().findVehicleHullsInBox(Box3F(0, 0, 0.2f, 1, 1, 1), vehicle, &count));
   EXPECT_EQ(count, 1u);
   count = 0;
   EXPECT_FALSE(slab().findVehicleHullsInBox(Box3F(0, 0, 0.6f, 1, 1, 1), vehicle, &count));
}

TEST_F(InteriorCollisionTest, PolyListsHoldTheSurfacesOfTheHullsReached)
{
   EXPECT_EQ(polygonsIn(slab(), Box3F(-1, -1, -0.5f, 1, 1, 0.5f)), 6u);
   EXPECT_EQ(polygonsIn(slab(), Box3F(-1, -1, 1, 1, 1, 2)), 0u);
   // Shadow receivers skip the static-mesh hulls.
   slab().mConvexHulls[0].staticMesh = true;
   Interior::smHullSearchSwitch = true;
   EXPECT_EQ(polygonsIn(slab(), Box3F(-1, -1, -0.5f, 1, 1, 0.5f)), 0u);
   Interior::smHullSearchSwitch = false;
   EXPECT_EQ(polygonsIn(slab(), Box3F(-1, -1, -0.5f, 1, 1, 0.5f)), 6u);
}

TEST_F(InteriorCollisionTest, SurfacesInABoxAreThoseWhosePlanesCutIt)
{
   std::vector<U32> out(slab().getNumSurfaces());
   U32 count = 0;
   EXPECT_TRUE(slab().findSurfacesInBox(out.data(), &count, Box3F(-1, -1, -0.5f, 1, 1, 0.5f)));
   ASSERT_EQ(count, 1u);
   EXPECT_EQ(out[0], 5u); // the top
   count = 0;
   EXPECT_TRUE(slab().findSurfacesInBox(out.data(), &count, Box3F(3, -1, -0.5f, 5, 1, 0.5f)));
   EXPECT_EQ(count, 2u); // the top and the +x side
   // A box in one empty leaf, and one wholly in solid, cut no plane with both sides in it.
   count = 0;
   EXPECT_FALSE(slab().findSurfacesInBox(out.data(), &count, Box3F(-1, -1, 1, 1, 1, 2)));
   EXPECT_FALSE(slab().findSurfacesInBox(out.data(), &count, Box3F(-1, -1, -0.8f, 1, 1, -0.2f)));
   EXPECT_EQ(count, 0u);
}

TEST_F(InteriorCollisionTest, TheFanMaskPicksTheOutlinesPositions)
{
   Interior itr;
   for (U32 w : {10, 11, 12, 13, 14, 15})
      itr.mWindings.push_back(w);
   Interior::Surface s = {};
   s.windingCount = 5;
   s.fanMask = 27; // fan positions 0, 1, 3 and 4 of the order 0, 1, 3, 4, 2
   itr.mSurfaces.push_back(s);
   s.windingCount = 6;
   s.fanMask = 0x3F;
   itr.mSurfaces.push_back(s);
   U32 points[Interior::MaxSurfaceWindings];
   ASSERT_EQ(itr.collectFanPoints(0, points), 4u);
   EXPECT_EQ(std::vector<U32>(points, points + 4), (std::vector<U32>{10, 11, 14, 12}));
   ASSERT_EQ(itr.collectFanPoints(1, points), 6u);
   EXPECT_EQ(std::vector<U32>(points, points + 6), (std::vector<U32>{10, 11, 13, 15, 14, 12}));
}

TEST_F(InteriorCollisionTest, VertexNormalsComeFromThePlaneOrTheTextureMatrices)
{
   Interior itr;
   itr.mPlanes.push_back(PlaneF(0, 0, 1, 0));
   Interior::Surface s = {};
   s.planeIndex = Interior::PlaneFlip;
   s.windingCount = 2;
   itr.mSurfaces.push_back(s);
   itr.mFileVersion = 10;
   EXPECT_EQ(itr.getVertexNormal(0, 1), Point3F(0, 0, -1));
   itr.mFileVersion = 11;
   itr.mNormals.push_back(Point3F(1, 0, 0));
   itr.mTexMatrices.push_back({-1, 0, -1});
   itr.mTexMatrices.push_back({0, -1, 0});
   itr.mTexMatIndices.push_back(1);
   itr.mTexMatIndices.push_back(0);
   EXPECT_EQ(itr.getVertexNormal(0, 0), Point3F(0, 0, 0));
   EXPECT_EQ(itr.getVertexNormal(0, 1), Point3F(1, 0, 0));
}
