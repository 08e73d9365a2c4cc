// The zodiac adapter driven directly, its wrapper state set by the test, against the zodiac
// manager's lists: the grow-in ease, the fade by blend, the altitude fade, the two residues at
// the end, and records that outlive an adapter interrupted within the frame.
#include "kitTest.h"
#include "zph/ce/zphZodiacMgr.h"
#include "zph/ea/zphEA_Zodiac.h"
#include "zph/zphResidueMgr.h"

namespace
{
/// An adapter whose wrapper state the test sets.
class DrivenZodiac : public zphEA_Zodiac
{
public:
   // The tests use elapsed times from 0 to 1, so the default lifetime of 10 keeps them well before
   // the end of the effect.
   void at(F32 lifeElapsed, F32 fullLifetime = 10.0f)
   {
      mLifeElapsed = lifeElapsed;
      mFullLifetime = fullLifetime;
   }
   // The changing flag goes up together with the value, so the next update sees a fade in progress
   // and not a stale number.
   void fade(F32 value)
   {
      mFadeChanging = true;
      mFade = value;
   }
   // The two surfaces have separate altitudes, so one update can fade the terrain zodiac and leave
   // the interior one whole.
   void altitudes(F32 terrain, F32 interior)
   {
      mTerrainAltitude = terrain;
      mInteriorAltitude = interior;
   }
   void residue(F32 lifetime, F32 fadeTime)
   {
      mTiming.residueLifetime = lifetime;
      mTiming.residueFadeTime = fadeTime;
   }
};

class ZodiacAdapterTest : public KitTest
{
protected:
   void TearDown() override
   {
      // The manager's lists are static, so records left here would be counted by the next test.
      zphZodiacMgr::clear();
      KitTest::TearDown();
   }

   // Gives null for an unknown name and for an object of another class alike.
   static zphZodiacData* zodiac(const char* name) { return dynamic_cast<zphZodiacData*>(Sim::findObject(name)); }

   /// One update of the adapter into emptied lists.
   static void frame(DrivenZodiac& adapter)
   {
      // An update appends its records. Without the clear, a second frame would find the first
      // one's zodiacs still listed and the counts of 1 would fail.
      zphZodiacMgr::clear();
      adapter.ea_update(0.032f);
   }

   // The datablock has to be in place before ea_start. A failed assertion here returns only from
   // this helper, so the calling test carries on.
   static void start(DrivenZodiac& adapter, SimDataBlock* data)
   {
      adapter.ea_set_datablock(data);
      ASSERT_TRUE(adapter.ea_start());
   }
};

TEST_F(ZodiacAdapterTest, GrowInEasesFromAlmostNothingToTheRadius)
{
   run("datablock zphZodiacData(GrowingRune) { radius = 4; growInTime = 1; };");
   DrivenZodiac adapter;
   start(adapter, zodiac("GrowingRune"));
   F32 previous = 0.0f;
   // Twenty steps of 0.05 run from 0 to 1.0, exactly the declared growInTime, so the last pass
   // sees the finished radius.
   for (U32 step = 0; step <= 20; step++)
   {
      adapter.at(step * 0.05f);
      frame(adapter);
      ASSERT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 1u) << step;
      const F32 radius = zphZodiacMgr::getTerrainZodiac(0).radius;
      // Only the order is checked, not the shape of the ease: a radius may stay level but must not
      // shrink.
      EXPECT_GE(radius, previous) << step;
      previous = radius;
      if (step == 0)
      {
         EXPECT_NEAR(radius, 0.001f, 1e-6f);
      }
   }
   EXPECT_EQ(previous, 4.0f);
   EXPECT_EQ(zphZodiacMgr::getInteriorZodiacCount(), 1u);
   EXPECT_EQ(zphZodiacMgr::getInteriorZodiac(0).verticalRange, Point2F(4, 4)) << "scaled with the radius";
}

TEST_F(ZodiacAdapterTest, SubtractiveFadesEveryChannelNormalOnlyTheAlpha)
{
   run("datablock zphZodiacData(DarkRune) { blend = subtractive; showOnInteriors = false; };"
       "datablock zphZodiacData(BrightRune) { blend = normal; showOnInteriors = false; };");
   for (const char* name : {"DarkRune", "BrightRune"})
   {
      DrivenZodiac adapter;
      start(adapter, zodiac(name));
      adapter.at(1.0f);
      adapter.fade(0.5f);
      frame(adapter);
      ASSERT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 1u) << name;
      const ColorI& color = zphZodiacMgr::getTerrainZodiac(0).color;
      // The default colour is white, so a fade of 0.5 gives 0.5 * 255 = 127.5, stored as 128.
      // Subtractive blending takes that in all four channels, while normal blending leaves the
      // colour at 255 and fades the alpha alone.
      const U8 rgb = zodiac(name)->blend == zphZodiacData::BlendSubtractive ? 128 : 255;
      EXPECT_EQ(color, ColorI(rgb, rgb, rgb, 128)) << name;
      // 0.005 * 255 is 1.275, still a nonzero alpha byte, so it is the faintness limit that drops
      // the record and not rounding to zero.
      adapter.fade(0.005f);
      frame(adapter);
      EXPECT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 0u) << "too faint: " << name;
   }
}

TEST_F(ZodiacAdapterTest, AltitudeFadeShrinksAndFadesLinearlyToTheMaximum)
{
   run("datablock zphZodiacData(HighRune) { radius = 2; altitudeMax = 10; altitudeFalloff = 2;"
       " altitudeShrinks = true; altitudeFades = true; };");
   DrivenZodiac adapter;
   start(adapter, zodiac("HighRune"));
   adapter.at(1.0f);
   // Terrain altitude 6 lies halfway between the falloff 2 and the maximum 10: (10 - 6) / (10 - 2)
   // = 0.5. That halves the radius 2 to 1 and brings the alpha to 128. Interior altitude 1 is
   // under the falloff and changes nothing.
   adapter.altitudes(6.0f, 1.0f);
   frame(adapter);
   ASSERT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 1u);
   EXPECT_FLOAT_EQ(zphZodiacMgr::getTerrainZodiac(0).radius, 1.0f);
   EXPECT_EQ(zphZodiacMgr::getTerrainZodiac(0).color.alpha, 128);
   ASSERT_EQ(zphZodiacMgr::getInteriorZodiacCount(), 1u);
   EXPECT_FLOAT_EQ(zphZodiacMgr::getInteriorZodiac(0).radius, 2.0f) << "below the falloff";
   // The maximum itself already counts as out of reach: the terrain sits exactly at 10 and the
   // interior beyond it. The counts are unsigned, so their sum is 0 only when both lists are
   // empty.
   adapter.altitudes(10.0f, 12.0f);
   frame(adapter);
   EXPECT_EQ(zphZodiacMgr::getTerrainZodiacCount() + zphZodiacMgr::getInteriorZodiacCount(), 0u);
}

TEST_F(ZodiacAdapterTest, AResidueOnBothSurfacesKeepsTwoDatablockReferences)
{
   run("datablock zphZodiacData(LastingRune) { radius = 3; };");
   zphResidueMgr* residues = Zephrane::getResidueMgr();
   ASSERT_NE(residues, nullptr);
   // Compared as a difference, so residues that were already live do not matter.
   const U32 before = residues->getLiveCount();
   {
      // The inner scope destroys the adapter before the residues are counted, which shows that
      // they do not depend on it.
      DrivenZodiac adapter;
      start(adapter, zodiac("LastingRune"));
      adapter.at(1.0f);
      frame(adapter);
      adapter.residue(2.0f, 1.0f);
      adapter.ea_finish(false);
   }
   EXPECT_EQ(residues->getLiveCount(), before + 2);
   EXPECT_GE(residues->getFadeOf(zodiac("LastingRune")), 0.0f) << "the terrain residue keeps the declared one";
   residues->clear();
   EXPECT_NE(zodiac("LastingRune"), nullptr) << "the declared datablock is never deleted";
}

TEST_F(ZodiacAdapterTest, RecordsListedBeforeTheAdapterWentStillDraw)
{
   run("datablock zphZodiacData(BrokenRune) { radius = 2; blend = additive; };");
   zphZodiacMgr::clear();
   {
      DrivenZodiac adapter;
      // A per-effect copy that goes with the adapter, as script interrupting the effect does.
      start(adapter, new zphZodiacData(*zodiac("BrokenRune"), true));
      adapter.at(1.0f);
      // Called directly and not through frame(), as the lists were emptied before the scope.
      adapter.ea_update(0.032f);
   }
   ASSERT_EQ(zphZodiacMgr::getTerrainZodiacCount(), 1u);
   // The polygon is built only now, with the adapter gone, so its blend flags have to come from
   // what the record itself kept. The order is fixed: transform the zodiacs, reserve, then add.
   zphZodiacMgr::transformZodiacs(MatrixF(true));
   zphZodiacMgr::allocTerrainPolys(1);
   zphZodiacMgr::addTerrainPoly(Point3F(0, 0, 0), Point3F(1, 0, 0), Point3F(0, 1, 0), 0, 1);
   ASSERT_NE(zphZodiacMgr::getTerrainPolys(), nullptr);
   EXPECT_EQ(zphZodiacMgr::getTerrainPolys()->flags & zphZodiacData::BlendBits, U32(zphZodiacData::BlendAdditive));
   EXPECT_EQ(zphZodiacMgr::getInteriorZodiac(0).radius, 2.0f);
}
} // namespace
