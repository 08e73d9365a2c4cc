// The shadow-volume BSP: a worked example that pins which way an occluder winds, the areas,
// splitting at a volume's side, and the lit area of random receivers under random occluders
// against a brute-force count of lit sample points.
#include "lightingSystem/lightManager.h"
#include "sceneGraph/shadowVolumeBSP.h"
#include <gtest/gtest.h>
#include <cmath>
#include <algorithm>
#include <random>
#include <vector>

namespace
{
typedef ShadowVolumeBSP::SVPoly SVPoly;

LightRecord sunlight(const Point3F& direction)
{
   LightRecord light;
   light.type = LightRecord::Vector;
   light.direction = direction;
   light.direction.normalize();
   return light;
}

/// A horizontal polygon at height z through the (x, y) points, in their order, facing down
/// (the way a light from above travels).
SVPoly* makePoly(ShadowVolumeBSP& bsp, const std::vector<Point2F>& points, F32 z,
                 ShadowVolumeBSP::SurfaceInfo* surface = nullptr)
{
   SVPoly* poly = bsp.createPoly();
   for (const Point2F& p : points)
      poly->points[poly->numPoints++].set(p.x, p.y, z);
   poly->plane = PlaneF(0, 0, -1, z);
   poly->surfaceInfo = surface;
   return poly;
}

/// Builds the occluder's volume and files it in the tree.
void addOccluder(ShadowVolumeBSP& bsp, SVPoly* poly, const LightRecord& light)
{
   bsp.buildPolyVolume(poly, &light);
   bsp.insertPoly(&bsp.root(), poly);
}

std::vector<U32> volumesOf(const ShadowVolumeBSP::SurfaceInfo* surface)
{
   return std::vector<U32>(surface->shadowVolumes.begin(), surface->shadowVolumes.end());
}

ShadowVolumeBSP::SurfaceInfo* newSurface(ShadowVolumeBSP& bsp)
{
   ShadowVolumeBSP::SurfaceInfo* surface = new ShadowVolumeBSP::SurfaceInfo;
   bsp.addSurface(surface);
   return surface;
}

// Clockwise seen from above: a light travelling down sees the square this way round.
const std::vector<Point2F> UnitSquare = {{0, 0}, {0, 1}, {1, 1}, {1, 0}};
} // namespace

TEST(ShadowVolumeBSP, AnOccluderWoundClockwiseFromTheLightShadowsWhatLiesBelowIt)
{
   ShadowVolumeBSP bsp;
   const LightRecord down = sunlight(Point3F(0, 0, -1));
   ShadowVolumeBSP::SurfaceInfo* roof = newSurface(bsp);
   addOccluder(bsp, makePoly(bsp, UnitSquare, 0, roof), down);

   // The volume: four edge planes facing inwards, then the occluder's plane facing down.
   ASSERT_EQ(bsp.getShadowVolumeCount(), 1u);
   const ShadowVolumeBSP::SVNode* node = bsp.getShadowVolume(0);
   const Point3F inward[5] = {{1, 0, 0}, {0, -1, 0}, {-1, 0, 0}, {0, 1, 0}, {0, 0, -1}};
   for (const Point3F& normal : inward)
   {
      ASSERT_NE(node, nullptr);
      const PlaneF& plane = bsp.getPlane(node->planeIndex);
      EXPECT_NEAR(plane.x, normal.x, 1e-6f);
      EXPECT_NEAR(plane.y, normal.y, 1e-6f);
      EXPECT_NEAR(plane.z, normal.z, 1e-6f);
      node = node->front;
   }
   EXPECT_EQ(node, nullptr);
   EXPECT_NE(bsp.root(), nullptr);
   EXPECT_EQ(bsp.getFirstShadowVolume(), bsp.getShadowVolume(0));

   // A floor tile below the middle of the roof is shadowed by volume 0.
   ShadowVolumeBSP::SurfaceInfo* floor = newSurface(bsp);
   bsp.insertPoly(&bsp.root(), makePoly(bsp, {{0.25f, 0.25f}, {0.25f, 0.75f}, {0.75f, 0.75f}, {0.75f, 0.25f}}, -5, floor));
   EXPECT_EQ(volumesOf(floor), std::vector<U32>{0});

   // A 2 x 2 floor around it has its middle square in shadow.
   SVPoly* wide = makePoly(bsp, {{-0.5f, -0.5f}, {-0.5f, 1.5f}, {1.5f, 1.5f}, {1.5f, -0.5f}}, -10);
   EXPECT_NEAR(bsp.getClippedSurfaceArea(bsp.root(), wide), 3.0f, 1e-4f);
   // Straddling one side of the volume: only the half inside is shadowed.
   SVPoly* straddling = makePoly(bsp, {{0.5f, 0}, {0.5f, 1}, {1.5f, 1}, {1.5f, 0}}, -5);
   EXPECT_NEAR(bsp.getClippedSurfaceArea(bsp.root(), straddling), 0.5f, 1e-4f);
   bsp.freePoly(wide);
   bsp.freePoly(straddling);
}

TEST(ShadowVolumeBSP, APolygonBetweenTheLightAndAnOccluderShadowsTheOccludersSurface)
{
   ShadowVolumeBSP bsp;
   const LightRecord down = sunlight(Point3F(0, 0, -1));
   ShadowVolumeBSP::SurfaceInfo* lower = newSurface(bsp);
   addOccluder(bsp, makePoly(bsp, UnitSquare, 0, lower), down);
   SVPoly* above = makePoly(bsp, UnitSquare, 5, newSurface(bsp));
   addOccluder(bsp, above, down);
   EXPECT_EQ(volumesOf(lower), std::vector<U32>{1});
}

TEST(ShadowVolumeBSP, AreasOfPolygonsAndChains)
{
   ShadowVolumeBSP bsp;
   SVPoly* square = makePoly(bsp, UnitSquare, 0);
   EXPECT_FLOAT_EQ(bsp.getPolySurfaceArea(square), 1.0f);
   SVPoly* triangle = makePoly(bsp, {{0, 0}, {0, 2}, {2, 0}}, 0);
   EXPECT_FLOAT_EQ(bsp.getPolySurfaceArea(triangle), 2.0f);
   ShadowVolumeBSP::addPolyToList(&square, triangle);
   EXPECT_FLOAT_EQ(bsp.getPolySurfaceArea(triangle), 3.0f);
   bsp.freePoly(triangle);

   // Without occluders everything is lit.
   SVPoly* alone = makePoly(bsp, UnitSquare, 0);
   EXPECT_FLOAT_EQ(bsp.getClippedSurfaceArea(bsp.root(), alone), 1.0f);
   bsp.freePoly(alone);
}

TEST(ShadowVolumeBSP, OnlyDirectionalLightsBuildVolumes)
{
   ShadowVolumeBSP bsp;
   LightRecord point = sunlight(Point3F(0, 0, -1));
   point.type = LightRecord::Point;
   SVPoly* poly = makePoly(bsp, UnitSquare, 0);
   bsp.buildPolyVolume(poly, &point);
   EXPECT_EQ(bsp.getShadowVolumeCount(), 0u);
   bsp.freePoly(poly);
}

namespace
{
/// A convex polygon of 3 to 8 points on a circle, clockwise seen from above.
std::vector<Point2F> randomConvex(std::mt19937& random, F32 extent)
{
   std::uniform_real_distribution<F32> unit(0.0f, 1.0f);
   const Point2F centre(unit(random) * extent, unit(random) * extent);
   const F32 radius = 1.0f + unit(random) * extent * 0.3f;
   const U32 count = 3 + U32(unit(random) * 5.99f);
   std::vector<F32> angles;
   for (U32 i = 0; i < count; i++)
      angles.push_back(unit(random) * 6.2831853f);
   std::sort(angles.begin(), angles.end(), std::greater<F32>());
   std::vector<Point2F> points;
   for (const F32 a : angles)
      points.emplace_back(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a));
   return points;
}

/// Inside a convex polygon wound clockwise seen from above.
bool inside(const std::vector<Point2F>& poly, F32 x, F32 y)
{
   for (size_t i = 0; i < poly.size(); i++)
   {
      const Point2F& a = poly[i];
      const Point2F& b = poly[(i + 1) % poly.size()];
      if ((b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x) > 0)
         return false;
   }
   return true;
}

F32 polygonArea(const std::vector<Point2F>& poly)
{
   F32 twice = 0;
   for (size_t i = 0; i < poly.size(); i++)
      twice += poly[i].x * poly[(i + 1) % poly.size()].y - poly[(i + 1) % poly.size()].x * poly[i].y;
   return std::fabs(twice) * 0.5f;
}
} // namespace

TEST(ShadowVolumeBSP, LitAreasMatchABruteForceCountUnderRandomOccluders)
{
   std::mt19937 random(1234);
   const Point3F direction = [] {
      Point3F d(0.3f, -0.2f, -1.0f);
      d.normalize();
      return d;
   }();
   const LightRecord light = sunlight(direction);

   struct Occluder
   {
      std::vector<Point2F> points;
      F32 z;
   };
   std::vector<Occluder> occluders;
   for (U32 i = 0; i < 12; i++)
      occluders.push_back({randomConvex(random, 20.0f), 30.0f - 2.0f * i}); // nearest the light first

   ShadowVolumeBSP bsp;
   for (const Occluder& o : occluders)
      addOccluder(bsp, makePoly(bsp, o.points, o.z), light);

   U32 partlyShadowed = 0;
   for (U32 r = 0; r < 8; r++)
   {
      const std::vector<Point2F> receiver = randomConvex(random, 20.0f);
      SVPoly* poly = makePoly(bsp, receiver, 0);
      const F32 bspLit = bsp.getClippedSurfaceArea(bsp.root(), poly);
      bsp.freePoly(poly);

      // Brute force: sample the receiver's bounds; a sample is dark when the ray back towards
      // the light passes through any occluder.
      F32 minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
      for (const Point2F& p : receiver)
      {
         minX = std::min(minX, p.x);
         maxX = std::max(maxX, p.x);
         minY = std::min(minY, p.y);
         maxY = std::max(maxY, p.y);
      }
      const U32 steps = 400;
      const F32 cell = (maxX - minX) * (maxY - minY) / (steps * steps);
      F32 lit = 0;
      for (U32 i = 0; i < steps; i++)
         for (U32 j = 0; j < steps; j++)
         {
            const F32 x = minX + (maxX - minX) * (i + 0.5f) / steps;
            const F32 y = minY + (maxY - minY) * (j + 0.5f) / steps;
            if (!inside(receiver, x, y))
               continue;
            bool dark = false;
            for (const Occluder& o : occluders)
            {
               const F32 t = o.z / -direction.z;
               if (inside(o.points, x - direction.x * t, y - direction.y * t))
               {
                  dark = true;
                  break;
               }
            }
            if (!dark)
               lit += cell;
         }
      EXPECT_NEAR(bspLit, lit, 0.01f * polygonArea(receiver) + 0.05f) << "receiver " << r;
      if (lit > 0.05f * polygonArea(receiver) && lit < 0.95f * polygonArea(receiver))
         partlyShadowed++;
   }
   // The case only shows something when shadows fall partly across the receivers.
   EXPECT_GE(partlyShadowed, 3u);
}
