// Billboard and model effects as the game draws them. The program hosts its own game over a
// local connection: a shapeless static shape at (0, 0, 4) is the control object, its eye looking
// along +y with a 90 degree view. The server starts effectrons whose billboards and models the
// client makes: a red one-unit quad five units ahead (then, with the eye turned 30 degrees about
// z, five units ahead along the turned view), a green additive quad in front of a larger grey
// one, and the rune model (untextured) five units ahead drawn whole and then with alphaMult 0.5.
// A screenshot follows each step in virtual time ($timeAdvance: every frame one 32 ms tick).
#include "../localView.h"

#include <algorithm>
#include <gtest/gtest.h>

namespace
{
const char* const BillboardScript = R"script(
function onStart()
{
   if (!openTickedView())
      return;
   datablock StaticShapeData(EyeData) { category = "Test"; };
   datablock zphBillboardData(RedCard) { color = "1 0 0 1"; dimensions = "1 1"; };
   datablock zphBillboardData(GreyCard) { color = "0.5 0.5 0.5 1"; dimensions = "3 3"; };
   datablock zphBillboardData(GlowCard) { color = "0 0.25 0 1"; dimensions = "1 1"; blendStyle = "ADDITIVE"; };
   datablock zphEffectWrapperData(RedWrap) { effect = RedCard; constraint = "spot"; };
   datablock zphEffectWrapperData(GreyWrap) { effect = GreyCard; constraint = "spot"; };
   datablock zphEffectWrapperData(GlowWrap) { effect = GlowCard; constraint = "spot"; };
   datablock zphEffectronData(RedFx) { duration = -1; addEffect = RedWrap; };
   datablock zphEffectronData(GreyFx) { duration = -1; addEffect = GreyWrap; };
   datablock zphEffectronData(GlowFx) { duration = -1; addEffect = GlowWrap; };
   datablock zphModelData(SolidRune) { shapeFile = "QMV/art/rune.dts"; };
   datablock zphModelData(HalfRune) { shapeFile = "QMV/art/rune.dts"; alphaMult = 0.5; };
   datablock zphEffectWrapperData(SolidWrap) { effect = SolidRune; constraint = "spot"; };
   datablock zphEffectWrapperData(HalfWrap) { effect = HalfRune; constraint = "spot"; };
   datablock zphEffectronData(SolidFx) { duration = -1; addEffect = SolidWrap; };
   datablock zphEffectronData(HalfFx) { duration = -1; addEffect = HalfWrap; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   new Sun(Sun) { azimuth = 0; elevation = 90; color = "0 0 0 1"; ambient = "0.5 0.5 0.5 1"; };
   $Eye = new StaticShape() { dataBlock = EyeData; position = "0 0 4"; };
   watchThrough(%client, $Eye);
}

function waitForGhosts()
{
   if ($Host.getGhostID($Eye) == -1 || !ServerConnection.getControlObject())
   {
      schedule(32, 0, "waitForGhosts");
      return;
   }
   echo("VIEW ghosts arrived");
   $Fx = startEffectron(RedFx, "0 5 4", "spot");
   afterGhost($Fx, "1", 640, "shootAhead");
}

function shootAhead()
{
   screenShot("ahead.png", "PNG");
   $Fx.delete();
   $Eye.setTransform("0 0 4 0 0 1 0.5235988");
   afterGhost($Eye, "mAbs(getWord(%ghost.getTransform(), 6) - 0.5235988) < 0.001", 320, "startTurned");
}

function startTurned()
{
   // Along the turned view: +y turned 30 degrees about z, as the engine's transforms turn it.
   %ahead = MatrixMulVector("0 0 0 0 0 1 0.5235988", "0 5 0");
   $Fx = startEffectron(RedFx, VectorAdd("0 0 4", %ahead) SPC "0 0 1 0.5235988", "spot");
   afterGhost($Fx, "1", 640, "shootTurned");
}

function shootTurned()
{
   screenShot("turned.png", "PNG");
   $Fx.delete();
   $Eye.setTransform("0 0 4 0 0 1 0");
   afterGhost($Eye, "mAbs(getWord(%ghost.getTransform(), 6)) < 0.001", 320, "startGlow");
}

function startGlow()
{
   $Grey = startEffectron(GreyFx, "0 6 4", "spot");
   $Fx = startEffectron(GlowFx, "0 5 4", "spot");
   afterGhost($Fx, "1", 640, "shootGlow");
}

function shootGlow()
{
   screenShot("glow.png", "PNG");
   $Grey.delete();
   $Fx.delete();
   $Fx = startEffectron(SolidFx, "0 5 4", "spot");
   afterGhost($Fx, "1", 640, "shootSolid");
}

function shootSolid()
{
   screenShot("solid.png", "PNG");
   $Fx.delete();
   $Fx = startEffectron(HalfFx, "0 5 4", "spot");
   afterGhost($Fx, "1", 640, "shootHalf");
}

function shootHalf()
{
   screenShot("half.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

const Rgb Backdrop = {10, 20, 30};
const Rgb Red = {255, 0, 0};

class BillboardDisplayTest : public LocalViewTest<BillboardDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      runScene(BillboardScript, {{"QMV/art/rune.dts", readBytes(std::string(VELMAR_SHAPES_DIR) + "/rune.dts")}},
               VELMAR_BINARY_DIR "/velmar");
   }

   /// The number of pixels of the colour (within 8 a channel).
   static int countOf(const Picture& picture, const Rgb& colour)
   {
      int count = 0;
      for (int y = 0; y < picture.height; y++)
         for (int x = 0; x < picture.width; x++)
            if (near(picture.at(x, y), colour, 8))
               count++;
      return count;
   }
};

TEST_F(BillboardDisplayTest, ARedQuadAheadFillsTheCentreAndKeepsItsSizeWhenTheEyeTurns)
{
   const Picture ahead = shot("ahead.png");
   ASSERT_EQ(ahead.width, 800);
   EXPECT_TRUE(near(ahead.at(400, 300), Red, 8));
   EXPECT_TRUE(near(ahead.at(400, 200), Backdrop, 0)) << "one unit at five units spans 80 pixels";
   const int area = countOf(ahead, Red);
   // One unit at five units in a 90 degree view 800 wide: about 80 pixels a side.
   EXPECT_NEAR(area, 80 * 80, 80 * 80 / 6);
   const Picture turned = shot("turned.png");
   ASSERT_EQ(turned.width, 800);
   EXPECT_TRUE(near(turned.at(400, 300), Red, 8));
   // A quad that did not face the eye would show cos 30 of its width.
   EXPECT_NEAR(countOf(turned, Red), area, area / 20);
}

TEST_F(BillboardDisplayTest, AnAdditiveQuadBrightensTheGreyBehindIt)
{
   const Picture glow = shot("glow.png");
   ASSERT_EQ(glow.width, 800);
   // The grey quad (three units at six) spans 200 pixels; the green one (one unit at five) 80.
   const Rgb grey = glow.at(400, 300 - 70);
   const Rgb lit = glow.at(400, 300);
   EXPECT_GT(grey.r, 100) << "the grey quad is there";
   EXPECT_TRUE(near(Rgb{lit.r, 0, lit.b}, Rgb{grey.r, 0, grey.b}, 2)) << "red and blue unchanged";
   EXPECT_GT(lit.g, grey.g + 40) << "green added over the grey";
}
// The model drawn with alphaMult 0.5 covers the very pixels it covers whole, each between the
// backdrop and its whole colour.
TEST_F(BillboardDisplayTest, AHalfAlphaModelBlendsItsWholeSilhouette)
{
   const Picture solid = shot("solid.png");
   const Picture half = shot("half.png");
   ASSERT_EQ(solid.width, 800);
   ASSERT_EQ(half.width, 800);
   const auto between = [](int value, int a, int b) { return value >= std::min(a, b) - 2 && value <= std::max(a, b) + 2; };
   int covered = 0, differing = 0, blended = 0;
   for (int y = 0; y < 600; y++)
      for (int x = 0; x < 800; x++)
      {
         const Rgb whole = solid.at(x, y), part = half.at(x, y);
         const bool inSolid = !near(whole, Backdrop, 2);
         covered += inSolid;
         differing += inSolid != !near(part, Backdrop, 2);
         blended += inSolid && between(part.r, Backdrop.r, whole.r) && between(part.g, Backdrop.g, whole.g) &&
                    between(part.b, Backdrop.b, whole.b) && !near(part, whole, 4);
      }
   ASSERT_GT(covered, 400) << "the model is in view";
   EXPECT_LT(differing, covered / 50) << "the same silhouette";
   EXPECT_GT(blended, covered * 9 / 10) << "blended over the backdrop";
}
} // namespace
