// The lights' flares and the replicated scenery as the program draws them. The program hosts its
// own game over a local connection on the terrain tests' flat ground (its top at z 0); a camera
// at (0, 0, 2) is the control object, its 90 degree view looking along +y, so that a point
// straight ahead at distance d shows at the middle (400, 300) and a world unit there spans
// 400 / d pixels. The flares are plain white squares of ImageMagick's. Steps in virtual time
// ($timeAdvance: every frame one 32 ms tick), each with a screenshot:
//    flares    two animated lights 20 ahead, one 6 above the other, both additive with a
//              constant half-width of 2 (40 pixels), the upper one shown in first person only,
//              beside a third drawn with a blend mode the client's datablock got after its
//              last reset;
//    thirdPerson  the view in third person: the upper flare has faded out;
//    sun       a sun flare at azimuth 0 and elevation 0 with a size factor of 0.25;
//    sunOver   its elevation 120, drawn at azimuth 180 and elevation 60, the camera turned there;
//    empty     the bare ground; foliage: green billboards ahead and one half-transparent red one,
//              40 wide, that lies in two leaves of its tree; hidden: the same foliage hidden;
//    static / copy   a boulder as a static shape, then as a shape replicator's one copy.
// A foliage replicator with a pulse period of 0 and a sun flare with a colour period of 0 set as
// a field draw throughout: the run reaching its end is their watchdog.
#include "../localView.h"
#include "demoModFiles.h"

#include <gtest/gtest.h>
#include <algorithm>

namespace
{
const char* const FxScript = R"script(
function onStart()
{
   if (!openTickedView())
      return;
   datablock CameraData(Eye) { category = "Test"; };
   datablock fxLightData(SquareLight) { FlareOn = true; FlareBitmap = "QMV/data/flareWhite.png";
      ConstantSizeOn = true; ConstantSize = 2; BlendMode = 2; FadeTime = 0.001; };
   datablock fxLightData(FirstPersonLight : SquareLight) { FlareTP = false; };
   datablock fxLightData(LateBlendLight : SquareLight) { BlendMode = 2; };
   connectView(60000);
}

function GameConnection::onConnect(%client, %name)
{
   new TerrainBlock(Ground) { terrainFile = "QMV/data/flat.ter"; };
   new fxLight(Lower) { dataBlock = SquareLight; position = "0 20 2"; };
   new fxLight(Upper) { dataBlock = FirstPersonLight; position = "0 20 8"; };
   new fxLight(Late) { dataBlock = LateBlendLight; position = "-8 20 2"; };
   // The watchdogs: a pulse of period 0, a colour period of 0 as a field; out of the view.
   new fxFoliageReplicator(Pulse) { position = "0 -60 0"; FoliageFile = "QMV/data/solidGreen.png";
      FoliageCount = 20; OuterRadiusX = 8; OuterRadiusY = 8; CullResolution = 8; LightOn = true; LightTime = 0; };
   new fxSunLight(Stuck) { LockToRealSun = false; SunElevation = -60; AnimColour = true; ColourTime = 0; };
   new Camera(Watcher) { dataBlock = Eye; position = "0 0 2"; };
   watchThrough(%client, Watcher);
   %client.setFirstPerson(true);
}

function waitForGhosts()
{
   afterGhost(Watcher, "ServerConnection.getControlObject() == %ghost && isObject(ghostOf(Ground)) && " @
              "isObject(ghostOf(Lower)) && isObject(ghostOf(Upper)) && isObject(ghostOf(Late)) && " @
              "isObject(ghostOf(Pulse)) && isObject(ghostOf(Stuck))", 32, "arrived");
}

function arrived()
{
   echo("VIEW ghosts arrived");
   StartFoliageReplication();
   // After the ghost's last reset, its datablock on the client says 5.
   ghostOf(Late).getDataBlock().BlendMode = 5;
   schedule(320, 0, "shootFlares");
}

function shootFlares()
{
   screenShot("flares.png", "PNG");
   $Host.setFirstPerson(false);
   schedule(640, 0, "shootThirdPerson");
}

function shootThirdPerson()
{
   screenShot("thirdPerson.png", "PNG");
   $Host.setFirstPerson(true);
   Lower.delete();
   Upper.delete();
   Late.delete();
   new fxSunLight(Sun) { LockToRealSun = false; SunAzimuth = 0; SunElevation = 0; FlareSize = 0.25;
      LocalFlareBitmap = "QMV/data/flareWhite.png"; RemoteFlareBitmap = "QMV/data/flareWhite.png"; };
   afterGhost(Sun, "true", 320, "shootSun");
}

function shootSun()
{
   screenShot("sun.png", "PNG");
   Sun.setSunElevation(120);
   // Looking at azimuth 180, elevation 60: forward (0, -0.5, 0.866).
   Watcher.setTransform("0 0 2 -1 0 0 2.0943951");
   afterGhost(Watcher, "getWord(%ghost.getForwardVector(), 2) > 0.8", 640, "shootSunOver");
}

function shootSunOver()
{
   screenShot("sunOver.png", "PNG");
   Sun.delete();
   Watcher.setTransform("0 0 2 1 0 0 0");
   afterGhost(Watcher, "getWord(%ghost.getForwardVector(), 1) > 0.99", 640, "shootEmpty");
}

function shootEmpty()
{
   screenShot("empty.png", "PNG");
   new fxFoliageReplicator(Tufts) { position = "0 15 0"; FoliageFile = "QMV/data/solidGreen.png"; Seed = 5;
      FoliageCount = 60; OuterRadiusX = 8; OuterRadiusY = 8; CullResolution = 8; MinHeight = 0.5; MaxHeight = 1.5; };
   new fxFoliageReplicator(Wide) { position = "0 40 0"; FoliageFile = "QMV/data/halfRed.png"; Seed = 9;
      FoliageCount = 1; OuterRadiusX = 8; OuterRadiusY = 8; CullResolution = 8; FixSizeToMax = true;
      FixAspectRatio = false; MaxWidth = 40; MaxHeight = 12; AlphaCutoff = 0; };
   afterGhost(Wide, "isObject(ghostOf(Tufts))", 32, "growFoliage");
}

function growFoliage()
{
   StartFoliageReplication();
   echo("VIEW wide leaves" SPC ghostOf(Wide).getId());
   schedule(320, 0, "shootFoliage");
}

function shootFoliage()
{
   screenShot("foliage.png", "PNG");
   Tufts.delete();
   Wide.delete();
   new fxFoliageReplicator(Hidden) { position = "0 15 0"; FoliageFile = "QMV/data/solidGreen.png"; Seed = 5;
      FoliageCount = 60; OuterRadiusX = 8; OuterRadiusY = 8; CullResolution = 8; HideFoliage = true; };
   afterGhost(Hidden, "true", 32, "growHidden");
}

function growHidden()
{
   StartFoliageReplication();
   schedule(320, 0, "shootHidden");
}

function shootHidden()
{
   screenShot("hidden.png", "PNG");
   Hidden.delete();
   new TSStatic(Rock) { shapeName = "QMV/data/rock.dts"; position = "0 10 0"; };
   afterGhost(Rock, "true", 320, "shootStatic");
}

function shootStatic()
{
   screenShot("static.png", "PNG");
   Rock.delete();
   new fxShapeReplicator(Rocks) { ShapeFile = "QMV/data/rock.dts"; position = "0 10 0"; IsPattern = true;
      Rows = 1; Columns = 1; OuterRadiusX = 0; OuterRadiusY = 0; Interactions = false; };
   afterGhost(Rocks, "true", 32, "growCopy");
}

function growCopy()
{
   StartClientReplication();
   schedule(320, 0, "shootCopy");
}

function shootCopy()
{
   screenShot("copy.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

class FxSceneryDisplayTest : public LocalViewTest<FxSceneryDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      std::map<std::string, std::string> files = demoMod::files();
      files.erase("QMV/main.cs");
      files["QMV/data/flat.ter"] = readBytes(VELMAR_BINARY_DIR "/tests/terrain/fixtures/flat.ter");
      for (const char* texture : {"flareWhite.png", "solidGreen.png", "halfRed.png"})
         files[std::string("QMV/data/") + texture] = readBytes(std::string(VELMAR_TEST_DATA "/textures/") + texture);
      runScene(FxScript, files, VELMAR_BINARY_DIR "/velmar");
   }

   /// The white square about a point of a picture: how far white runs left, right, up and down.
   struct Extent
   {
      int left = 0, right = 0, up = 0, down = 0;
   };
   static Extent whiteAround(const Picture& picture, int x, int y)
   {
      const auto white = [&](int px, int py) {
         return px >= 0 && py >= 0 && px < picture.width && py < picture.height &&
                near(picture.at(px, py), Rgb{255, 255, 255}, 8);
      };
      Extent extent;
      while (white(x - extent.left - 1, y))
         extent.left++;
      while (white(x + extent.right + 1, y))
         extent.right++;
      while (white(x, y - extent.up - 1))
         extent.up++;
      while (white(x, y + extent.down + 1))
         extent.down++;
      return extent;
   }

   static int count(const Picture& picture, const Rgb& colour, int tolerance)
   {
      int found = 0;
      for (int y = 0; y < picture.height; y++)
         for (int x = 0; x < picture.width; x++)
            found += near(picture.at(x, y), colour, tolerance) ? 1 : 0;
      return found;
   }
};

/// A square of half-width half (pixels) about the middle: white runs that far each way, give or
/// take a pixel of the rasteriser's edge.
void expectSquare(const FxSceneryDisplayTest::Extent& extent, int half)
{
   for (const int run : {extent.left, extent.right, extent.up, extent.down})
   {
      EXPECT_GE(run, half - 2);
      EXPECT_LE(run, half + 1);
   }
}

TEST_F(FxSceneryDisplayTest, AConstantSizeFlareCoversTwoUnitsEachWayAtItsLight)
{
   const Picture flares = shot("flares.png");
   ASSERT_GT(flares.width, 0);
   // 2 units at 20 ahead: 40 pixels each way of the middle.
   ASSERT_TRUE(near(flares.at(400, 300), Rgb{255, 255, 255}, 8)) << "no flare at the light";
   expectSquare(whiteAround(flares, 400, 300), 40);
   // The upper light, 6 units higher: 120 pixels above.
   EXPECT_TRUE(near(flares.at(400, 180), Rgb{255, 255, 255}, 8));
   // The light drawn with an unknown blend mode draws additively, 8 units left: 160 pixels.
   EXPECT_TRUE(near(flares.at(240, 300), Rgb{255, 255, 255}, 8));
   EXPECT_TRUE(containsInOrder(sRun->log, {"VIEW ghosts arrived", "fxLight: Invalid Blend Mode Selected!"}))
      << sRun->log;
}

TEST_F(FxSceneryDisplayTest, AFirstPersonFlareFadesOutInThirdPerson)
{
   const Picture third = shot("thirdPerson.png");
   ASSERT_GT(third.width, 0);
   // The camera itself does not move in third person; the upper flare is gone, the lower stays.
   EXPECT_TRUE(near(third.at(400, 300), Rgb{255, 255, 255}, 8));
   EXPECT_FALSE(near(third.at(400, 180), Rgb{255, 255, 255}, 40));
}

TEST_F(FxSceneryDisplayTest, TheSunsFlareIsCentredWhereItsAnglesPointAndSizedByThePixelScale)
{
   // distance / pixel scale x 0.5 x 0.25 at the flare's own distance: 400 x 0.125 / 1.25 = 40.
   const Picture sun = shot("sun.png");
   ASSERT_GT(sun.width, 0);
   ASSERT_TRUE(near(sun.at(400, 300), Rgb{255, 255, 255}, 8)) << "no flare ahead";
   expectSquare(whiteAround(sun, 400, 300), 40);
   // Past the zenith: elevation 120 is drawn at azimuth 180 and elevation 60.
   const Picture over = shot("sunOver.png");
   ASSERT_GT(over.width, 0);
   ASSERT_TRUE(near(over.at(400, 300), Rgb{255, 255, 255}, 8)) << "no flare over the top";
   expectSquare(whiteAround(over, 400, 300), 40);
}

TEST_F(FxSceneryDisplayTest, FoliageIsDrawnOnceAndHiddenFoliageLeavesTheSceneAsItWas)
{
   const Picture empty = shot("empty.png"), foliage = shot("foliage.png"), hidden = shot("hidden.png");
   ASSERT_GT(empty.width, 0);
   ASSERT_GT(foliage.width, 0);
   ASSERT_GT(hidden.width, 0);
   EXPECT_EQ(count(empty, Rgb{0, 255, 0}, 10), 0);
   EXPECT_GT(count(foliage, Rgb{0, 255, 0}, 10), 2000);
   // The wide billboard over the backdrop above the horizon: half red over (10, 20, 30) once,
   // not three quarters as a billboard drawn twice would be.
   const Rgb once{int(255 * 0.498 + 10 * 0.502 + 0.5), int(20 * 0.502 + 0.5), int(30 * 0.502 + 0.5)};
   EXPECT_GT(count(foliage, once, 4), 1000);
   EXPECT_EQ(count(foliage, Rgb{int(255 * 0.75 + 10 * 0.25), 5, 8}, 10), 0);
   EXPECT_EQ(hidden.rgb, empty.rgb);
}

TEST_F(FxSceneryDisplayTest, AReplicatedCopyDrawsAsAStaticShapeOfItsShape)
{
   const Picture plain = shot("static.png"), copy = shot("copy.png");
   ASSERT_GT(plain.width, 0);
   ASSERT_GT(copy.width, 0);
   // The boulder fills part of the view; the copy draws it alike.
   int differing = 0, boulder = 0;
   const Picture empty = shot("empty.png");
   for (int y = 0; y < plain.height; y++)
      for (int x = 0; x < plain.width; x++)
      {
         boulder += near(plain.at(x, y), empty.at(x, y), 2) ? 0 : 1;
         differing += near(plain.at(x, y), copy.at(x, y), 2) ? 0 : 1;
      }
   EXPECT_GT(boulder, 1000);
   EXPECT_LT(differing, 20);
}
} // namespace
