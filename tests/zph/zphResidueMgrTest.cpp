// The residue manager on a clock the test sets: what a residue time of 0 and a fade time of 0
// do, the fade, the 257th residue releasing the one that ends first (also past a day of virtual
// time and across the clock's wrap), zodiac residues added to the zodiac manager every frame
// with the subtractive blend fading all four channels, sorted by their datablocks, a kept model
// that script deletes, one kept twice, and clearing (nothing is touched once the manager let go;
// the tests run under ASan too). With them the zodiac manager's own limits.
#include "kitTest.h"
#include "zph/ce/zphZodiac.h"
#include "zph/ce/zphZodiacMgr.h"
#include "zph/zphResidueMgr.h"

namespace
{
U32 sNow = 0;
U32 testClock()
{
   return sNow;
}

/// A model the manager keeps: it shows the fade it is given.
class FadingShape : public TestShape, public zphResidueObject
{
public:
   FadingShape() { setDataBlock(defaultTestShapeData()); }
   void setResidueFade(F32 value) override { fade = value; }
   F32 fade = -1.0f;
};

class ResidueMgrTest : public KitTest
{
protected:
   void SetUp() override
   {
      KitTest::SetUp();
      sNow = 1000;
      manager()->setClock(testClock);
      run("datablock zphZodiacData(Glow) { blend = normal; };"
          "datablock zphZodiacData(Shade) { blend = subtractive; };");
   }

   static zphResidueMgr* manager() { return Zephrane::getResidueMgr(); }

   static SimObjectPtr<FadingShape> model()
   {
      FadingShape* shape = new FadingShape;
      EXPECT_TRUE(shape->registerObject());
      return shape;
   }

   static zphZodiacData* zodiac(const char* name) { return dynamic_cast<zphZodiacData*>(Sim::findObject(name)); }

   /// One frame at the time: the zodiac lists emptied, then the residues.
   static void frameAt(U32 now)
   {
      sNow = now;
      effectsKitFrameUpdate();
   }
};
} // namespace

TEST_F(ResidueMgrTest, NoResidueTimeKeepsNothing)
{
   SimObjectPtr<FadingShape> shape = model();
   for (const F32 time : {0.0f, -1.0f, std::nanf("")})
      EXPECT_FALSE(zphResidueMgr::addObject(time, 1.0f, shape));
   EXPECT_EQ(manager()->getLiveCount(), 0u);
   frameAt(100000);
   EXPECT_FALSE(shape.isNull());
}

TEST_F(ResidueMgrTest, AResidueStaysFadesAndGoes)
{
   SimObjectPtr<FadingShape> sudden = model();
   SimObjectPtr<FadingShape> slow = model();
   ASSERT_TRUE(zphResidueMgr::addObject(1.0f, 0.0f, sudden));
   ASSERT_TRUE(zphResidueMgr::addObject(1.0f, 2.0f, slow));
   EXPECT_EQ(slow->fade, 1.0f) << "applied at once";
   frameAt(1999);
   EXPECT_EQ(sudden->fade, 1.0f);
   frameAt(2000);
   EXPECT_TRUE(sudden.isNull()) << "a fade time of 0 goes at its end";
   EXPECT_EQ(slow->fade, 1.0f);
   frameAt(3000);
   EXPECT_EQ(slow->fade, 0.5f);
   frameAt(3990);
   EXPECT_EQ(manager()->getFadeOf(slow), 1.0f - 1990.0f / 2000.0f);
   EXPECT_EQ(slow->fade, 0.5f) << "kept, but too faint to be applied";
   frameAt(4000);
   EXPECT_TRUE(slow.isNull());
   EXPECT_EQ(manager()->getLiveCount(), 0u);
}

TEST_F(ResidueMgrTest, The257thReleasesTheOneThatEndsFirstAtAnyTime)
{
   for (const U32 start : {1000u, 90000000u, 0xFFFFF000u})
   {
      SCOPED_TRACE(start);
      sNow = start;
      std::vector<SimObjectPtr<FadingShape>> shapes;
      for (U32 i = 0; i < 256; i++)
      {
         shapes.push_back(model());
         // Residue 100 ends first; from the wrap on, the ends pass 2^32.
         ASSERT_TRUE(zphResidueMgr::addObject(i == 100 ? 1.0f : 5.0f + F32(i) * 0.01f, 0.0f, shapes.back()));
      }
      SimObjectPtr<FadingShape> extra = model();
      ASSERT_TRUE(zphResidueMgr::addObject(5.0f, 0.0f, extra));
      EXPECT_EQ(manager()->getLiveCount(), 256u);
      EXPECT_TRUE(shapes[100].isNull());
      EXPECT_FALSE(shapes[0].isNull());
      EXPECT_FALSE(extra.isNull());
      manager()->clear();
      for (SimObjectPtr<FadingShape>& shape : shapes)
         if (FadingShape* object = shape)
            object->deleteObject();
      extra->deleteObject();
   }
}

TEST_F(ResidueMgrTest, ZodiacResiduesAreAddedEveryFrameAndSubtractiveOnesFadeAllChannels)
{
   const ColorF color(0.8f, 0.6f, 0.4f, 1.0f);
   ASSERT_TRUE(zphResidueMgr::addZodiac(1.0f, 2.0f, zodiac("Shade"), Point3F(1, 2, 3), 4.0f, color, 90.0f));
   ASSERT_TRUE(zphResidueMgr::addZodiac(1.0f, 2.0f, zodiac("Glow"), Point3F(1, 2, 3), 5.0f, Point2F(1, 2), color,
                                        0.0f));
   EXPECT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 1u) << "added at once";
   EXPECT_EQ(zphZodiacMgr::getInteriorZodiacCount(), 1u);
   frameAt(3000);
   ASSERT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 1u);
   ASSERT_EQ(zphZodiacMgr::getInteriorZodiacCount(), 1u);
   const zphZodiacMgr::Zodiac& shade = zphZodiacMgr::getTerrainZodiac(0);
   EXPECT_EQ(shade.color, ColorI(102, 77, 51, 128));
   EXPECT_EQ(shade.flags & zphZodiacData::BlendBits, U32(zphZodiacData::BlendSubtractive));
   EXPECT_EQ(shade.angle, 90.0f * 3.1415927f / 180.0f);
   const zphZodiacMgr::Zodiac& glow = zphZodiacMgr::getInteriorZodiac(0);
   EXPECT_EQ(glow.color, ColorI(204, 153, 102, 128));
   EXPECT_EQ(glow.verticalRange, Point2F(1, 2));
   frameAt(5000);
   EXPECT_EQ(zphZodiacMgr::getTerrainZodiacCount() + zphZodiacMgr::getInteriorZodiacCount(), 0u);
}

TEST_F(ResidueMgrTest, ZodiacsOfOneDatablockFollowOneAnother)
{
   const ColorF color(1, 1, 1, 1);
   // Glow was declared first, so its id is the lower one.
   for (const char* name : {"Shade", "Glow", "Shade", "Glow"})
      zphResidueMgr::addZodiac(5.0f, 0.0f, zodiac(name), Point3F(0, 0, 0), 1.0f + F32(manager()->getLiveCount()),
                               color, 0.0f);
   frameAt(1500);
   ASSERT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 4u);
   const F32 radii[] = {2, 4, 1, 3};
   for (U32 i = 0; i < 4; i++)
      EXPECT_EQ(zphZodiacMgr::getTerrainZodiac(i).radius, radii[i]) << i;
}

TEST_F(ResidueMgrTest, AModelDeletedMeanwhileIsDroppedAndOneKeptTwiceGoesOnce)
{
   SimObjectPtr<FadingShape> deleted = model();
   SimObjectPtr<FadingShape> twice = model();
   zphResidueMgr::addObject(2.0f, 0.0f, deleted);
   zphResidueMgr::addObject(1.0f, 0.0f, twice);
   zphResidueMgr::addObject(3.0f, 0.0f, twice);
   run(std::string(deleted->getIdString()) + ".delete();");
   EXPECT_EQ(manager()->getLiveCount(), 2u);
   frameAt(2000);
   EXPECT_TRUE(twice.isNull());
   EXPECT_EQ(manager()->getLiveCount(), 0u) << "the object's other record goes with it";
   frameAt(5000);
}

TEST_F(ResidueMgrTest, ClearingLetsGoOfEverythingAndDeletesOnlyOwnedCopies)
{
   SimObjectPtr<FadingShape> kept = model();
   zphResidueMgr::addObject(2.0f, 0.0f, kept);
   zphZodiacData* copy = new zphZodiacData(*zodiac("Shade"), true);
   zphResidueMgr::addZodiac(2.0f, 0.0f, copy, Point3F(0, 0, 0), 1.0f, ColorF(1, 1, 1, 1), 0.0f);
   zphResidueMgr::addZodiac(2.0f, 0.0f, zodiac("Glow"), Point3F(0, 0, 0), 1.0f, ColorF(1, 1, 1, 1), 0.0f);
   run("zphEndMissionNotify();");
   EXPECT_EQ(manager()->getLiveCount(), 0u);
   frameAt(10000);
   EXPECT_FALSE(kept.isNull()) << "the mission deletes its own objects";
   EXPECT_NE(zodiac("Glow"), nullptr);

   // Once the manager is gone, deleting what it kept touches nothing of it.
   zphResidueMgr::addObject(2.0f, 0.0f, kept);
   zodiac("Glow")->deleteObject();
   Zephrane::clearLists();
   kept->deleteObject();
   EXPECT_FALSE(zphResidueMgr::addObject(2.0f, 0.0f, model()));
}

TEST_F(ResidueMgrTest, TheZodiacManagerListsAtMost256AndNoneTooSmall)
{
   zphZodiacMgr::clear();
   const ColorF color(1, 1, 1, 1);
   zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 0.0009f, color, 0.0f, zodiac("Glow"));
   EXPECT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 0u);
   for (U32 i = 0; i < 257; i++)
      zphZodiacMgr::addTerrainZodiac(Point3F(0, 0, 0), 0.001f, color, 0.0f, zodiac("Glow"));
   EXPECT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 256u);
   zphZodiacMgr::addInteriorZodiac(Point3F(0, 0, 0), 1.0f, Point2F(1, 1), color, 0.0f, zodiac("Glow"));
   EXPECT_EQ(zphZodiacMgr::getInteriorZodiacCount(), 1u);
   EXPECT_EQ(zphZodiacMgr::getTerrainZodiac(0).flags, U32(zphZodiacData::DefaultFlags));
   zphZodiacMgr::clear();
   EXPECT_EQ(zphZodiacMgr::getTerrainZodiacCount() + zphZodiacMgr::getInteriorZodiacCount(), 0u);
}
