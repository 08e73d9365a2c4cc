// Lightning bolts (node lists, strips, branches, timing), the strike event's wire form, the
// strike timer, and the weather lightning's brightness curves, quads, thunder place and delay.
#include "../../console/simTestFixture.h"
#include "core/bitStream.h"
#include "game/fx/lightning.h"
#include "game/fx/weatherCommon.h"
#include "game/fx/weatherLightning.h"
#include "math/mRandom.h"
#include <cmath>

namespace
{
// Builds a bolt with fixed settings and generates its nodes at once; the caller owns the result
// and must delete it. The fields are set before generateBolt() so that the nodes are laid from
// them.
StrikeBolt* mainBolt(const Point3F& start, const Point3F& end)
{
   StrikeBolt* bolt = new StrikeBolt;
   bolt->startPoint = start;
   bolt->endPoint = end;
   bolt->width = 2.5f;
   bolt->numMajorNodes = 10;
   bolt->maxMajorAngle = 30.0f;
   bolt->numMinorNodes = 4;
   bolt->maxMinorAngle = 15.0f;
   bolt->started = true;
   bolt->generateBolt();
   return bolt;
}
} // namespace

TEST(LightningBoltTest, AMainBoltOfTenMajorNodesHasNineMinorListsAndFiftySixStripVertices)
{
   // A fixed seed makes the random node offsets the same on every run.
   MRandom::setScriptSeed(7);
   StrikeBolt* bolt = mainBolt(Point3F(5, 5, 300), Point3F(0, 0, 0));
   ASSERT_EQ(bolt->majorNodes.numNodes, 10u);
   EXPECT_EQ(bolt->majorNodes.nodes[0].point, Point3F(5, 5, 300));
   EXPECT_EQ(bolt->majorNodes.nodes[9].point, Point3F(0, 0, 0));
   // Ten major nodes bound nine segments, and each segment has its own minor list that begins and
   // ends exactly on the two major nodes around it, so the bolt has no gaps.
   ASSERT_EQ(bolt->minorNodes.size(), 9u);
   for (U32 i = 0; i < 9; i++)
   {
      EXPECT_EQ(bolt->minorNodes[i].numNodes, 4u);
      EXPECT_EQ(bolt->minorNodes[i].nodes[0].point, bolt->majorNodes.nodes[i].point);
      EXPECT_EQ(bolt->minorNodes[i].nodes[3].point, bolt->majorNodes.nodes[i + 1].point);
   }
   Vector<BoltStripVertex> strip;
   bolt->buildStrip(Point3F(100, 0, 50), strip);
   // Neighbouring lists share an end node, so each list of four adds three positions and only the
   // last one adds its end as well.
   ASSERT_EQ(strip.size(), 56u); // 9 x 3 + 1 = 28 positions, two vertices each
   // Each pair straddles its node by half the width, and s counts nodes within a list.
   for (U32 i = 0; i < strip.size(); i += 2)
   {
      EXPECT_NEAR((strip[i].point - strip[i + 1].point).len(), 2.5f, 1e-4f);
      EXPECT_EQ(strip[i].t, 1.0f);
      EXPECT_EQ(strip[i + 1].t, 0.0f);
   }
   // Vertex 54 opens the last pair, position 27, which is the fourth node of the ninth list and so
   // has index 3.
   EXPECT_EQ(strip[54].s, 3.0f);
   // Every step leaves its node within the angle: at most segment / cos 30 long.
   const F32 segment = Point3F(5, 5, 300).len() / 9.0f;
   // The limit here is 300.08 / 9 / cos 30, about 38.5 units. The loop stops before node 9: that
   // node is pinned to the end point, so the step to it depends on where node 8 wandered and is
   // not held to this limit.
   for (U32 i = 1; i < 9; i++)
      EXPECT_LE((bolt->majorNodes.nodes[i].point - bolt->majorNodes.nodes[i - 1].point).len(),
                segment / std::cos(30.0f * 3.14159265f / 180.0f) + 1e-3f);
   delete bolt;
}

TEST(LightningBoltTest, StartAtTheEndPutsEveryNodeAtTheStartAndCountsAreClamped)
{
   BoltNodeList list;
   // The ends are only about 0.009 units apart, too close to step between; just the last node
   // takes the end point.
   list.layNodes(Point3F(1, 2, 3), Point3F(1.005f, 2.005f, 3.005f), 6, 30.0f);
   for (U32 i = 0; i + 1 < list.numNodes; i++)
      EXPECT_EQ(list.nodes[i].point, Point3F(1, 2, 3)) << i;
   EXPECT_EQ(list.nodes[5].point, Point3F(1.005f, 2.005f, 3.005f));
   // The same list is laid again with other counts: 40 is cut to 10, and 0 is raised to 2 so that
   // both ends still exist.
   list.layNodes(Point3F(0, 0, 0), Point3F(0, 0, 10), 40, 10.0f);
   EXPECT_EQ(list.numNodes, 10u);
   list.layNodes(Point3F(0, 0, 0), Point3F(0, 0, 10), 0, 10.0f);
   EXPECT_EQ(list.numNodes, 2u);
   EXPECT_EQ(list.nodes[1].point, Point3F(0, 0, 10));
}

TEST(LightningBoltTest, BranchesBelongToTheMainBoltAndAreAtLeastThreeQuartersWide)
{
   U32 seen = 0;
   // Whether a bolt branches depends on the seed, so seeds are tried until ten branches have been
   // checked. The count is tested between bolts, so one bolt may carry it past ten.
   for (S32 seed = 1; seed < 40 && seen < 10; seed++)
   {
      MRandom::setScriptSeed(seed);
      StrikeBolt* bolt = mainBolt(Point3F(0, 0, 300), Point3F(0, 0, 0));
      bolt->growBranches();
      for (auto* node = bolt->branches.first(); node; node = node->next, seen++)
      {
         // 2.5 x 0.3 = 0.75, and 0.225 for the next level is raised to it.
         EXPECT_EQ(node->item->width, 0.75f);
         EXPECT_TRUE(node->item->started);
         EXPECT_EQ(node->item->majorNodes.numNodes, 3u);
         EXPECT_TRUE(node->item->branches.empty());
      }
      delete bolt;
   }
   // Without this the test would pass even if no seed had grown a branch.
   EXPECT_GT(seen, 0u);
}

TEST(LightningBoltTest, ABoltStartsAfterItsRenderTimeAndFadesFromItsFadeTime)
{
   StrikeBolt bolt;
   bolt.renderTime = 0.1f;
   bolt.fadeTime = 0.2f;
   bolt.advanceBolt(0.05f);
   EXPECT_FALSE(bolt.started);
   // The total of 0.15 s passes the render time of 0.1 s. The clock then restarts at zero, and the
   // 0.05 s left over is not carried into the bolt's life.
   bolt.advanceBolt(0.1f);
   EXPECT_TRUE(bolt.started);
   EXPECT_EQ(bolt.elapsed, 0.0f);
   bolt.advanceBolt(0.15f);
   EXPECT_FALSE(bolt.fading);
   bolt.advanceBolt(0.15f);
   EXPECT_TRUE(bolt.fading);
   EXPECT_NEAR(bolt.fadeFraction, 0.5f, 1e-6f); // 0.3 / 1 + 0.2 / 1
}

TEST(LightningWireTest, FractionsTravelAsTenBitUnitFloats)
{
   U8 buffer[16];
   BitStream out(buffer, sizeof(buffer));
   out.writeFloat(0.5f, Lightning::FractionBits);
   out.writeFloat(1.0f, Lightning::FractionBits);
   out.writeRangedU32(4096, 0, Lightning::MaxGhostIndex);
   // Two fractions take 20 bits, and the index takes the other 13, since 4096 is one more than 12
   // bits can hold.
   EXPECT_EQ(out.getBitPosition(), 33);
   BitStream in(buffer, sizeof(buffer));
   // Reading raw integers shows the wire values: 0.5 x 1023 = 511.5 is cut to 511, not rounded up.
   EXPECT_EQ(in.readInt(Lightning::FractionBits), 511u);
   EXPECT_EQ(in.readInt(Lightning::FractionBits), 1023u);
}

TEST(LightningTimerTest, TwelveStrikesAMinuteFallOnTicks157And1719And1876)
{
   U32 timer = 0;
   std::vector<U32> strikes;
   // Twelve a minute is one strike in 5000 ms, or 156.25 ticks of 32 ms. The remainder is carried
   // over: the eleventh falls on 1719 (11 x 156.25 = 1718.75), where restarting from zero would
   // give 1727. The twelfth is due at exactly 1875 but comes a tick later, because the interval
   // must be exceeded, not just reached.
   for (U32 tick = 1; tick <= 1876; tick++)
      if (tickStrikeTimer(timer, 12))
         strikes.push_back(tick);
   ASSERT_EQ(strikes.size(), 12u);
   EXPECT_EQ(strikes[0], 157u);
   EXPECT_EQ(strikes[10], 1719u);
   EXPECT_EQ(strikes[11], 1876u);
   U32 idle = 0;
   for (U32 tick = 0; tick < 100000; tick++)
   {
      EXPECT_FALSE(tickStrikeTimer(idle, 0));
      EXPECT_FALSE(tickStrikeTimer(idle, -5));
   }
   // Beyond one strike a tick the rate cannot go.
   U32 fast = 0;
   U32 count = 0;
   for (U32 tick = 0; tick < 100; tick++)
      count += tickStrikeTimer(fast, 1000000) ? 1 : 0;
   EXPECT_EQ(count, 100u);
}

TEST(WeatherLightningTest, BrightnessCurvesOverTheFlashLength)
{
   const F32 a = 0.35f;
   EXPECT_NEAR(WeatherLightning::boltBrightness(a / 3.0f, a), 1.0f, 1e-6f);
   EXPECT_NEAR(WeatherLightning::boltBrightness(a / 24.0f, a), 0.5f, 1e-5f); // (1/8)^(1/3)
   EXPECT_NEAR(WeatherLightning::boltBrightness(a * 5.0f / 6.0f, a), 0.5f, 1e-5f);
   // Past the flash length of 0.35 the bolt's curve goes below zero, whereas the glow below is
   // exactly zero from two thirds of the length on.
   EXPECT_LT(WeatherLightning::boltBrightness(0.5f, a), 0.0f);
   EXPECT_NEAR(WeatherLightning::glowBrightness(a / 4.0f, a), 0.5f, 1e-6f);
   EXPECT_NEAR(WeatherLightning::glowBrightness(a / 2.0f, a), 1.0f, 1e-6f);
   EXPECT_EQ(WeatherLightning::glowBrightness(2.0f * a / 3.0f, a), 0.0f);
   EXPECT_EQ(WeatherLightning::glowBrightness(0.3f, a), 0.0f);
}

TEST(WeatherLightningTest, QuadsAreAnEighthAndAHalfOfTheHeightWideAndTheFlashSitsOnTheTop)
{
   WeatherBolt bolt;
   bolt.start.set(10, 20, 200);
   bolt.end.set(10, 20, 40); // h = 160
   const Point3F camera(10, -100, 100);
   Point3F corners[4];
   // The fraction gives the half width: 160 / 8 = 20 units to each side of the bolt.
   WeatherLightning::boltQuad(bolt, camera, 1.0f / 8.0f, corners);
   EXPECT_NEAR((corners[1] - corners[0]).len(), 40.0f, 1e-4f); // 2 x h / 8
   EXPECT_NEAR(corners[0].z, 200.0f, 1e-4f);
   EXPECT_NEAR(corners[2].z, 40.0f, 1e-4f);
   EXPECT_NEAR(corners[0].y, 20.0f, 1e-4f); // across the view: along x
   WeatherLightning::boltQuad(bolt, camera, 0.5f, corners);
   EXPECT_NEAR((corners[1] - corners[0]).len(), 160.0f, 1e-3f);
   // The flash lies flat at the height of the bolt's start and reaches half the bolt's height, 80
   // units, each way in x and y.
   WeatherLightning::flashQuad(bolt, camera, corners);
   for (const Point3F& corner : corners)
   {
      EXPECT_NEAR(corner.z, 200.0f, 1e-3f);
      EXPECT_NEAR(std::fabs(corner.x - 10.0f), 80.0f, 1e-3f);
      EXPECT_NEAR(std::fabs(corner.y - 20.0f), 80.0f, 1e-3f);
   }
}

TEST(WeatherLightningTest, TheThunderComesFromTheBoltPointNearestTheListener)
{
   const Point3F top(0, 0, 300), ground(0, 0, 0);
   EXPECT_EQ(WeatherLightning::nearestBoltPoint(top, ground, Point3F(5, 5, 1000)), top);
   EXPECT_EQ(WeatherLightning::nearestBoltPoint(top, ground, Point3F(5, 5, -10)), ground);
   // Beside the bolt the nearest point is level with the listener; above or below it, the point is
   // held to the bolt's end.
   EXPECT_EQ(WeatherLightning::nearestBoltPoint(top, ground, Point3F(50, 0, 120)), Point3F(0, 0, 120));
}

class WeatherThunderTest : public SimTest, public ::testing::WithParamInterface<F32>
{
};

TEST_P(WeatherThunderTest, AStrike330UnitsAwayWaitsOneSecondOfFrameTime)
{
   const F32 frame = GetParam();
   WeatherLightning* storm = new WeatherLightning;
   storm->setPosition(Point3F(330, 0, 150));
   storm->setScale(Point3F(1, 1, 300));
   // Without a sound device the listener stays at the origin; the ground is z 0.
   storm->beginStrike(0.5f, 0.5f);
   ASSERT_EQ(storm->getThunders().size(), 1u);
   // The delay is not in seconds: 330 units give 100, which has to run out in one second at every
   // frame rate.
   EXPECT_NEAR(storm->getThunders()[0].delay, 100.0f, 1e-3f);
   F32 elapsed = 0.0f;
   // The five-second cap ends the loop if the thunder never leaves the list.
   while (storm->getThunders().size() == 1 && elapsed < 5.0f)
   {
      storm->advanceTime(frame);
      elapsed += frame;
   }
   // Thunder can only leave on a frame boundary, so the time may be off by up to one frame.
   EXPECT_NEAR(elapsed, 1.0f, frame + 1e-3f);
   storm->advanceTime(frame);
   storm->advanceTime(frame);
   EXPECT_EQ(storm->getBolts().size(), 0u); // its one-second bolt is past its life
   delete storm;
}

INSTANTIATE_TEST_SUITE_P(FrameRates, WeatherThunderTest, ::testing::Values(1.0f / 100.0f, 1.0f / 30.0f, 0.25f),
                         [](const ::testing::TestParamInfo<F32>& info) {
                            // Test names allow no decimal point, so the frame time is rounded to
                            // whole milliseconds: 1/30 s becomes FrameOf33ms.
                            return "FrameOf" + std::to_string(S32(std::lround(info.param * 1000.0f))) + "ms";
                         });
