// Which display device may run: the allow and prefer preferences redirect a request or drop a
// device for the rest of the run.
#include "videoTestConsole.h"

namespace
{
/// A second device that only records its activation.
class RecordingDevice : public DisplayDevice
{
public:
   explicit RecordingDevice(const char* name) { mDeviceName = name; }
   void initDevice() override {}
   bool activate(U32 width, U32 height, U32 bpp, bool fullScreen) override
   {
      // Keeps the arguments as one string, so a single comparison covers size, depth and screen
      // mode: 1024, 768, 32 and true give "1024 768 32 fs".
      activated = std::to_string(width) + " " + std::to_string(height) + " " + std::to_string(bpp) +
                  (fullScreen ? " fs" : " w");
      Video::setCurrentMode(VideoMode(width, height, bpp));
      return true;
   }
   void shutdown() override { shutdowns++; }
   bool setScreenMode(U32, U32, U32, bool, bool, bool) override { return true; }
   void swapBuffers() override {}
   const char* getDriverInfo() override { return nullptr; }
   bool getGammaCorrection(F32&) override { return false; }
   bool setGammaCorrection(F32) override { return false; }
   bool setVerticalSync(bool) override { return false; }
   std::string activated;
   int shutdowns = 0;
};

// Starts each test with OpenGL and D3D both installed and both forbidden; a test switches on only
// the permissions it needs.
class VideoPermissionTest : public VideoTest
{
protected:
   void SetUp() override
   {
      // Must run first: the base set-up turns allowOpenGL on, and the assignment below has to
      // override it.
      VideoTest::SetUp();
      useModes({{800, 600, 32}, {1024, 768, 32}});
      Video::installDevices();
      d3d = new RecordingDevice("D3D");
      Video::installDevice(d3d);
      // Differs from the 800x600 window the tests ask for, so the activated mode tells whether the
      // preferences or the request supplied it.
      Con::setVariable("$pref::Video::resolution", "1024 768 32");
      Con::setBoolVariable("$pref::Video::fullScreen", true);
      Con::setBoolVariable("$pref::Video::allowOpenGL", false);
      Con::setBoolVariable("$pref::Video::allowD3D", false);
      Con::setBoolVariable("$pref::Video::preferOpenGL", false);
      Con::setBoolVariable("$pref::Video::appliedPref", false);
   }
   RecordingDevice* d3d = nullptr;
};
} // namespace

// D3D takes over even though allowD3D is false too, and the 800x600 window asked for gives way to
// the preferred 1024x768 full screen.
TEST_F(VideoPermissionTest, ForbiddenOpenGLBecomesD3DAtThePreferenceMode)
{
   EXPECT_EQ(eval("return setDisplayDevice(\"OpenGL\", 800, 600, 32, false);"), "1");
   EXPECT_EQ(Video::getCurrentDevice(), d3d);
   EXPECT_EQ(d3d->activated, "1024 768 32 fs");
   EXPECT_TRUE(printed("Activating the D3D display device..."));
   EXPECT_EQ(eval("return getDisplayDeviceList();"), "D3D"); // the D3D request dropped OpenGL
}

TEST_F(VideoPermissionTest, RequestForAnotherDeviceDropsTheForbiddenOne)
{
   EXPECT_EQ(eval("return setDisplayDevice(\"D3D\");"), "1");
   EXPECT_EQ(eval("return getDisplayDeviceList();"), "D3D");
   EXPECT_EQ(eval("return setDisplayDevice(\"OpenGL\");"), "0");
   EXPECT_TRUE(printed("\"OpenGL\" display device not found!"));
}

// With both devices allowed and preferOpenGL still false, the first request for OpenGL lands on
// D3D and sets appliedPref, which lets the second one through.
TEST_F(VideoPermissionTest, D3DAllowedButNotPreferredIsAppliedOnce)
{
   Con::setBoolVariable("$pref::Video::allowOpenGL", true);
   Con::setBoolVariable("$pref::Video::allowD3D", true);
   // True here means that a device was activated, not that it is the one named.
   EXPECT_TRUE(Video::setDevice("OpenGL", 800, 600, 32, false));
   EXPECT_EQ(Video::getCurrentDevice(), d3d);
   EXPECT_TRUE(Con::getBoolVariable("$pref::Video::appliedPref"));
   // Applied once: the next request for OpenGL goes through, shutting D3D down.
   EXPECT_TRUE(Video::setDevice("OpenGL", 800, 600, 32, false));
   EXPECT_EQ(Video::getCurrentDevice()->mDeviceName, std::string("OpenGL"));
   EXPECT_EQ(d3d->shutdowns, 1);
   EXPECT_TRUE(printed("Deactivating the previous display device..."));
}

// OpenGL is still forbidden here, but with no D3D to turn to it runs anyway, at the requested
// 800x600 rather than the preferred 1024x768.
TEST_F(VideoPermissionTest, RedirectToAMissingDeviceIsSkipped)
{
   Video::destroy();
   Video::installDevices(); // OpenGL alone
   EXPECT_TRUE(Video::setDevice("OpenGL", 800, 600, 32, false));
   EXPECT_EQ(eval("return getRes();"), "800 600 32");
}
