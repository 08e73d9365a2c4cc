// The video layer and the OpenGL device's mode choice on the fake display back end.
#include "platform/openGLDevice.h"
#include "videoTestConsole.h"
#include <cmath>
#include <functional>

namespace
{
// Six modes survive the listing: 640x480 is too small, 24 bits is not an accepted depth, and the
// second 1024x768x32 is a repeat. The order matters, as the list keeps it: the stepping tests
// count on the 16-bit mode being last.
const std::vector<VideoMode> StandardModes = {
   {640, 480, 32},  {800, 600, 32},   {1024, 768, 32},  {1152, 864, 32},
   {1280, 720, 32}, {1280, 1024, 32}, {1024, 768, 16},  {1024, 768, 32}, // repeated: listed once
   {800, 600, 24},
};

// The current mode as the scripts see it: width, height and depth parted by blanks.
std::string res() { return Con::evaluate("return getRes();"); }
} // namespace

TEST_F(VideoTest, DetectionInstallsTheOpenGLDeviceWithItsModes)
{
   useModes(StandardModes);
   Video::installDevices();
   EXPECT_TRUE(printed("   Accelerated OpenGL display device detected."));
   EXPECT_TRUE(printed("   Accelerated D3D device not detected."));
   EXPECT_TRUE(printed("   Voodoo 2 display device not detected."));
   EXPECT_EQ(eval("return getDisplayDeviceList();"), "OpenGL");
   // Below 720x480 and depths other than 16 and 32 are not listed; repeats are listed once.
   EXPECT_EQ(eval("return getResolutionList(\"OpenGL\");"),
             "800 600 32\t1024 768 32\t1152 864 32\t1280 720 32\t1280 1024 32\t1024 768 16");
   // Asking for a device that is not installed gives an empty list and a console line, not a
   // failure of the script.
   EXPECT_EQ(eval("return getResolutionList(\"D3D\");"), "");
   EXPECT_TRUE(printed("\"D3D\" display device not found!"));
   EXPECT_EQ(eval("return isDeviceFullScreenOnly(\"OpenGL\");"), "0");
}

TEST_F(VideoTest, NoContextMeansNoDevice)
{
   // Without an accelerated context the OpenGL device is not detected, so the device list stays
   // empty and each later request has nothing to act on.
   backend.accelerated = false;
   Video::installDevices();
   EXPECT_TRUE(printed("   Accelerated OpenGL display device not detected."));
   EXPECT_EQ(eval("return getDisplayDeviceList();"), "");
   EXPECT_FALSE(Video::chooseFirstDevice());
   EXPECT_EQ(eval("return setRes(1024, 768);"), "0");
   EXPECT_EQ(eval("return getVideoDriverInfo();"), "");
}

TEST_F(VideoTest, FirstChoiceTakesThePreferenceMode)
{
   useModes(StandardModes);
   // The preference is written here with an x between width and height, while getRes() answers
   // with blanks.
   Con::setVariable("$pref::Video::resolution", "1024x768 32");
   // The preferred device is not installed, so the choice falls back to OpenGL, and the preference
   // is rewritten to the device that was really taken.
   Con::setVariable("$pref::Video::displayDevice", "D3D");
   Video::installDevices();
   ASSERT_TRUE(Video::chooseFirstDevice());
   EXPECT_TRUE(printed("\"D3D\" display device not found!"));
   EXPECT_TRUE(printed("Activating the OpenGL display device..."));
   EXPECT_EQ(res(), "1024 768 32");
   EXPECT_EQ(Con::getVariable("$pref::Video::displayDevice"), std::string("OpenGL"));
   EXPECT_EQ(eval("return isFullScreen();"), "0");
   EXPECT_TRUE(printed("OpenGL driver information:"));
   EXPECT_TRUE(printed("  Vendor: Velmar Test Vendor"));
   // The fields are parted by tabs; the last one is empty here, which leaves the tab at the end.
   EXPECT_EQ(eval("return getVideoDriverInfo();"), "Velmar Test Vendor\tFake Renderer 1.0\t1.1 Fake\t");
   EXPECT_EQ(backend.swapInterval, 1); // vertical sync on unless disabled
}

TEST_F(VideoTest, WindowedRequestOfDesktopSizeTakesTheLastSmallerMode)
{
   // 1152x864 stands before 1024x768 on purpose: a search for the largest fitting mode would take
   // the former, the last match in list order is the latter.
   useModes({{800, 600, 32}, {1152, 864, 32}, {1024, 768, 32}, {1280, 1024, 32}});
   startWindowed(800, 600);
   // The desktop is 1280x1024, so a window of exactly that size already counts as too large. The
   // request still succeeds, with a smaller mode.
   EXPECT_TRUE(Video::setScreenMode(1280, 1024, 32, false));
   EXPECT_TRUE(printed("OpenGLDevice::setScreenMode -- can't switch to resolution larger than desktop in windowed mode!"));
   // The last listed mode smaller both ways, not the largest one; centred on the desktop.
   EXPECT_EQ(res(), "1024 768 32");
   // The position centres the window: (1280 - 1024) / 2 = 128 and (1024 - 768) / 2 = 128.
   EXPECT_NE(std::find(backend.calls.begin(), backend.calls.end(), "move 128,128 1024x768"), backend.calls.end());
   // The preference records the mode that was set, not the one that was asked for.
   EXPECT_EQ(Con::getVariable("$pref::Video::resolution"), std::string("1024 768 32"));
}

TEST_F(VideoTest, FullScreenTakesTheClosestListedMode)
{
   useModes({{1024, 768, 32}, {800, 600, 32}});
   startWindowed(800, 600);
   // 1000x700 is not listed. Full screen can only use a listed mode, and the distance is the sum
   // of the width and height differences, 92 for 1024x768 and 300 for 800x600.
   EXPECT_TRUE(Video::setScreenMode(1000, 700, 32, true));
   EXPECT_EQ(res(), "1024 768 32"); // 24 + 68 against 200 + 100
   EXPECT_TRUE(printed("Setting screen mode to 1024x768x32 (fs)..."));
   EXPECT_TRUE(printed("Changing the display settings to 1024x768x32..."));
   EXPECT_TRUE(backend.displayChanged);
   EXPECT_EQ(eval("return isFullScreen();"), "1");
   EXPECT_EQ(Con::getBoolVariable("$pref::Video::fullScreen"), true);
}

TEST_F(VideoTest, SmallModesAndRepeatsAreRefusedOrIgnored)
{
   useModes(StandardModes);
   startWindowed(1024, 768);
   // The size is refused although the display back end offers that very mode.
   EXPECT_FALSE(Video::setScreenMode(640, 480, 32, false));
   EXPECT_TRUE(printed("OpenGLDevice::setScreenMode -- can't go smaller than 720x480!"));
   // Emptying the record first lets the next check show that repeating the current mode answers
   // true without printing a line, so nothing was rebuilt.
   sLines.clear();
   EXPECT_TRUE(Video::setScreenMode(1024, 768, 32, false));
   EXPECT_TRUE(sLines.empty());
}

TEST_F(VideoTest, SetResKeepsTheDepthUnlessSixteenOrThirtyTwo)
{
   useModes(StandardModes);
   startWindowed(800, 600);
   // 24 is neither 16 nor 32, so the current depth of 32 stays while the size changes.
   EXPECT_EQ(eval("return setRes(1024, 768, 24);"), "1");
   EXPECT_EQ(res(), "1024 768 32");
   // A window always takes the desktop depth.
   EXPECT_EQ(eval("return setRes(1152, 864, 16);"), "1");
   EXPECT_EQ(res(), "1152 864 32");
   // In a window the depth belongs to the desktop, so there is nothing to switch and the call
   // answers 0.
   EXPECT_EQ(eval("return switchBitDepth();"), "0");
   EXPECT_TRUE(printed("Can only switch bit depth in full-screen mode!"));
}

TEST_F(VideoTest, SwitchBitDepthInFullScreenRebuildsTheWindow)
{
   useModes(StandardModes);
   startWindowed(1024, 768);
   ASSERT_TRUE(Video::setScreenMode(1024, 768, 32, true));
   // The count is taken after the change to full screen, so the one window added below belongs to
   // the depth switch alone.
   const U32 windows = backend.windowsCreated;
   EXPECT_EQ(eval("return switchBitDepth();"), "1");
   EXPECT_EQ(res(), "1024 768 16");
   EXPECT_EQ(backend.windowsCreated, windows + 1);
   EXPECT_TRUE(printed("Killing the texture manager..."));
   EXPECT_TRUE(printed("Resurrecting the texture manager..."));
}

TEST_F(VideoTest, ResolutionListClippingIsPermanent)
{
   useModes(StandardModes);
   startWindowed(800, 600);
   // This preference drops both 1280 wide modes and keeps 1152x864.
   Con::setBoolVariable("$pref::Video::clipHigh", true);
   EXPECT_EQ(eval("return getResolutionList(\"OpenGL\");"),
             "800 600 32\t1024 768 32\t1152 864 32\t1024 768 16");
   // Switching the preference off brings nothing back, since the listing removed the modes from
   // the device's own list. The 16-bit filter then works on the four that are left.
   Con::setBoolVariable("$pref::Video::clipHigh", false);
   Con::setBoolVariable("$pref::Video::only16", true);
   EXPECT_EQ(eval("return getResolutionList(\"OpenGL\");"), "1024 768 16");
   Con::setBoolVariable("$pref::Video::only16", false);
   // With both preferences off the list still holds the single mode that passed both filters.
   EXPECT_EQ(eval("return getResolutionList(\"OpenGL\");"), "1024 768 16");
}

TEST_F(VideoTest, PrevAndNextResolutionStepThroughTheListInItsOrder)
{
   useModes(StandardModes);
   startWindowed(1024, 768);
   // The steps below use full screen at 1280x720, whose neighbour 1280x1024 has the same width. As
   // the height only has to differ, the two modes lead to each other in either direction.
   ASSERT_TRUE(Video::setScreenMode(1280, 720, 32, true));
   // Down from the end: 1280x1024 is not wider and of another height.
   EXPECT_EQ(eval("return prevResolution();"), "1");
   EXPECT_EQ(res(), "1280 1024 32");
   // Up from the start: 1280x720 is the first at least as wide with another height.
   EXPECT_EQ(eval("return nextResolution();"), "1");
   EXPECT_EQ(res(), "1280 720 32");
   EXPECT_EQ(eval("return prevResolution();"), "1");
   EXPECT_EQ(res(), "1280 1024 32");
   // From the 16-bit mode nothing else of that depth exists: the picked end is of another depth.
   ASSERT_TRUE(Video::setResolution(1024, 768, 16));
   // The search upwards runs out at the last entry, which is the current 16-bit mode itself, so
   // the call succeeds and changes nothing. Downwards it runs out at 800x600x32, and the other
   // depth makes it answer 0.
   EXPECT_EQ(eval("return nextResolution();"), "1");
   EXPECT_EQ(res(), "1024 768 16");
   EXPECT_EQ(eval("return prevResolution();"), "0");
}

TEST_F(VideoTest, ToggleFullScreenTakesTheClosestModeAndKeepsItBack)
{
   useModes(StandardModes);
   // A window may have a size that no listed mode has.
   startWindowed(1000, 700);
   EXPECT_EQ(res(), "1000 700 32");
   EXPECT_EQ(eval("return toggleFullScreen();"), "1");
   EXPECT_EQ(res(), "1024 768 32");
   EXPECT_EQ(eval("return isFullScreen();"), "1");
   // Going back to a window keeps the full-screen size; the earlier 1000x700 is not remembered.
   EXPECT_EQ(eval("return toggleFullScreen();"), "1");
   EXPECT_EQ(res(), "1024 768 32");
   EXPECT_EQ(eval("return isFullScreen();"), "0");
   // Leaving full screen must also give the desktop its own display mode back.
   EXPECT_FALSE(backend.displayChanged);
   EXPECT_TRUE(printed("Changing the window style..."));
}

TEST_F(VideoTest, GammaOffsetIsAppliedToTheBaseGamma)
{
   // The base gamma is read once per program, from the first device that reports it; every
   // activation sets base plus offset.
   useModes(StandardModes);
   // A ramp that is not the identity gives a base other than 1, so a result that ignored the base
   // would show.
   backend.setRampGamma(1.2);
   startWindowed(1024, 768);
   F32 base = 0, gamma = 0;
   ASSERT_TRUE(Video::getGammaCorrection(base));
   // The offset is 0.5 minus the argument: 0.25 gives +0.25, the clamped 1 gives -0.5, and 0.5
   // gives 0, the bare base gamma.
   eval("videoSetGammaCorrection(0.25);");
   ASSERT_TRUE(Video::getGammaCorrection(gamma));
   EXPECT_NEAR(gamma, base + 0.25, 0.01);
   eval("videoSetGammaCorrection(7);"); // clamped to 1
   ASSERT_TRUE(Video::getGammaCorrection(gamma));
   EXPECT_NEAR(gamma, base - 0.5, 0.01);
   // The offset outlives a device switch.
   Video::destroy();
   // The new activation applies the stored offset with no further script call.
   startWindowed(1024, 768);
   ASSERT_TRUE(Video::getGammaCorrection(gamma));
   EXPECT_NEAR(gamma, base - 0.5, 0.01);
   eval("videoSetGammaCorrection(0.5);");
   ASSERT_TRUE(Video::getGammaCorrection(gamma));
   EXPECT_NEAR(gamma, base, 0.01);
}

TEST_F(VideoTest, ActivationGivesTheRampReadBackUnchangedAndAnOffsetStillChangesIt)
{
   // The window system's identity ramp (entry i is 257 i) reads as exactly 1; a desktop's own
   // ramp of another shape has an exponent the power law only approximates.
   const struct
   {
      const char* name;
      std::function<U16(int)> entry;
      bool readsAsOne;
   } ramps[] = {
      {"identity", [](int i) { return U16(i * 257); }, true},
      {"desktop", [](int i) { return U16(std::pow(i / 255.0, 1.3) * 65535.0 + 0.5); }, false},
   };
   useModes(StandardModes);
   for (const auto& ramp : ramps)
   {
      SCOPED_TRACE(ramp.name);
      Video::init();
      // The ramp holds three runs of 256 entries, and i % 256 gives each the same curve. The
      // identity ends at 255 * 257 = 65535.
      for (int i = 0; i < 768; i++)
         backend.ramp[i] = ramp.entry(i % 256);
      // Copied before the activation, as the device may write to the ramp from then on.
      const std::vector<U16> read(backend.ramp, backend.ramp + 768);
      startWindowed(1024, 768);
      // The match is exact for the desktop ramp too. A ramp computed anew from its approximate
      // exponent would differ in some entries.
      EXPECT_EQ(std::vector<U16>(backend.ramp, backend.ramp + 768), read);
      F32 base = 0;
      ASSERT_TRUE(Video::getGammaCorrection(base));
      if (ramp.readsAsOne)
      {
         EXPECT_EQ(base, 1.0f);
      }
      // An argument of 0.25 is an offset of +0.25, which has to change the ramp even when the
      // activation left it alone.
      eval("videoSetGammaCorrection(0.25);");
      EXPECT_NE(std::vector<U16>(backend.ramp, backend.ramp + 768), read);
      // With the offset back at 0 the ramp that was read returns entry for entry, not a power-law
      // curve close to it.
      eval("videoSetGammaCorrection(0.5);");
      EXPECT_EQ(std::vector<U16>(backend.ramp, backend.ramp + 768), read);
   }
}

TEST_F(VideoTest, GammaSetWithoutADeviceWaitsForTheNextActivation)
{
   useModes(StandardModes);
   startWindowed(1024, 768);
   F32 base = 0, gamma = 0;
   ASSERT_TRUE(Video::getGammaCorrection(base)); // the base gamma is known from here on
   Video::destroy();
   eval("videoSetGammaCorrection(0.25);"); // no device to apply it to: only stored
   // This activation picks up the stored offset: 0.5 - 0.25 = 0.25 above the base measured
   // earlier.
   startWindowed(1024, 768);
   ASSERT_TRUE(Video::getGammaCorrection(gamma));
   EXPECT_NEAR(gamma, base + 0.25, 0.01);
}

TEST_F(VideoTest, FullScreenDeviceGoesDownWhileInactive)
{
   useModes(StandardModes);
   startWindowed(1024, 768);
   // Full screen is needed for this test, as the display settings must differ from the desktop's
   // for the restore to be seen.
   ASSERT_TRUE(Video::setScreenMode(1024, 768, 32, true));
   // Losing the focus takes down the context and restores the desktop mode; minimizing the window
   // comes last.
   Video::deactivate();
   EXPECT_TRUE(printed("Shutting down the OpenGL display device..."));
   EXPECT_TRUE(printed("Restoring the desktop display settings (1280x1024x32)..."));
   EXPECT_FALSE(backend.context);
   EXPECT_EQ(backend.calls.back(), "minimize");
   // Coming back rebuilds the context and changes the display again, to the same full-screen mode
   // as before.
   Video::reactivate();
   EXPECT_TRUE(backend.context);
   EXPECT_TRUE(backend.displayChanged);
   EXPECT_EQ(res(), "1024 768 32");
}
