// The sky drawn on the software rasteriser from a camera at the origin with a 90 degree view:
// six solid faces (ImageMagick pictures, data/README.md) seen where they lie, the ground below
// the horizon in the fog colour unless the bands are off, the solid colour when textures are
// off, a cloud layer over the zenith only while a layer is allowed, and a list of four faces
// drawing what it has.
#include "environmentDisplay.h"

#include "terrain/sky.h"

namespace
{
const ColorI FaceColors[6] = {ColorI(200, 30, 30), ColorI(30, 200, 30), ColorI(30, 30, 200),
                              ColorI(200, 200, 30), ColorI(30, 200, 200), ColorI(200, 30, 200)};
const ColorI Fog(128, 128, 128);

const Point3F North(0, 1, 0), East(1, 0, 0), South(0, -1, 0), West(-1, 0, 0), Up(0, 0, 1);

class SkyDisplayTest : public EnvironmentDisplayTest
{
protected:
   void SetUp() override
   {
      EnvironmentDisplayTest::SetUp();
      for (U32 face = 0; face < 6; face++)
         addTestFile("skyFace" + std::to_string(face) + ".png");
      addTestFile("cloudWhite.png");
   }

   void TearDown() override
   {
      Con::setBoolVariable("$pref::SkyOn", true);
      Con::setIntVariable("$pref::NumCloudLayers", 3);
      EnvironmentDisplayTest::TearDown();
   }

   /// The client's sky over the material list's entries, with more fields; null when refused.
   Sky* makeSky(const std::vector<std::string>& entries, const std::string& fields = "")
   {
      const std::string list = addMaterialList("sky" + std::to_string(mLists++) + ".dml", entries);
      Sky* server = static_cast<Sky*>(makeServerObject("new Sky() { materialList = \"" + list +
                                                       "\"; fogColor = \"0.5 0.5 0.5 1\"; visibleDistance = 250; " +
                                                       fields + " }"));
      return server ? ghostOf(server) : nullptr;
   }

   static std::vector<std::string> sixFaces()
   {
      std::vector<std::string> names;
      for (U32 face = 0; face < 6; face++)
         names.push_back("skyFace" + std::to_string(face));
      return names;
   }

   /// The camera at the origin looking along the direction: up, or level with z up.
   static void look(const Point3F& forward)
   {
      render(Point3F(0, 0, 0), forward, forward == Up ? Point3F(0, -1, 0) : Up);
   }

   U32 mLists = 0;
};

// Pixels well above the horizon: row 0 (44.6 degrees up) and row 8 (35.5 degrees up) lie on
// the side faces above the band, which fades out by 60 units up.
TEST_F(SkyDisplayTest, EachFaceShowsWhereItLies)
{
   ASSERT_NE(makeSky(sixFaces()), nullptr);
   look(North);
   EXPECT_EQ(pixel(32, 0), FaceColors[2]);
   EXPECT_EQ(pixel(32, 8), FaceColors[2]);
   EXPECT_EQ(pixel(32, 63), Fog);
   look(East);
   EXPECT_EQ(pixel(32, 8), FaceColors[1]);
   look(South);
   EXPECT_EQ(pixel(32, 8), FaceColors[0]);
   look(West);
   EXPECT_EQ(pixel(32, 8), FaceColors[3]);
   look(Up);
   EXPECT_EQ(pixel(32, 32), FaceColors[4]);
}

TEST_F(SkyDisplayTest, WithoutBandsTheSidesReachBelowTheHorizon)
{
   ASSERT_NE(makeSky(sixFaces(), "noRenderBans = 1;"), nullptr);
   look(North);
   EXPECT_EQ(pixel(32, 63), FaceColors[2]);
}

TEST_F(SkyDisplayTest, WithoutTexturesTheBoxIsTheSolidColour)
{
   const ColorI solid(0, 255, 0);
   Sky* sky = makeSky(sixFaces(), "useSkyTextures = 0;");
   ASSERT_NE(sky, nullptr);
   look(North);
   EXPECT_EQ(pixel(32, 8), solid);
   sky->deleteObject();

   ASSERT_NE(makeSky(sixFaces()), nullptr);
   Con::setBoolVariable("$pref::SkyOn", false);
   look(North);
   EXPECT_EQ(pixel(32, 8), solid);
}

TEST_F(SkyDisplayTest, ACloudLayerShowsOverheadOnlyWhileLayersAreAllowed)
{
   std::vector<std::string> entries = sixFaces();
   entries.push_back("skyFace0"); // entry 6, the scene's environment map
   entries.push_back("cloudWhite");
   Sky* sky = makeSky(entries, "cloudHeightPer[0] = 0.5;");
   ASSERT_NE(sky, nullptr);
   EXPECT_EQ(sky->getCloudLayerCount(), 1u);
   Con::setIntVariable("$pref::NumCloudLayers", 0);
   look(Up);
   const ColorI clear = pixel(32, 32);
   EXPECT_EQ(clear, FaceColors[4]);
   Con::setIntVariable("$pref::NumCloudLayers", 1);
   look(Up);
   const ColorI cloudy = pixel(32, 32);
   // White at 200 / 255 over the top face.
   EXPECT_NEAR(cloudy.red, 30 + (255 - 30) * 200 / 255, 2);
   EXPECT_NEAR(cloudy.blue, 200 + (255 - 200) * 200 / 255, 2);
}

TEST_F(SkyDisplayTest, AListOfFourFacesDrawsWhatItHas)
{
   std::vector<std::string> entries = sixFaces();
   entries.resize(4);
   ASSERT_NE(makeSky(entries), nullptr);
   look(North);
   EXPECT_EQ(pixel(32, 8), FaceColors[2]);
   look(Up);
   EXPECT_EQ(pixel(32, 32), Fog);
}
} // namespace
