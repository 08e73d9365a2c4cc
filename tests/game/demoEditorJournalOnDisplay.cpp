// The demo's world editor in the real program, driven by crafted journals on a virtual X server,
// frames advancing by $timeAdvance: a journal click on "Drive" starts the terrain mission, F11
// opens the editor, a click at the point where the view shows a tree selects it, and a press on
// the gizmo's x strip dragged 40 pixels moves the tree along x by 40 times the editor's
// mouseMoveScale, nothing else.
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
// Where the tree stands whenever it moves, and once the editor has drawn, the pixels at which the
// view shows its box's centre and, while it is the selection, a point 0.6 along the gizmo's x
// axis (the gizmo is a quarter of its distance from the player long).
const char* const TreeReports = R"script(
$timeAdvance = 16;
function reportTree()
{
   schedule(100, 0, "reportTree");
   if (!isObject(Tree4))
      return;
   if (Tree4.position !$= $Test::TreeAt)
   {
      $Test::TreeAt = Tree4.position;
      echo("TREE AT " @ $Test::TreeAt);
   }
   if (!DemoWorldEditor.isAwake() || !isObject(ServerConnection.getControlObject()))
      return;
   %centre = Tree4.getWorldBoxCenter();
   %screen = screenPoint(%centre);
   if (%screen !$= "" && %screen !$= $Test::TreeScreen)
   {
      $Test::TreeScreen = %screen;
      echo("TREE SCREEN " @ %screen);
   }
   if (DemoWorldEditor.getSelectionSize() != 1 || DemoWorldEditor.getSelectedObject(0) != Tree4.getId())
      return;
   %length = VectorDist(%centre, ServerConnection.getControlObject().getPosition()) / 4;
   %strip = screenPoint(VectorAdd(%centre, 0.6 * %length SPC "0 0"));
   if (%strip !$= "" && %strip !$= $Test::StripScreen)
   {
      $Test::StripScreen = %strip;
      echo("GIZMO X " @ %strip @ " SCALE " @ DemoWorldEditor.mouseMoveScale);
   }
}

/// The pixel the view shows the point at; "" before the view has drawn.
function screenPoint(%point)
{
   %screen = DemoWorldEditor.project(%point);
   if (%screen $= "0 0 0")
      return "";
   return mFloor(getWord(%screen, 0) + 0.5) SPC mFloor(getWord(%screen, 1) + 0.5);
}
reportTree();
)script";

class DemoEditorJournalTest : public DemoWindowTest
{
protected:
   std::string extraScript() const override { return std::string(TreeReports) + JournalStepsScript; }

   /// The numbers after the prefix on the last line that starts with it.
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
         if (word != "SCALE")
            values.push_back(std::stod(word));
      return values;
   }

   /// A left click at the pixel: the mouse there, then the button's press and release.
   static JournalWriter click(int x, int y)
   {
      JournalWriter journal;
      journal.mouseTo(x, y).button(0, MakeAction).button(0, BreakAction);
      return journal;
   }
};

TEST_F(DemoEditorJournalTest, AClickSelectsTheTreeAndAGizmoDragMovesItAlongX)
{
   JournalSteps steps(mDir);
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
   ASSERT_TRUE(waitForLog({steps.play(click(540, 490))})) << log();
   ASSERT_TRUE(waitForLog({"Demo mission loaded: terrain", "Player joined as player ", "TREE AT "})) << log();
   const std::vector<double> start = last("TREE AT");
   ASSERT_EQ(start.size(), 3u) << log();
   // The player settles on the ground before the editor opens.
   std::this_thread::sleep_for(std::chrono::milliseconds(1000));
   JournalWriter f11;
   f11.key(KEY_F11, MakeAction).key(KEY_F11, BreakAction);
   ASSERT_TRUE(waitForLog({steps.play(f11), "World editor open.", "TREE SCREEN "})) << log();

   const std::vector<double> tree = last("TREE SCREEN");
   ASSERT_EQ(tree.size(), 2u);
   ASSERT_TRUE(waitForLog({steps.play(click(int(tree[0]), int(tree[1]))), "Editor: selected Tree4 (TSStatic).",
                           "GIZMO X "}))
      << log();

   const std::vector<double> strip = last("GIZMO X");
   ASSERT_EQ(strip.size(), 3u) << log();
   const int x = int(strip[0]), y = int(strip[1]);
   JournalWriter drag;
   drag.mouseTo(x, y).button(0, MakeAction);
   for (int step = 10; step <= 40; step += 10)
      drag.mouseTo(x + step, y);
   drag.button(0, BreakAction);
   ASSERT_TRUE(waitForLog({steps.play(drag), "Editor: moved Tree4 to ", "TREE AT "})) << log();
   const std::vector<double> moved = last("TREE AT");
   ASSERT_EQ(moved.size(), 3u);
   EXPECT_NEAR(std::fabs(moved[0] - start[0]), 40 * strip[2], 1e-3) << log();
   EXPECT_NEAR(moved[1], start[1], 1e-4);
   EXPECT_NEAR(moved[2], start[2], 1e-4);

   JournalWriter quit;
   quit.key(KEY_F11, MakeAction).key(KEY_F11, BreakAction).key(KEY_ESCAPE, MakeAction).key(KEY_ESCAPE, BreakAction);
   steps.play(quit);
   mProgram.join();
   EXPECT_EQ(mRun.status, 0) << mRun.log;
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}
} // namespace
