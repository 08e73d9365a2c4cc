// Shape-based objects as the game draws them. A test build of the program (with a datablock
// class whose shapes cast projected shadows) runs a mod that hosts its own game over a local
// connection under a sun overhead that gives only ambient light: a shapeless static shape four
// units above a grey floor is the control object (its eye looks along +y), a red cube floats ten
// units ahead at eye height, and two more cubes float over the floor to its left and right, the
// left one casting a shadow, the right one not.
// The floor's datablock makes it a shadow receiver (a terrain-typed object). The server then
// hides, fades, cloaks, re-skins and destroys the middle cube, and the mod takes a screenshot
// after each step, in virtual time ($timeAdvance: every frame one 32 ms tick).
#include "../localView.h"

#include <gtest/gtest.h>

namespace
{
const char* const RenderScript = R"script(
$timeAdvance = 32;
// Frames no faster than the ticks they stand for, and a packet to the client on each: a change
// then reaches the ghost within a frame or two of virtual time, however fast the machine.
$pref::timeManagerProcessInterval = 32;
$pref::Net::PacketRateToClient = 32;

function onStart()
{
   if (!openView())
      return;
   datablock StaticShapeData(EyeData) { category = "Test"; };
   datablock StaticShapeData(FloorData) { shapeFile = "QMV/data/floor.dts"; dynamicType = $TypeMasks::TerrainObjectType; };
   datablock StaticShapeData(CubeData) { shapeFile = "QMV/data/cube.dts"; renderWhenDestroyed = false;
      cloakTexture = "QMV/data/green"; };
   datablock ShadowShapeData(CasterData) { shapeFile = "QMV/data/cube.dts"; shadowEnable = true; };
   datablock ShadowShapeData(NoCasterData) { shapeFile = "QMV/data/cube.dts"; shadowEnable = false; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   new Sun(Sun) { azimuth = 0; elevation = 90; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   new StaticShape(Floor) { dataBlock = FloorData; position = "0 0 0"; };
   new StaticShape(Cube) { dataBlock = CubeData; position = "0 10 3"; };
   new StaticShape(Caster) { dataBlock = CasterData; position = "-3 10 1.5"; };
   new StaticShape(NoCaster) { dataBlock = NoCasterData; position = "3 10 1.5"; };
   watchThrough(%client, new StaticShape() { dataBlock = EyeData; position = "0 0 4"; });
}

function waitForGhosts()
{
   if ($Host.getGhostID(Floor) == -1 || $Host.getGhostID(Cube) == -1 || $Host.getGhostID(Caster) == -1 ||
       $Host.getGhostID(NoCaster) == -1 || !ServerConnection.getControlObject())
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   schedule(320, 0, "shootPlain");
}

function shootPlain()
{
   screenShot("plain.png", "PNG");
   Cube.setHidden(true);
   schedule(320, 0, "shootHidden");
}

function shootHidden()
{
   screenShot("hidden.png", "PNG");
   Cube.setHidden(false);
   schedule(640, 0, "startFading");
}

function startFading()
{
   screenShot("shown.png", "PNG");
   Cube.startFade(1000, 2000, true);
   schedule(1600, 0, "shootFadeHeld");
}

function shootFadeHeld()
{
   screenShot("fadeHeld.png", "PNG");
   schedule(900, 0, "shootFadeHalf");
}

function shootFadeHalf()
{
   screenShot("fadeHalf.png", "PNG");
   schedule(1000, 0, "shootFaded");
}

function shootFaded()
{
   screenShot("faded.png", "PNG");
   Cube.startFade(0, 0, false);
   schedule(320, 0, "startCloak");
}

function startCloak()
{
   screenShot("unfaded.png", "PNG");
   Cube.setCloaked(true);
   afterGhost(Cube, "%ghost.isCloaked()", 640, "shootCloaked");
}

function shootCloaked()
{
   screenShot("cloaked.png", "PNG");
   Cube.setCloaked(false);
   afterGhost(Cube, "!%ghost.isCloaked()", 640, "startSkin");
}

function startSkin()
{
   screenShot("uncloaked.png", "PNG");
   Cube.setSkinName("blue");
   afterGhost(Cube, "%ghost.getSkinName() $= \"blue\"", 320, "shootSkin");
}

function shootSkin()
{
   screenShot("blue.png", "PNG");
   Cube.setDamageState("Destroyed");
   afterGhost(Cube, "%ghost.getDamageState() $= \"Destroyed\"", 320, "shootDestroyed");
}

function shootDestroyed()
{
   screenShot("destroyed.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

std::string shapeBytes(const std::string& name)
{
   return readBytes(std::string(VELMAR_SHAPES_DIR) + "/" + name);
}

std::string textureBytes(const std::string& name)
{
   return readBytes(std::string(VELMAR_SHAPE_TEXTURES) + "/" + name);
}

const Rgb Backdrop = {10, 20, 30};
// Under the scene's sun (no colour, ambient 0.5) the shapes draw their textures at half
// strength, and a little more where the sun's share of the ground's grey (the light-map colour
// an object over no light map answers) reaches their smoothed normals.
const Rgb Red = {136, 0, 0};
const Rgb Blue = {0, 0, 136};

// Screen points (800 x 600, a 90 degree view from (0, 0, 4) along +y). The middle cube spans
// x 356..444 and y 256..344 and has only the backdrop behind its upper half.
const int CubeX = 400, CubeY = 280;
// The floor ten units ahead under the left cube, under the right one, and clear of both.
const int FloorY = 460;
const int LeftX = 280, RightX = 520, ClearX = 150;

class ShapeBaseRenderDisplayTest : public LocalViewTest<ShapeBaseRenderDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      runScene(RenderScript,
               {{"QMV/data/floor.dts", shapeBytes("floor.dts")},
                {"QMV/data/cube.dts", shapeBytes("cube.dts")},
                {"QMV/data/floor.png", textureBytes("wall.png")},
                {"QMV/data/base.cube.png", textureBytes("red.png")},
                {"QMV/data/blue.cube.png", textureBytes("blue.png")},
                {"QMV/data/green.png", textureBytes("green.png")}},
               VELMAR_SHADOW_SHAPE_PROGRAM);
   }
};

TEST_F(ShapeBaseRenderDisplayTest, TheCubeIsDrawnInItsMaterialAndItsSkin)
{
   const Picture plain = shot("plain.png");
   ASSERT_EQ(plain.width, 800);
   EXPECT_TRUE(near(plain.at(CubeX, CubeY), Red, 2));
   // Above the cube the backdrop, beside it the backdrop too.
   EXPECT_TRUE(near(plain.at(CubeX, 240), Backdrop, 0));
   EXPECT_TRUE(near(plain.at(460, CubeY), Backdrop, 0));
   const Picture blue = shot("blue.png");
   ASSERT_EQ(blue.width, 800);
   EXPECT_TRUE(near(blue.at(CubeX, CubeY), Blue, 2));
}

TEST_F(ShapeBaseRenderDisplayTest, AHiddenOrDestroyedCubeLeavesTheBackdrop)
{
   for (const char* name : {"hidden.png", "destroyed.png"})
   {
      const Picture picture = shot(name);
      ASSERT_EQ(picture.width, 800);
      EXPECT_TRUE(near(picture.at(CubeX, CubeY), Backdrop, 0)) << name;
   }
   // Shown again after hiding.
   const Picture shown = shot("shown.png");
   ASSERT_EQ(shown.width, 800);
   EXPECT_TRUE(near(shown.at(CubeX, CubeY), Red, 2));
}

TEST_F(ShapeBaseRenderDisplayTest, AFadeWaitsForItsDelayThenBlendsTheCubeAway)
{
   // Faded out over 1 s after 2 s: unchanged at 1.6 s, about half at 2.5 s, gone at 3.5 s.
   const Picture held = shot("fadeHeld.png");
   const Picture half = shot("fadeHalf.png");
   const Picture faded = shot("faded.png");
   const Picture back = shot("unfaded.png");
   ASSERT_EQ(held.width, 800);
   ASSERT_EQ(half.width, 800);
   ASSERT_EQ(faded.width, 800);
   ASSERT_EQ(back.width, 800);
   EXPECT_TRUE(near(held.at(CubeX, CubeY), Red, 2));
   const Rgb middle = half.at(CubeX, CubeY);
   EXPECT_GT(middle.r, 30);
   EXPECT_LT(middle.r, 110);
   EXPECT_TRUE(near(faded.at(CubeX, CubeY), Backdrop, 0));
   // A fade in of no time shows it at once.
   EXPECT_TRUE(near(back.at(CubeX, CubeY), Red, 2));
}

TEST_F(ShapeBaseRenderDisplayTest, ACloakedCubeIsSeeThroughUntilItUncloaks)
{
   const Picture cloaked = shot("cloaked.png");
   const Picture uncloaked = shot("uncloaked.png");
   ASSERT_EQ(cloaked.width, 800);
   ASSERT_EQ(uncloaked.width, 800);
   const Rgb seen = cloaked.at(CubeX, CubeY);
   EXPECT_FALSE(near(seen, Red, 20)) << seen.r << " " << seen.g << " " << seen.b;
   EXPECT_FALSE(near(seen, Backdrop, 0));
   EXPECT_TRUE(near(uncloaked.at(CubeX, CubeY), Red, 2));
}

TEST_F(ShapeBaseRenderDisplayTest, OnlyTheCasterDarkensTheFloorBeneathIt)
{
   const Picture plain = shot("plain.png");
   ASSERT_EQ(plain.width, 800);
   const Rgb clear = plain.at(ClearX, FloorY);
   ASSERT_GT(clear.r, 40);
   const double left = double(plain.at(LeftX, FloorY).r) / clear.r;
   const double right = double(plain.at(RightX, FloorY).r) / clear.r;
   EXPECT_GT(left, 0.3);
   EXPECT_LT(left, 0.95);
   EXPECT_TRUE(near(plain.at(RightX, FloorY), clear, 1));
   EXPECT_GT(right, 0.99);
}
} // namespace
