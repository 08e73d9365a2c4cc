// Clipping a polygon to a plane, the planes of a frustum and a pyramid, and the frustum seen
// through portal polygons, as tables of cases.
#include "sceneGraph/sgUtil.h"
#include <gtest/gtest.h>
#include <cmath>
#include <string>
#include <vector>

namespace
{
/// The area of a planar polygon.
F32 areaOf(const Point3F* points, U32 count)
{
   // Sums the cross products of neighbouring corners. For a planar polygon the parts that depend
   // on the origin cancel, so the sum is a normal twice as long as the area wherever the polygon
   // lies. With a count of 0 the loop never runs, so a polygon clipped away measures 0.
   Point3F sum(0, 0, 0);
   for (U32 i = 0; i < count; i++)
      sum += mCross(points[i], points[(i + 1) % count]);
   return sum.len() * 0.5f;
}

struct ClipCase
{
   // Also becomes the test's name suffix, so it must be unique within the table and use only
   // characters GoogleTest accepts there.
   const char* name;
   PlaneF plane;
   U32 count;
   F32 area;
};

// GoogleTest finds this by argument-dependent lookup and prints the name in place of the struct's
// raw bytes.
void PrintTo(const ClipCase& c, std::ostream* out)
{
   *out << c.name;
}

class ClipTest : public ::testing::TestWithParam<ClipCase>
{
};

// Divides the diagonal normals down to unit length, so that distToPlane gives true distances that
// can be held against the tolerance.
const F32 Root2 = std::sqrt(2.0f);
} // namespace

TEST_P(ClipTest, TheTenUnitSquareKeepsWhatLiesInFront)
{
   const ClipCase& c = GetParam();
   // Clipping works in place and can add a corner (4 become 5 when one corner is cut off), so the
   // array has the full clip capacity rather than four entries.
   Point3F points[SGUtil::MaxClipPoints] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
   U32 count = 4;
   SGUtil::clipToPlane(points, count, c.plane);
   EXPECT_EQ(count, c.count);
   EXPECT_NEAR(areaOf(points, count), c.area, 1e-3f);
   // Kept points may lie slightly behind the plane, hence the small negative bound instead of
   // zero.
   for (U32 i = 0; i < count; i++)
      EXPECT_GT(c.plane.distToPlane(points[i]), -0.005f) << "point " << i;

   // The terrain's copy gives the same.
   Point3F again[SGUtil::MaxClipPoints] = {{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}};
   U32 againCount = 4;
   WindingClipper::clipToPlane(again, againCount, c.plane);
   // Stops here on a mismatch, since the loop below indexes both arrays by the one count.
   ASSERT_EQ(againCount, count);
   for (U32 i = 0; i < count; i++)
      EXPECT_EQ(again[i], points[i]);
}

// A point is in front when normal · point + d is positive. For x - 5 the half from x = 5 to 10
// stays, 50 units. For x + y <= 15 a corner triangle with legs of 5 goes, leaving 100 - 12.5 =
// 87.5 and five points. A square with no point in front by more than the tolerance vanishes, even
// when it touches the plane or lies 0.004 in front.
INSTANTIATE_TEST_SUITE_P(
   Planes, ClipTest,
   ::testing::Values(ClipCase{"WhollyInFront", PlaneF(1, 0, 0, 5), 4, 100},
                     ClipCase{"WhollyBehind", PlaneF(1, 0, 0, -20), 0, 0},
                     ClipCase{"LyingOnThePlane", PlaneF(0, 0, 1, 0), 0, 0},
                     ClipCase{"WithinTheToleranceOfThePlane", PlaneF(0, 0, 1, 0.004f), 0, 0},
                     ClipCase{"TouchingByOneEdge", PlaneF(1, 0, 0, -10), 0, 0},
                     ClipCase{"OneEdgeOnThePlane", PlaneF(1, 0, 0, 0), 4, 100},
                     ClipCase{"CutThroughOppositeEdges", PlaneF(1, 0, 0, -5), 4, 50},
                     ClipCase{"CutAcrossACornerKeepingTheRest", PlaneF(-1 / Root2, -1 / Root2, 0, 15 / Root2), 5, 87.5f},
                     ClipCase{"CutAcrossACornerKeepingTheCorner", PlaneF(1 / Root2, 1 / Root2, 0, -15 / Root2), 3, 12.5f},
                     ClipCase{"ThroughTwoCorners", PlaneF(-1 / Root2, 1 / Root2, 0, 0), 3, 50}),
   [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

namespace
{
struct PlaneSideCase
{
   const char* name;
   // In camera space: x to the right, y ahead, z up. At y = 50 the 90 degree view reaches 50 to
   // each side, so 60 is just outside.
   Point3F point;
   S32 outsidePlane; ///< the only plane the point is behind: 0 far, 1 left, 2 right, 3 top, 4 bottom; -1 none
};

void PrintTo(const PlaneSideCase& c, std::ostream* out)
{
   *out << c.name;
}

class FrustumPlanesTest : public ::testing::TestWithParam<PlaneSideCase>
{
};
} // namespace

TEST_P(FrustumPlanesTest, APointIsBehindOnlyThePlaneItLiesBeyond)
{
   // A camera at (100, 0, 0) turned a quarter to the left (looking along -x), seeing 90 degrees
   // across and up to 100 units.
   const F64 frustum[6] = {-1, 1, -1, 1, 1, 100};
   MatrixF cameraToWorld(Point3F(0, 0, F32(M_PI_2)));
   cameraToWorld.setPosition(Point3F(100, 0, 0));
   PlaneF planes[5];
   SGUtil::buildFrustumPlanes(frustum, cameraToWorld, Point3F(100, 0, 0), planes[0], planes[1], planes[2], planes[3],
                              planes[4]);
   const PlaneSideCase& c = GetParam();
   Point3F world;
   cameraToWorld.mulP(c.point, &world);
   // Checks both directions: the named plane must have the point behind it and the other four must
   // not. With -1 no index matches, so all five must have it in front.
   for (S32 p = 0; p < 5; p++)
      EXPECT_EQ(planes[p].distToPlane(world) < 0, p == c.outsidePlane) << "plane " << p;

   // The pyramid from the camera to the far corners gives the same answers.
   Point3F corners[4] = {{-100, 100, 100}, {100, 100, 100}, {-100, 100, -100}, {100, 100, -100}};
   // The corners run top left, top right, bottom left, bottom right at the far distance of 100,
   // and are moved to world space in place.
   for (Point3F& corner : corners)
      cameraToWorld.mulP(corner);
   PlaneF pyramid[5];
   SGUtil::buildPyramidPlanes(pyramid, Point3F(100, 0, 0), corners[0], corners[1], corners[2], corners[3]);
   bool inside = true;
   for (const PlaneF& plane : pyramid)
      inside = inside && plane.distToPlane(world) >= 0;
   EXPECT_EQ(inside, c.outsidePlane == -1);
}

INSTANTIATE_TEST_SUITE_P(
   Points, FrustumPlanesTest,
   ::testing::Values(PlaneSideCase{"Ahead", {0, 50, 0}, -1}, PlaneSideCase{"BeyondTheFarPlane", {0, 150, 0}, 0},
                     PlaneSideCase{"LeftOfTheView", {-60, 50, 0}, 1}, PlaneSideCase{"RightOfTheView", {60, 50, 0}, 2},
                     PlaneSideCase{"AboveTheView", {0, 50, 60}, 3}, PlaneSideCase{"BelowTheView", {0, 50, -60}, 4}),
   [](const ::testing::TestParamInfo<PlaneSideCase>& info) { return std::string(info.param.name); });

TEST(PyramidPlanes, TheInsideIsInFrontWhicheverWayTheCornersTurn)
{
   const Point3F apex(0, 0, 0);
   const Point3F a(-1, 10, 1), b(1, 10, 1), c(-1, 10, -1), d(1, 10, -1);
   PlaneF forward[5], backward[5];
   const PlaneF base = SGUtil::buildPyramidPlanes(forward, apex, a, b, c, d);
   // Swapping left and right in both rows reverses the turn of the corners, yet the normals must
   // still point inwards.
   SGUtil::buildPyramidPlanes(backward, apex, b, a, d, c);
   for (const PlaneF* planes : {forward, backward})
      for (U32 i = 0; i < 5; i++)
      {
         EXPECT_GT(planes[i].distToPlane(Point3F(0, 5, 0)), 0) << i;
         // Stepping 100 units against the normal must cross the plane. The base at y = 10 is 5
         // from the inside point, so the step ends at -95.
         EXPECT_LT(planes[i].distToPlane(Point3F(0, 5, 0) + planes[i].getNormal() * -100.0f), 0) << i;
      }
   EXPECT_GT(base.distToPlane(apex), 0);
}

namespace
{
struct PortalCase
{
   const char* name;
   F32 minX, maxX;     ///< the portal square at y = 10, from z = -20 to 20
   bool mirror;
   bool visible;
   // Measured at the near distance of 1: a portal edge at x = 5, y = 10 gives 5 / 10 = 0.5, and
   // edges beyond the old frustum stop at its limit of 1.
   F64 left, right;    ///< new frustum across
   // In pixels: 0.5 lies (0.5 + 1) / 2 = 0.75 across the view, so the viewport starts at 480 and
   // keeps 160 of 640.
   S32 viewX, viewWidth;
};

void PrintTo(const PortalCase& c, std::ostream* out)
{
   *out << c.name;
}

class NewFrustumTest : public ::testing::TestWithParam<PortalCase>
{
};
} // namespace

TEST_P(NewFrustumTest, ThePortalsPartOfTheViewBecomesTheNewFrustumAndViewport)
{
   const PortalCase& c = GetParam();
   const F64 oldFrustum[6] = {-1, 1, -0.75, 0.75, 1, 100};
   MatrixF modelview(true);
   // Flips x, so a portal from -20 to 0 is seen from 0 to 20 and its corners turn the other way
   // round.
   if (c.mirror)
      modelview.scale(Point3F(-1, 1, 1));
   Winding portal;
   portal.numPoints = 4;
   portal.points[0].set(c.minX, 10, -20);
   portal.points[1].set(c.maxX, 10, -20);
   portal.points[2].set(c.maxX, 10, 20);
   portal.points[3].set(c.minX, 10, 20);
   F64 frustum[4] = {0, 0, 0, 0};
   RectI viewport;
   ASSERT_EQ(SGUtil::computeNewFrustum(oldFrustum, RectI(0, 0, 640, 480), &portal, 1, modelview, c.mirror, frustum,
                                       viewport),
             c.visible);
   // A hidden portal has no expected frustum or viewport to compare.
   if (!c.visible)
      return;
   EXPECT_NEAR(frustum[0], c.left, 1e-4);
   EXPECT_NEAR(frustum[1], c.right, 1e-4);
   // The portal reaches z = ±20 at y = 10, which is ±2 at the near distance, so the old limits of
   // ±0.75 hold and the viewport keeps its full height.
   EXPECT_NEAR(frustum[2], -0.75, 1e-4);
   EXPECT_NEAR(frustum[3], 0.75, 1e-4);
   EXPECT_EQ(viewport.point.x, c.viewX);
   EXPECT_EQ(viewport.extent.x, c.viewWidth);
   EXPECT_EQ(viewport.point.y, 0);
   EXPECT_EQ(viewport.extent.y, 480);
}

INSTANTIATE_TEST_SUITE_P(
   Portals, NewFrustumTest,
   ::testing::Values(PortalCase{"CoveringTheWholeView", -20, 20, false, true, -1, 1, 0, 640},
                     PortalCase{"TheLeftHalf", -20, 0, false, true, -1, 0, 0, 320},
                     PortalCase{"AQuarterFromTheRight", 5, 20, false, true, 0.5, 1, 480, 160},
                     PortalCase{"MirroredLeftHalfShowsOnTheRight", -20, 0, true, true, 0, 1, 320, 320},
                     PortalCase{"OutsideTheView", 30, 40, false, false, 0, 0, 0, 0}),
   [](const ::testing::TestParamInfo<PortalCase>& info) { return std::string(info.param.name); });

TEST(NewFrustum, APortalBehindTheCameraIsNotSeen)
{
   const F64 oldFrustum[6] = {-1, 1, -0.75, 0.75, 1, 100};
   Winding behind;
   // Dividing by y = -10 without regard to its sign would put these corners at x = ±0.5 and z = 0
   // to -0.5, within the view, so the test fails if points behind the camera are merely projected.
   behind.numPoints = 3;
   behind.points[0].set(-5, -10, 0);
   behind.points[1].set(5, -10, 0);
   behind.points[2].set(0, -10, 5);
   F64 frustum[4];
   RectI viewport;
   EXPECT_FALSE(SGUtil::computeNewFrustum(oldFrustum, RectI(0, 0, 640, 480), &behind, 1, MatrixF(true), false,
                                          frustum, viewport));
}
