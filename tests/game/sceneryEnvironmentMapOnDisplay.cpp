// Static scenery under a sky, whose environment map every static scenery shape is given. The
// shape holds two cubes: the left one in a material that never takes the environment map
// (one-texel columns of red and blue), the right one in a material that does (white), both
// textures half transparent. One material refusing the map keeps the shape from drawing it in a
// single unit, so the map takes the three-unit chain. The same shape stands beside it as a
// static shape whose datablock does not ask for the map: what the left cube must look like. The
// program runs a mod that hosts its own game over a local connection; a shapeless static shape
// at (0, 0, 4) is the control object, looking along +y.
#include "../localView.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
const char* const SceneryScript = R"script(
function onStart()
{
   if (!openTickedView())
      return;
   datablock StaticShapeData(EyeData) { category = "Test"; };
   datablock StaticShapeData(PlainData) { shapeFile = "QMV/data/scenery.dts"; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   // A sun on the horizon ahead: faces turned to the eye or up take only its ambient light, so
   // the shapes draw their textures at half strength.
   new Sun(Sun) { azimuth = 0; elevation = 0; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   new Sky(Heaven) { materialList = "QMV/data/sky.dml"; useSkyTextures = false; noRenderBans = true;
      SkySolidColor = "0.1 0.1 0.1 1"; visibleDistance = 900; fogDistance = 800; };
   new TSStatic(Scenery) { shapeName = "QMV/data/scenery.dts"; position = "-4.5 10 3"; };
   new StaticShape(Plain) { dataBlock = PlainData; position = "4.5 10 3"; };
   watchThrough(%client, new StaticShape() { dataBlock = EyeData; position = "0 0 4"; });
}

function waitForGhosts()
{
   if (!ghostOf(Scenery) || !ghostOf(Plain) || !ServerConnection.getControlObject())
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   schedule(320, 0, "shoot");
}

function shoot()
{
   screenShot("scenery.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

// The sky's six faces (not drawn: the sky fills with its solid colour) and its environment map.
const char* const SkyMaterials = "emap.bmp\nemap.bmp\nemap.bmp\nemap.bmp\nemap.bmp\nemap.bmp\nemap.bmp\n";

// Screen columns of the cubes' middles (800 x 600, a 90 degree view from (0, 0, 4) along +y; at
// depth 9 a unit spans 44.4 pixels): the scenery's cubes at x -6 and -3, the static shape's at 3
// and 6; all of them at z 4, the middle row.
const int SceneryMatteX = 133, SceneryGlossX = 267, PlainMatteX = 533, PlainGlossX = 667, MiddleY = 300;

class SceneryEnvironmentMapDisplayTest : public LocalViewTest<SceneryEnvironmentMapDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      const std::string textures = VELMAR_SHAPE_TEXTURES;
      runScene(SceneryScript,
               {{"QMV/data/scenery.dts", readBytes(std::string(VELMAR_SHAPES_DIR) + "/scenery.dts")},
                {"QMV/data/matte.png", readBytes(textures + "/matte.png")},
                {"QMV/data/gloss.png", readBytes(textures + "/gloss.png")},
                {"QMV/data/emap.bmp", readBytes(textures + "/emap.bmp")},
                {"QMV/data/sky.dml", SkyMaterials}},
               VELMAR_SHADOW_SHAPE_PROGRAM);
   }
};

TEST_F(SceneryEnvironmentMapDisplayTest, AMaterialThatNeverTakesTheMapDrawsItsLitTexture)
{
   const Picture picture = shot("scenery.png");
   ASSERT_EQ(picture.width, 800);
   // Under the ambient sun, shapes draw their textures at half strength, and the half-transparent stripes of an
   // opaque material draw opaque: across the face (a texel spans nearly three pixels) red and
   // blue columns at half strength, on both shapes alike.
   for (const int x : {PlainMatteX, SceneryMatteX})
   {
      SCOPED_TRACE(x == PlainMatteX ? "static shape" : "scenery");
      int low = 255, high = 0;
      for (int dx = -20; dx <= 20; dx++)
      {
         const Rgb pixel = picture.at(x + dx, MiddleY);
         low = std::min(low, pixel.r);
         high = std::max(high, pixel.r);
         EXPECT_LE(pixel.g, 2) << dx;
         EXPECT_NEAR(pixel.r + pixel.b, 128, 4) << dx;
      }
      EXPECT_GT(high - low, 60);
   }
}

TEST_F(SceneryEnvironmentMapDisplayTest, AMaterialThatTakesTheMapShowsItThroughItsTexturesAlpha)
{
   const Picture picture = shot("scenery.png");
   ASSERT_EQ(picture.width, 800);
   // Without the map the white texture draws grey; with it, half the grey gives way to the
   // green map, and the white texture over both keeps the map's own colour.
   const Rgb plain = picture.at(PlainGlossX, MiddleY);
   EXPECT_TRUE(near(plain, Rgb{128, 128, 128}, 2));
   const Rgb mapped = picture.at(SceneryGlossX, MiddleY);
   EXPECT_GT(mapped.g, plain.g + 40) << mapped.r << " " << mapped.g << " " << mapped.b;
   EXPECT_LT(mapped.r, plain.r - 40) << mapped.r << " " << mapped.g << " " << mapped.b;
   EXPECT_NEAR(mapped.b, mapped.r, 1);
}
} // namespace
