// Mounted images, items, projectiles and triggers as the game draws them. The test build of the
// program (which can wake the editor from script) runs a mod that hosts its own game over a
// local connection; a shapeless static shape four units above a grey floor is the control
// object, its eye looking along +y. Ten units ahead: a blue cube on the left carrying a red
// cube as its mounted image, an item cube in the middle lit from its right by the white light of
// a shapeless object's image, a projectile cube on the right (projectiles take no lights). The mod turns the item, destroys it, swaps in one that does not turn, fires a
// projectile that fades over its life, wakes the editor to show a trigger's walls, and draws a
// striped item nearer and then farther than the low-resolution distance, taking a screenshot
// after each step in virtual time ($timeAdvance: every frame one 32 ms tick). A second scene
// shows the sky's environment map on shapes that ask for it.
#include "../localView.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <utility>

namespace
{
const char* const RenderScript = R"script(
$timeAdvance = 32;
$pref::timeManagerProcessInterval = 32;
$pref::Net::PacketRateToClient = 32;
$pref::Trigger::renderAllTriggers = true;

function onStart()
{
   if (!openView())
      return;
   datablock StaticShapeData(EyeData) { category = "Test"; };
   datablock StaticShapeData(FloorData) { shapeFile = "QMV/data/floor.dts"; };
   datablock StaticShapeData(CubeData) { shapeFile = "QMV/data/cube.dts"; };
   datablock ShapeBaseImageData(CubeImage) { shapeFile = "QMV/data/cube.dts"; offset = "0 0 2.5"; };
   datablock ShapeBaseImageData(LampImage) { shapeFile = "QMV/data/cube.dts"; lightType = ConstantLight;
      lightColor = "1 1 1 1"; lightRadius = 4; };
   datablock ItemData(CubeItem) { shapeFile = "QMV/data/cube.dts"; };
   datablock ProjectileData(CubeShot) { projectileShapeName = "QMV/data/cube.dts"; lifetime = 20000; };
   datablock ProjectileData(FadingShot) { projectileShapeName = "QMV/data/cube.dts"; lifetime = 2048;
      fadeDelay = 0; };
   datablock ProjectileData(WireShot) { lifetime = 20000; };
   datablock TriggerData(Zone) { tickPeriodMS = 100; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   // A sun on the horizon ahead: faces turned to the eye or up take only its ambient light.
   new Sun(Sun) { azimuth = 0; elevation = 0; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   new StaticShape(Floor) { dataBlock = FloorData; position = "0 0 0"; };
   new StaticShape(Gunner) { dataBlock = CubeData; position = "-6 10 0.5"; };
   Gunner.setSkinName("blue");
   Gunner.mountImage(CubeImage, 0);
   // A shapeless carrier draws no image, but its image's light shines on the item beside it.
   new StaticShape(Lamp) { dataBlock = EyeData; position = "3 9 4"; };
   Lamp.mountImage(LampImage, 0);
   new Item(Spinner) { dataBlock = CubeItem; position = "0 10 3"; static = true; rotate = true; };
   // A still projectile points its y axis up: the cube lies along -x, over x 4..6.
   new Projectile(Bullet) { dataBlock = CubeShot; initialPosition = "6 10 4"; initialVelocity = "0 0 0"; };
   new Projectile(Wire) { dataBlock = WireShot; initialPosition = "0 10 8"; initialVelocity = "0 0 0"; };
   // Walls over x -4..-2, y 6..8 and z 6.5..8.5, up on the left where nothing else is drawn.
   new Trigger(Walls) { dataBlock = Zone; position = "-4 8 6.5"; scale = "2 2 2";
      polyhedron = "0 0 0 1 0 0 0 -1 0 0 0 1"; };
   watchThrough(%client, new StaticShape() { dataBlock = EyeData; position = "0 0 4"; });
}

function waitForGhosts()
{
   %gunner = ghostOf(Gunner);
   if (!ghostOf(Floor) || !%gunner || !ghostOf(Spinner) || !ghostOf(Bullet) || !ghostOf(Wire) || !ghostOf(Lamp) ||
       !ServerConnection.getControlObject() || %gunner.getSkinName() !$= "blue")
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   // Shot when the item has turned an eighth of a turn (every 750 ms of simulation time).
   %wait = 320 + (375 - (getSimTime() + 320) % 750 + 750) % 750;
   schedule(%wait, 0, "shootPlain");
}

function shootPlain()
{
   screenShot("plain.png", "PNG");
   Spinner.setDamageState("Destroyed");
   afterGhost(Spinner, "%ghost.getDamageState() $= \"Destroyed\"", 320, "shootDestroyed");
}

function shootDestroyed()
{
   screenShot("destroyed.png", "PNG");
   Spinner.delete();
   new Item(Still) { dataBlock = CubeItem; position = "0 10 3"; static = true; rotate = false; };
   afterGhost(Still, "true", 320, "startFading");
}

function startFading()
{
   screenShot("still.png", "PNG");
   Bullet.delete();
   new Projectile(Fader) { dataBlock = FadingShot; initialPosition = "6 10 4"; initialVelocity = "0 0 0"; };
   schedule(1024, 0, "shootFading");
}

function shootFading()
{
   screenShot("fading.png", "PNG");
   testSetEditorActive(true);
   afterGhost(Walls, "true", 320, "shootWalls");
}

function shootWalls()
{
   screenShot("walls.png", "PNG");
   testSetEditorActive(false);
   // Without its light the lamp leaves the striped item unlit.
   Lamp.unmountImage(0);
   Still.setSkinName("stripes");
   afterGhost(Still, "%ghost.getSkinName() $= \"stripes\"", 320, "shootStripes");
}

// The striped cube nine units away, nearer than the low-resolution distance, then beyond it.
function shootStripes()
{
   screenShot("stripes.png", "PNG");
   $pref::OpenGL::textureLoResDistance = 5;
   schedule(320, 0, "shootLowRes");
}

function shootLowRes()
{
   screenShot("lowres.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

// A sky brings the scene's environment map. Two cubes in a skin of half-transparent red, the left
// one's datablock asking for the map, the right one's not, drawn without and then with the
// preference that lets shapes take it.
const char* const EnvironmentScript = R"script(
$timeAdvance = 32;
$pref::timeManagerProcessInterval = 32;
$pref::Net::PacketRateToClient = 32;
$pref::environmentMaps = false;

function onStart()
{
   if (!openView())
      return;
   datablock StaticShapeData(EyeData) { category = "Test"; };
   datablock StaticShapeData(ShinyData) { shapeFile = "QMV/data/cube.dts"; emap = true; };
   datablock StaticShapeData(DullData) { shapeFile = "QMV/data/cube.dts"; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   // A sun on the horizon ahead: faces turned to the eye or up take only its ambient light.
   new Sun(Sun) { azimuth = 0; elevation = 0; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   new Sky(Heaven) { materialList = "QMV/data/sky.dml"; useSkyTextures = false; noRenderBans = true;
      SkySolidColor = "0.1 0.1 0.1 1"; visibleDistance = 900; fogDistance = 800; };
   new StaticShape(Shiny) { dataBlock = ShinyData; position = "-2 10 3"; };
   Shiny.setSkinName("shiny");
   new StaticShape(Dull) { dataBlock = DullData; position = "2 10 3"; };
   Dull.setSkinName("shiny");
   watchThrough(%client, new StaticShape() { dataBlock = EyeData; position = "0 0 4"; });
}

function waitForGhosts()
{
   %shiny = ghostOf(Shiny);
   %dull = ghostOf(Dull);
   if (!%shiny || !%dull || !ServerConnection.getControlObject() || %shiny.getSkinName() !$= "shiny" ||
       %dull.getSkinName() !$= "shiny")
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   schedule(320, 0, "shootUnmapped");
}

function shootUnmapped()
{
   screenShot("unmapped.png", "PNG");
   $pref::environmentMaps = true;
   schedule(320, 0, "shootMapped");
}

function shootMapped()
{
   screenShot("mapped.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

// The sky's six faces (not drawn: the sky fills with its solid colour) and its environment map.
const char* const SkyMaterials = "emap.bmp\nemap.bmp\nemap.bmp\nemap.bmp\nemap.bmp\nemap.bmp\nemap.bmp\n";

const Rgb Backdrop = {10, 20, 30};

// Screen points (800 x 600, a 90 degree view from (0, 0, 4) along +y): at depth 9 a unit spans
// 44.4 pixels. The mounted image over x -7..-5 and z 3..5, its blue owner below it at z 0.5..2.5.
const int ImageX = 133, ImageY = 300, OwnerY = 411;
// The item's middle, and a point beside its front face that only a turned cube covers (an
// eighth of a turn brings a corner 1.41 units out at depth 10); turned, the faces left and
// right of that corner.
const int ItemX = 400, ItemY = 300, ItemCornerX = 448, ItemLeftX = 370, ItemRightX = 445;
// The projectile's cube over x 4..6 and z 3..5.
const int ShotX = 622, ShotY = 300;
// The trigger's front and back walls overlap here.
const int WallX = 230, WallY = 95;

/// The files both scenes hand the program.
std::map<std::string, std::string> sceneFiles()
{
   const std::string shapes = VELMAR_SHAPES_DIR;
   const std::string textures = VELMAR_SHAPE_TEXTURES;
   return {{"QMV/data/floor.dts", readBytes(shapes + "/floor.dts")},
           {"QMV/data/cube.dts", readBytes(shapes + "/cube.dts")},
           {"QMV/data/floor.png", readBytes(textures + "/wall.png")},
           {"QMV/data/base.cube.png", readBytes(textures + "/red.png")},
           {"QMV/data/blue.cube.png", readBytes(textures + "/blue.png")},
           {"QMV/data/stripes.cube.png", readBytes(textures + "/stripes.png")},
           {"QMV/data/shiny.cube.png", readBytes(textures + "/shiny.png")},
           {"QMV/data/emap.bmp", readBytes(textures + "/emap.bmp")},
           {"QMV/data/sky.dml", SkyMaterials}};
}

class GameObjectRenderDisplayTest : public LocalViewTest<GameObjectRenderDisplayTest>
{
public:
   static void SetUpTestSuite() { runScene(RenderScript, sceneFiles(), VELMAR_SHADOW_SHAPE_PROGRAM); }
};

TEST_F(GameObjectRenderDisplayTest, AMountedImageIsDrawnAtItsMountAndAnImageLightLightsItsNeighbour)
{
   const Picture plain = shot("plain.png");
   ASSERT_EQ(plain.width, 800);
   // The sun's ambient 0.5 draws the static shapes' faces turned to the eye at half strength;
   // the lamp nine units to the right adds a little, more toward its side: 128 to about 160.
   for (const auto& [y, image] : {std::pair{ImageY, true}, std::pair{OwnerY, false}})
   {
      const Rgb c = plain.at(ImageX, y);
      const int lit = image ? c.r : c.b;
      EXPECT_GE(lit, 128) << y;
      EXPECT_LE(lit, 165) << y;
      EXPECT_LE(image ? c.b : c.r, 2) << y;
      EXPECT_LE(c.g, 2) << y;
   }
   // An item takes its light from the ground below it, not from the sun. Over a floor without
   // a light map that is the ambient cache's grey 0.2, halved: the face away from the lamp draws
   // at a tenth (25 of the red texel) while the face toward it shines.
   const Rgb toward = plain.at(ItemRightX, ItemY);
   const Rgb away = plain.at(ItemLeftX, ItemY);
   EXPECT_GT(toward.r, 150) << toward.r;
   EXPECT_LT(away.r, 30) << away.r;
}

TEST_F(GameObjectRenderDisplayTest, ARotatingItemTurnsADestroyedOneIsGoneAndAStillOneStaysSquare)
{
   const Picture turned = shot("plain.png");
   const Picture destroyed = shot("destroyed.png");
   const Picture still = shot("still.png");
   ASSERT_EQ(turned.width, 800);
   ASSERT_EQ(destroyed.width, 800);
   ASSERT_EQ(still.width, 800);
   // The item stands in the lamp's light, which leaves some of its faces black: drawn is
   // anything but the backdrop.
   EXPECT_FALSE(near(turned.at(ItemX, ItemY), Backdrop, 0));
   EXPECT_FALSE(near(turned.at(ItemCornerX, ItemY), Backdrop, 0));
   EXPECT_TRUE(near(destroyed.at(ItemX, ItemY), Backdrop, 0));
   EXPECT_FALSE(near(still.at(ItemX, ItemY), Backdrop, 0));
   EXPECT_TRUE(near(still.at(ItemCornerX, ItemY), Backdrop, 0));
}

TEST_F(GameObjectRenderDisplayTest, AProjectileIsDrawnAndFadesOverItsLife)
{
   const Picture plain = shot("plain.png");
   const Picture fading = shot("fading.png");
   ASSERT_EQ(plain.width, 800);
   ASSERT_EQ(fading.width, 800);
   const Rgb full = plain.at(ShotX, ShotY);
   EXPECT_GT(full.r, 100);
   EXPECT_LE(full.g, 2);
   EXPECT_LE(full.b, 2);
   // Halfway through a life that fades from its start: about half the red over the backdrop.
   const Rgb half = fading.at(ShotX, ShotY);
   EXPECT_GT(half.r, full.r * 0.3 + Backdrop.r * 0.7);
   EXPECT_LT(half.r, full.r * 0.75 + Backdrop.r * 0.25);
}

TEST_F(GameObjectRenderDisplayTest, ATriggerShowsItsWallsOnlyWhileTheEditorIsAwake)
{
   const Picture asleep = shot("fading.png");
   const Picture awake = shot("walls.png");
   ASSERT_EQ(asleep.width, 800);
   ASSERT_EQ(awake.width, 800);
   EXPECT_TRUE(near(asleep.at(WallX, WallY), Backdrop, 0));
   // A faint green wall over the backdrop: it keeps nine tenths of what lies behind and adds a
   // tenth of (0.5, 1, 0.5); the back wall, behind the front one, fails the depth test.
   EXPECT_TRUE(near(awake.at(WallX, WallY), Rgb{22, 44, 40}, 1));
}

TEST_F(GameObjectRenderDisplayTest, BeyondTheLowResolutionDistanceTexturesDrawTheirSmallLevels)
{
   const Picture stripes = shot("stripes.png");
   const Picture lowRes = shot("lowres.png");
   ASSERT_EQ(stripes.width, 800);
   ASSERT_EQ(lowRes.width, 800);
   // Across the face a texel spans nearly three pixels: near, red and blue columns; beyond
   // the distance the 2 x 2 level's even purple. Without the lamp the item draws by its light
   // from the ground alone, a tenth of its texels (see above): red columns at 25, the purple
   // (128, 0, 128) at 13.
   int nearRange = 0, farRange = 0;
   for (const auto& [picture, range] : {std::pair{&stripes, &nearRange}, std::pair{&lowRes, &farRange}})
   {
      int low = 255, high = 0;
      for (int x = ItemX - 20; x <= ItemX + 20; x++)
      {
         low = std::min(low, picture->at(x, ItemY).r);
         high = std::max(high, picture->at(x, ItemY).r);
      }
      *range = high - low;
   }
   EXPECT_GT(nearRange, 20);
   EXPECT_LT(farRange, 3);
   const Rgb purple = lowRes.at(ItemX, ItemY);
   EXPECT_NEAR(purple.r, 13, 2);
   EXPECT_NEAR(purple.b, 13, 2);
}

class EnvironmentMapDisplayTest : public LocalViewTest<EnvironmentMapDisplayTest>
{
public:
   static void SetUpTestSuite() { runScene(EnvironmentScript, sceneFiles(), VELMAR_SHADOW_SHAPE_PROGRAM); }
};

TEST_F(EnvironmentMapDisplayTest, ShapesThatAskForItShowTheSkysMapThroughTheirTexturesAlpha)
{
   const Picture unmapped = shot("unmapped.png");
   const Picture mapped = shot("mapped.png");
   ASSERT_EQ(unmapped.width, 800);
   ASSERT_EQ(mapped.width, 800);
   // The left cube's middle takes the green map where its red is half transparent.
   const Rgb before = unmapped.at(311, 300);
   const Rgb after = mapped.at(311, 300);
   EXPECT_GT(after.g, before.g + 20) << after.r << " " << after.g << " " << after.b;
   EXPECT_LT(after.r, before.r - 20) << before.r << " " << after.r;
   // The right cube's datablock does not ask for it.
   EXPECT_TRUE(near(mapped.at(489, 300), unmapped.at(489, 300), 1));
}
} // namespace
