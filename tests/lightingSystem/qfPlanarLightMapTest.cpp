// The planar light map of one flat surface: its lexels against the Python double-precision
// reference, the diffuse and ambient rules under shadow, the hit cache that keeps neighbours from
// darkening each other's border, the quick profile, degenerate strips and the saturating merge.
#include "../commandOutput.h"
#include "../console/simTestFixture.h"
#include "lightingSystem/qfLightingModel.h"
#include "lightingSystem/qfPlanarLightMap.h"
#include "lightingSystem/qfRelightFilter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace
{
/// Shadow answers from a callable: (from, to, hits) -> shadowed.
class ScriptedOcclusion : public qfPlanarLightMap::Occlusion
{
public:
   typedef std::function<bool(const Point3D&, const Point3D&, qfPlanarLightMap::HitCache&)> Answer;
   explicit ScriptedOcclusion(Answer answer) : mAnswer(std::move(answer)) {}
   void gatherOccluders(const Box3F& box) override { gathered = box; }
   bool isShadowed(const Point3D& from, const Point3D& to, bool lightingSwitch, qfPlanarLightMap::HitCache& hits) override
   {
      ++rays;
      return mAnswer(from, to, hits);
   }
   Box3F gathered;
   U32 rays = 0;

private:
   Answer mAnswer;
};

Vector<qfPlanarLightMap::Vertex> floorStrip(F32 size)
{
   Vector<qfPlanarLightMap::Vertex> strip;
   const Point3F corners[4] = {{0, 0, 0}, {size, 0, 0}, {0, size, 0}, {size, size, 0}};
   for (const Point3F& corner : corners)
      strip.push_back({corner, Point3F(0, 0, 1)});
   return strip;
}

/// A size x size floor in z = 0 under a map of lexels `lexels` across, lexel centres at half a
/// step from the edges.
struct FloorMap
{
   FloorMap(U32 lexels, F32 size, qfPlanarLightMap::Occlusion* occlusion = nullptr, S32 quality = 0,
            Vector<qfPlanarLightMap::Vertex> strip = floorStrip(4.0f))
      : map(lexels, lexels, PlaneF(0, 0, 1, 0), strip, settings(quality), occlusion, Vector<S32>(), 1, false)
   {
      const F64 step = lexels ? size / lexels : 1.0;
      map.mOrigin = {step * 0.5, step * 0.5, 0.0};
      map.mColumnStep = {step, 0.0, 0.0};
      map.mRowStep = {0.0, step, 0.0};
      map.setup();
   }
   static qfPlanarLightMap::Settings settings(S32 quality)
   {
      qfPlanarLightMap::Settings s;
      s.quality = quality;
      return s;
   }
   qfPlanarLightMap map;
};

LightRecord radiusLight(const Point3F& position, F32 radius)
{
   LightRecord light;
   light.type = LightRecord::StaticPoint;
   light.position = position;
   light.colour = ColorF(1, 1, 1, 1);
   light.radius = radius;
   light.lightingModelName = "Original Advanced";
   return light;
}

class PlanarLightMapTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      qfLightingModelManager::registerModels();
   }
};
} // namespace

TEST_F(PlanarLightMapTest, FloorLexelsAndMergedBytesMatchTheReference)
{
   FloorMap floor(8, 4.0f);
   ASSERT_GT(floor.map.getInsideCount(), 0u);
   floor.map.processLight(radiusLight(Point3F(2, 2, 10), 20.0f));
   EXPECT_TRUE(floor.map.isLit());
   GBitmap bitmap(8, 8);
   memset(bitmap.getAddress(0, 0), 0, 8 * 8 * 3);
   std::istringstream reference(runCommand("python3 " VELMAR_TEST_DATA "/planarReference.py floor"));
   std::string kind;
   U32 column, row, checked = 0;
   F64 value;
   std::vector<F64> lexels(64);
   while (reference >> kind >> column >> row >> value)
   {
      if (kind == "lexel")
      {
         EXPECT_NEAR(floor.map.lexel(column, row).red, value, 1e-5) << column << "," << row;
         EXPECT_NEAR(floor.map.lexel(column, row).blue, value, 1e-5) << column << "," << row;
      }
      else
      {
         if (checked++ == 0)
         {
            ASSERT_TRUE(floor.map.mergeInto(bitmap, 0, 0));
         }
         const U8* pixel = bitmap.getAddress(S32(column), S32(row));
         for (U32 channel = 0; channel < 3; ++channel)
            EXPECT_NEAR(pixel[channel], value, 1.0) << column << "," << row;
      }
   }
   EXPECT_EQ(checked, 64u) << "the reference printed no bytes";
}

TEST_F(PlanarLightMapTest, AmbientReachesShadowedLexelsAndDiffuseDoesNot)
{
   ScriptedOcclusion everywhere([](const Point3D&, const Point3D&, qfPlanarLightMap::HitCache&) { return true; });
   struct Case
   {
      const char* name;
      F32 localAmbient;
      bool doubleSided;
      F32 height; ///< of the light over the floor; below it the floor faces away
      bool expectLight;
   };
   const Case cases[] = {
      {"diffuse only, shadowed", 0.0f, false, 10.0f, false},
      {"ambient only", 1.0f, true, 10.0f, true},
      {"ambient only, from behind, double-sided", 1.0f, true, -10.0f, true},
      {"ambient only, from behind, one-sided", 1.0f, false, -10.0f, false},
   };
   for (const Case& c : cases)
   {
      SCOPED_TRACE(c.name);
      FloorMap floor(8, 4.0f, &everywhere);
      LightRecord light = radiusLight(Point3F(2, 2, c.height), 20.0f);
      light.localAmbientAmount = c.localAmbient;
      light.doubleSidedAmbient = c.doubleSided;
      floor.map.processLight(light);
      // The attenuation alone, (1 - d^2 / 400), at the lexel nearest the centre.
      const qfLightMap::Lexel& centre = floor.map.lexel(3, 3);
      const F32 d2 = 0.25f * 0.25f * 2.0f + 100.0f;
      EXPECT_NEAR(centre.red, c.expectLight ? 1.0f - d2 / 400.0f : 0.0f, 1e-5f);
      EXPECT_EQ(floor.map.isLit(), c.expectLight);
   }
   EXPECT_GT(everywhere.rays, 0u);
}

TEST_F(PlanarLightMapTest, AHitMetOnlyOnTheBorderNeverDarkensIt)
{
   // A neighbour's hit that counts only when confirmed: here it lies across the border lexels
   // (those outside the floor's triangles) and, in the second case, across one inside lexel too.
   for (const bool alsoInside : {false, true})
   {
      SCOPED_TRACE(alsoInside ? "also met inside" : "met on the border only");
      ScriptedOcclusion neighbour([alsoInside](const Point3D&, const Point3D& to, qfPlanarLightMap::HitCache& hits) {
         const bool border = to.x < 0.0 || to.y < 0.0;
         const bool firstInside = alsoInside && to.x > 0.2 && to.x < 0.3 && to.y > 0.7 && to.y < 0.8;
         return (border || firstInside) && hits.confirm(0x5eed, 3);
      });
      // Lexels half a step past the floor's left and bottom edges are the border.
      qfPlanarLightMap map(9, 9, PlaneF(0, 0, 1, 0), floorStrip(4.0f), FloorMap::settings(0), &neighbour,
                           Vector<S32>(), 1, false);
      map.mOrigin = {-0.25, -0.25, 0.0};
      map.mColumnStep = {0.5, 0.0, 0.0};
      map.mRowStep = {0.0, 0.5, 0.0};
      map.setup();
      ASSERT_GT(map.getOutsideCount(), 0u);
      map.processLight(radiusLight(Point3F(2, 2, 10), 20.0f));
      EXPECT_EQ(map.lexel(0, 4).red == 0.0f, alsoInside) << "a border lexel";
      EXPECT_GT(map.lexel(4, 4).red, 0.0f) << "the middle";
   }
}

TEST_F(PlanarLightMapTest, MapsLitOneAfterAnotherInOneScratchGiveTheGridsOfMapsOfTheirOwn)
{
   // A worker lights its maps in one scratch: the grid, the record lists and the hit cache of a
   // larger map lit before must leave nothing in the next, smaller one.
   auto lit = [](U32 lexels, bool alsoInside, qfPlanarLightMap::Scratch* scratch) {
      ScriptedOcclusion neighbour([alsoInside](const Point3D&, const Point3D& to, qfPlanarLightMap::HitCache& hits) {
         const bool border = to.x < 0.0 || to.y < 0.0;
         const bool firstInside = alsoInside && to.x > 0.2 && to.x < 0.3 && to.y > 0.7 && to.y < 0.8;
         return (border || firstInside) && hits.confirm(0x5eed, 3);
      });
      qfPlanarLightMap map(lexels, lexels, PlaneF(0, 0, 1, 0), floorStrip(4.0f), FloorMap::settings(0), &neighbour,
                           Vector<S32>(), 1, false, scratch);
      map.mOrigin = {-0.25, -0.25, 0.0};
      map.mColumnStep = {0.5, 0.0, 0.0};
      map.mRowStep = {0.0, 0.5, 0.0};
      map.setup();
      map.processLight(radiusLight(Point3F(2, 2, 10), 20.0f));
      map.processLight(radiusLight(Point3F(1, 3, 4), 8.0f));
      map.finishLexels();
      return std::vector<F32>(&map.lexels()[0].red, &map.lexels()[0].red + lexels * lexels * 4);
   };
   qfPlanarLightMap::Scratch scratch;
   const std::vector<F32> first = lit(12, true, &scratch);
   EXPECT_EQ(first, lit(12, true, nullptr));
   const std::vector<F32> second = lit(9, false, &scratch);
   EXPECT_EQ(second, lit(9, false, nullptr));
   EXPECT_NE(second[4 * (4 * 9 + 0)], 0.0f) << "the border lexel the first map's hit darkened";
}

TEST_F(PlanarLightMapTest, TheQuickProfileComputesOneLexelInSixteen)
{
   const U32 before = gLightingStats.get(LightingStats::InteriorLexelCount);
   FloorMap floor(16, 4.0f, nullptr, 2);
   EXPECT_EQ(gLightingStats.get(LightingStats::InteriorLexelCount) - before, 16u);
   floor.map.processLight(radiusLight(Point3F(2, 2, 10), 20.0f));
   for (U32 row = 0; row < 16; ++row)
      for (U32 column = 0; column < 16; ++column)
         ASSERT_EQ(floor.map.lexel(column, row).red > 0.0f, row % 4 == 0 && column % 4 == 0) << column << "," << row;
   floor.map.fillSkippedLexels(qfLightMap::lexelMask(2));
   EXPECT_EQ(floor.map.lexel(7, 6).red, floor.map.lexel(4, 4).red);
}

TEST_F(PlanarLightMapTest, StripsWithoutATriangleGetNoRecords)
{
   Vector<qfPlanarLightMap::Vertex> two = floorStrip(4.0f);
   two.setSize(2);
   Vector<qfPlanarLightMap::Vertex> collinear;
   for (F32 x : {0.0f, 1.0f, 2.0f, 3.0f})
      collinear.push_back({Point3F(x, x, 0), Point3F(0, 0, 1)});
   for (const Vector<qfPlanarLightMap::Vertex>* strip : {&two, &collinear})
   {
      FloorMap floor(8, 4.0f, nullptr, 0, *strip);
      EXPECT_EQ(floor.map.getInsideCount() + floor.map.getOutsideCount(), 0u);
      floor.map.processLight(radiusLight(Point3F(2, 2, 10), 20.0f));
      EXPECT_FALSE(floor.map.isLit());
      EXPECT_EQ(floor.map.lexel(3, 3).red, 0.0f);
   }
   // A good strip over a map without lexels: no records, so no extra sample reads lexel (0, 0).
   FloorMap empty(0, 4.0f);
   EXPECT_EQ(empty.map.getInsideCount() + empty.map.getOutsideCount(), 0u);
   empty.map.processLight(radiusLight(Point3F(2, 2, 10), 20.0f));
   EXPECT_FALSE(empty.map.isLit());
}

TEST_F(PlanarLightMapTest, AFullLexelTakesNoMoreLightButTheMergeSaturates)
{
   FloorMap floor(8, 4.0f);
   LightRecord bright = radiusLight(Point3F(2, 2, 10), 20.0f);
   bright.colour = ColorF(2, 2, 2, 1);
   floor.map.processLight(bright);
   const F32 first = floor.map.lexel(3, 3).red;
   ASSERT_GE(first, 1.0f);
   floor.map.processLight(bright);
   EXPECT_EQ(floor.map.lexel(3, 3).red, first);

   GBitmap bitmap(8, 8);
   memset(bitmap.getAddress(0, 0), 200, 8 * 8 * 3);
   ASSERT_TRUE(floor.map.mergeInto(bitmap, 0, 0));
   EXPECT_EQ(bitmap.getAddress(3, 3)[0], 255);
}

TEST_F(PlanarLightMapTest, TheMergeIsClippedToTheBitmap)
{
   // Offsets that put the grid partly or wholly off the bitmap write only what lies on it.
   const S32 offsets[][2] = {{-3, -3}, {5, 6}, {-100, 0}, {0, 100}};
   for (const auto& offset : offsets)
   {
      FloorMap floor(8, 4.0f);
      floor.map.processLight(radiusLight(Point3F(2, 2, 10), 20.0f));
      GBitmap bitmap(8, 8);
      memset(bitmap.getAddress(0, 0), 0, 8 * 8 * 3);
      ASSERT_TRUE(floor.map.mergeInto(bitmap, offset[0], offset[1]));
      for (S32 y = 0; y < 8; ++y)
         for (S32 x = 0; x < 8; ++x)
         {
            const bool covered = x >= offset[0] && x < offset[0] + 8 && y >= offset[1] && y < offset[1] + 8;
            ASSERT_EQ(bitmap.getAddress(x, y)[0] > 0, covered) << x << "," << y;
         }
   }
}
