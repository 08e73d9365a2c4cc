// The decal managers' adding: the decal's corners on the surface, lifted off it and sized by
// the datablock, the side axis for steep and flat surfaces, and the room it makes when full;
// the effect decals turned by an up direction and scaled, their fading over the last quarter
// of their life, and their ageing once per scene drawing.
#include "../console/simTestFixture.h"
#include "platform/platform.h"
#include "sim/decalManager.h"
#include "sim/fxDecalManager.h"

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
      run("$pref::Decal::maxNumDecals = 256; $pref::fxDecal::maxNumDecals = 256; $pref::fxDecalsOn = true;");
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

TEST_F(DecalManagerTest, AnEffectDecalIsTurnedByTheUpDirectionAndScaled)
{
   run("datablock DecalData(Print) { sizeX = 0.5; sizeY = 0.75; };");
   DecalData* print = nullptr;
   ASSERT_TRUE(Sim::findObject("Print", print));
   fxDecalManager decals;
   decals.addDecal(Point3F(1.5f, -2.25f, 3.0f), Point3F(0.6f, 0.8f, 0.1f), Point3F(0.2f, -0.1f, 0.9f),
                   Point3F(2.0f, 1.5f, 1.0f), print);
   ASSERT_EQ(decals.getDecals().size(), 1u);
   // Printed by decalReference.py.
   const Point3F expected[4] = {{3.151536464691162f, -1.751991629600525f, 2.8614048957824707f},
                                {1.4339251518249512f, -3.5949177742004395f, 2.9157376289367676f},
                                {-0.1480858325958252f, -2.7497336864471436f, 3.154122829437256f},
                                {1.5695253610610962f, -0.9068074226379395f, 3.099790096282959f}};
   for (U32 i = 0; i < 4; i++)
      EXPECT_EQ(decals.getDecals()[0].corners[i], expected[i]) << "corner " << i;

   // An up direction along the normal gives no way to turn it: nothing is laid.
   decals.addDecal(Point3F(0, 0, 0), Point3F(0, 0, 1), Point3F(0, 0, 1), Point3F(1, 1, 1), print);
   EXPECT_EQ(decals.getDecals().size(), 1u);
   // The effect decals keep their own count: with room for none, none is laid.
   run("$pref::fxDecal::maxNumDecals = 0;");
   decals.addDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Point3F(0, 0, 1), Point3F(1, 1, 1), print);
   EXPECT_EQ(decals.getDecals().size(), 1u);
}

TEST_F(DecalManagerTest, DecalsFadeOverTheLastQuarterAndAgeOutOncePerDrawing)
{
   fxDecalManager effects;
   DecalManager decals;
   effects.addDecal(Point3F(0, 0, 0), Point3F(0, 1, 0), Point3F(0, 0, 1), Point3F(1, 1, 1), mScorch);
   decals.addDecal(Point3F(0, 0, 0), Point3F(0, 0, 1), mScorch);
   U32 drawing = 0;
   const auto draw = [&](U32 ms) {
      Platform::advanceTime(ms);
      drawing++;
      EXPECT_FALSE(effects.submitRenderImage(nullptr, drawing, 0, false));
      EXPECT_FALSE(decals.submitRenderImage(nullptr, drawing, 0, false));
   };
   draw(3000); // a life span of 4000: solid for three quarters of it
   EXPECT_EQ(effects.getDecals()[0].alpha, 1.0f);
   draw(500);
   EXPECT_EQ(effects.getDecals()[0].alpha, 0.5f);
   EXPECT_EQ(decals.getDecals()[0].alpha, 0.5f);
   // The same drawing submitted again ages nothing.
   Platform::advanceTime(250);
   effects.submitRenderImage(nullptr, drawing, 0, false);
   EXPECT_EQ(effects.getDecals()[0].alpha, 0.5f);

   // Switched off, the effect decals freeze while the others age out.
   run("$pref::fxDecalsOn = false;");
   draw(251);
   EXPECT_EQ(effects.getDecals().size(), 1u);
   EXPECT_TRUE(decals.getDecals().empty());
   run("$pref::fxDecalsOn = true;");
   Platform::advanceTime(1);
   drawing++;
   effects.submitRenderImage(nullptr, drawing, 0, false);
   EXPECT_TRUE(effects.getDecals().empty());
}
