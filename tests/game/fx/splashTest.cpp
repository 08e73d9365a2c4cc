// Splashes without a window: the datablock's ranges and its wire form, and on a local
// connection the rings (when they are emitted, how far the first advance moves them, their
// points and colours), the splash's death and end in 32 ms ticks, the strip between two rings,
// the rings' alpha curve and their cap.
#include "effectWorld.h"
#include "core/bitStream.h"
#include "game/effectGenerators.h"
#include <cmath>

namespace
{
class SplashTest : public EffectWorldTest
{
protected:
   /// A splash of the datablock at the point, registered; null when refused.
   static Splash* splashAt(SplashData* data, const Point3F& point)
   {
      Splash* splash = new Splash;
      splash->setDataBlock(data);
      MatrixF transform(true);
      transform.setPosition(point);
      splash->setTransform(transform);
      splash->setInitialState(point, Point3F(0, 0, 1), 1.0f);
      if (splash->registerObject())
         return splash;
      delete splash;
      return nullptr;
   }
};

/// The time a ring's points have flown, from their vertical speed: launched at v0 upward,
/// they lose 9.8 units per second each second.
F32 flownSeconds(const SplashRing& ring, F32 launchZ)
{
   return (launchZ - ring.points[0].velocity.z) / 9.8f;
}
} // namespace

TEST_F(SplashTest, TheFirstAdvanceEmitsARingAtOnceAndKeepsWhatIsLeftOfThePeriod)
{
   run("datablock SplashData(Rings) { ejectionFreq = 5; ejectionAngle = 0; velocity = 5; lifetimeMS = 5000;"
       " ringLifetime = 2; };");
   connect();
   SimObjectPtr<Splash> splash = splashAt(clientData<SplashData>("Rings"), Point3F(0, 0, 0));
   ASSERT_FALSE(splash.isNull());
   EXPECT_FLOAT_EQ(splash->getRingTimer(), 0.2f) << "the timer starts at one period";
   splash->advanceTime(0.5f);
   ASSERT_EQ(splash->getRings().size(), 3u);
   // Oldest first: born 0.43, 0.27 and 0.1 s ago.
   const F32 flown[] = {0.5f * 2.0f / 3.0f + 0.1f, 0.5f / 3.0f + 0.1f, 0.1f};
   for (U32 i = 0; i < 3; i++)
      EXPECT_NEAR(flownSeconds(*splash->getRings()[i], 5.0f), flown[i], 1e-5f) << i;
   EXPECT_NEAR(splash->getRingTimer(), 0.1f, 1e-6f);
   // An angle of 0 sends every point straight up.
   for (const SplashRing::Point& point : splash->getRings()[2]->points)
   {
      EXPECT_EQ(point.velocity.x, 0.0f);
      EXPECT_EQ(point.velocity.y, 0.0f);
   }
}

TEST_F(SplashTest, ARingHasOnePointMoreThanItsSegmentsOnTheStartRadius)
{
   run("datablock SplashData(Ten) { numSegments = 10; startRadius = 2; ejectionAngle = 45; colors[0] = \"1 0 0 1\"; };");
   connect();
   SimObjectPtr<Splash> splash = splashAt(clientData<SplashData>("Ten"), Point3F(5, 6, 7));
   ASSERT_FALSE(splash.isNull());
   SplashRing* ring = splash->createRing();
   ASSERT_EQ(ring->points.size(), 11u);
   for (U32 i = 0; i < 11; i++)
   {
      const Point3F out = ring->points[i].position - Point3F(5, 6, 7);
      EXPECT_NEAR(out.len(), 2.0f, 1e-5f);
      EXPECT_NEAR(out.z, 0.0f, 1e-6f);
      // Point i lies i / 11 of a turn round from the first.
      const F32 angle = std::atan2(-out.y, -out.x);
      const F32 expected = 2.0f * F32(M_PI) * F32(i) / 11.0f;
      const F32 off = getMin(std::fabs(std::remainder(angle - expected, 2.0f * F32(M_PI))),
                             std::fabs(std::remainder(angle + expected, 2.0f * F32(M_PI))));
      EXPECT_NEAR(off, 0.0f, 1e-5f) << i;
      EXPECT_NEAR(ring->points[i].velocity.len(), 5.0f, 1e-5f);
      EXPECT_NEAR(ring->points[i].velocity.z, 5.0f * std::cos(F32(M_PI) / 4.0f), 1e-5f);
   }
   EXPECT_EQ(ring->color, ColorF(1, 0, 0, 1));
   EXPECT_EQ(ring->lifetime, 1.0f);

   // The strip to the next ring: both rings' points in pairs, then the closing pair.
   SplashRing* next = splash->createRing();
   Vector<Splash::StripVertex> strip;
   Splash::buildSegment(*ring, *next, 1.0f, strip);
   ASSERT_EQ(strip.size(), 24u);
   EXPECT_EQ(strip[22].position, ring->points[0].position);
   EXPECT_EQ(strip[23].position, next->points[0].position);
   EXPECT_EQ(strip[22].u, 1.0f);
   EXPECT_FLOAT_EQ(strip[2].u, 1.0f / 11.0f);
   delete ring;
   delete next;
}

TEST(SplashRingTest, ARingClimbsToFullAlphaAtHalfLifeThenFades)
{
   struct Case
   {
      F32 share, alpha;
   };
   for (const Case& c : {Case{0.0f, 0.0f}, Case{0.25f, 0.5f}, Case{0.4f, 0.8f}, Case{0.5f, 0.5f}, Case{0.6f, 0.4f},
                         Case{1.0f, 0.0f}})
   {
      SplashRing ring;
      ring.lifetime = 2.0f;
      ring.elapsed = c.share * 2.0f;
      EXPECT_FLOAT_EQ(ring.alpha(), c.alpha) << c.share;
   }
}

TEST_F(SplashTest, ItIsDeadAtItsEndAndGoesARingLifetimeLater)
{
   run("datablock SplashData(Brief) { lifetimeMS = 1000; ringLifetime = 1; };");
   connect();
   SimObjectPtr<Splash> splash = splashAt(clientData<SplashData>("Brief"), Point3F(0, 0, 0));
   ASSERT_FALSE(splash.isNull());
   for (U32 tick = 1; tick <= 62; tick++)
   {
      frame();
      ASSERT_FALSE(splash.isNull()) << tick * 32 << " ms";
      EXPECT_EQ(splash->isDead(), tick * 32 >= 1024) << tick * 32 << " ms";
   }
   frame();
   EXPECT_TRUE(splash.isNull()) << "deleted at 2016 ms";
}

TEST_F(SplashTest, TheRingColoursFollowTheKeysAndOldRingsGo)
{
   run("datablock SplashData(Tinted) { ejectionFreq = 1; ringLifetime = 1; lifetimeMS = 5000; times[0] = 0;"
       " times[1] = 0.5; colors[0] = \"0 0 0 1\"; colors[1] = \"1 1 1 1\"; };");
   connect();
   SimObjectPtr<Splash> splash = splashAt(clientData<SplashData>("Tinted"), Point3F(0, 0, 0));
   ASSERT_FALSE(splash.isNull());
   splash->advanceTime(0.001f); // the first ring
   ASSERT_EQ(splash->getRings().size(), 1u);
   splash->advanceTime(0.25f);
   splash->advanceTime(0.001f); // colours follow the elapsed time of the last advance
   EXPECT_NEAR(splash->getRings()[0]->color.red, 0.5f, 0.01f);
   splash->advanceTime(1.0f);
   EXPECT_EQ(splash->getRings().size(), 1u) << "the first ring went; a new one came";
}

TEST_F(SplashTest, ValuesASplashCannotPlayAreRepairedWithAWarningEach)
{
   run("datablock SplashData(Wild) { numSegments = -5; ejectionFreq = 0; ringLifetime = 100;"
       " lifetimeVariance = -3; };");
   SplashData* wild = nullptr;
   ASSERT_TRUE(Sim::findObject("Wild", wild));
   EXPECT_TRUE(printed("SplashData(Wild) numSegments limited to 2"));
   EXPECT_TRUE(printed("SplashData(Wild) ejectionFreq must be above 0 and at most 1000; 5 used"));
   EXPECT_TRUE(printed("SplashData(Wild) ringLifetime limited to 60"));
   EXPECT_TRUE(printed("SplashData(Wild) lifetimeVariance < 0"));
   EXPECT_EQ(wild->numSegments, 2);
   EXPECT_EQ(wild->ejectionFreq, 5.0f);
   EXPECT_EQ(wild->ringLifetime, 60.0f);
   // What arrives from a server is checked again on the client.
   wild->numSegments = 5000;
   wild->width = NAN;
   sLines.clear();
   char error[256] = "";
   EXPECT_TRUE(wild->preload(false, error));
   EXPECT_TRUE(printed("SplashData(Wild) numSegments limited to 1000"));
   EXPECT_TRUE(printed("SplashData(Wild) width is not a finite number; 4 used"));
}

TEST_F(SplashTest, ASplashKeepsAtMostAThousandRings)
{
   run("datablock SplashData(Busy) { ejectionFreq = 1000; ringLifetime = 60; lifetimeMS = 100000;"
       " numSegments = 2; };");
   connect();
   SimObjectPtr<Splash> splash = splashAt(clientData<SplashData>("Busy"), Point3F(0, 0, 0));
   ASSERT_FALSE(splash.isNull());
   for (U32 i = 0; i < 40; i++)
      splash->advanceTime(0.032f);
   EXPECT_EQ(splash->getRings().size(), U32(Splash::MaxLiveRings));
   EXPECT_EQ(countPrinted("Splash(Busy) rings limited to 1000"), 1u);
   // A frame longer than the cap's worth of rings makes only the newest.
   splash->advanceTime(10.0f);
   EXPECT_EQ(splash->getRings().size(), U32(Splash::MaxLiveRings));
}

TEST_F(SplashTest, TheWireFormCarriesEveryValueWhole)
{
   run("datablock ExplosionData(Pop) { lifetimeMS = 100; };"
       "datablock SplashData(Sent) { scale = \"1 2 3\"; delayMS = 7; lifetimeMS = 1234; width = 2.5; numSegments = 17;"
       " velocity = 6.5; acceleration = -3; texWrap = 2; ejectionFreq = 7; ringLifetime = 1.5; startRadius = 0.75;"
       " explosion = Pop; colors[2] = \"0.5 0.25 1 0.5\"; times[1] = 0.3; texture[1] = \"ring\"; };");
   SplashData* sent = nullptr;
   ASSERT_TRUE(Sim::findObject("Sent", sent));
   U8 bytes[1024] = {};
   BitStream out(bytes, sizeof(bytes));
   sent->packData(&out);
   BitStream in(bytes, sizeof(bytes));
   SplashData received;
   received.unpackData(&in);
   EXPECT_EQ(received.scale, Point3F(1, 2, 3));
   EXPECT_EQ(received.delayMS, 7);
   EXPECT_EQ(received.lifetimeMS, 1234);
   EXPECT_EQ(received.numSegments, 17);
   EXPECT_EQ(received.acceleration, -3.0f);
   EXPECT_EQ(received.ringLifetime, 1.5f);
   EXPECT_EQ(received.explosionId, S32(Sim::findObject("Pop")->getId()));
   EXPECT_EQ(received.emitterIds[0], 0);
   EXPECT_NEAR(received.colors[2].green, 0.25f, 1.0f / 255.0f);
   EXPECT_EQ(received.times[1], 0.3f);
   EXPECT_STREQ(received.textureName[1], "ring");
}
