// The speedometer over the game view, as the program draws it. A mod hosts its own game over a
// local connection: the control object is a flying vehicle that never integrates its motion,
// so that the speed an impulse gives it stays. The speedometer, 100 x 100 at the top left of a
// panel at the screen's origin, has a plain blue dial; the mod shoots it at rest, at 50 and at
// 150 (past the top speed of 100), with the panel moved to (200, 100) and to (10, 10), and with
// a camera in control. The test build wakes the editor stand-in so that the camera is ghosted
// ($timeAdvance: every frame one 32 ms tick).
#include "../localView.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <cmath>

namespace
{
const char* const SpeedometerScript = R"script(
function onStart()
{
   if (!openTickedView())
      return;
   new GuiControl(Panel) { profile = ClearProfile; extent = "400 300";
      new GuiSpeedometerHud(Speedometer) { profile = ClearProfile; extent = "100 100"; bitmap = "QMV/data/dial.png"; };
   };
   View.add(Panel);
   datablock FlyingVehicleData(Jet) { shapeFile = "QMV/data/jet.dts"; mass = 100; drag = 0; integration = 0; };
   datablock CameraData(Observer) { category = "Test"; };
   connectView(30000);
}

function GameConnection::onConnect(%client, %name)
{
   new FlyingVehicle(Car) { dataBlock = Jet; position = "0 0 100"; };
   new Camera(Watcher) { dataBlock = Observer; position = "0 0 200"; };
   watchThrough(%client, Car);
   %client.setFirstPerson(true);
}

function waitForGhosts()
{
   afterGhost(Car, "ServerConnection.getControlObject() == %ghost", 320, "shootRest");
}

function shootRest()
{
   echo("VIEW ghosts arrived");
   screenShot("rest.png", "PNG");
   // Mass 100: 50 units per second.
   Car.applyImpulse(Car.getPosition(), "0 5000 0");
   afterGhost(Car, "VectorLen(%ghost.getVelocity()) > 49", 320, "shootHalf");
}

function shootHalf()
{
   screenShot("half.png", "PNG");
   Car.applyImpulse(Car.getPosition(), "0 10000 0");
   afterGhost(Car, "VectorLen(%ghost.getVelocity()) > 149", 320, "shootFast");
}

function shootFast()
{
   echo("SPEED ghost " @ ghostOf(Car).getVelocity());
   screenShot("fast.png", "PNG");
   Panel.setPosition(200, 100);
   schedule(96, 0, "shootMoved");
}

function shootMoved()
{
   screenShot("moved.png", "PNG");
   Panel.setPosition(10, 10);
   schedule(96, 0, "shootNudged");
}

function shootNudged()
{
   screenShot("nudged.png", "PNG");
   Panel.setPosition(0, 0);
   testSetEditorActive(true);
   $Host.setControlObject(Watcher);
   afterGhost(Watcher, "ServerConnection.getControlObject() == %ghost", 320, "shootCamera");
}

function shootCamera()
{
   echo("SPEED control " @ ServerConnection.getControlObject().getClassName());
   screenShot("camera.png", "PNG");
   echo("VIEW done");
   quit();
}
)script";

const Rgb Blue = {0, 0, 255};

bool isRed(const Rgb& c)
{
   return c.r > 200 && c.g < 60 && c.b < 60;
}

/// Whether a red pixel's centre lies within 1 px of the point along both axes.
::testing::AssertionResult redNear(const Picture& picture, float x, float y)
{
   for (int py = int(std::floor(y - 1.5f)); py <= int(std::ceil(y + 0.5f)); py++)
      for (int px = int(std::floor(x - 1.5f)); px <= int(std::ceil(x + 0.5f)); px++)
         if (std::fabs(float(px) + 0.5f - x) <= 1.0f && std::fabs(float(py) + 0.5f - y) <= 1.0f &&
             isRed(picture.at(px, py)))
            return ::testing::AssertionSuccess();
   int minX = picture.width, minY = picture.height, maxX = -1, maxY = -1;
   for (int py = 0; py < picture.height; py++)
      for (int px = 0; px < picture.width; px++)
         if (isRed(picture.at(px, py)))
         {
            minX = std::min(minX, px);
            maxX = std::max(maxX, px);
            minY = std::min(minY, py);
            maxY = std::max(maxY, py);
         }
   return ::testing::AssertionFailure() << "no red within 1 px of (" << x << ", " << y << "); red lies in (" << minX
                                        << ", " << minY << ") .. (" << maxX << ", " << maxY << ")";
}

/// Whether the region holds any red pixel.
bool anyRed(const Picture& picture, int x0, int y0, int x1, int y1)
{
   for (int y = y0; y < y1; y++)
      for (int x = x0; x < x1; x++)
         if (isRed(picture.at(x, y)))
            return true;
   return false;
}

class SpeedometerDisplayTest : public LocalViewTest<SpeedometerDisplayTest>
{
public:
   static void SetUpTestSuite()
   {
      runScene(SpeedometerScript,
               {{"QMV/data/jet.dts", readBytes(std::string(VELMAR_SHAPES_DIR) + "/jet.dts")},
                {"QMV/data/dial.png", readBytes(VELMAR_TEST_DATA "/textures/dial.png")}},
               VELMAR_SHADOW_SHAPE_PROGRAM);
   }
};

// The needle's tip, 10 px from the pivot at (50, 50), turned clockwise on the screen from the
// +x axis by 200 degrees at rest, 100 at half the top speed and 0 at the top speed and beyond.
struct NeedleCase
{
   const char* shot;
   float tipX, tipY;
   float insideX, insideY; // halfway along the needle, inside its outline
};

TEST_F(SpeedometerDisplayTest, TheNeedleTurnsWithTheSpeedOverTheDial)
{
   const NeedleCase cases[] = {
      {"rest.png", 40.603f, 53.420f, 45.302f, 51.710f},
      {"half.png", 48.264f, 40.152f, 49.132f, 45.076f},
      {"fast.png", 60.0f, 50.0f, 55.0f, 50.0f},
   };
   for (const NeedleCase& c : cases)
   {
      const Picture picture = shot(c.shot);
      ASSERT_EQ(picture.width, 800) << c.shot;
      EXPECT_TRUE(redNear(picture, c.tipX, c.tipY)) << c.shot;
      // The needle is an outline: its inside, its pivot and the point opposite its tip show the dial.
      EXPECT_TRUE(near(picture.at(int(c.insideX), int(c.insideY)), Blue, 0)) << c.shot;
      EXPECT_TRUE(near(picture.at(50, 50), Blue, 0)) << c.shot;
      EXPECT_TRUE(near(picture.at(int(100.0f - c.tipX), int(100.0f - c.tipY)), Blue, 0)) << c.shot;
      // The dial covers its 100 x 100 and no more.
      EXPECT_TRUE(near(picture.at(2, 2), Blue, 0)) << c.shot;
      EXPECT_TRUE(near(picture.at(97, 97), Blue, 0)) << c.shot;
      EXPECT_FALSE(near(picture.at(102, 50), Blue, 0)) << c.shot;
   }
   EXPECT_TRUE(containsInOrder(sRun->log, {"SPEED ghost 0 150 0"})) << sRun->log;
}

// The needle goes by the control's position in the panel, (0, 0), so it stays about the
// screen's (50, 50) while the dial moves with the panel. The control draws only inside its own
// rectangle: with the panel at (200, 100) the needle falls outside and is not seen at all; with
// the panel at (10, 10) it shows at its old place, not 10 px down and right with the dial.
TEST_F(SpeedometerDisplayTest, TheDialFollowsTheParentAndTheNeedleStays)
{
   const Picture moved = shot("moved.png");
   ASSERT_EQ(moved.width, 800);
   EXPECT_TRUE(near(moved.at(202, 102), Blue, 0));
   EXPECT_TRUE(near(moved.at(297, 197), Blue, 0));
   EXPECT_FALSE(near(moved.at(50, 50), Blue, 0));
   EXPECT_FALSE(anyRed(moved, 0, 0, 800, 600));

   const Picture nudged = shot("nudged.png");
   ASSERT_EQ(nudged.width, 800);
   EXPECT_TRUE(near(nudged.at(12, 12), Blue, 0));
   EXPECT_TRUE(near(nudged.at(107, 107), Blue, 0));
   EXPECT_FALSE(near(nudged.at(7, 7), Blue, 0));
   // At the top speed: the tip at (60, 50), and nothing where a needle about the dial's own
   // middle (60, 60) would lie.
   EXPECT_TRUE(redNear(nudged, 60.0f, 50.0f));
   EXPECT_FALSE(anyRed(nudged, 54, 56, 72, 65));
}

TEST_F(SpeedometerDisplayTest, WithACameraInControlNothingIsDrawn)
{
   EXPECT_TRUE(containsInOrder(sRun->log, {"SPEED control Camera"})) << sRun->log;
   const Picture camera = shot("camera.png");
   ASSERT_EQ(camera.width, 800);
   EXPECT_FALSE(anyRed(camera, 0, 0, 100, 100));
   for (int y = 0; y < 100; y += 7)
      for (int x = 0; x < 100; x += 7)
         EXPECT_FALSE(near(camera.at(x, y), Blue, 0)) << x << ", " << y;
}
} // namespace
