// The HUD controls over the game view, as the program draws them. A mod hosts its own game over a
// local connection: the control object is a player of the writer's player shape standing on a
// crate out of sight below it, its eye at (0, 0, 4) looking along +y (a 90 degree view of
// 800 x 600), and a named cube ("Target", z 3..5) stands ten units ahead. Over the view: clocks beside text
// controls of the same profile, three health bars, a crosshair whose damage bar sits 100 pixels
// below the view's centre, and the shape-name HUD. The server damages the player and the cube,
// then moves the cube behind the camera and beyond the visible distance; the mod takes a
// screenshot after each step ($timeAdvance: every frame one 32 ms tick).
#include "../localView.h"

#include <gtest/gtest.h>

namespace
{
const char* const HudScript = R"script(
function onStart()
{
   if (!openTickedView())
      return;
   new GuiControlProfile(CrossProfile) { modal = false; borderColor = "10 20 30 255"; };
   new GuiControlProfile(HudProfile) { modal = false; fontType = "DejaVu Sans"; fontSize = 14;
      fontColor = "255 255 255 255"; justify = "center"; };
   View.add(new GuiClockHud(Clock) { profile = HudProfile; position = "20 20"; extent = "100 24";
      fillColor = "1 0 0 1"; frameColor = "0 0 1 1"; textColor = "1 1 1 1"; });
   View.add(new GuiClockHud(BareClock) { profile = HudProfile; position = "20 60"; extent = "100 24";
      showFill = false; showFrame = false; textColor = "1 1 1 1"; });
   View.add(new GuiTextCtrl(BareText) { profile = HudProfile; position = "140 60"; extent = "100 24"; text = "00:01:30"; });
   View.add(new GuiClockHud(LongClock) { profile = HudProfile; position = "260 60"; extent = "100 24";
      showFill = false; showFrame = false; textColor = "1 1 1 1"; });
   View.add(new GuiTextCtrl(LongText) { profile = HudProfile; position = "380 60"; extent = "100 24"; text = "01:01:40"; });
   View.add(new GuiClockHud(CountClock) { profile = HudProfile; position = "500 60"; extent = "100 24";
      showFill = false; showFrame = false; textColor = "1 1 1 1"; });
   View.add(new GuiTextCtrl(CountText) { profile = HudProfile; position = "620 60"; extent = "100 24"; text = "00:00:00"; });
   View.add(new GuiHealthBarHud(WideBar) { profile = ClearProfile; position = "20 100"; extent = "100 10";
      fillColor = "0 0 0 1"; damageFillColor = "0 1 0 1"; showFrame = false; });
   View.add(new GuiHealthBarHud(FlippedBar) { profile = ClearProfile; position = "20 120"; extent = "100 10";
      fillColor = "0 0 0 1"; damageFillColor = "0 1 0 1"; showFrame = false; flipped = true; });
   View.add(new GuiHealthBarHud(TallBar) { profile = ClearProfile; position = "140 100"; extent = "10 100";
      fillColor = "0 0 0 1"; damageFillColor = "0 1 0 1"; showFrame = false; });
   View.add(new GuiCrossHairHud(Cross) { profile = CrossProfile; extent = "800 600";
      damageOffset = "0 100"; damageFrameColor = "1 0 1 1"; damageFillColor = "0 1 0 1"; });
   View.add(new GuiShapeNameHud(Names) { profile = HudProfile; extent = "800 600"; showFill = false;
      showFrame = false; textColor = "1 1 0 1"; verticalOffset = 1; });
   // The player's eye node stands 0.1 ahead of its feet and 2.1 above them.
   datablock PlayerData(EyeData) { shapeFile = "QMV/data/player.dts"; maxDamage = 1; renderFirstPerson = false; };
   datablock StaticShapeData(PedestalData) { shapeFile = "QMV/data/crate.dts"; };
   datablock StaticShapeData(CubeData) { shapeFile = "QMV/data/cube.dts"; maxDamage = 1; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   new StaticShape(Target) { dataBlock = CubeData; position = "0 10 3"; };
   Target.setShapeName("Target");
   // 62/63 of the damage after the wire's six bits: a health of 0.016.
   Target.setDamageLevel(0.985);
   new StaticShape(Pedestal) { dataBlock = PedestalData; position = "0 -0.1 1.4"; };
   new Player(Eye) { dataBlock = EyeData; position = "0 -0.1 1.9"; };
   Eye.setDamageLevel(0.75);
   watchThrough(%client, Eye);
   %client.setFirstPerson(true);
}

function waitForGhosts()
{
   afterGhost(Target, "ServerConnection.getControlObject() && ServerConnection.isFirstPerson() && " @
              "%ghost.getDamageLevel() > 0.9", 320, "shootFirst");
}

function shootFirst()
{
   echo("VIEW ghosts arrived");
   Clock.setTime(90);
   BareClock.setTime(90);
   LongClock.setTime(3700);
   CountClock.setReverseTime(5);
   screenShot("first.png", "PNG");
   echo("HUD control " @ ServerConnection.getControlObject().getClassName() SPC
        ServerConnection.getControlObject().getEyePoint());
   // 61/63: a health of 0.032.
   Target.setDamageLevel(0.97);
   afterGhost(Target, "%ghost.getDamageLevel() < 0.98", 320, "shootSecond");
}

function shootSecond()
{
   screenShot("second.png", "PNG");
   Target.setTransform("0 -10 3 1 0 0 0");
   afterGhost(Target, "getWord(%ghost.getPosition(), 1) < 0", 320, "shootBehind");
}

function shootBehind()
{
   screenShot("behind.png", "PNG");
   // So far away the ghost may leave the client's scope altogether: a fixed wait.
   Target.setTransform("0 600 3 1 0 0 0");
   schedule(640, 0, "shootFar");
}

function shootFar()
{
   screenShot("far.png", "PNG");
   waitForCountdown();
}

// The clock reads the virtual clock, which follows the frames' real time: the shot waits until
// the countdown set at the first shot has turned into a forward clock.
function waitForCountdown()
{
   if (CountClock.getTimeReversed() || CountClock.getTime() >= 0.5)
   {
      schedule(32, 0, "waitForCountdown");
      return;
   }
   screenShot("countdown.png", "PNG");
   echo("HUD countdown " @ CountClock.getTime() SPC CountClock.getTimeReversed());
   echo("VIEW done");
   quit();
}
)script";

const Rgb Backdrop = {10, 20, 30};
const Rgb Red = {255, 0, 0};
const Rgb Blue = {0, 0, 255};
const Rgb Green = {0, 255, 0};
const Rgb Black = {0, 0, 0};
const Rgb Magenta = {255, 0, 255};

/// Where the name's yellow ink lies in a region; empty (minX > maxX) when there is none.
struct Ink
{
   int minX = 1 << 20, maxX = -1, minY = 1 << 20, maxY = -1;
   bool found() const { return maxX >= 0; }
};
Ink yellowInk(const Picture& picture, int x0, int y0, int x1, int y1)
{
   Ink ink;
   for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
      {
         const Rgb c = picture.at(x, y);
         if (c.r > 128 && c.g > 128 && c.b < 100)
         {
            ink.minX = std::min(ink.minX, x);
            ink.maxX = std::max(ink.maxX, x);
            ink.minY = std::min(ink.minY, y);
            ink.maxY = std::max(ink.maxY, y);
         }
      }
   return ink;
}

class HudControlsDisplayTest : public LocalViewTest<HudControlsDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      // The program inherits the pinned fonts.
      setenv("FONTCONFIG_FILE", VELMAR_GUI_TEST_DATA "/fonts.conf", 1);
      runScene(HudScript,
               {{"QMV/data/cube.dts", readBytes(std::string(VELMAR_SHAPES_DIR) + "/cube.dts")},
                {"QMV/data/base.cube.png", readBytes(std::string(VELMAR_SHAPE_TEXTURES) + "/red.png")},
               {"QMV/data/player.dts", readBytes(std::string(VELMAR_SHAPES_DIR) + "/player.dts")},
               {"QMV/data/crate.dts", readBytes(std::string(VELMAR_SHAPES_DIR) + "/crate.dts")}},
               VELMAR_BINARY_DIR "/velmar");
   }

protected:
   /// Whether two same-sized regions of pictures hold the same pixels.
   static ::testing::AssertionResult sameRegion(const Picture& picture, int ax, int ay, int bx, int by, int w, int h)
   {
      for (int y = 0; y < h; y++)
         for (int x = 0; x < w; x++)
            if (!near(picture.at(ax + x, ay + y), picture.at(bx + x, by + y), 0))
               return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
      return ::testing::AssertionSuccess();
   }
};

TEST_F(HudControlsDisplayTest, TheClockIsFilledFramedAndReadsLikeAText)
{
   const Picture first = shot("first.png");
   ASSERT_EQ(first.width, 800);
   // The 1-pixel blue frame around the red fill.
   EXPECT_TRUE(near(first.at(20, 20), Blue, 0));
   EXPECT_TRUE(near(first.at(119, 43), Blue, 0));
   EXPECT_TRUE(near(first.at(21, 21), Red, 0));
   EXPECT_TRUE(near(first.at(118, 42), Red, 0));
   // The text, centred as a text control of the same profile centres it, shows 00:01:30 and 01:01:40.
   EXPECT_TRUE(sameRegion(first, 20, 60, 140, 60, 100, 24));
   EXPECT_TRUE(sameRegion(first, 260, 60, 380, 60, 100, 24));
   EXPECT_FALSE(sameRegion(first, 20, 60, 260, 60, 100, 24));
}

TEST_F(HudControlsDisplayTest, ACountdownEndsAtZeroAndCountsOn)
{
   const Picture countdown = shot("countdown.png");
   ASSERT_EQ(countdown.width, 800);
   EXPECT_TRUE(sameRegion(countdown, 500, 60, 620, 60, 100, 24));
   EXPECT_TRUE(containsInOrder(sRun->log, {"HUD countdown 0."})) << sRun->log;
}

TEST_F(HudControlsDisplayTest, TheHealthBarFillsItsShareFromItsSide)
{
   // The bar reads the damage of the player the client controls.
   EXPECT_TRUE(containsInOrder(sRun->log, {"HUD control Player "})) << sRun->log;
   const Picture first = shot("first.png");
   ASSERT_EQ(first.width, 800);
   // 75% damage: 25 of 100 columns, from the left or (flipped) from column 75.
   for (int x = 0; x < 100; x++)
   {
      EXPECT_TRUE(near(first.at(20 + x, 105), x < 25 ? Green : Black, 0)) << x;
      EXPECT_TRUE(near(first.at(20 + x, 125), x >= 75 ? Green : Black, 0)) << x;
   }
   // A tall bar: 25 rows from the bottom.
   for (int y = 0; y < 100; y++)
      EXPECT_TRUE(near(first.at(145, 100 + y), y >= 75 ? Green : Black, 0)) << y;
}

TEST_F(HudControlsDisplayTest, TheCrossHairShowsTheNamedShapesHealth)
{
   // The frame of 50 x 4 at (375, 400); at a health of 0.016 nothing inside it, at 0.032 two columns.
   const Picture first = shot("first.png");
   const Picture second = shot("second.png");
   ASSERT_EQ(first.width, 800);
   ASSERT_EQ(second.width, 800);
   for (const Picture* picture : {&first, &second})
   {
      EXPECT_TRUE(near(picture->at(375, 400), Magenta, 0));
      EXPECT_TRUE(near(picture->at(424, 403), Magenta, 0));
      EXPECT_TRUE(near(picture->at(400, 400), Magenta, 0));
   }
   EXPECT_TRUE(near(first.at(376, 401), Backdrop, 0));
   EXPECT_TRUE(near(first.at(377, 402), Backdrop, 0));
   EXPECT_TRUE(near(second.at(376, 401), Green, 0));
   EXPECT_TRUE(near(second.at(377, 402), Green, 0));
   EXPECT_TRUE(near(second.at(378, 402), Backdrop, 0));
   // Without a target under it (the cube moved away) no bar at all.
   const Picture behind = shot("behind.png");
   ASSERT_EQ(behind.width, 800);
   EXPECT_TRUE(near(behind.at(375, 400), Backdrop, 0));
}

TEST_F(HudControlsDisplayTest, TheNameStandsOverTheShapeWhileItIsSeen)
{
   const Picture first = shot("first.png");
   ASSERT_EQ(first.width, 800);
   const Ink ink = yellowInk(first, 300, 200, 500, 320);
   ASSERT_TRUE(ink.found());
   // Its bottom centre at the view's centre (the cube's top raised by the offset to eye height).
   EXPECT_NEAR((ink.minX + ink.maxX) / 2.0, 400.0, 1.0);
   EXPECT_LE(ink.maxY, 300);
   EXPECT_GE(ink.minY, 280);
   // Behind the camera or beyond the visible distance: no name anywhere.
   for (const char* name : {"behind.png", "far.png"})
   {
      const Picture picture = shot(name);
      ASSERT_EQ(picture.width, 800);
      EXPECT_FALSE(yellowInk(picture, 0, 0, 800, 600).found()) << name;
   }
}
} // namespace
