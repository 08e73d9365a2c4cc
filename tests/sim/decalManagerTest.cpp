// The decal manager's adding: the decal's corners on the surface, lifted off it and sized by
// the datablock, the side axis for steep and flat surfaces, and the room it makes when full.
#include "../console/simTestFixture.h"
#include "platform/platform.h"
#include "sim/decalManager.h"

namespace
{
class DecalManagerTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      run("datablock DecalData(Scorch) { sizeX = 2; sizeY = 1; LifeSpan = 4000; };"
          "datablock DecalData(Brief) { sizeX = 1; sizeY = 1; LifeSpan = 100; };");
      Sim::findObject("Scorch", mScorch);
      Sim::findObject("Brief", mBrief);
   }
   void TearDown() override
   {
      run("$pref::Decal::maxNumDecals = 256;");
      SimTest::TearDown();
   }

   DecalData* mScorch = nullptr;
   DecalData* mBrief = nullptr;
};
} // namespace

TEST_F(DecalManagerTest, ADecalLiesOnItsSurfaceLiftedAlongTheNormal)
{
   DecalManager decals;
   EXPECT_TRUE(decals.getType() & DecalManagerObjectType);
   // A wall facing +x: the side axis is normal x (0, 0, 1) = (0, -1, 0), the second axis up.
   decals.addDecal(Point3F(5, 0, 0), Point3F(1, 0, 0), mScorch);
   ASSERT_EQ(decals.getDecals().size(), 1u);
   const DecalRecord& wall = decals.getDecals()[0];
   EXPECT_EQ(wall.dataBlock, mScorch);
   EXPECT_EQ(wall.corners[0], Point3F(5.016f, -2, 1));
   EXPECT_EQ(wall.corners[2], Point3F(5.016f, 2, -1));

   // A normal steeper than 0.9 takes (0, 1, 0) for its side axis; exactly 0.9 does not.
   decals.addDecal(Point3F(0, 0, 0), Point3F(0.1f, 0, 0.91f), mScorch);
   decals.addDecal(Point3F(0, 0, 0), Point3F(0.1f, 0, 0.9f), mScorch);
   const Point3F steep = decals.getDecals()[1].corners[0] - decals.getDecals()[1].corners[3];
   const Point3F shallow = decals.getDecals()[2].corners[0] - decals.getDecals()[2].corners[3];
   EXPECT_EQ(steep.y, 0.0f);
   EXPECT_EQ(shallow.x, 0.0f);
}

TEST_F(DecalManagerTest, AFullManagerDropsTheDecalNearestToExpiry)
{
   DecalManager decals;
   run("$pref::Decal::maxNumDecals = 2;");
   decals.addDecal(Point3F(0, 0, 0), Point3F(0, 0, 1), mScorch);
   decals.addDecal(Point3F(1, 0, 0), Point3F(0, 0, 1), mBrief);
   Platform::advanceTime(500); // the brief one has expired
   decals.addDecal(Point3F(2, 0, 0), Point3F(0, 0, 1), mScorch);
   ASSERT_EQ(decals.getDecals().size(), 2u);
   EXPECT_EQ(decals.getDecals()[0].dataBlock, mScorch);
   EXPECT_EQ(decals.getDecals()[1].corners[2].x, 4.0f);
}

TEST_F(DecalManagerTest, WithRoomForOneEachDecalReplacesTheLastAndWithNoneNothingIsLaid)
{
   DecalManager decals;
   run("$pref::Decal::maxNumDecals = 1;");
   decals.addDecal(Point3F(0, 0, 0), Point3F(0, 0, 1), mScorch);
   decals.addDecal(Point3F(9, 0, 0), Point3F(0, 0, 1), mBrief);
   ASSERT_EQ(decals.getDecals().size(), 1u);
   EXPECT_EQ(decals.getDecals()[0].dataBlock, mBrief);
   run("$pref::Decal::maxNumDecals = 0;");
   DecalManager none;
   none.addDecal(Point3F(9, 0, 0), Point3F(0, 0, 1), mBrief);
   EXPECT_TRUE(none.getDecals().empty());
}
