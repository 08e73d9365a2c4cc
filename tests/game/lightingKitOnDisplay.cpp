// The lighting kit's lights as the game draws them. The program hosts its own game over a local
// connection; a shapeless static shape at (0, 0, 4) is the control object, its eye looking along
// +y. A sun on the horizon ahead gives only ambient light (0.5), so the tops of three flat grey
// tiles ten units ahead draw at half strength. A bright red light object hangs a unit over the
// left tile; one just like it but at brightness 0 hangs over the right tile; the middle tile has none.
// High in the middle stands the upright face of a volume light with a white texture and a
// quarter-strength white foot colour, whose sheets are too short to see. Virtual time
// ($timeAdvance: every frame one 32 ms tick). A second scene shows a cube's shadows on a floor
// that receives them: one for each light chosen for the cube, one only, or none.
#include "../localView.h"

#include <cstdio>
#include <gtest/gtest.h>
#include <unistd.h>

namespace
{
const char* const LightScript = R"script(
$timeAdvance = 32;
$pref::timeManagerProcessInterval = 32;
$pref::Net::PacketRateToClient = 32;

function onStart()
{
   if (!openView())
      return;
   datablock StaticShapeData(EyeData) { category = "Test"; };
   datablock StaticShapeData(TileData) { shapeFile = "QMV/data/cube.dts"; };
   datablock qfLightObjectData(RedLamp) { EffectsDTSObjects = true; Radius = 2; Colour = "1 0 0 1";
      Brightness = 4; };
   datablock qfLightObjectData(DarkLamp : RedLamp) { Brightness = 0; };
   datablock qfLightObjectData(ShaftData) { Radius = 1; Brightness = 0; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   new Sun(Sun) { azimuth = 0; elevation = 0; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   new StaticShape(LeftTile) { dataBlock = TileData; position = "-8 10 0"; scale = "1.5 1.5 0.05"; };
   new StaticShape(MiddleTile) { dataBlock = TileData; position = "0 10 0"; scale = "1.5 1.5 0.05"; };
   new StaticShape(RightTile) { dataBlock = TileData; position = "8 10 0"; scale = "1.5 1.5 0.05"; };
   new qfLightObject(Red) { dataBlock = RedLamp; position = "-8 10 1.1"; };
   new qfLightObject(Dark) { dataBlock = DarkLamp; position = "8 10 1.1"; };
   // Turned upright: the face spans x -1..1 and z 6..8 at y 10, facing the eye.
   new volumeLight(Shaft) { dataBlock = ShaftData; position = "0 10 7"; rotation = "1 0 0 90";
      Texture = "QMV/data/white"; Xextent = 2; Yextent = 2; ShootDistance = 0.01; SubdivideU = 1;
      SubdivideV = 1; FootColour = "1 1 1 0.25"; TailColour = "1 1 1 0"; };
   watchThrough(%client, new StaticShape() { dataBlock = EyeData; position = "0 0 4"; });
}

function waitForGhosts()
{
   if (!ghostOf(LeftTile) || !ghostOf(MiddleTile) || !ghostOf(RightTile) || !ghostOf(Red) || !ghostOf(Dark) ||
       !ghostOf(Shaft) || !ServerConnection.getControlObject())
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   schedule(320, 0, "shootLights");
}

function shootLights()
{
   screenShot("lights.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

// Shadows: a shadow-casting cube floats over a floor that receives shadows, under a sun overhead
// (ambient only) and a white lamp up to its left. Shots with both shadows, with one shadow a
// shape, and with dynamic shadows off.
const char* const ShadowScript = R"script(
$timeAdvance = 32;
$pref::timeManagerProcessInterval = 32;
$pref::Net::PacketRateToClient = 32;

function onStart()
{
   if (!openView())
      return;
   datablock StaticShapeData(EyeData) { category = "Test"; };
   datablock StaticShapeData(FloorData) { shapeFile = "QMV/data/floor.dts"; dynamicType = $TypeMasks::TerrainObjectType; };
   datablock ShadowShapeData(CasterData) { shapeFile = "QMV/data/cube.dts"; shadowEnable = true; };
   datablock qfLightObjectData(SideLamp) { EffectsDTSObjects = true; Radius = 12; Colour = "1 1 1 1";
      Brightness = 1; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   new Sun(Sun) { azimuth = 0; elevation = 90; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   new StaticShape(Floor) { dataBlock = FloorData; position = "0 0 0"; };
   new StaticShape(Caster) { dataBlock = CasterData; position = "0 10 1.5"; };
   new qfLightObject(Lamp) { dataBlock = SideLamp; position = "-5 10 5"; };
   watchThrough(%client, new StaticShape() { dataBlock = EyeData; position = "0 0 4"; });
}

function waitForGhosts()
{
   if (!ghostOf(Floor) || !ghostOf(Caster) || !ghostOf(Lamp) || !ServerConnection.getControlObject())
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   schedule(320, 0, "shootBoth");
}

function shootBoth()
{
   screenShot("both.png", "PNG");
   $pref::LightManager::qfMultipleDynamicShadows = false;
   schedule(320, 0, "shootOne");
}

function shootOne()
{
   screenShot("one.png", "PNG");
   $pref::LightManager::qfMultipleDynamicShadows = true;
   $pref::LightManager::qfUseDynamicShadows = false;
   schedule(320, 0, "shootNone");
}

function shootNone()
{
   screenShot("none.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

const Rgb Backdrop = {10, 20, 30};

// Screen points (800 x 600, a 90 degree view from (0, 0, 4) along +y): at depth 10 a unit spans
// 40 pixels. The tiles' tops at z 0.1, 3.9 units below the eye: row 456; the left, middle and
// right tiles' middles at columns 80, 400 and 720. The volume light's face over columns 360..440
// and rows 140..220.
const int TileY = 456, LeftX = 80, MiddleX = 400, RightX = 720;
const int FaceX = 400, FaceY = 180;

/// An 8 x 8 white PNG, made with ImageMagick.
std::string whitePng()
{
   char name[] = "/tmp/velmarWhiteXXXXXX";
   const int file = mkstemp(name);
   if (file < 0)
      return "";
   close(file);
   const std::string path = std::string(name) + ".png";
   const std::string command = "convert -size 8x8 xc:white -define png:exclude-chunks=date,time,tIME '" + path + "'";
   const std::string bytes = std::system(command.c_str()) == 0 ? readBytes(path) : "";
   std::remove(path.c_str());
   std::remove(name);
   return bytes;
}

class LightingKitDisplayTest : public LocalViewTest<LightingKitDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      const std::string shapes = VELMAR_SHAPES_DIR;
      const std::string textures = VELMAR_SHAPE_TEXTURES;
      runScene(LightScript,
               {{"QMV/data/cube.dts", readBytes(shapes + "/cube.dts")},
                {"QMV/data/base.cube.png", readBytes(textures + "/wall.png")},
                {"QMV/data/white.png", whitePng()}},
               VELMAR_BINARY_DIR "/velmar");
   }
};

TEST_F(LightingKitDisplayTest, ARedLightTintsTheTileBelowItAndAtBrightnessZeroItDoesNot)
{
   const Picture picture = shot("lights.png");
   ASSERT_EQ(picture.width, 800);
   // The grey 128 at half strength (the box's smoothed normals take a little of the sun's
   // diffuse): on the middle tile, out of both lights' reach, and on the right one, whose light
   // has brightness 0.
   const Rgb halfGrey = {64, 64, 64};
   for (const int x : {MiddleX, RightX})
   {
      const Rgb plain = picture.at(x, TileY);
      EXPECT_TRUE(near(plain, halfGrey, 3)) << x << ": " << plain.r << " " << plain.g << " " << plain.b;
   }
   // The red light adds red alone.
   const Rgb tinted = picture.at(LeftX, TileY);
   EXPECT_GT(tinted.r, halfGrey.r + 20) << tinted.r;
   EXPECT_TRUE(near(Rgb{0, tinted.g, tinted.b}, Rgb{0, halfGrey.g, halfGrey.b}, 2)) << tinted.g << " " << tinted.b;
}

TEST_F(LightingKitDisplayTest, AVolumeLightsFaceAddsItsFootColourToWhatLiesBehind)
{
   const Picture picture = shot("lights.png");
   ASSERT_EQ(picture.width, 800);
   // A quarter of the white texel added over the backdrop: 64 more in each channel.
   const Rgb face = picture.at(FaceX, FaceY);
   EXPECT_TRUE(near(face, Rgb{Backdrop.r + 64, Backdrop.g + 64, Backdrop.b + 64}, 2))
      << face.r << " " << face.g << " " << face.b;
   for (const auto& [x, y] : {std::pair{FaceX, FaceY - 60}, std::pair{FaceX, FaceY + 60}, std::pair{FaceX - 60, FaceY},
                              std::pair{FaceX + 60, FaceY}})
      EXPECT_TRUE(near(picture.at(x, y), Backdrop, 0)) << x << " " << y;
}

class ShadowDisplayTest : public LocalViewTest<ShadowDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      const std::string shapes = VELMAR_SHAPES_DIR;
      const std::string textures = VELMAR_SHAPE_TEXTURES;
      runScene(ShadowScript,
               {{"QMV/data/floor.dts", readBytes(shapes + "/floor.dts")},
                {"QMV/data/cube.dts", readBytes(shapes + "/cube.dts")},
                {"QMV/data/floor.png", readBytes(textures + "/wall.png")},
                {"QMV/data/base.cube.png", readBytes(textures + "/red.png")}},
               VELMAR_SHADOW_SHAPE_PROGRAM);
   }
};

// The floor ten units ahead (row 460): below the cube, where the lamp's shadow falls to the
// right of it, and clear of both.
const int ShadowY = 460, BelowX = 400, AsideX = 560, ShadowClearX = 150;

TEST_F(ShadowDisplayTest, EachChosenLightCastsAPatchUnlessOnlyOneOrNoneIsAllowed)
{
   const Picture both = shot("both.png");
   const Picture one = shot("one.png");
   const Picture none = shot("none.png");
   ASSERT_EQ(both.width, 800);
   ASSERT_EQ(one.width, 800);
   ASSERT_EQ(none.width, 800);
   const int clear = both.at(ShadowClearX, ShadowY).r;
   ASSERT_GT(clear, 40);
   const auto at = [](const Picture& picture, int x) { return picture.at(x, ShadowY).r; };
   // Two lights, two patches.
   EXPECT_LT(at(both, BelowX), clear - 5);
   EXPECT_LT(at(both, AsideX), clear - 5);
   // One shadow a shape: only the first light's, and darker, shared by fewer lights.
   EXPECT_LT(at(one, BelowX), at(both, BelowX) - 3);
   EXPECT_NEAR(at(one, AsideX), clear, 1);
   // Dynamic shadows off: the floor is clear.
   EXPECT_NEAR(at(none, BelowX), clear, 1);
   EXPECT_NEAR(at(none, AsideX), clear, 1);
   EXPECT_NEAR(at(none, ShadowClearX), clear, 1);
}
} // namespace
