// The video layer on the window system under Xvfb (one 1280x1024 mode at 24 bits, which counts
// as 32) with the software rasteriser: detection, the first device choice, modes within the
// single display mode, a cleared frame read back from the back buffer, and a fill as the X
// server shows it through the gamma ramp.
#include "../printedLines.h"
#include "../windowCapture.h"
#include "console/console.h"
#include "core/stringTable.h"
#include "platform/glApi.h"
#include "platform/platform.h"
#include "platform/platformVideo.h"
#include "platform/platformWindow.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace
{
std::string eval(const char* text) { return Con::evaluate(text); }

class VideoDisplayTest : public ::testing::Test, protected PrintedLines
{
protected:
   static void SetUpTestSuite()
   {
      StringTableImpl::create();
      Con::init();
      start();
      Con::setVariable("$pref::Video::resolution", "800 600 32");
      Con::setBoolVariable("$pref::Video::fullScreen", false);
      Con::setBoolVariable("$pref::Video::allowOpenGL", true);
      Con::setBoolVariable("$DisableSystemProfiling", true);
      // What the process shell's video start-up does when the canvas is made.
      sStarted = Platform::initVideo(Point2I(800, 600), "video test");
      Video::installDevices();
      sStarted = Video::chooseFirstDevice() && sStarted;
   }

   static void TearDownTestSuite()
   {
      Video::destroy();
      Platform::shutdown();
      stop();
   }

   static inline bool sStarted = false;
};
} // namespace

TEST_F(VideoDisplayTest, StartingTheVideoLayerReportsTheDriver)
{
   ASSERT_TRUE(sStarted);
   EXPECT_TRUE(printed("   Accelerated OpenGL display device detected."));
   EXPECT_TRUE(printed("   Accelerated D3D device not detected."));
   EXPECT_TRUE(printed("   Voodoo 2 display device not detected."));
   EXPECT_TRUE(printed("Activating the OpenGL display device..."));
   EXPECT_TRUE(Platform::hasWindow());
   EXPECT_TRUE(printed("Setting screen mode to 800x600x32 (w)..."));
   EXPECT_TRUE(printed("OpenGL driver information:"));
   EXPECT_TRUE(printedPrefix("  Vendor: Mesa"));
   EXPECT_TRUE(printedPrefix("  Renderer: llvmpipe"));
   EXPECT_TRUE(printedPrefix("  Version: "));
   EXPECT_TRUE(printed("OpenGL Init: Enabled Extensions"));
   EXPECT_TRUE(printed("OpenGL Init: Disabled Extensions"));
   EXPECT_TRUE(printedPrefix("  ARB_multitexture"));
   EXPECT_EQ(std::string(Con::getVariable("$TextureCompressionSupported")), "1");
   EXPECT_NE(std::string(Con::getVariable("$SwapIntervalSupported")), "");
   EXPECT_EQ(eval("return getDesktopResolution();"), "1280 1024 32");
   EXPECT_EQ(eval("return getResolutionList(\"OpenGL\");"), "1280 1024 32");
   EXPECT_EQ(eval("return getRes();"), "800 600 32");
   const std::string info = eval("return getVideoDriverInfo();");
   EXPECT_EQ(info.compare(0, 4, "Mesa"), 0);
   EXPECT_NE(info.find("\tllvmpipe"), std::string::npos);
}

TEST_F(VideoDisplayTest, SetResWorksWithinTheOneDisplayMode)
{
   ASSERT_TRUE(sStarted);
   EXPECT_EQ(eval("return setRes(1024, 768);"), "1");
   EXPECT_EQ(eval("return getRes();"), "1024 768 32");
   // A window takes the desktop depth; 24 is not a depth setRes passes on.
   EXPECT_EQ(eval("return setRes(900, 700, 16);"), "1");
   EXPECT_EQ(eval("return getRes();"), "900 700 32");
   // The desktop size does not fit a window: the listed mode (the only one) is taken.
   EXPECT_EQ(eval("return setRes(1280, 1024, 24);"), "1");
   EXPECT_TRUE(printed("OpenGLDevice::setScreenMode -- can't switch to resolution larger than desktop in windowed mode!"));
   EXPECT_EQ(eval("return getRes();"), "1280 1024 32");
   EXPECT_EQ(eval("return setRes(640, 480);"), "0");
   EXPECT_EQ(eval("return getRes();"), "1280 1024 32");
   EXPECT_EQ(eval("return setRes(800, 600);"), "1");
}

TEST_F(VideoDisplayTest, ClearedFrameReadsBackTheClearColour)
{
   ASSERT_TRUE(sStarted);
   const VideoMode mode = Video::getResolution();
   glViewport(0, 0, GLsizei(mode.w), GLsizei(mode.h));
   glClearColor(0.0f, 128.0f / 255.0f, 1.0f, 1.0f);
   glClear(GL_COLOR_BUFFER_BIT);
   // Read the back buffer before the swap.
   std::vector<U8> pixels(size_t(mode.w) * mode.h * 3);
   glReadBuffer(GL_BACK);
   glReadPixels(0, 0, GLsizei(mode.w), GLsizei(mode.h), GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
   for (size_t at : {size_t(0), pixels.size() / 2 - pixels.size() / 2 % 3, pixels.size() - 3})
   {
      EXPECT_EQ(pixels[at], 0);
      EXPECT_EQ(pixels[at + 1], 128);
      EXPECT_EQ(pixels[at + 2], 255);
   }
   Video::swapBuffers();
}

TEST_F(VideoDisplayTest, AFillReachesTheScreenUnchangedUntilAGammaOffsetChangesIt)
{
   ASSERT_TRUE(sStarted);
   // The window system applies a window's ramp while the window has the keyboard focus; the X
   // server then shows what a screen would: the ramp read at activation must come back exactly.
   ASSERT_EQ(std::system("xdotool search --sync --name '^video test$' windowfocus --sync"), 0);
   for (int i = 0; i < 10; i++)
   {
      Platform::process();
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
   }
   const std::string file = "/tmp/velmarGamma" + std::to_string(::getpid()) + ".ppm";
   const auto shown = [&file] {
      glClearColor(30.0f / 255.0f, 60.0f / 255.0f, 128.0f / 255.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      Video::swapBuffers();
      glFinish();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      const Picture picture = captureWindow("search --name '^video test$'", file);
      std::remove(file.c_str());
      return picture.width > 0 ? picture.at(picture.width / 2, picture.height / 2) : Rgb{-1, -1, -1};
   };
   const Rgb fill{30, 60, 128};
   const Rgb before = shown();
   EXPECT_TRUE(before == fill) << before.r << " " << before.g << " " << before.b;
   eval("videoSetGammaCorrection(0.25);");
   const Rgb darker = shown();
   EXPECT_LT(darker.g, fill.g) << darker.r << " " << darker.g << " " << darker.b;
   eval("videoSetGammaCorrection(0.5);");
   const Rgb after = shown();
   EXPECT_TRUE(after == fill) << after.r << " " << after.g << " " << after.b;
}
