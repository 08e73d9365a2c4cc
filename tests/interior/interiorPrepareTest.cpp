// Render preparation and the frame's surface lists without a window: the special materials load
// no texture while "null" is a name like any other, the environment maps come from the material
// property map, the average texel size; the render list of the rendered zones holds a surface
// two zones list once, culls by the side of the oriented plane the camera is on (on the plane
// counts as in front of the unflipped one), and turns fog on only from 1/255; vertex colours are
// sampled held inside the light map.
#include "interiorGhostFixture.h"

#include "core/frameAllocator.h"
#include "dgl/materialList.h"
#include "dgl/materialPropertyMap.h"
#include "interior/interiorLMManager.h"

#include <cmath>
#include <memory>

using namespace interiorTest;

namespace
{
class InteriorPrepareTest : public InteriorGhostTest
{
protected:
   void TearDown() override
   {
      mResources.clear();
      mState.reset();
      FrameAllocator::setWaterMark(0);
      InteriorGhostTest::TearDown();
   }

   /// A fixture's detail level 0, prepared with the scratch directory's textures.
   Interior& prepared(const char* name)
   {
      mResources.push_back(loadFixture(name));
      Interior& interior = *mResources.back()->getDetailLevel(0);
      EXPECT_TRUE(interior.prepForRender(mScratch.c_str())) << name;
      return interior;
   }

   /// A scene state of the camera with the given fog and visible distances, zones 0..3.
   SceneState& stateAt(const Point3F& camera, F32 fogDistance = 5000, F32 visibleDistance = 10000)
   {
      MatrixF worldToCamera(true);
      worldToCamera.setPosition(-camera);
      mState.reset(new SceneState(nullptr, 4, -0.1, 0.1, -0.1, 0.1, 0.1, visibleDistance, RectI(0, 0, 64, 64), camera,
                                  worldToCamera, fogDistance, visibleDistance, ColorF(0, 0, 1, 1), 0, nullptr,
                                  TextureHandle(), 1.0f));
      return *mState;
   }

   /// The render list with zones 0 to 2 taken from scene zones 0 to 2 as they render.
   std::vector<U16> renderList(Interior& interior, const Point3F& camera, std::vector<bool> rendered)
   {
      SceneState& state = *mState;
      for (U32 z = 0; z < rendered.size(); z++)
         state.getZoneState(z).render = rendered[z];
      Interior::RenderInfo info;
      info.state = &state;
      info.baseZone = 1;
      info.zoneStateIndex = 0;
      interior.setupRenderLists(info, &state, camera, Point3F(0, 1, 0), Point3F(0, 0, 1), 0, Point3F(1, 1, 1));
      const Interior::RenderState& rs = Interior::smRenderState;
      return std::vector<U16>(rs.surfaces, rs.surfaces + rs.surfaceCount);
   }

   std::vector<std::unique_ptr<InteriorResource>> mResources;
   std::unique_ptr<SceneState> mState;
};

bool loggedAbout(const std::vector<std::string>& lines, const std::string& part)
{
   for (const std::string& line : lines)
      if (line.find(part) != std::string::npos)
         return true;
   return false;
}
} // namespace

TEST_F(InteriorPrepareTest, NULLMaterialsLoadNoTextureButNullIsAName)
{
   for (const char* name : {"quadNull", "quadLowerNull"})
      useFixture(name);
   Con::clearLogBuffer();
   InteriorInstance* quiet = placeGhost("quadNull");
   ASSERT_NE(quiet, nullptr);
   EXPECT_FALSE(quiet->getDetailInterior(0)->mMaterialList->getMaterial(0));
   EXPECT_FALSE(loggedAbout(logBufferTexts(), "NULL"));

   EXPECT_EQ(placeGhost("quadLowerNull"), nullptr);
   EXPECT_TRUE(loggedAbout(logBufferTexts(), "Could not locate texture: " + mScratch + "/null"));
}

TEST_F(InteriorPrepareTest, PreparationRegistersTheLightMapsAndTheEnvironmentMaps)
{
   MaterialPropertyMap* map = new MaterialPropertyMap;
   ASSERT_TRUE(map->registerObject("MaterialPropertyMap"));
   const std::string environment = "environment: " + mScratch + "/wall 0.25";
   const char* mapping[] = {"white", environment.c_str()};
   map->addMapping(2, mapping);
   useFixture("quadGrey64");
   Interior& quad = prepared("quadGrey64");
   EXPECT_TRUE(quad.mRenderPrepared);
   EXPECT_NE(quad.mLightMapHandle, -1);
   EXPECT_TRUE(quad.mLightMaps.empty());
   EXPECT_EQ(quad.mEnvironmentMapCount, 1u);
   EXPECT_TRUE(quad.mEnvironmentMaps[0]);
   EXPECT_EQ(quad.mEnvironmentMapFactors[0], 0.25f);
   // |planeX| = 0.125 times the 8 texels of white.png.
   EXPECT_EQ(quad.mAverageTexelSize, 1.0f);
   // A second preparation does nothing.
   const S32 handle = quad.mLightMapHandle;
   EXPECT_TRUE(quad.prepForRender(mScratch.c_str()));
   EXPECT_EQ(quad.mLightMapHandle, handle);
   map->deleteObject();

   Interior& none = prepared("zones");
   EXPECT_EQ(none.mAverageTexelSize, 0.0f);
   EXPECT_EQ(none.mEnvironmentMapCount, 0u);
}

TEST_F(InteriorPrepareTest, ASurfaceOfTwoZonesIsListedOnceAndCulledByItsPlane)
{
   useFixture("sharedSurface");
   Interior& room = prepared("sharedSurface");
   // Surfaces 0-3 the wall around the hole, 4 the far wall (both zones list it), 5 and 6 the
   // twins in y = -2 facing -y and +y.
   stateAt(Point3F(0, -6, 2));
   EXPECT_EQ(renderList(room, Point3F(0, -6, 2), {false, true, true}), (std::vector<U16>{0, 1, 2, 3, 4, 5}));
   EXPECT_EQ(renderList(room, Point3F(0, -6, 2), {false, false, true}), (std::vector<U16>{4}));
   // On the twins' plane the camera is in front of the unflipped one only.
   stateAt(Point3F(0, -2, 2));
   EXPECT_EQ(renderList(room, Point3F(0, -2, 2), {false, true, false}), (std::vector<U16>{0, 1, 2, 3, 4, 6}));
   EXPECT_TRUE(renderList(room, Point3F(0, -2, 2), {false, false, false}).empty());
   EXPECT_FALSE(Interior::smRenderState.fogActive);
}

TEST_F(InteriorPrepareTest, FogShowsFromOneIn255)
{
   useFixture("quadGrey64");
   Interior& quad = prepared("quadGrey64");
   // From (0, -40, 0) the box's nearest point is 39 away and its farthest corner 41 along the
   // fog direction: the haze there, with the visible distance 1000, decides.
   const Point3F camera(0, -40, 0);
   auto hazeAt41 = [](F32 fogDistance) {
      const F32 t = (41.0f - fogDistance) / (1000.0f - fogDistance) - 1.0f;
      return 1.0f - t * t;
   };
   for (const F32 fogDistance : {39.3f, 38.8f})
   {
      SCOPED_TRACE(fogDistance);
      stateAt(camera, fogDistance, 1000);
      renderList(quad, camera, {true});
      EXPECT_EQ(Interior::smRenderState.fogActive, hazeAt41(fogDistance) >= 1.0f / 255) << hazeAt41(fogDistance);
   }
   EXPECT_LT(hazeAt41(39.3f), 1.0f / 255);
   EXPECT_GT(hazeAt41(38.8f), 1.0f / 255);
}

TEST_F(InteriorPrepareTest, VertexColoursAreSampledInsideTheLightMap)
{
   useFixture("quadClamped");
   Interior& quad = prepared("quadClamped");
   Vector<ColorI> colors, alarm;
   quad.buildVertexColors(0, colors, alarm);
   ASSERT_EQ(colors.size(), 4u);
   EXPECT_TRUE(alarm.empty()); // no alarm state
   // s runs from -15.5 to 16.5 maps across x: held at the first column (navy) and the last
   // (orange).
   for (U32 i = 0; i < 4; i++)
   {
      const Point3F& p = quad.mPoints[quad.mWindings[i]].point;
      const ColorI expected = p.x < 0 ? ColorI(0, 0, 128, 255) : ColorI(255, 165, 0, 255);
      EXPECT_EQ(colors[i], expected) << i;
   }
}
