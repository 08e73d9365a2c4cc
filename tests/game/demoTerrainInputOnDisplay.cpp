// The demo's terrain editor with real input: the real program on a virtual X server, xdotool
// clicking "Drive", pressing F11, clicking "Raise", holding the button over the ground for half a
// second and pressing Ctrl+Z. The view is captured from the X server. The hold changes the ground
// around the brush, and the undo gives back the picture from before the press, pixel for pixel.
//
// An exact comparison needs a scene that stands still. $timeScale 0 stops simulation time, and
// with it the ticks that move the rain, the lightning, the water and the shapes, but the virtual
// clock goes on with the frames' real time whatever the scale (a paused game's clouds and grass
// keep moving), and the room's lamp and the video screen run on the wall clock. So once the
// terrain view is up the script deletes what animates on those two clocks (the sky's clouds, the
// swaying grass, the sun's flare, the lamp, the video screen) and hides the clock HUD, which
// counts virtual time; it lets the deletions reach the client, then stops the simulation.
// Captures are taken once two in a row agree, so a busy machine's slow frames only make the test
// wait.
#include "demoWindow.h"

#include <algorithm>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>

namespace
{
// Reports where the view shows the ground 12 units in front of the player while simulation time
// runs; at every render of the terrain view, the brush's grid point and the height there when
// they change; "SCENE STILL" once the animated objects are gone and time has stopped.
const char* const StillTerrainScript = R"script(
function reportGround()
{
   if ($timeScale == 0)
      return;
   schedule(50, 0, "reportGround");
   if (!isObject(DemoTerrainEditor) || !DemoTerrainEditor.isVisible())
      return;
   %player = ServerConnection.getControlObject();
   %ground = VectorAdd(%player.getPosition(), VectorScale(%player.getForwardVector(), 12));
   %ground = getWords(%ground, 0, 1) SPC getTerrainHeight(%ground);
   %screen = DemoTerrainEditor.project(%ground);
   if (%screen !$= "0 0 0")
   {
      %screen = mFloor(getWord(%screen, 0) + 0.5) SPC mFloor(getWord(%screen, 1) + 0.5);
      if (%screen !$= $Test::GroundScreen)
         echo("GROUND SCREEN " @ ($Test::GroundScreen = %screen));
   }
}
function stopTime()
{
   $timeScale = 0;
   echo("SCENE STILL");
}
package StillTerrain
{
   function demoTerrainAction(%action, %material)
   {
      Parent::demoTerrainAction(%action, %material);
      if ($Test::Stilled)
         return;
      $Test::Stilled = true;
      %names = "Sky Grass SunFlare RoomLamp HouseScreen";
      for (%i = 0; %i < getWordCount(%names); %i++)
      {
         %object = getWord(%names, %i);
         if (isObject(%object))
            %object.delete();
      }
      DemoClock.setVisible(false);
      schedule(1000, 0, "stopTime");
   }
   function DemoTerrainEditor::onGuiUpdate(%this, %text)
   {
      Parent::onGuiUpdate(%this, %text);
      %brush = %this.getBrushPos();
      %report = %brush SPC demoTerrainHeightAt(getWord(%brush, 0), getWord(%brush, 1));
      if (%report !$= $Test::Brush)
         echo("BRUSH " @ ($Test::Brush = %report));
   }
};
activatePackage(StillTerrain);
reportGround();
)script";

class DemoTerrainInputTest : public DemoWindowTest
{
protected:
   std::string extraScript() const override { return StillTerrainScript; }

   /// The numbers of the log's last line that starts with the prefix.
   std::vector<double> last(const std::string& prefix) const
   {
      const std::string text = log();
      const size_t at = text.rfind(prefix + " ");
      std::vector<double> values;
      if (at == std::string::npos)
         return values;
      std::istringstream words(text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size()));
      for (double value; words >> value;)
         values.push_back(value);
      return values;
   }

   /// Waits up to 30 s for the last "BRUSH" report's height to be the given one.
   bool waitForHeight(double height)
   {
      for (int i = 0; i < 300; i++)
      {
         const std::vector<double> brush = last("BRUSH");
         if (brush.size() == 3u && std::fabs(brush[2] - height) < 1e-3)
            return true;
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      return false;
   }

   /// The window once two captures in a row agree (up to 30 tries); empty when they never did.
   Picture settledCapture()
   {
      Picture previous = capture();
      for (int i = 0; i < 30; i++)
      {
         std::this_thread::sleep_for(std::chrono::milliseconds(200));
         Picture next = capture();
         if (!next.rgb.empty() && next.width == previous.width && next.height == previous.height &&
             next.rgb == previous.rgb)
            return next;
         previous = std::move(next);
      }
      return {};
   }
};

/// Pixels that differ between two pictures of one size in the square of the given half size
/// around (x, y), clipped to the pictures.
int differingPixels(const Picture& a, const Picture& b, int x, int y, int half)
{
   int count = 0;
   for (int row = std::max(0, y - half); row <= std::min(a.height - 1, y + half); row++)
      for (int column = std::max(0, x - half); column <= std::min(a.width - 1, x + half); column++)
         count += a.at(column, row) == b.at(column, row) ? 0 : 1;
   return count;
}

TEST_F(DemoTerrainInputTest, HoldingTheButtonRaisesTheGroundAndCtrlZGivesTheViewBack)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
   xdo("mousemove --window %1 540 490 click 1");
   ASSERT_TRUE(waitForLog({"Player joined as player "})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(1000));
   xdo("key F11");
   ASSERT_TRUE(waitForLog({"World editor open."})) << log();
   // "Raise": the fifth button of the Terrain panel.
   xdo("mousemove --window %1 58 177 click 1");
   ASSERT_TRUE(waitForLog({"Terrain editor: raiseHeight.", "GROUND SCREEN ", "SCENE STILL"})) << log();
   const std::vector<double> ground = last("GROUND SCREEN");
   ASSERT_EQ(ground.size(), 2u);
   const int x = int(ground[0]), y = int(ground[1]);
   xdo("mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y));
   ASSERT_TRUE(waitForLog({"SCENE STILL", "BRUSH "})) << log();
   const std::vector<double> before = last("BRUSH");
   ASSERT_EQ(before.size(), 3u);
   const Picture still = settledCapture();
   ASSERT_FALSE(still.rgb.empty()) << "two captures of the untouched scene never agreed";

   xdo("mousedown 1");
   std::this_thread::sleep_for(std::chrono::milliseconds(500));
   xdo("mouseup 1");
   // Raise steps are one unit: the press and the release each raise the brush's centre.
   ASSERT_TRUE(waitForHeight(before[2] + 2.0)) << log();
   // The view draws the raised ground some frames after the height changed: a busy machine
   // only delays it.
   Picture raised = settledCapture();
   for (int i = 0; i < 40 && !raised.rgb.empty() && raised.width == still.width && raised.height == still.height &&
                   differingPixels(still, raised, x, y, 30) == 0;
        i++)
   {
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
      raised = settledCapture();
   }
   ASSERT_FALSE(raised.rgb.empty());
   ASSERT_EQ(raised.width, still.width);
   ASSERT_EQ(raised.height, still.height);
   EXPECT_GT(differingPixels(still, raised, x, y, 30), 0) << "the ground around the brush looks the same";

   xdo("key ctrl+z");
   ASSERT_TRUE(waitForHeight(before[2])) << log();
   // The brush keeps the heights it read until the mouse moves: a pixel away and back
   // refreshes the status line's height.
   xdo("mousemove --window %1 " + std::to_string(x + 1) + " " + std::to_string(y));
   xdo("mousemove --window %1 " + std::to_string(x) + " " + std::to_string(y));
   const Picture undone = settledCapture();
   ASSERT_FALSE(undone.rgb.empty());
   ASSERT_EQ(undone.width, still.width);
   ASSERT_EQ(undone.height, still.height);
   EXPECT_EQ(differingPixels(still, undone, still.width / 2, still.height / 2, std::max(still.width, still.height)), 0);

   quitWith("F11 Escape");
   EXPECT_EQ(mRun.status, 0);
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}
} // namespace
