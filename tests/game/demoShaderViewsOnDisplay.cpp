// The demo's start screen shows the player model in an object view beside the panel, running
// (its picture changes from frame to frame), and B while playing switches the bloom pass. The
// real game/QMV runs in the real program on a virtual X server.
#include "demoWindow.h"

#include <chrono>
#include <gtest/gtest.h>
#include <thread>

namespace
{
/// The object view's rectangle in the 800 x 600 window.
const int ViewLeft = 570, ViewTop = 150, ViewWidth = 200, ViewHeight = 300;

class DemoShaderViewsDisplayTest : public DemoWindowTest
{
};

/// How many pixels of the object view differ from the colour.
int pixelsOtherThan(const Picture& picture, const Rgb& colour)
{
   int count = 0;
   for (int y = ViewTop; y < ViewTop + ViewHeight; y++)
      for (int x = ViewLeft; x < ViewLeft + ViewWidth; x++)
         count += picture.at(x, y) == colour ? 0 : 1;
   return count;
}

/// How many pixels of the object view differ between the two pictures.
int pixelsChanged(const Picture& a, const Picture& b)
{
   int count = 0;
   for (int y = ViewTop; y < ViewTop + ViewHeight; y++)
      for (int x = ViewLeft; x < ViewLeft + ViewWidth; x++)
         count += a.at(x, y) == b.at(x, y) ? 0 : 1;
   return count;
}
} // namespace

TEST_F(DemoShaderViewsDisplayTest, TheStartScreensObjectViewShowsThePlayerRunning)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
   std::this_thread::sleep_for(std::chrono::milliseconds(500));
   const Picture first = capture();
   ASSERT_GE(first.width, ViewLeft + ViewWidth);
   ASSERT_GE(first.height, ViewTop + ViewHeight);
   // The view's corner shows the backdrop; the model covers a good part of the rest.
   const Rgb backdrop = first.at(ViewLeft + 2, ViewTop + 2);
   EXPECT_GT(pixelsOtherThan(first, backdrop), 500);
   // The run cycle moves the legs and the arm: a later frame differs.
   int changed = 0;
   for (int attempt = 0; attempt < 20 && changed == 0; attempt++)
   {
      std::this_thread::sleep_for(std::chrono::milliseconds(150));
      changed = pixelsChanged(first, capture());
   }
   EXPECT_GT(changed, 0);
}

TEST_F(DemoShaderViewsDisplayTest, TheBKeySwitchesTheBloomPass)
{
   ASSERT_TRUE(waitForLog({"Start screen shown"})) << log();
   xdo("mousemove --window %1 400 490 click 1");
   ASSERT_TRUE(waitForLog({"Fly-in over: Player takes the player."})) << log();
   xdo("key b");
   xdo("key b");
   EXPECT_TRUE(waitForLog({"Bloom on.", "Bloom off."})) << log();
}
