// The HUD controls and the debug tools without a window: the clock's readings on the virtual
// clock, the health bar's and the crosshair bar's rectangles, the pulse, the name fade, the
// debug view's lines and its errors, and the collision test's variables and queries.
#include "../console/simTestFixture.h"
#include "game/collisionTest.h"
#include "game/debugView.h"
#include "game/game.h"
#include "game/guiClockHud.h"
#include "game/guiCrossHairHud.h"
#include "game/guiHealthBarHud.h"
#include "game/guiShapeNameHud.h"
#include "platform/platform.h"
#include <string>

namespace
{
// Fixture for the windowless tests: controls are created by script, then looked up by name and
// cast to their C++ type, so one test can drive both the console methods and the class's own
// functions.
class HudControlsTest : public SimTest
{
protected:
   void SetUp() override
   {
      SimTest::SetUp();
      // The blue of 30 is read back in DebugViewKeepsSixtyFourLines, where a line without a valid
      // colour must give 30/255.
      run("new GuiControlProfile(GuiDefaultProfile) { fontColor = \"10 20 30 255\"; };");
   }
};

/// Every case of a bar: control size, flip, value, and the expected rectangle.
struct BarCase
{
   const char* name;
   S32 width, height;
   bool flipped;
   // The filled share; the cases also pass values outside 0..1 to check the clamping.
   F32 value;
   // Given as x, y, width, height: RectI(75, 0, 25, 10) is 25 columns starting at column 75.
   RectI expected;
};
} // namespace

TEST_F(HudControlsTest, ClockReadsTheVirtualClock)
{
   run("new GuiClockHud(Clock);");
   EXPECT_EQ(run("Clock.setTime(90); echo(Clock.getTime());"), "90\n");
   // Only advanceTime moves the virtual clock, so readings are exact: 90 s + 1500 ms = 91.5 s, and
   // the shown seconds drop the fraction to 91.
   Platform::advanceTime(1500);
   EXPECT_EQ(run("echo(Clock.getTime());"), "91.5\n");
   GuiClockHud* clock = dynamic_cast<GuiClockHud*>(Sim::findObject("Clock"));
   ASSERT_NE(clock, nullptr);
   EXPECT_EQ(clock->getShownSeconds(), 91);

   EXPECT_EQ(run("Clock.setReverseTime(5); echo(Clock.getReverseTime() SPC Clock.getTimeReversed() SPC Clock.getPaused());"),
             "5 1 0\n");
   // 5 s - 2.7 s leaves 2.3 s, shown as 2.
   Platform::advanceTime(2700);
   EXPECT_EQ(clock->getShownSeconds(), 2);
   EXPECT_EQ(run("Clock.pauseTime(1); echo(Clock.getPaused());"), "1\n");
   Platform::advanceTime(10000);
   EXPECT_EQ(clock->getShownSeconds(), 2);
   // Going on from the paused 2 s plus the 0.3 s the running reading had.
   run("Clock.pauseTime(0);");
   // No time passes between the un-pause and this reading, so 2.3 means that the ten paused
   // seconds were not counted and that the fraction survived the pause.
   EXPECT_EQ(run("echo(Clock.getReverseTime());"), "2.3\n");
   // A second un-pause changes nothing.
   run("Clock.pauseTime(0);");
   EXPECT_EQ(run("echo(Clock.getReverseTime());"), "2.3\n");
}

// The countdown turns into a forward clock at zero and never shows a negative reading, even
// when a long frame carries it past zero.
TEST_F(HudControlsTest, ACountdownFlipsAtZero)
{
   run("new GuiClockHud(Clock); Clock.setReverseTime(5);");
   GuiClockHud* clock = dynamic_cast<GuiClockHud*>(Sim::findObject("Clock"));
   ASSERT_NE(clock, nullptr);
   // One millisecond is left, which shows as 0, and that is enough to turn the clock forward: the
   // flip goes by the shown second, not by the exact time.
   Platform::advanceTime(4999);
   EXPECT_EQ(clock->getShownSeconds(), 0);
   EXPECT_FALSE(clock->isReversed());
   Platform::advanceTime(1001);
   EXPECT_EQ(clock->getShownSeconds(), 1);

   clock->setReverseTime(3);
   // The countdown ran out 4 s ago with no reading in between. Both readings still give 0 rather
   // than 4, because forward counting starts at the reading that finds the countdown over.
   Platform::advanceTime(7000);
   EXPECT_EQ(clock->getShownSeconds(), 0);
   EXPECT_EQ(run("echo(Clock.getTime());"), "0\n");
}

TEST_F(HudControlsTest, ClockMethodsTakeTheirArgumentCounts)
{
   run("new GuiClockHud(Clock); Clock.setTime(7);");
   resetLog();
   // One call with too few arguments and two with too many.
   run("Clock.setTime(); Clock.pauseTime(1, 2); Clock.getTime(3);");
   EXPECT_TRUE(logContains("GuiClockHud::setTime - wrong number of arguments."));
   EXPECT_TRUE(logContains("GuiClockHud::pauseTime - wrong number of arguments."));
   EXPECT_TRUE(logContains("GuiClockHud::getTime - wrong number of arguments."));
   // The refused calls must leave the clock as it was: still 7 s, since no virtual time has
   // passed, and not paused.
   EXPECT_EQ(eval("Clock.getTime() SPC Clock.getPaused()"), "7 0");
}

TEST_F(HudControlsTest, HealthBarGrowsFromItsSide)
{
   // A control wider than it is high fills along x, any other along y. The unflipped bar starts at
   // the left or the bottom, so a quarter of 100 rows begins at y = 100 - 25 = 75. Values are held
   // to 0..1: 1.5 fills the whole bar, and -0.5 on a flipped bar leaves no width at its right
   // edge, x = 100.
   const BarCase cases[] = {
      {"wideFromLeft", 100, 10, false, 0.25f, RectI(0, 0, 25, 10)},
      {"wideFlipped", 100, 10, true, 0.25f, RectI(75, 0, 25, 10)},
      {"tallFromBottom", 10, 100, false, 0.25f, RectI(0, 75, 10, 25)},
      {"tallFlipped", 10, 100, true, 0.25f, RectI(0, 0, 10, 25)},
      {"squareIsTall", 20, 20, false, 0.5f, RectI(0, 10, 20, 10)},
      {"overFullStaysInside", 100, 10, false, 1.5f, RectI(0, 0, 100, 10)},
      {"negativeIsEmpty", 100, 10, true, -0.5f, RectI(100, 0, 0, 10)},
   };
   for (const BarCase& c : cases)
   {
      SCOPED_TRACE(c.name);
      // Every case needs its own control under the same name, so the one from the previous pass is
      // deleted first; on the first pass there is none, hence the isObject check.
      run(std::string("if (isObject(Bar)) Bar.delete(); new GuiHealthBarHud(Bar) { flipped = ") +
          (c.flipped ? "1" : "0") + "; };");
      GuiHealthBarHud* bar = dynamic_cast<GuiHealthBarHud*>(Sim::findObject("Bar"));
      ASSERT_NE(bar, nullptr);
      const RectI rect = bar->getBarRect(RectI(0, 0, c.width, c.height), c.value);
      EXPECT_EQ(rect.point.x, c.expected.point.x);
      EXPECT_EQ(rect.point.y, c.expected.point.y);
      EXPECT_EQ(rect.extent.x, c.expected.extent.x);
      EXPECT_EQ(rect.extent.y, c.expected.extent.y);
   }
}

TEST_F(HudControlsTest, HealthBarPulsesAsATriangleBelowItsThreshold)
{
   // Bar pulses below 0.3, Steady has no rate but an alpha of its own, and Backward has a negative
   // rate.
   run("new GuiHealthBarHud(Bar) { pulseRate = 1000; pulseThreshold = 0.3; };"
       "new GuiHealthBarHud(Steady) { damageFillColor = \"0 1 0 0.4\"; };"
       "new GuiHealthBarHud(Backward) { pulseRate = -1000; };");
   GuiHealthBarHud* bar = dynamic_cast<GuiHealthBarHud*>(Sim::findObject("Bar"));
   GuiHealthBarHud* steady = dynamic_cast<GuiHealthBarHud*>(Sim::findObject("Steady"));
   GuiHealthBarHud* backward = dynamic_cast<GuiHealthBarHud*>(Sim::findObject("Backward"));
   ASSERT_TRUE(bar && steady && backward);
   // One pulse lasts 1000, so 10250 is a quarter of the way through: halfway up the rising side,
   // 0.5. The peak of 1 comes at 10500, and 10750 is halfway down again.
   EXPECT_FLOAT_EQ(bar->getPulseAlpha(0.1f, 10250), 0.5f);
   EXPECT_FLOAT_EQ(bar->getPulseAlpha(0.1f, 10500), 1.0f);
   EXPECT_FLOAT_EQ(bar->getPulseAlpha(0.1f, 10750), 0.5f);
   // A value of 0.5 is above the threshold of 0.3, so the same moment gives the full alpha.
   EXPECT_FLOAT_EQ(bar->getPulseAlpha(0.5f, 10250), 1.0f);
   // Without a rate the alpha stays as set.
   EXPECT_FLOAT_EQ(steady->getPulseAlpha(0.1f, 10250), 0.4f);
   // A negative rate gives no alpha outside 0..1.
   const F32 alpha = backward->getPulseAlpha(0.1f, 10250);
   EXPECT_GE(alpha, 0.0f);
   EXPECT_LE(alpha, 1.0f);
}

TEST_F(HudControlsTest, CrossHairFillIsOnePixelInAndNeverOneWide)
{
   run("new GuiCrossHairHud(Cross);");
   GuiCrossHairHud* cross = dynamic_cast<GuiCrossHairHud*>(Sim::findObject("Cross"));
   ASSERT_NE(cross, nullptr);
   struct Case
   {
      F32 health;
      S32 width;
   };
   // (50 - 1) x health truncated; 1 becomes 2.
   for (const Case& c : {Case{0.02f, 0}, Case{0.03f, 2}, Case{0.05f, 2}, Case{0.5f, 24}, Case{1.0f, 49},
                         Case{1.7f, 49}, Case{-1.0f, 0}})
   {
      // The point is the frame's corner. Traced: 49 x 0.02 = 0.98 gives 0, 49 x 0.03 = 1.47 gives
      // 1 and is widened to 2, and 49 x 0.5 = 24.5 gives 24. Health is held to 0..1, so 1.7 fills
      // 49 and -1 nothing.
      const RectI fill = cross->getFillRect(Point2I(100, 200), c.health);
      EXPECT_EQ(fill.extent.x, c.width) << c.health;
      // For an empty fill only the width matters; its position and height are left open.
      if (c.width > 0)
      {
         EXPECT_EQ(fill.point.x, 101);
         EXPECT_EQ(fill.point.y, 201);
         EXPECT_EQ(fill.extent.y, 3);
      }
   }
}

TEST_F(HudControlsTest, NamesFadeOverTheLastPartOfTheVisibleDistance)
{
   GuiShapeNameHud::View view = {};
   view.visibleDistance = 100.0f;
   view.fadeStart = 10.0f;
   EXPECT_EQ(GuiShapeNameHud::getOpacity(view, 5.0f), 1.0f);
   EXPECT_EQ(GuiShapeNameHud::getOpacity(view, 10.0f), 1.0f);
   // The band runs from 10 to 100, and (55 - 10) / (100 - 10) is half of it, so half the opacity
   // is gone.
   EXPECT_FLOAT_EQ(GuiShapeNameHud::getOpacity(view, 55.0f), 0.5f);
   EXPECT_EQ(GuiShapeNameHud::getOpacity(view, 100.0f), 0.0f);
   // No fade band: a fade start at or beyond the visible distance divides by nothing.
   view.fadeStart = 100.0f;
   EXPECT_EQ(GuiShapeNameHud::getOpacity(view, 100.0f), 1.0f);
   view.fadeStart = 150.0f;
   // Here the band would be -50 wide, and the plain ratio (100 - 150) / (100 - 150) = 1 would hide
   // the name; full opacity is expected instead.
   EXPECT_EQ(GuiShapeNameHud::getOpacity(view, 100.0f), 1.0f);
}

TEST_F(HudControlsTest, DebugViewKeepsSixtyFourLines)
{
   run("new DebugView(Debug) { profile = GuiDefaultProfile; };");
   DebugView* debug = dynamic_cast<DebugView*>(Sim::findObject("Debug"));
   ASSERT_NE(debug, nullptr);
   // Valid lines are 0 to 63. The calls for 64 and -1 must be dropped, not wrapped or clamped onto
   // a neighbouring line; the loop below checks that "none" landed nowhere.
   run("Debug.setText(63, \"last\", \"1 0.5 2\"); Debug.setText(64, \"none\"); Debug.setText(-1, \"none\");"
       "Debug.setText(2, \"two\", \"1 1\");");
   EXPECT_STREQ(debug->getLineText(63), "last");
   const ColorF last = debug->getLineColor(63);
   EXPECT_EQ(last.red, 1.0f);
   EXPECT_EQ(last.green, 0.5f);
   EXPECT_EQ(last.blue, 1.0f); // clamped
   // Two numbers are no colour: the profile's font colour.
   EXPECT_FLOAT_EQ(debug->getLineColor(2).blue, 30.0f / 255.0f);
   for (S32 i = 0; i < DebugView::LineCount; i++)
      EXPECT_STREQ(debug->getLineText(i), i == 2 ? "two" : i == 63 ? "last" : "") << i;

   run("Debug.clearText(2);");
   EXPECT_STREQ(debug->getLineText(2), "");
   EXPECT_STREQ(debug->getLineText(63), "last");
   // A line number out of range clears nothing; in particular it does not count as the call
   // without an argument, which clears every line.
   run("Debug.clearText(64);");
   EXPECT_STREQ(debug->getLineText(63), "last");
   run("Debug.setText(5, \"five\"); Debug.clearText();");
   EXPECT_STREQ(debug->getLineText(5), "");
   EXPECT_STREQ(debug->getLineText(63), "");
}

TEST_F(HudControlsTest, DebugViewCutsTextsOnACharacterBoundary)
{
   run("new DebugView(Debug);");
   DebugView* debug = dynamic_cast<DebugView*>(Sim::findObject("Debug"));
   ASSERT_NE(debug, nullptr);
   // A line holds at most 255 bytes of text; the null colour stands for none given.
   debug->setLineText(0, std::string(300, 'a').c_str(), nullptr);
   EXPECT_EQ(std::string(debug->getLineText(0)), std::string(255, 'a'));
   // 254 bytes, then a two-byte character that would straddle the cut.
   const std::string straddling = std::string(254, 'b') + "\xC3\xA9" + "cc";
   // The character's bytes would be the 255th and 256th. Cutting at 255 would keep only its first
   // byte, which is invalid UTF-8, so the whole character goes and 254 bytes remain.
   debug->setLineText(1, straddling.c_str(), nullptr);
   EXPECT_EQ(std::string(debug->getLineText(1)), std::string(254, 'b'));
}

TEST_F(HudControlsTest, DebugViewLinesAreStoredOrRefused)
{
   run("new DebugView(Debug);");
   DebugView* debug = dynamic_cast<DebugView*>(Sim::findObject("Debug"));
   ASSERT_NE(debug, nullptr);
   resetLog();
   // Each call has exactly one bad argument, so each message can be traced to its cause: a start
   // of two numbers, an end with a letter in it, a colour of two numbers.
   run("Debug.addLine(\"1 2\", \"0 0 0\", \"1 1 1\");"
       "Debug.addLine(\"1 2 3\", \"0 x 0\", \"1 1 1\");"
       "Debug.addLine(\"1 2 3\", \"0 0 0\", \"1 1\");");
   EXPECT_TRUE(logContains("addLine() - invalid start point."));
   EXPECT_TRUE(logContains("addLine() - invalid end point."));
   EXPECT_TRUE(logContains("addLine() - invalid color."));
   EXPECT_EQ(debug->getDebugLines().size(), 0u);

   run("Debug.addLine(\"1 2 3\", \"4 5 6\", \"0.5 0.5 0.5\");");
   ASSERT_EQ(debug->getDebugLines().size(), 1u);
   // This reference points into the stored list, so it must not be used after clearLines below.
   const DebugView::DebugLine& line = debug->getDebugLines()[0];
   EXPECT_EQ(line.end.z, 6.0f);
   // The colour is kept in steps of 1/255: 0.5 x 255 = 127.5 is rounded up to 128. With three
   // numbers given, the alpha is 1.
   EXPECT_EQ(line.color.red, 128.0f / 255.0f);
   EXPECT_EQ(line.color.alpha, 1.0f);
   run("Debug.clearLines();");
   EXPECT_EQ(debug->getDebugLines().size(), 0u);
}

TEST_F(HudControlsTest, CollisionTestVariablesStartOff)
{
   // The settings are shared by all tests in the process, so they are put back to their defaults
   // before the defaults are checked.
   CollisionTest::settings() = CollisionTest::Settings();
   CollisionTest::bindVariables();
   EXPECT_EQ(eval("$Collision::boxSize SPC $Collision::renderAlways"), "2 0");
   EXPECT_EQ(eval("$Collision::testPolytope @ $Collision::testClippedPolyList @ $Collision::testExtrudedPolyList @ "
                  "$Collision::testDepthSortList @ $Collision::depthSort @ $Collision::depthRender"),
             "000000");
}

// The boxes follow the camera and the box size; the depth-sort box keeps its 5 x 20 x 5 extent
// in the camera's orientation.
TEST_F(HudControlsTest, CollisionTestBoxesFollowTheCamera)
{
   CollisionTest::bindVariables();
   // Assigning changes the bound object in place, so the script variables keep pointing at the
   // live settings.
   CollisionTest::settings() = CollisionTest::Settings();
   CollisionTest test;
   MatrixF camera(true);
   camera.setPosition(Point3F(10.0f, 20.0f, 30.0f));
   test.collide(camera);
   // The box size is a half extent: 2 units to each side of the camera at (10, 20, 30).
   EXPECT_EQ(test.getBox().min, Point3F(8.0f, 18.0f, 28.0f));
   EXPECT_EQ(test.getBox().max, Point3F(12.0f, 22.0f, 32.0f));
   EXPECT_EQ(test.getSphereRadius(), 3.0f);

   run("$Collision::boxSize = 4; $Collision::testDepthSortList = 1;");
   // Turned a quarter about z: the long axis of the depth box lies along x.
   MatrixF turned(Point3F(0.0f, 0.0f, 1.5707964f));
   turned.setPosition(Point3F(10.0f, 20.0f, 30.0f));
   test.collide(turned);
   // The query box stays aligned to the world whatever the camera's turn: 10 + 4 = 14 on x.
   EXPECT_EQ(test.getBox().max, Point3F(14.0f, 24.0f, 34.0f));
   // Differences are compared with a tolerance because the float quarter turn leaves tiny
   // remainders in the matrix.
   EXPECT_NEAR(test.getDepthBox().max.x - test.getDepthBox().min.x, 20.0f, 1e-5f);
   EXPECT_NEAR(test.getDepthBox().max.y - test.getDepthBox().min.y, 5.0f, 1e-5f);
   EXPECT_NEAR(test.getDepthBox().max.z - test.getDepthBox().min.z, 5.0f, 1e-5f);

   // The swept test's box holds the box moved 3 units along the view.
   run("$Collision::testDepthSortList = 0; $Collision::testExtrudedPolyList = 1;");
   test.collide(camera);
   // The unturned camera looks along +y, so only the far y side grows: 20 + 4 + 3 = 27, while the
   // near side stays at 20 - 4 = 16.
   EXPECT_EQ(test.getBox().max, Point3F(14.0f, 27.0f, 34.0f));
   EXPECT_EQ(test.getBox().min, Point3F(6.0f, 16.0f, 26.0f));
   EXPECT_EQ(test.getSphereRadius(), 9.0f);
   // Leaves the shared settings at their defaults for whichever test runs next.
   CollisionTest::settings() = CollisionTest::Settings();
}
