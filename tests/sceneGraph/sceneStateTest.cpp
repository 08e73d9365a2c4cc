// A render pass's sorting and fog, on states built by hand: images are queued straight into a
// state and drawn through a recording object, so the order is the order renderObject ran.
#include "sceneGLRecorder.h"
#include "sceneGraph/sceneState.h"
#include "sim/sceneObject.h"
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace
{
/// An image that names itself when drawn.
class LabelledImage : public SceneRenderImage
{
public:
   std::string label;
};

/// The owner of every image: logs each label as it is drawn.
class DrawRecorder : public SceneObject
{
public:
   std::vector<std::string> order;
   void renderObject(SceneState*, SceneRenderImage* image) override
   {
      order.push_back(static_cast<LabelledImage*>(image)->label);
   }
};

class SceneStateTest : public ::testing::Test
{
protected:
   void SetUp() override { gl.install(); }
   void TearDown() override { SceneGLRecorder::uninstall(); }

   /// A state with the camera at the point, looking along +y; no zones; optional fog volumes.
   static SceneState* makeState(const Point3F& camera, F32 fogDistance = 250.0f, F32 visibleDistance = 500.0f,
                                U32 numVolumes = 0, const FogVolume* volumes = nullptr)
   {
      MatrixF worldToCamera(true);
      worldToCamera.setPosition(-camera);
      return new SceneState(nullptr, 1, -0.1, 0.1, -0.075, 0.075, 0.1, visibleDistance, RectI(0, 0, 640, 480),
                            camera, worldToCamera, fogDistance, visibleDistance, ColorF(0.5f, 0.5f, 0.5f, 1),
                            numVolumes, volumes, TextureHandle(), 1.0f);
   }

   LabelledImage* queue(SceneState* state, const std::string& label, bool translucent, S32 sortType,
                        U32 sortKey = 0, const Point3F& point = Point3F(0, 10, 0), U8 tieBreak = 0)
   {
      LabelledImage* image = new LabelledImage;
      image->label = label;
      image->obj = &owner;
      image->isTranslucent = translucent;
      image->sortType = sortType;
      image->textureSortKey = sortKey;
      image->tieBreak = tieBreak;
      image->poly[0] = point;
      state->insertRenderImage(image);
      return image;
   }

   /// A translucent polygon in the plane y = at, facing -y (towards a camera at the origin).
   LabelledImage* queuePlane(SceneState* state, const std::string& label, F32 at, F32 area)
   {
      LabelledImage* image = queue(state, label, true, SceneRenderImage::SortPlane);
      image->plane = PlaneF(0, -1, 0, at);
      image->poly[0].set(-1, at, -1);
      image->poly[1].set(1, at, -1);
      image->poly[2].set(1, at, 1);
      image->poly[3].set(-1, at, 1);
      image->polyArea = area;
      return image;
   }

   SceneGLRecorder gl;
   DrawRecorder owner;
};

typedef SceneRenderImage Img;
} // namespace

TEST_F(SceneStateTest, OpaqueImagesDrawBySortTypeThenTextureKeyKeepingQueueOrderOnTies)
{
   SceneState* state = makeState(Point3F(0, 0, 0));
   queue(state, "normal key 2", false, Img::SortNormal, 2);
   queue(state, "normal key 1 first", false, Img::SortNormal, 1);
   queue(state, "sky", false, Img::SortSky, 9);
   queue(state, "normal key 1 second", false, Img::SortNormal, 1);
   queue(state, "terrain", false, Img::SortTerrain);
   queue(state, "normal key 1 third", false, Img::SortNormal, 1);
   state->renderCurrentImages();
   EXPECT_EQ(owner.order, (std::vector<std::string>{"sky", "terrain", "normal key 1 first", "normal key 1 second",
                                                   "normal key 1 third", "normal key 2"}));
   delete state;
}

TEST_F(SceneStateTest, TranslucentGroupsFollowTheOpaqueOnesFirstSortedThenLast)
{
   SceneState* state = makeState(Point3F(0, 0, 0));
   queue(state, "last 5", true, Img::SortLast);
   queue(state, "translucent normal", true, Img::SortNormal);
   queue(state, "near point", true, Img::SortPoint, 0, Point3F(0, 5, 0));
   queue(state, "first a", true, Img::SortFirst);
   queue(state, "opaque", false, Img::SortNormal);
   queue(state, "far point", true, Img::SortPoint, 0, Point3F(0, 50, 0));
   queue(state, "first b", true, Img::SortFirst);
   state->renderCurrentImages();
   EXPECT_EQ(owner.order, (std::vector<std::string>{"opaque", "first a", "first b", "far point", "near point",
                                                   "last 5", "translucent normal"}));
   delete state;
}

TEST_F(SceneStateTest, PointImagesAtOneDistanceDrawTheHigherTieBreakFirstThenQueueOrder)
{
   SceneState* state = makeState(Point3F(0, 0, 0));
   queue(state, "low", true, Img::SortPoint, 0, Point3F(0, 10, 0), 1);
   queue(state, "high", true, Img::SortPoint, 0, Point3F(10, 0, 0), 7);
   queue(state, "low again", true, Img::SortPoint, 0, Point3F(0, 0, 10), 1);
   state->renderCurrentImages();
   // The leaf list is filled head first, so equal images come out newest first.
   EXPECT_EQ(owner.order, (std::vector<std::string>{"high", "low again", "low"}));
   delete state;
}

TEST_F(SceneStateTest, APointBehindAPlaneFromTheCameraIsDrawnBeforeIt)
{
   // The plane y = 20 faces the camera at the origin; the point at y = 30 lies behind it, the
   // point at y = 10 in front. A camera beyond the plane sees them the other way round.
   for (const F32 cameraY : {0.0f, 40.0f})
   {
      owner.order.clear();
      SceneState* state = makeState(Point3F(0, cameraY, 0));
      queuePlane(state, "plane", 20.0f, 4.0f);
      queue(state, "beyond", true, Img::SortPoint, 0, Point3F(0, 30, 0));
      queue(state, "before", true, Img::SortPoint, 0, Point3F(0, 10, 0));
      state->renderCurrentImages();
      const std::vector<std::string> expected = cameraY == 0.0f
                                                   ? std::vector<std::string>{"beyond", "plane", "before"}
                                                   : std::vector<std::string>{"before", "plane", "beyond"};
      EXPECT_EQ(owner.order, expected) << "camera at y " << cameraY;
      delete state;
   }
}

TEST_F(SceneStateTest, ParallelPlanesDrawFarToNearWhateverTheirArea)
{
   SceneState* state = makeState(Point3F(0, 0, 0));
   queuePlane(state, "near small", 10.0f, 1.0f);
   queuePlane(state, "far large", 30.0f, 9.0f);
   queuePlane(state, "middle", 20.0f, 4.0f);
   state->renderCurrentImages();
   EXPECT_EQ(owner.order, (std::vector<std::string>{"far large", "middle", "near small"}));
   delete state;
}

TEST_F(SceneStateTest, HazeRisesFromTheFogDistanceToOneBeyondTheVisibleDistance)
{
   SceneState* state = makeState(Point3F(0, 0, 0), 100.0f, 300.0f);
   EXPECT_FLOAT_EQ(state->getHazeAndFog(100.0f, 0), 0.0f);
   EXPECT_FLOAT_EQ(state->getHazeAndFog(200.0f, 0), 0.75f); // 1 - (0.5 - 1)^2
   EXPECT_FLOAT_EQ(state->getHazeAndFog(300.0f, 0), 1.0f);
   EXPECT_FLOAT_EQ(state->getHazeAndFog(300.01f, 0), 1.0f);
   delete state;

   SceneState* sudden = makeState(Point3F(0, 0, 0), 200.0f, 200.0f);
   EXPECT_FLOAT_EQ(sudden->getFogInvRange(), 1000.0f);
   EXPECT_FLOAT_EQ(sudden->getHazeAndFog(200.0f, 0), 0.0f);
   EXPECT_FLOAT_EQ(sudden->getHazeAndFog(200.01f, 0), 1.0f);
   delete sudden;
}

namespace
{
struct BandCase
{
   const char* name;
   F32 cameraZ;
   std::vector<std::pair<bool, F32>> up;   ///< (fog, depth) nearest first
   std::vector<std::pair<bool, F32>> down;
};

void PrintTo(const BandCase& c, std::ostream* out)
{
   *out << c.name;
}

std::vector<std::pair<bool, F32>> bandsOf(const Vector<FogBand>& bands)
{
   std::vector<std::pair<bool, F32>> out;
   for (const FogBand& band : bands)
      out.emplace_back(band.isFog, band.depth);
   return out;
}

class FogBandTest : public ::testing::TestWithParam<BandCase>
{
};
} // namespace

TEST_P(FogBandTest, BandsAboveAndBelowTheCameraHaveTheVolumesDepths)
{
   // Two volumes, lowest first: fog from 0 to 10 and from 20 to 30.
   FogVolume volumes[2];
   volumes[0].minHeight = 0;
   volumes[0].maxHeight = 10;
   volumes[1].minHeight = 20;
   volumes[1].maxHeight = 30;
   for (FogVolume& v : volumes)
   {
      v.visibleDistance = 100;
      v.percentage = 1;
   }
   const BandCase& c = GetParam();
   MatrixF worldToCamera(true);
   worldToCamera.setPosition(Point3F(0, 0, -c.cameraZ));
   SceneState state(nullptr, 1, -0.1, 0.1, -0.1, 0.1, 0.1, 500, RectI(0, 0, 64, 64), Point3F(0, 0, c.cameraZ),
                    worldToCamera, 250, 500, ColorF(1, 1, 1, 1), 2, volumes, TextureHandle(), 1.0f);
   EXPECT_EQ(bandsOf(state.getUpFogBands()), c.up);
   EXPECT_EQ(bandsOf(state.getDownFogBands()), c.down);
}

INSTANTIATE_TEST_SUITE_P(
   Heights, FogBandTest,
   ::testing::Values(BandCase{"InsideTheLowerVolume", 5, {{true, 5}, {false, 10}, {true, 10}}, {{true, 5}}},
                     BandCase{"BetweenTheVolumes", 15, {{false, 5}, {true, 10}}, {{false, 5}, {true, 10}}},
                     BandCase{"AboveBoth", 40, {}, {{false, 10}, {true, 10}, {false, 10}, {true, 10}}},
                     BandCase{"BelowBoth", -5, {{false, 5}, {true, 10}, {false, 10}, {true, 10}}, {}}),
   [](const ::testing::TestParamInfo<BandCase>& info) { return std::string(info.param.name); });

TEST_F(SceneStateTest, FogAlongARaySumsTheBandsItCrosses)
{
   // Fog from 0 to 10 with a factor of 1/100 per unit; the camera at height 5.
   FogVolume volume;
   volume.minHeight = 0;
   volume.maxHeight = 10;
   volume.visibleDistance = 100;
   volume.percentage = 1;
   SceneState* state = makeState(Point3F(0, 0, 5), 250, 500, 1, &volume);
   // Up 10 over 100 units: half the ray (5 of the 10 units of height) is in the band.
   EXPECT_FLOAT_EQ(state->getFog(100, 10), 0.5f);
   // Down 3: the ray ends inside the band, all 100 units foggy.
   EXPECT_FLOAT_EQ(state->getFog(100, -3), 1.0f);
   FogColorAmount colors[4];
   U32 count = 0;
   state->getFogColors(100, 10, colors, count);
   ASSERT_EQ(count, 1u);
   EXPECT_FLOAT_EQ(colors[0].amount, 0.5f);
   // A box deep in the band is hidden at a distance, visible near by.
   EXPECT_FALSE(state->isBoxVisibleThroughFog(150, 6, 4));
   EXPECT_TRUE(state->isBoxVisibleThroughFog(50, 6, 4));
   delete state;
}

TEST_F(SceneStateTest, WithoutFogVolumesThereIsNoFogAndEveryBoxShows)
{
   SceneState* state = makeState(Point3F(0, 0, 5));
   EXPECT_FLOAT_EQ(state->getFog(400, 100), 0.0f);
   EXPECT_FLOAT_EQ(state->getFog(400, -100), 0.0f);
   for (const F32 distance : {0.0f, 100.0f, 499.0f, 10000.0f})
      EXPECT_TRUE(state->isBoxVisibleThroughFog(distance, 10, -10)) << distance;
   delete state;
}

TEST_F(SceneStateTest, APortalStateClipsToThePortalPlaneWhileDrawing)
{
   /// A portal owner whose plane is y = 7.
   class PortalOwner : public SceneObject
   {
   public:
      void getPortalPlane(U32, PlaneF* plane) override { *plane = PlaneF(0, 1, 0, -7); }
   } portalOwner;
   SceneState* state = makeState(Point3F(0, 0, 0));
   state->setPortal(&portalOwner, 0);
   state->setFlipCull(true);
   queue(state, "inside", false, Img::SortNormal);
   state->renderCurrentImages();
   EXPECT_EQ(gl.log, (std::vector<std::string>{"enable clip plane", "disable clip plane"}));
   // Flipped: the plane is negated.
   EXPECT_EQ(gl.clipPlane[1], -1.0);
   EXPECT_EQ(gl.clipPlane[3], 7.0);
   EXPECT_EQ(gl.modelview.size(), 1u);
   delete state;
}
