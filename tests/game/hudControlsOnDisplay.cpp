// The HUD controls over the game view, as the program draws them. A mod hosts its own game over a
// local connection: the control object is a shapeless static shape whose datablock gives it the
// player type, its eye at (0, 0, 4) looking along +y (a 90 degree view of 800 x 600), and a
// named cube ("Target", z 3..5) stands ten units ahead. Over the view: clocks beside text
// controls of the same profile, three health bars, a crosshair whose damage bar sits 100 pixels
// below the view's centre, and the shape-name HUD. The server damages the player and the cube,
// then moves the cube behind the camera and beyond the visible distance; the mod takes a
// screenshot after each step ($timeAdvance: every frame one 32 ms tick).
#include "programRun.h"
#include "../windowCapture.h"

#include <gtest/gtest.h>

namespace
{
const char* const HudScript = R"script(
$timeAdvance = 32;
$pref::timeManagerProcessInterval = 32;
$pref::Net::PacketRateToClient = 32;

function onStart()
{
   if (!createCanvas("Velmar"))
   {
      echo("HUD no canvas");
      quit();
      return;
   }
   new GuiControlProfile(BackdropProfile) { opaque = true; fillColor = "10 20 30 255"; };
   new GuiControlProfile(ClearProfile) { modal = false; };
   new GuiControlProfile(CrossProfile) { modal = false; borderColor = "10 20 30 255"; };
   new GuiControlProfile(HudProfile) { modal = false; fontType = "DejaVu Sans"; fontSize = 14;
      fontColor = "255 255 255 255"; justify = "center"; };
   new GuiControl(Screen) { profile = BackdropProfile; extent = "800 600";
      new GameTSCtrl(View) { profile = ClearProfile; extent = "800 600";
         new GuiClockHud(Clock) { profile = HudProfile; position = "20 20"; extent = "100 24";
            fillColor = "1 0 0 1"; frameColor = "0 0 1 1"; textColor = "1 1 1 1"; };
         new GuiClockHud(BareClock) { profile = HudProfile; position = "20 60"; extent = "100 24";
            showFill = false; showFrame = false; textColor = "1 1 1 1"; };
         new GuiTextCtrl(BareText) { profile = HudProfile; position = "140 60"; extent = "100 24"; text = "00:01:30"; };
         new GuiClockHud(LongClock) { profile = HudProfile; position = "260 60"; extent = "100 24";
            showFill = false; showFrame = false; textColor = "1 1 1 1"; };
         new GuiTextCtrl(LongText) { profile = HudProfile; position = "380 60"; extent = "100 24"; text = "01:01:40"; };
         new GuiClockHud(CountClock) { profile = HudProfile; position = "500 60"; extent = "100 24";
            showFill = false; showFrame = false; textColor = "1 1 1 1"; };
         new GuiTextCtrl(CountText) { profile = HudProfile; position = "620 60"; extent = "100 24"; text = "00:00:00"; };
         new GuiHealthBarHud(WideBar) { profile = ClearProfile; position = "20 100"; extent = "100 10";
            fillColor = "0 0 0 1"; damageFillColor = "0 1 0 1"; showFrame = false; };
         new GuiHealthBarHud(FlippedBar) { profile = ClearProfile; position = "20 120"; extent = "100 10";
            fillColor = "0 0 0 1"; damageFillColor = "0 1 0 1"; showFrame = false; flipped = true; };
         new GuiHealthBarHud(TallBar) { profile = ClearProfile; position = "140 100"; extent = "10 100";
            fillColor = "0 0 0 1"; damageFillColor = "0 1 0 1"; showFrame = false; };
         new GuiCrossHairHud(Cross) { profile = CrossProfile; extent = "800 600";
            damageOffset = "0 100"; damageFrameColor = "1 0 1 1"; damageFillColor = "0 1 0 1"; };
         new GuiShapeNameHud(Names) { profile = HudProfile; extent = "800 600"; showFill = false;
            showFrame = false; textColor = "1 1 0 1"; verticalOffset = 1; };
      };
   };
   Canvas.setContent(Screen);
   Canvas.hideCursor();
   datablock StaticShapeData(EyeData) { category = "Test"; dynamicType = $TypeMasks::PlayerObjectType; maxDamage = 1; };
   datablock StaticShapeData(CubeData) { shapeFile = "QMV/data/cube.dts"; maxDamage = 1; };
   new GameConnection(ServerConnection);
   %error = ServerConnection.connectLocal();
   if (%error !$= "")
   {
      echo("HUD no connection: " @ %error);
      quit();
   }
   schedule(30000, 0, "giveUp");
}

function giveUp()
{
   echo("HUD timed out");
   quit();
}

function GameConnection::onConnect(%client, %name)
{
   $Host = %client;
   new StaticShape(Target) { dataBlock = CubeData; position = "0 10 3"; };
   Target.setShapeName("Target");
   // 62/63 of the damage after the wire's six bits: a health of 0.016.
   Target.setDamageLevel(0.985);
   %client.eye = new StaticShape(Eye) { dataBlock = EyeData; position = "0 0 4"; };
   Eye.setDamageLevel(0.75);
   %client.setControlObject(Eye);
   %client.setFirstPerson(true);
   %client.transmitDataBlocks(0);
}

function GameConnection::onDataBlocksDone(%client, %sequence)
{
   %client.activateGhosting();
   afterGhost("ServerConnection.getControlObject() && ServerConnection.isFirstPerson() && %ghost.getDamageLevel() > 0.9",
              320, "shootFirst");
}

// A step waits until the client's ghost of the cube shows the change (%ghost in the condition
// stands for it), then a fixed virtual time.
function afterGhost(%condition, %delay, %next)
{
   %ghost = $Host.getGhostID(Target) == -1 ? 0 : ServerConnection.resolveGhostID($Host.getGhostID(Target));
   if (!isObject(%ghost) || !eval("return " @ strreplace(%condition, "%ghost", %ghost) @ ";"))
   {
      schedule(32, 0, "afterGhost", %condition, %delay, %next);
      return;
   }
   schedule(%delay, 0, %next);
}

function shootFirst()
{
   Clock.setTime(90);
   BareClock.setTime(90);
   LongClock.setTime(3700);
   CountClock.setReverseTime(5);
   screenShot("first.png", "PNG");
   echo("HUD player damage " @ ServerConnection.getControlObject().getDamageLevel());
   // 61/63: a health of 0.032.
   Target.setDamageLevel(0.97);
   afterGhost("%ghost.getDamageLevel() < 0.98", 320, "shootSecond");
}

function shootSecond()
{
   screenShot("second.png", "PNG");
   Target.setTransform("0 -10 3 1 0 0 0");
   afterGhost("getWord(%ghost.getPosition(), 1) < 0", 320, "shootBehind");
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
   echo("HUD done");
   quit();
}
)script";

std::string readBytes(const std::string& path)
{
   std::ifstream in(path, std::ios::binary);
   return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The picture of a PNG the program wrote, through ImageMagick; empty when unreadable.
Picture readPng(const std::string& dir, const std::string& name)
{
   const std::string ppm = dir + "/" + name + ".ppm";
   const std::string command = "convert '" + dir + "/" + name + "' '" + ppm + "' > /dev/null 2>&1";
   if (std::system(command.c_str()) != 0)
      return {};
   return readPpm(ppm);
}

bool same(const Rgb& a, const Rgb& b)
{
   return a.r == b.r && a.g == b.g && a.b == b.b;
}

::testing::AssertionResult is(const Rgb& actual, const Rgb& expected)
{
   if (same(actual, expected))
      return ::testing::AssertionSuccess();
   return ::testing::AssertionFailure() << "(" << actual.r << ", " << actual.g << ", " << actual.b << ") is not ("
                                        << expected.r << ", " << expected.g << ", " << expected.b << ")";
}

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

class HudControlsDisplayTest : public ::testing::Test
{
protected:
   static void SetUpTestSuite()
   {
      sRun = new ProgramRun(runProgram(
         {{"QMV/main.cs", HudScript},
          {"QMV/data/cube.dts", readBytes(std::string(VELMAR_SHAPES_DIR) + "/cube.dts")},
          {"QMV/data/base.cube.png", readBytes(std::string(VELMAR_SHAPE_TEXTURES) + "/red.png")}},
         {}, "", "", "env FONTCONFIG_FILE='" VELMAR_GUI_TEST_DATA "/fonts.conf' timeout 60"));
   }

   static void TearDownTestSuite()
   {
      std::system(("rm -rf '" + sRun->dir + "'").c_str());
      delete sRun;
   }

   void SetUp() override
   {
      ASSERT_EQ(sRun->status, 0) << sRun->log;
      ASSERT_TRUE(containsInOrder(sRun->log, {"HUD player damage", "HUD done"})) << sRun->log;
   }

   static Picture shot(const std::string& name)
   {
      Picture picture = readPng(sRun->dir, name);
      EXPECT_EQ(picture.width, 800) << name;
      EXPECT_EQ(picture.height, 600) << name;
      return picture;
   }

   /// Whether two same-sized regions of pictures hold the same pixels.
   static ::testing::AssertionResult sameRegion(const Picture& picture, int ax, int ay, int bx, int by, int w, int h)
   {
      for (int y = 0; y < h; y++)
         for (int x = 0; x < w; x++)
            if (!same(picture.at(ax + x, ay + y), picture.at(bx + x, by + y)))
               return ::testing::AssertionFailure() << "differs at (" << x << ", " << y << ")";
      return ::testing::AssertionSuccess();
   }

   static inline ProgramRun* sRun = nullptr;
};

TEST_F(HudControlsDisplayTest, TheClockIsFilledFramedAndReadsLikeAText)
{
   const Picture first = shot("first.png");
   ASSERT_EQ(first.width, 800);
   // The 1-pixel blue frame around the red fill.
   EXPECT_TRUE(is(first.at(20, 20), Blue));
   EXPECT_TRUE(is(first.at(119, 43), Blue));
   EXPECT_TRUE(is(first.at(21, 21), Red));
   EXPECT_TRUE(is(first.at(118, 42), Red));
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
   const Picture first = shot("first.png");
   ASSERT_EQ(first.width, 800);
   // 75% damage: 25 of 100 columns, from the left or (flipped) from column 75.
   for (int x = 0; x < 100; x++)
   {
      EXPECT_TRUE(is(first.at(20 + x, 105), x < 25 ? Green : Black)) << x;
      EXPECT_TRUE(is(first.at(20 + x, 125), x >= 75 ? Green : Black)) << x;
   }
   // A tall bar: 25 rows from the bottom.
   for (int y = 0; y < 100; y++)
      EXPECT_TRUE(is(first.at(145, 100 + y), y >= 75 ? Green : Black)) << y;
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
      EXPECT_TRUE(is(picture->at(375, 400), Magenta));
      EXPECT_TRUE(is(picture->at(424, 403), Magenta));
      EXPECT_TRUE(is(picture->at(400, 400), Magenta));
   }
   EXPECT_TRUE(is(first.at(376, 401), Backdrop));
   EXPECT_TRUE(is(first.at(377, 402), Backdrop));
   EXPECT_TRUE(is(second.at(376, 401), Green));
   EXPECT_TRUE(is(second.at(377, 402), Green));
   EXPECT_TRUE(is(second.at(378, 402), Backdrop));
   // Without a target under it (the cube moved away) no bar at all.
   const Picture behind = shot("behind.png");
   ASSERT_EQ(behind.width, 800);
   EXPECT_TRUE(is(behind.at(375, 400), Backdrop));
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
