// Zones and portals without a window: the polygon clipper's cases, the scoping flood through the
// portal rooms (a room the eye cannot see through two offset holes stays dark, an eye on a
// portal plane sees both sides, a cycle ends), and the render set-up through the recording
// drawing layer: the rectangle, frustum and viewport each zone is seen through, copied into the
// scene state's zones from the instance's range on, one-pixel viewports for tiny portals, chains
// and cycles that end, and a ladder of doubling paths stopped by the visit budget.
#include "interiorTestFixture.h"

#include "../sceneGraph/sceneGLRecorder.h"
#include "dgl/dgl.h"
#include "interior/csgPlane.h"
#include "math/mMathFn.h"
#include "sceneGraph/sceneState.h"

#include <memory>

using namespace interiorTest;

namespace
{
struct ClipCase
{
   const char* name;
   std::vector<Point3F> in;
   std::vector<Point3F> out;
};

void PrintTo(const ClipCase& c, std::ostream* out)
{
   *out << c.name;
}

class CSGPlaneClipTest : public ::testing::TestWithParam<ClipCase>
{
};
} // namespace

TEST_P(CSGPlaneClipTest, KeepsThePartInFront)
{
   const ClipCase& c = GetParam();
   Point3F points[CSGPlane::MaxClipPoints];
   U32 count = U32(c.in.size());
   std::copy(c.in.begin(), c.in.end(), points);
   CSGPlane::clipWindingToPlaneFront(PlaneF(0, 0, 1, 0), points, count); // keep z >= 0
   ASSERT_EQ(count, c.out.size());
   for (U32 i = 0; i < count; i++)
      EXPECT_EQ(points[i], c.out[i]) << i;
}

INSTANTIATE_TEST_SUITE_P(
   Cases, CSGPlaneClipTest,
   ::testing::Values(
      ClipCase{"triangleBehind", {{0, 0, -1}, {1, 0, -1}, {0, 1, -2}}, {}},
      ClipCase{"pointWithinTolerance", {{0, 0, 1}, {1, 0, -0.004f}, {0, 1, 1}}, {{0, 0, 1}, {1, 0, -0.004f}, {0, 1, 1}}},
      ClipCase{"squareHalfBehind",
               {{0, 0, 1}, {1, 0, 1}, {1, 0, -1}, {0, 0, -1}},
               {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}},
      ClipCase{"squareStartingBehind",
               {{0, 0, -1}, {0, 0, 1}, {1, 0, 1}, {1, 0, -1}},
               {{0, 0, 1}, {1, 0, 1}, {1, 0, 0}, {0, 0, 0}}}),
   [](const ::testing::TestParamInfo<ClipCase>& info) { return std::string(info.param.name); });

namespace
{
class InteriorZonesTest : public InteriorTest
{
protected:
   Interior& load(const char* name)
   {
      mResources.push_back(loadFixture(name));
      EXPECT_TRUE(mResources.back()) << name;
      return *mResources.back()->getDetailLevel(0);
   }

   /// The flood's marks from the eye in its zone.
   static std::vector<U8> visible(const Interior& interior, const Point3F& eye, bool* outside = nullptr)
   {
      std::vector<U8> flags(interior.getNumZones(), 0);
      const bool zero = interior.setupZoneVisibility(interior.getZoneForPoint(eye), eye, flags.data());
      if (outside)
         *outside = zero;
      return flags;
   }

   std::vector<std::unique_ptr<InteriorResource>> mResources;
};
} // namespace

TEST_F(InteriorZonesTest, APolygonAtTheClippersLimitIsRefused)
{
   Point3F points[CSGPlane::MaxClipPoints];
   for (U32 i = 0; i < CSGPlane::MaxClipPoints; i++)
      points[i].set(mCos(F32(i)), mSin(F32(i)), 1);
   U32 count = CSGPlane::MaxClipPoints;
   CSGPlane::clipWindingToPlaneFront(PlaneF(0, 0, 1, 0), points, count);
   EXPECT_EQ(count, 0u);
   EXPECT_TRUE(logContains("CSGPlane::clipWindingToPlaneFront: 128 points exceed the clipper's limit of 127"));
}

TEST_F(InteriorZonesTest, TheFloodMarksWhatTheEyeSeesThroughPortals)
{
   const Interior& room = load("portalRoom");
   bool outside = true;
   EXPECT_EQ(visible(room, Point3F(0, -6, 2), &outside), (std::vector<U8>{0, 1, 1}));
   EXPECT_FALSE(outside);
   // On the portal plane the eye sees through it both ways.
   EXPECT_EQ(visible(room, Point3F(0, 0, 2)), (std::vector<U8>{0, 1, 1}));
   std::vector<U8> all(3, 0);
   EXPECT_TRUE(room.setupZoneVisibility(-1, Point3F(0, 0, 0), all.data()));
   EXPECT_EQ(all, (std::vector<U8>{1, 1, 1}));

   // Through the first hole the eye at x = 3 sees only x < -1.6 at the second wall, whose
   // hole is at x 2..3; from x = 0 it sees into the third room.
   const Interior& hidden = load("portalHidden");
   EXPECT_EQ(visible(hidden, Point3F(3, -6, 2)), (std::vector<U8>{0, 1, 1, 0}));
   EXPECT_EQ(visible(hidden, Point3F(0, -6, 2)), (std::vector<U8>{0, 1, 1, 1}));

   const Interior& cycle = load("portalCycle");
   EXPECT_EQ(visible(cycle, Point3F(0, -5, 2)), (std::vector<U8>{0, 1, 1, 1}));

   std::vector<U8> none(3, 0);
   EXPECT_FALSE(room.setupZoneVisibility(7, Point3F(0, 0, 0), none.data()));
   EXPECT_TRUE(logContains("Interior::setupZoneVisibility: zone 7 of 3"));
}

namespace
{
/// A scene state over the recording GL: a 64 x 64 viewport with a 90 degree frustum at near
/// 0.1, the camera at the position looking along +y, enough zones for a range from 5 on.
class InteriorRectsTest : public InteriorZonesTest
{
protected:
   static constexpr U32 RangeStart = 5;

   void SetUp() override
   {
      InteriorZonesTest::SetUp();
      mGL.install();
   }
   void TearDown() override
   {
      mState.reset();
      SceneGLRecorder::uninstall();
      InteriorZonesTest::TearDown();
   }

   SceneState& stateAt(const Point3F& camera)
   {
      MatrixF worldToCamera(true);
      worldToCamera.setPosition(-camera);
      mState.reset(new SceneState(nullptr, 16, -0.1, 0.1, -0.1, 0.1, 0.1, 1000.0, RectI(0, 0, 64, 64), camera,
                                  worldToCamera, 500, 1000, ColorF(0, 0, 0, 1), 0, nullptr, TextureHandle(), 1.0f));
      glMatrixMode(GL_MODELVIEW);
      dglLoadMatrix(worldToCamera);
      return *mState;
   }

   /// The render set-up of detail level 0 placed at the origin, seen from its camera zone.
   bool setUp(Interior& interior, const Point3F& camera)
   {
      SceneState& state = stateAt(camera);
      return interior.setupRenderState(&state, 0, interior.getZoneForPoint(camera), RangeStart, MatrixF(true),
                                       Point3F(1, 1, 1), true, false, false);
   }

   static const Interior::PortalRenderInfo& info(U32 zone) { return Interior::smRenderState.portalInfo[zone]; }

   SceneGLRecorder mGL;
   std::unique_ptr<SceneState> mState;
};
} // namespace

TEST_F(InteriorRectsTest, AZoneWithoutPortalsRendersAloneWithTheWholeView)
{
   Interior& quad = load("quadGrey64");
   // The quad's tree holds only zone 0.
   SceneState& state = stateAt(Point3F(0, -40, 0));
   EXPECT_TRUE(quad.setupRenderState(&state, 0, 0, RangeStart, MatrixF(true), Point3F(1, 1, 1), true, false, false));
   ASSERT_EQ(Interior::smRenderState.portalInfo.size(), 1u);
   EXPECT_TRUE(info(0).render);
   EXPECT_EQ(info(0).viewport, RectI(0, 0, 64, 64));
   EXPECT_DOUBLE_EQ(info(0).frustum[0], -0.1);
   EXPECT_DOUBLE_EQ(info(0).frustum[3], 0.1);
}

TEST_F(InteriorRectsTest, APortalIsSeenThroughItsScreenRectangle)
{
   Interior& room = load("portalRoom");
   EXPECT_FALSE(setUp(room, Point3F(0, -6, 2))); // the outside is not seen
   EXPECT_FALSE(info(0).render);
   ASSERT_TRUE(info(1).render);
   EXPECT_EQ(info(1).viewport, RectI(0, 0, 64, 64));
   ASSERT_TRUE(info(2).render);
   // The hole x -1..1, z 1..3 six units ahead: 1/60 of the near plane each side, 26.67 to
   // 37.33 pixels, widened to whole pixels.
   EXPECT_EQ(info(2).viewport, RectI(26, 26, 12, 12));
   const F64 pixel = 0.2 / 64;
   EXPECT_LE(info(2).frustum[0], -1.0 / 60);
   EXPECT_GE(info(2).frustum[0], -1.0 / 60 - pixel);
   EXPECT_GE(info(2).frustum[1], 1.0 / 60);
   EXPECT_LE(info(2).frustum[1], 1.0 / 60 + pixel);
   EXPECT_LE(info(2).frustum[2], -1.0 / 60);
   EXPECT_GE(info(2).frustum[3], 1.0 / 60);
   // The scene state's zones from the range start on carry the same.
   const ZoneState& copied = mState->getZoneState(RangeStart + 1);
   EXPECT_TRUE(copied.render);
   EXPECT_EQ(copied.viewport, info(2).viewport);
   EXPECT_EQ(copied.frustum[0], info(2).frustum[0]);
   EXPECT_TRUE(mState->getZoneState(RangeStart).render);
   EXPECT_FALSE(mState->getZoneState(RangeStart + 2).render);

   // Seen from far away the hole is narrower than a pixel, inside pixel (31, 32): its
   // viewport is one pixel.
   setUp(room, Point3F(10, -900, 13.25f));
   ASSERT_TRUE(info(2).render);
   EXPECT_EQ(info(2).viewport.extent, Point2I(1, 1));

   // Looking from the far room at the back of the portal, the first room is not seen.
   SceneState& state = stateAt(Point3F(0, 4, 2));
   room.setupRenderState(&state, 0, 2, RangeStart, MatrixF(true), Point3F(1, 1, 1), true, false, false);
   EXPECT_TRUE(info(2).render);
   EXPECT_FALSE(info(1).render);
}

TEST_F(InteriorRectsTest, ACameraOnThePortalPlaneSeesTheZoneBehindItWhole)
{
   Interior& room = load("portalRoom");
   ASSERT_EQ(room.getZoneForPoint(Point3F(0, 0, 2)), 2);
   setUp(room, Point3F(0, 0, 2));
   ASSERT_TRUE(info(1).render);
   EXPECT_EQ(info(1).viewport, RectI(0, 0, 64, 64));
   EXPECT_EQ(info(1).frustum[0], info(2).frustum[0]);
}

TEST_F(InteriorRectsTest, ChainsAndCyclesEnd)
{
   Interior& chain = load("portalChain");
   setUp(chain, Point3F(0, -6, 2));
   for (U32 z = 1; z <= 4; z++)
      EXPECT_TRUE(info(z).render) << z;
   EXPECT_EQ(Interior::smRenderState.zoneVisits, 4u);
   // Each hole further away is seen through a smaller rectangle.
   EXPECT_LT(info(3).viewport.extent.x, info(2).viewport.extent.x);
   EXPECT_LT(info(4).viewport.extent.x, info(3).viewport.extent.x);

   Interior& cycle = load("portalCycle");
   setUp(cycle, Point3F(0, -5, 2));
   for (U32 z = 1; z <= 3; z++)
      EXPECT_TRUE(info(z).render) << z;
   EXPECT_LE(Interior::smRenderState.zoneVisits, 5u);
}

TEST_F(InteriorRectsTest, DoublingPathsStopAtTheVisitBudget)
{
   Interior& ladder = load("portalLadder");
   setUp(ladder, Point3F(0, -6, 2));
   EXPECT_EQ(Interior::smRenderState.zoneVisits, Interior::ZoneVisitBudget + 1);
   EXPECT_TRUE(logContains("Interior::prepZoneRects: stopped after 4096 zone visits"));
   EXPECT_TRUE(info(1).render);
   std::vector<U8> flags(ladder.getNumZones(), 0);
   ladder.setupZoneVisibility(1, Point3F(0, -6, 2), flags.data());
   EXPECT_TRUE(logContains("Interior::setupZoneVisibility: stopped after 4096 zone visits"));
}

TEST_F(InteriorRectsTest, ZonesRenderByTheKindOfTheirPass)
{
   Interior& room = load("portalRoom");
   setUp(room, Point3F(0, -6, 2));
   // Detail level 0 reads the scene state's zones, other levels the interior's own results.
   mState->getZoneState(3).render = true;
   mState->getZoneState(RangeStart + 1).render = false;
   Interior::RenderInfo scene;
   scene.state = mState.get();
   scene.baseZone = RangeStart;
   scene.zoneStateIndex = 3;
   Interior::RenderInfo portal = scene;
   portal.kind = Interior::RenderInfo::PortalPass;
   EXPECT_TRUE(room.isZoneRendered(scene, 0));
   EXPECT_TRUE(room.isZoneRendered(scene, 1));
   EXPECT_FALSE(room.isZoneRendered(scene, 2));
   EXPECT_TRUE(room.isZoneRendered(portal, 2));
   EXPECT_FALSE(room.isZoneRendered(portal, 7));
   scene.zoneStateIndex = 99;
   EXPECT_FALSE(room.isZoneRendered(scene, 0));
}
