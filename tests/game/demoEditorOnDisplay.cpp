// The demo's world editor in the real program, driven by real input on a virtual X server: in
// the terrain mission's local game F11 opens the editor, a click on a tree selects it, a drag
// of the gizmo's x axis moves it along x, Ctrl+Z puts it back, another drag and Ctrl+S save the
// mission, and the program started again with -mission finds the tree where it was dragged.
#include "demoWindow.h"

#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace
{
// Where the tree stands whenever it moves, and once the editor has drawn, where on the screen
// its box's centre and a point 0.6 along the gizmo's x axis lie (the gizmo is a quarter of its
// distance from the player long in an 800-pixel view).
const char* const TreeReports = R"script(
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
      echo("GIZMO X " @ %strip);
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

class DemoEditorDisplayTest : public DemoWindowTest
{
protected:
   std::string extraScript() const override { return TreeReports; }

   /// The numbers of the last line that starts with the prefix.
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

   /// Starts a local game on the terrain mission with "Drive" and waits for the player.
   void drive()
   {
      ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
      xdo("mousemove --window %1 540 490 click 1");
      ASSERT_TRUE(waitForLog({"Demo mission loaded: terrain", "Player joined as player "})) << log();
   }

   /// Presses on the gizmo's x strip and drags it the pixels to the right in steps of 10.
   void dragStrip(int pixels)
   {
      const std::vector<double> strip = last("GIZMO X");
      ASSERT_EQ(strip.size(), 2u) << log();
      const int x = int(strip[0]), y = int(strip[1]);
      std::ostringstream words;
      words << "mousemove --window %1 " << x << " " << y << " sleep 0.3 mousedown 1";
      for (int step = 10; step <= pixels; step += 10)
         words << " mousemove --window %1 " << x + step << " " << y << " sleep 0.05";
      words << " sleep 0.3 mouseup 1";
      xdo(words.str());
   }
};

TEST_F(DemoEditorDisplayTest, ATreeDraggedAlongXIsUndoneDraggedAgainSavedAndFoundAfterARestart)
{
   drive();
   ASSERT_TRUE(waitForLog({"TREE AT "})) << log();
   const std::vector<double> start = last("TREE AT");
   ASSERT_EQ(start.size(), 3u) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(1000));
   xdo("key F11");
   ASSERT_TRUE(waitForLog({"World editor open.", "TREE SCREEN "})) << log();
   const std::vector<double> tree = last("TREE SCREEN");
   std::ostringstream click;
   click << "mousemove --window %1 " << int(tree[0]) << " " << int(tree[1]) << " sleep 0.3 click 1";
   xdo(click.str());
   ASSERT_TRUE(waitForLog({"Editor: selected Tree4 (TSStatic).", "GIZMO X "})) << log();

   // The first drag moves the tree along x only; undo puts it back.
   dragStrip(40);
   ASSERT_TRUE(waitForLog({"Editor: selected Tree4", "Editor: moved Tree4 to "})) << log();
   const std::vector<double> moved = last("TREE AT");
   ASSERT_EQ(moved.size(), 3u);
   EXPECT_GT(moved[0], start[0] + 1.0) << log();
   EXPECT_NEAR(moved[1], start[1], 1e-4);
   EXPECT_NEAR(moved[2], start[2], 1e-4);
   xdo("key ctrl+z");
   char back[64];
   std::snprintf(back, sizeof back, "TREE AT %g %g %g\r\n", start[0], start[1], start[2]);
   ASSERT_TRUE(waitForLog({"Editor: moved Tree4 to ", back})) << log();

   // Dragged again, further, and saved.
   dragStrip(60);
   ASSERT_TRUE(waitForLog({"Editor: moved Tree4 to ", back, "Editor: moved Tree4 to "})) << log();
   const std::vector<double> dragged = last("TREE AT");
   ASSERT_EQ(dragged.size(), 3u);
   EXPECT_GT(dragged[0], moved[0]) << log();
   EXPECT_NEAR(dragged[1], start[1], 1e-4);
   xdo("key ctrl+s");
   ASSERT_TRUE(waitForLog({"Mission saved to QMV/missions/edited.mis."})) << log();
   xdo("key F11");
   ASSERT_TRUE(waitForLog({"World editor closed."})) << log();
   quitWith("Escape");
   EXPECT_EQ(mRun.status, 0) << mRun.log;
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;

   // The program again in the same directory, on the saved mission: the tree stands where it
   // was dragged from the moment the mission is there.
   std::remove((mDir + "/console.log").c_str());
   mProgram = std::thread([this] {
      mRun = runProgram(demoMod::files(extraScript()), {"-mission", "QMV/missions/edited.mis"}, "", mDir, "timeout 60");
   });
   drive();
   ASSERT_TRUE(waitForLog({"TREE AT "})) << log();
   const std::vector<double> found = demoMod::reading(log(), "TREE", "AT");
   ASSERT_EQ(found.size(), 3u) << log();
   for (int i = 0; i < 3; i++)
      EXPECT_NEAR(found[i], dragged[i], 1e-3) << i;
   quitWith("Escape");
   EXPECT_EQ(mRun.status, 0) << mRun.log;
}
} // namespace
