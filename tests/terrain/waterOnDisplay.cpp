// The water surface drawn on the software rasteriser under a sky: from 100 units up the blue
// surface covers the block and nothing beside it; a camera under the surface raises the
// camera-submerged flag with the block's liquid; over the plasma terrain with the depth maps
// the water thins toward the shore; and two runs of one scene give the same frame.
#include "environmentDisplay.h"

#include "terrain/sky.h"
#include "terrain/terrData.h"
#include "terrain/waterBlock.h"

namespace
{
const Point3F Down(0, 0, -1), North(0, 1, 0);

class WaterDisplayTest : public EnvironmentDisplayTest
{
protected:
   void SetUp() override
   {
      EnvironmentDisplayTest::SetUp();
      std::vector<std::string> faces;
      for (U32 face = 0; face < 6; face++)
      {
         addTestFile("skyFace" + std::to_string(face) + ".png");
         faces.push_back("skyFace" + std::to_string(face));
      }
      const std::string list = addMaterialList("sky.dml", faces);
      mWater = addTestFile("waterBlue.png");
      Sky* sky = static_cast<Sky*>(makeServerObject("new Sky() { materialList = \"" + list +
                                                    "\"; fogColor = \"0.5 0.5 0.5 1\"; fogDistance = 2000;"
                                                    " visibleDistance = 2000; noRenderBans = 1; }"));
      ASSERT_NE(sky, nullptr);
      ASSERT_NE(ghostOf(sky), nullptr);
   }

   void TearDown() override
   {
      WaterBlock::clearCameraSubmerged();
      EnvironmentDisplayTest::TearDown();
   }

   /// The client copy of a water block with the plain surface and more fields.
   WaterBlock* makeWater(const std::string& fields)
   {
      WaterBlock* server = static_cast<WaterBlock*>(
         makeServerObject("new WaterBlock() { surfaceTexture = \"" + mWater + "\"; UseShader = 0; waveMagnitude = 0;"
                          " surfaceOpacity = 1; envMapIntensity = 0; specularColor = \"0 0 0 0\"; " + fields + " }"));
      return server ? ghostOf(server) : nullptr;
   }

   static bool isBlue(const ColorI& c)
   {
      return c.blue > c.red + 100 && c.blue > c.green + 100;
   }

   std::string mWater;
};

TEST_F(WaterDisplayTest, FromAboveTheSurfaceCoversTheBlockAndNothingBeside)
{
   render(Point3F(0, 0, 100), Down, North);
   const ColorI background = pixel(3, 3);
   ASSERT_NE(makeWater("UseDepthMask = 0; position = \"-64 -64 -10\"; scale = \"128 128 10\";"), nullptr);
   render(Point3F(0, 0, 100), Down, North);
   EXPECT_TRUE(isBlue(pixel(32, 32))) << testing::PrintToString(pixel(32, 32));
   EXPECT_TRUE(isBlue(pixel(16, 48)));
   EXPECT_EQ(pixel(3, 3), background);
   EXPECT_FALSE(WaterBlock::isCameraSubmerged());
}

TEST_F(WaterDisplayTest, ACameraUnderTheSurfaceRaisesTheSubmergedFlagWithTheLiquid)
{
   ASSERT_NE(makeWater("UseDepthMask = 0; position = \"-64 -64 -10\"; scale = \"128 128 20\"; liquidType = \"RiverWater\";"),
             nullptr);
   render(Point3F(0, 0, 5), North, Point3F(0, 0, 1));
   EXPECT_TRUE(WaterBlock::isCameraSubmerged());
   EXPECT_EQ(WaterBlock::getCameraLiquidType(), S32(WaterBlock::RiverWater));
   // Looking up from below, the underside of the surface shows.
   WaterBlock::clearCameraSubmerged();
   render(Point3F(0, 0, 5), Point3F(0, 0, 1), Point3F(0, -1, 0));
   EXPECT_TRUE(isBlue(pixel(32, 32))) << testing::PrintToString(pixel(32, 32));
}

TEST_F(WaterDisplayTest, OverTheTerrainTheDepthMapsThinTheWaterTowardTheShore)
{
   TerrainBlock* server = static_cast<TerrainBlock*>(
      makeServerObject("new TerrainBlock() { terrainFile = \"" + addFile("plasma.ter", readBytes(fixturePath("plasma"))) + "\"; }"));
   ASSERT_NE(server, nullptr);
   TerrainBlock* terrain = ghostOf(server);
   ASSERT_NE(terrain, nullptr);

   // Looking straight down from 60 above the surface, pixel (x, y) sees the ground 60 / 32 units
   // per pixel off the middle. The surface goes halfway up the ground in view, the shore depth a
   // quarter of the way.
   struct Sample
   {
      S32 x, y;
      F32 ground;
   };
   std::vector<Sample> samples;
   F32 lowest = 1e9f, highest = -1e9f;
   for (S32 y = 4; y < Size - 4; y += 3)
      for (S32 x = 4; x < Size - 4; x += 3)
      {
         const F32 worldX = (F32(x) + 0.5f - 32.0f) * 60.0f / 32.0f, worldY = (32.0f - F32(y) - 0.5f) * 60.0f / 32.0f;
         F32 ground = 0;
         if (!terrain->getHeight(Point2F(worldX + 1024, worldY + 1024), &ground))
            continue;
         samples.push_back({x, y, ground});
         lowest = getMin(lowest, ground);
         highest = getMax(highest, ground);
      }
   ASSERT_GT(highest - lowest, 20.0f) << "the plasma fixture is not flat here";
   const F32 surface = mFloor((lowest + highest) / 2);
   const F32 shoreDepth = (highest - lowest) / 4;
   WaterBlock* water = makeWater("position = \"-64 -64 0\"; scale = \"128 128 " + std::to_string(surface) +
                                 "\"; ShoreDepth = " + std::to_string(shoreDepth) + "; ShoreTexture = \"" + mWater + "\";");
   ASSERT_NE(water, nullptr);
   ASSERT_EQ(water->getTerrain(), terrain);
   render(Point3F(0, 0, surface + 60), Down, North);

   const Sample* deepest = nullptr;
   const Sample* shallowest = nullptr;
   for (const Sample& sample : samples)
   {
      const F32 depth = surface - sample.ground;
      if (!deepest || depth > surface - deepest->ground)
         deepest = &sample;
      if (depth > 0 && (!shallowest || depth < surface - shallowest->ground))
         shallowest = &sample;
   }
   ASSERT_TRUE(deepest && shallowest);
   ASSERT_GT(surface - deepest->ground, shoreDepth);
   const ColorI deep = pixel(deepest->x, deepest->y);
   const ColorI shallow = pixel(shallowest->x, shallowest->y);
   EXPECT_TRUE(isBlue(deep)) << testing::PrintToString(deep);
   EXPECT_GT(S32(deep.blue) - S32(deep.red), S32(shallow.blue) - S32(shallow.red) + 60)
      << testing::PrintToString(deep) << " " << testing::PrintToString(shallow);
}

TEST_F(WaterDisplayTest, TwoRunsOfOneSceneGiveTheSameFrame)
{
   std::vector<U8> frames[2];
   for (std::vector<U8>& frame : frames)
   {
      WaterBlock* water = makeWater("position = \"-64 -64 -10\"; scale = \"128 128 10\"; waveMagnitude = 2;");
      ASSERT_NE(water, nullptr);
      render(Point3F(10, -30, 20), North, Point3F(0, 0, 1));
      frame = EnvironmentDisplayTest::frame();
      water->deleteObject();
   }
   EXPECT_TRUE(frames[0] == frames[1]);
}
} // namespace
