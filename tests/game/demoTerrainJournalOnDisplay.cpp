// The demo's terrain editor in the real program, driven by crafted journals on a virtual X
// server, frames advancing by $timeAdvance: in the terrain mission's editor window a journal click
// on "Raise" chooses the action, and the button held over the ground raises the brush's centre
// once at the press, once every 30 ms of simulation time while held and once at the release,
// and no more after it; "brushAdjustHeight" dragged upwards lifts the ground and puts the cursor
// back where the press was; a press over the sky changes nothing; F11 from the terrain view
// takes the terrain's undo keys with the window.
#include "demoWindow.h"
#include "journalSteps.h"
#include "platform/event.h"
#include "platform/platformInput.h"

#include <chrono>
#include <cmath>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace
{
// Reports, every 50 ms of simulation time: where the view shows the ground 12 units in front of
// the player, the brush's grid point and the height there with the simulation time; at every
// render the brush's point count and the canvas's cursor when they change; and the simulation
// time of every played step. Raise steps are one unit (adjustHeightVal 30). Step 7 (the poll has
// counted it when it plays it) makes "brushAdjustHeight" current.
const char* const TerrainReports = R"script(
$timeAdvance = 16;
function reportTerrain()
{
   schedule(50, 0, "reportTerrain");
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
   %brush = DemoTerrainEditor.getBrushPos();
   %text = %brush SPC demoTerrainHeightAt(getWord(%brush, 0), getWord(%brush, 1));
   if (%text !$= $Test::Brush)
      echo("BRUSH " @ ($Test::Brush = %text) @ " AT " @ getSimTime());
}
function DemoTerrainEditor::onGuiUpdate(%this, %text)
{
   if (getWord(%text, 0) !$= getWord($Test::TerrainGui, 0))
      echo("TERRAIN GUI " @ %text);
   $Test::TerrainGui = %text;
   if (Canvas.getCursorPos() !$= $Test::Cursor)
      echo("CURSOR " @ ($Test::Cursor = Canvas.getCursorPos()));
}
package TimedSteps
{
   function playJournal(%file, %stop)
   {
      echo("STEP AT " @ getSimTime());
      if ($Test::JournalStep == 8)
         DemoTerrainEditor.setAction(brushAdjustHeight);
      Parent::playJournal(%file, %stop);
   }
};
package TerrainKeysReport
{
   function demoToggleEditor(%down)
   {
      Parent::demoToggleEditor(%down);
      if (%down)
         echo("TERRAIN KEYS " @ ActiveActionMapSet.isMember(DemoTerrainKeys));
   }
};
activatePackage(TimedSteps);
activatePackage(TerrainKeysReport);
reportTerrain();
)script";

class DemoTerrainJournalTest : public DemoWindowTest
{
protected:
   std::string extraScript() const override { return std::string(TerrainReports) + JournalStepsScript; }

   std::vector<double> last(const std::string& prefix) const
   {
      const std::string text = log();
      const size_t at = text.rfind(prefix + " ");
      std::vector<double> values;
      if (at == std::string::npos)
         return values;
      std::istringstream words(text.substr(at + prefix.size(), text.find('\n', at) - at - prefix.size()));
      std::string word;
      while (words >> word)
         if (word != "AT")
            values.push_back(std::stod(word));
      return values;
   }

   static JournalWriter click(int x, int y)
   {
      JournalWriter journal;
      journal.mouseTo(x, y).button(0, MakeAction).button(0, BreakAction);
      return journal;
   }

   /// Drive, F11, then the panel's button at the pixel.
   void openTerrainEditor(JournalSteps& steps, int buttonX, int buttonY, const std::string& chosen)
   {
      ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
      ASSERT_TRUE(waitForLog({steps.play(click(540, 490)), "Player joined as player "})) << log();
      std::this_thread::sleep_for(std::chrono::milliseconds(1000));
      JournalWriter f11;
      f11.key(KEY_F11, MakeAction).key(KEY_F11, BreakAction);
      ASSERT_TRUE(waitForLog({steps.play(f11), "World editor open."})) << log();
      ASSERT_TRUE(waitForLog({steps.play(click(buttonX, buttonY)), chosen, "GROUND SCREEN "})) << log();
   }
};

TEST_F(DemoTerrainJournalTest, HoldingTheButtonRaisesEveryThirtyMillisecondsUntilTheRelease)
{
   JournalSteps steps(mDir);
   // "Raise": the fifth button of the Terrain panel.
   openTerrainEditor(steps, 58, 177, "Terrain editor: raiseHeight.");
   const std::vector<double> ground = last("GROUND SCREEN");
   ASSERT_EQ(ground.size(), 2u);
   JournalWriter hover;
   hover.mouseTo(int(ground[0]), int(ground[1]));
   ASSERT_TRUE(waitForLog({steps.play(hover), "BRUSH "})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   const std::vector<double> before = last("BRUSH");
   ASSERT_EQ(before.size(), 4u);

   JournalWriter press;
   press.button(0, MakeAction);
   const std::string pressed = steps.play(press);
   ASSERT_TRUE(waitForLog({pressed})) << log();
   const std::vector<double> pressedAt = last("STEP AT");
   ASSERT_FALSE(pressedAt.empty());
   // Held until the program's own clock shows raises well past the press: on a busy machine
   // its frames, and so its clock, lag the test's.
   for (int i = 0; i < 200; i++)
   {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::vector<double> held = last("BRUSH");
      if (i >= 3 && held.size() == 4 && held[3] >= pressedAt[0] + 150.0)
         break;
   }
   JournalWriter release;
   release.button(0, BreakAction);
   ASSERT_TRUE(waitForLog({steps.play(release)})) << log();
   const std::vector<double> releasedAt = last("STEP AT");
   ASSERT_FALSE(pressedAt.empty());
   ASSERT_FALSE(releasedAt.empty());
   // Some frames later the height has stopped where the release left it.
   std::this_thread::sleep_for(std::chrono::milliseconds(800));
   const std::vector<double> after = last("BRUSH");
   ASSERT_EQ(after.size(), 4u);
   EXPECT_EQ(after[0], before[0]);
   EXPECT_EQ(after[1], before[1]);
   // One raise at the press, one at the release and one every 30 ms between. Each of the two
   // is handled in the frame of its step or one or two 16 ms frames later on a busy machine,
   // which moves the span the repeats fill by up to 32 ms either way.
   const double span = releasedAt[0] - pressedAt[0];
   EXPECT_GT(std::floor(span / 30.0), 0.0) << log();
   const double raised = after[2] - before[2];
   EXPECT_GE(raised, 2.0 + std::floor((span - 32.0) / 30.0) - 1e-3) << log();
   EXPECT_LE(raised, 2.0 + std::floor((span + 32.0) / 30.0) + 1e-3) << log();
   EXPECT_GE(after[3], releasedAt[0]) << "the last change came with the release or after it";
   EXPECT_LT(after[3], releasedAt[0] + 100.0) << log();
   // The panel stays above the terrain editor's view: "Lower", beside "Raise", takes a click.
   ASSERT_TRUE(waitForLog({steps.play(click(145, 177)), "Terrain editor: lowerHeight."})) << log();
}

// F11 closing the editor window from the terrain view takes the terrain's Ctrl+Z and Ctrl+Y
// away with it; opening it again on that view gives them back, and Ctrl+Z undoes the terrain.
TEST_F(DemoTerrainJournalTest, ClosingTheWindowFromTheTerrainViewTakesItsUndoKeysAway)
{
   JournalSteps steps(mDir);
   openTerrainEditor(steps, 58, 177, "Terrain editor: raiseHeight.");
   EXPECT_TRUE(waitForLog({"TERRAIN KEYS 0"})) << "the keys are pushed only with the terrain view";
   const std::vector<double> ground = last("GROUND SCREEN");
   ASSERT_EQ(ground.size(), 2u);
   JournalWriter hover;
   hover.mouseTo(int(ground[0]), int(ground[1]));
   ASSERT_TRUE(waitForLog({steps.play(hover), "BRUSH "})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   const std::vector<double> before = last("BRUSH");
   ASSERT_EQ(before.size(), 4u);
   JournalWriter stroke;
   stroke.button(0, MakeAction).button(0, BreakAction);
   ASSERT_TRUE(waitForLog({steps.play(stroke)})) << log();
   // The raised height shows at the script's next report; a busy machine only delays it.
   bool raised = false;
   for (int i = 0; i < 100 && !raised; i++)
   {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::vector<double> now = last("BRUSH");
      raised = now.size() == 4u && now[2] > before[2];
   }
   ASSERT_TRUE(raised) << log();

   JournalWriter f11;
   f11.key(KEY_F11, MakeAction).key(KEY_F11, BreakAction);
   ASSERT_TRUE(waitForLog({steps.play(f11), "World editor closed.", "TERRAIN KEYS 0"})) << log();
   ASSERT_TRUE(waitForLog({steps.play(f11), "World editor open.", "TERRAIN KEYS 1"})) << log();
   JournalWriter undo;
   undo.key(KEY_Z, MakeAction, LCtrlModifier).key(KEY_Z, BreakAction, LCtrlModifier);
   steps.play(undo);
   bool undone = false;
   for (int i = 0; i < 100 && !undone; i++)
   {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const std::vector<double> now = last("BRUSH");
      undone = now.size() == 4u && now[2] == before[2];
   }
   EXPECT_TRUE(undone) << log();
}

TEST_F(DemoTerrainJournalTest, ADragLiftsTheGroundAndPutsTheCursorBackAndTheSkyDoesNothing)
{
   JournalSteps steps(mDir);
   openTerrainEditor(steps, 58, 177, "Terrain editor: raiseHeight.");
   const std::vector<double> ground = last("GROUND SCREEN");
   ASSERT_EQ(ground.size(), 2u);
   const int x = int(ground[0]), y = int(ground[1]);
   JournalWriter hover;
   hover.mouseTo(x, y);
   ASSERT_TRUE(waitForLog({steps.play(hover), "BRUSH "})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   const std::vector<double> before = last("BRUSH");
   ASSERT_EQ(before.size(), 4u);

   // A press and release over the sky: nothing changes, the brush is empty there.
   ASSERT_TRUE(waitForLog({steps.play(click(x, 30)), "TERRAIN GUI 0 "})) << log();
   JournalWriter back;
   back.mouseTo(x, y);
   ASSERT_TRUE(waitForLog({steps.play(back), "TERRAIN GUI 9 "})) << log();
   EXPECT_EQ(last("BRUSH")[2], before[2]) << log();

   // Step 7 makes "brushAdjustHeight" current: dragged 40 pixels up in steps of 10, held while
   // the 30 ms repeat carries the drag to the ground, and released.
   JournalWriter drag;
   drag.button(0, MakeAction);
   for (int step = 10; step <= 40; step += 10)
      drag.mouseTo(x, y - step);
   ASSERT_TRUE(waitForLog({steps.play(drag), "CURSOR " + std::to_string(x) + " " + std::to_string(y - 40)})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   JournalWriter release;
   release.button(0, BreakAction);
   ASSERT_TRUE(waitForLog({steps.play(release), "CURSOR " + std::to_string(x) + " " + std::to_string(y)})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(300));
   const std::vector<double> lifted = last("BRUSH");
   ASSERT_EQ(lifted.size(), 4u);
   EXPECT_EQ(lifted[0], before[0]);
   EXPECT_EQ(lifted[1], before[1]);
   EXPECT_GT(lifted[2], before[2] + 1.0) << log();
   const std::vector<double> cursor = last("CURSOR");
   ASSERT_EQ(cursor.size(), 2u) << log();
   EXPECT_EQ(cursor[0], x) << log();
   EXPECT_EQ(cursor[1], y) << log();
}
} // namespace
