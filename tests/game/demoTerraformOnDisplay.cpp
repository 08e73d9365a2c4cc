// The demo's Terraform panel in the real program, driven by real input on a virtual X server:
// in the terrain mission's local game F11 opens the editor window with the panel, "Hills" fills
// its preview with a picture of many colours, "Apply" changes the terrain the 3D view shows,
// and F11 closes the window again.
#include "demoWindow.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <set>
#include <thread>

namespace
{
using DemoTerraformDisplayTest = DemoWindowTest;

/// The distinct colours in the rectangle.
size_t colours(const Picture& picture, int left, int top, int right, int bottom)
{
   std::set<int> seen;
   for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++)
      {
         const Rgb p = picture.at(x, y);
         seen.insert((p.r << 16) | (p.g << 8) | p.b);
      }
   return seen.size();
}

/// The share of pixels in the rectangle that differ by more than 24 in a channel.
double changed(const Picture& a, const Picture& b, int left, int top, int right, int bottom)
{
   int count = 0;
   for (int y = top; y < bottom; y++)
      for (int x = left; x < right; x++)
      {
         const Rgb p = a.at(x, y), q = b.at(x, y);
         if (std::abs(p.r - q.r) > 24 || std::abs(p.g - q.g) > 24 || std::abs(p.b - q.b) > 24)
            count++;
      }
   return double(count) / double((right - left) * (bottom - top));
}

// The panel's preview lies at (527, 72) to (783, 328); its buttons in two rows below it.
TEST_F(DemoTerraformDisplayTest, HillsFillThePreviewAndApplyChangesTheTerrainInView)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
   xdo("mousemove --window %1 540 490 click 1");
   ASSERT_TRUE(waitForLog({"Demo mission loaded: terrain", "Player joined as player "})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(2000));
   const Picture before = capture();
   ASSERT_EQ(before.width, 800);

   xdo("key F11");
   ASSERT_TRUE(waitForLog({"World editor open."})) << log();
   xdo("mousemove --window %1 568 356 click 1");
   ASSERT_TRUE(waitForLog({"World editor open.", "Terraform: hills of seed "})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(700));
   const Picture hills = capture();
   ASSERT_EQ(hills.width, 800);
   EXPECT_GT(colours(hills, 560, 100, 750, 300), 20u) << "the preview is not one colour";

   xdo("mousemove --window %1 568 400 click 1");
   ASSERT_TRUE(waitForLog({"Terraform: hills of seed ", "Terraform: applied to the terrain."})) << log();
   xdo("key F11");
   ASSERT_TRUE(waitForLog({"Terraform: applied to the terrain.", "World editor closed."})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(2000));
   const Picture after = capture();
   ASSERT_EQ(after.width, 800);
   // The view left of where the panel was: the ground moved under the player.
   EXPECT_GT(changed(before, after, 0, 100, 500, 580), 0.1);

   xdo("key Escape");
   mProgram.join();
   EXPECT_EQ(mRun.status, 0);
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}
} // namespace
