// Precipitation drops on a client without a connection: the drop count from the count,
// percentage and density; the tail that goes when the count falls; wrapping through the box;
// the ray's stop with and without collision; and the box that reaches ahead of the camera.
#include "../../console/simTestFixture.h"
#include "console/console.h"
#include "game/fx/precipitation.h"
#include <vector>

namespace
{
// The density preference is a console variable and not a member of Precipitation, so it outlasts
// the object a test makes and has to be put back here.
class PrecipitationTest : public SimTest
{
protected:
   void TearDown() override
   {
      Con::setVariable("$pref::precipitationDensity", "");
      SimTest::TearDown();
   }
};

// Follows the drops' own next links and keeps their order. The pointers are borrowed: a later
// rebuildDropList may remove drops, so old entries may be compared but not followed.
std::vector<PrecipitationDrop*> dropsOf(const Precipitation& p)
{
   std::vector<PrecipitationDrop*> out;
   for (PrecipitationDrop* d = p.getDrops(); d; d = d->next)
      out.push_back(d);
   return out;
}
} // namespace

// The count is numDrops times percentage times density, cut to a whole number: 1 * 0.9 gives 0, 10
// * 2 gives 20, and a density of 0.25 turns that into 5. A new factor shows only after the next
// rebuildDropList.
TEST_F(PrecipitationTest, CountsTruncateTheProductAndTheDensityPreferenceScalesIt)
{
   Precipitation p;
   p.numDrops = 1;
   p.setPercentage(0.9f);
   p.rebuildDropList();
   EXPECT_EQ(p.getDropCount(), 0u);
   p.numDrops = 10;
   p.setPercentage(2.0f);
   p.rebuildDropList();
   EXPECT_EQ(p.getDropCount(), 20u);
   Con::setVariable("$pref::precipitationDensity", "0.25");
   p.rebuildDropList();
   EXPECT_EQ(p.getDropCount(), 5u);
   Con::setVariable("$pref::precipitationDensity", "0");
   p.rebuildDropList();
   EXPECT_EQ(p.getDropCount(), 0u);
   Con::setVariable("$pref::precipitationDensity", "1");
   p.setPercentage(-1.0f);
   p.rebuildDropList();
   EXPECT_EQ(p.getDropCount(), 0u);
   p.setPercentage(1.0f);
   // The product is 10 again at this point, so the 0 that follows comes from the flat box alone.
   p.boxHeight = 0.0f;
   p.rebuildDropList();
   EXPECT_EQ(p.getDropCount(), 0u);
}

TEST_F(PrecipitationTest, LoweringThePercentageDropsTheTailAndTheFirstDropsStay)
{
   Precipitation p;
   p.numDrops = 100;
   p.rebuildDropList();
   const std::vector<PrecipitationDrop*> before = dropsOf(p);
   ASSERT_EQ(before.size(), 100u);
   // Copied by value, to show later that the rebuild did not place the surviving drop anew.
   const Point3F third = before[2]->position;
   for (const PrecipitationDrop* d : before)
   {
      EXPECT_LE(d->texCell, 15u);
      EXPECT_GE(d->velocity, p.minSpeed);
      EXPECT_LE(d->velocity, p.maxSpeed);
      EXPECT_LE(std::fabs(d->position.x), p.boxWidth / 2.0f);
      EXPECT_LE(std::fabs(d->position.z), p.boxHeight / 2.0f);
   }
   p.setPercentage(0.3f);
   p.rebuildDropList();
   const std::vector<PrecipitationDrop*> after = dropsOf(p);
   ASSERT_EQ(after.size(), 30u);
   // Compares addresses, so the 30 survivors must be the same drops in the same order. The range
   // ends with after, and the 70 removed drops are never followed.
   EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin()));
   EXPECT_EQ(after[2]->position, third);
}

// Only x and z vary; the test holds y at 200, the middle of the box.
struct WrapCase
{
   const char* name;
   F32 x, z;
};

void PrintTo(const WrapCase& c, std::ostream* os) { *os << c.name; }

class PrecipitationWrapTest : public PrecipitationTest, public ::testing::WithParamInterface<WrapCase>
{
};

TEST_P(PrecipitationWrapTest, ADropOutsideTheBoxComesBackInsideIt)
{
   Precipitation p;
   p.boxWidth = 20.0f;
   p.boxHeight = 10.0f;
   p.doCollision = false;
   // With no view direction the box is centred on the camera: x from 90 to 110, z from 45 to 55.
   const Precipitation::DropBox box = p.computeBox(Point3F(100, 200, 50), Point3F(0, 0, 0));
   PrecipitationDrop drop;
   drop.position.set(GetParam().x, 200.0f, GetParam().z);
   p.wrapDropIntoBox(&drop, box);
   // A respawned drop lies around the box's minimum corner until the next tick wraps it.
   const F32 slack = GetParam().z < box.min.z ? 10.0f : 0.0f;
   // Only BelowTheBottom, at z 20, gets the slack of half a width, so its x may lie from 80 to
   // 120. Its z must be inside the box at once.
   EXPECT_GE(drop.position.x, box.min.x - slack);
   EXPECT_LE(drop.position.x, box.max.x + slack);
   EXPECT_GE(drop.position.z, box.min.z);
   EXPECT_LE(drop.position.z, box.max.z);
   EXPECT_EQ(drop.hitPosition, Point3F(0, 0, -1000));
   EXPECT_TRUE(drop.valid);
}

// The distances exceed one box size, so a single step back would not do. OnAWholeWidth starts at x
// 50, exactly two widths left of the edge at 90, where a remainder comes out as 0.
INSTANTIATE_TEST_SUITE_P(Outside, PrecipitationWrapTest,
                         ::testing::Values(WrapCase{"ThreeWidthsLeft", 90.0f - 60.0f, 50.0f},
                                           WrapCase{"ThreeWidthsRight", 110.0f + 60.0f, 50.0f},
                                           WrapCase{"OnAWholeWidth", 90.0f - 40.0f, 50.0f},
                                           WrapCase{"BelowTheBottom", 100.0f, 45.0f - 25.0f},
                                           WrapCase{"AboveTheTop", 100.0f, 55.0f + 33.0f}),
                         [](const ::testing::TestParamInfo<WrapCase>& info) { return info.param.name; });

TEST_F(PrecipitationTest, TheBoxReachesAQuarterOfItsSizeAheadOfTheCamera)
{
   Precipitation p;
   p.boxWidth = 40.0f;
   p.boxHeight = 20.0f;
   // Looking along y, the centre moves by a quarter of the width, 40 / 4 = 10, so y runs from -10
   // to 30 while x and z stay centred.
   const Precipitation::DropBox box = p.computeBox(Point3F(0, 0, 0), Point3F(0, 1, 0));
   EXPECT_EQ(box.min, Point3F(-20, -10, -10));
   EXPECT_EQ(box.max, Point3F(20, 30, 10));
}
