// Card profiling: the profile scripts of data/cardProfiles run in a scratch working directory,
// once per card; the exported preferences carry the mark to the next run.
#include "platform/glCapabilities.h"
#include "platform/openGLDevice.h"
#include "platform/platformProcessor.h"
#include "videoTestConsole.h"
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace fs = std::filesystem;

namespace
{
class CardProfileTest : public VideoTest
{
protected:
   void SetUp() override
   {
      VideoTest::SetUp();
      mSavedProcessor = Platform::gProcessorInfo;
      mSavedCaps = gGLCaps;
      gGLCaps = GLCapabilities();
      Platform::gProcessorInfo.mhz = 1000;
      Platform::gProcessorInfo.name = nullptr;
      mOldDir = fs::current_path();
      mDir = fs::temp_directory_path() / ("velmar-cards-" + std::to_string(getpid()));
      fs::create_directories(mDir);
      for (const auto& entry : fs::directory_iterator(std::string(VELMAR_TEST_DATA) + "/cardProfiles"))
         fs::copy_file(entry.path(), mDir / entry.path().filename(), fs::copy_options::overwrite_existing);
      fs::current_path(mDir);
      Con::evaluate("deleteVariables(\"$pref::Video::*\");");
      Con::setBoolVariable("$pref::Video::allowOpenGL", true);
      for (const char* name : {"$CardProfilesRuns", "$OSProfilesRuns", "$SettingsRuns", "$DisableSystemProfiling"})
         Con::setVariable(name, "");
      useModes({{800, 600, 32}, {1024, 768, 32}, {1280, 1024, 32}});
   }

   void TearDown() override
   {
      VideoTest::TearDown();
      fs::current_path(mOldDir);
      fs::remove_all(mDir);
      Platform::gProcessorInfo = mSavedProcessor;
      gGLCaps = mSavedCaps;
   }

   static std::string var(const char* name) { return Con::getVariable(name); }

   void activate()
   {
      Video::destroy();
      Video::installDevices();
      ASSERT_TRUE(Video::setDevice("OpenGL", 1024, 768, 32, false));
   }

   ProcessorInfo mSavedProcessor;
   GLCapabilities mSavedCaps;
   fs::path mOldDir, mDir;
};
} // namespace

TEST_F(CardProfileTest, NewCardRunsTheProfilesOnceAndSetsThePreferences)
{
   activate();
   EXPECT_EQ(var("$CardProfilesRuns"), "1");
   EXPECT_EQ(var("$OSProfilesRuns"), "Intel");
   // The first matching profile has no settings script: 1000 MHz (15) and no capability
   // (25) score 40.
   EXPECT_EQ(var("$SettingsRuns"), "Medium");
   EXPECT_EQ(var("$pref::Video::safeModeOn"), "0");
   EXPECT_EQ(var("$pref::OpenGL::disableEXTCompiledVertexArray"), "1");
   EXPECT_EQ(var("$pref::OpenGL::disableSubImage"), "0");
   EXPECT_EQ(var("$pref::TS::fogTexture"), "1");
   EXPECT_EQ(var("$pref::Video::clipHigh"), "1");
   EXPECT_EQ(var("$pref::Video::deleteContext"), "0");
   EXPECT_EQ(var("$pref::OpenGL::noDrawArraysAlpha"), "1");
   EXPECT_EQ(var("$pref::Video::allowOpenGL"), "1");
   EXPECT_EQ(var("$pref::Video::allowD3D"), "0");
   EXPECT_EQ(var("$pref::Video::preferOpenGL"), "1");
   EXPECT_EQ(var("$pref::Video::profiledVendor"), "Velmar Test Vendor");
   EXPECT_EQ(var("$pref::Video::defaultsRenderer"), "Fake Renderer 1.0");
   EXPECT_EQ(var("$pref::Video::displayDevice"), "OpenGL");
   // Clip high took the 1280x1024 mode out of the list.
   EXPECT_EQ(eval("return getResolutionList(\"OpenGL\");"), "800 600 32\t1024 768 32");

   activate();
   EXPECT_EQ(var("$CardProfilesRuns"), "1");
   EXPECT_EQ(var("$SettingsRuns"), "Medium");
}

TEST_F(CardProfileTest, ExportedPreferencesMarkTheCardAsProfiled)
{
   activate();
   // The exported lines (printed without a file) are the saved preferences of the next run.
   sLines.clear();
   Con::evaluate("export(\"$pref::Video::*\");");
   std::string saved;
   for (const PrintedLine& line : sLines)
      saved += line.text + "\n";
   ASSERT_NE(saved.find("$pref::Video::profiledVendor = \"Velmar Test Vendor\";"), std::string::npos);
   Con::evaluate("deleteVariables(\"$pref::Video::*\");");
   Con::setBoolVariable("$pref::Video::allowOpenGL", true);
   Con::setVariable("$CardProfilesRuns", "");
   Con::setVariable("$SettingsRuns", "");
   Con::evaluate(saved.c_str());
   EXPECT_EQ(var("$pref::Video::profiledVendor"), "Velmar Test Vendor");
   activate();
   EXPECT_EQ(var("$CardProfilesRuns"), "");
   EXPECT_EQ(var("$SettingsRuns"), "");

   // Another card is profiled again.
   backend.renderer = "Other Renderer";
   activate();
   EXPECT_EQ(var("$CardProfilesRuns"), "1");
   EXPECT_EQ(var("$SettingsRuns"), "Never"); // "*" of the vendor matches every renderer
}

TEST_F(CardProfileTest, DisabledProfilingRunsNoScript)
{
   Con::setBoolVariable("$DisableSystemProfiling", true);
   Con::setVariable("$pref::Video::safeModeOn", "keep");
   activate();
   EXPECT_EQ(var("$CardProfilesRuns"), "");
   EXPECT_EQ(var("$SettingsRuns"), "");
   EXPECT_EQ(var("$pref::Video::safeModeOn"), "keep");
}

TEST_F(CardProfileTest, EarlyProfilingOfAFullScreenStartReadsTheCardInAWindow)
{
   // What went wrong, one line each; empty when all is well.
   const auto faults = [] {
      std::string found;
      Video::installDevices();
      if (!Video::setDevice("OpenGL", 1024, 768, 32, true))
         found += "the activation failed\n";
      if (!printed("Setting screen mode to 800x600x32 (w)..."))
         found += "the card was not read in an 800x600 window\n";
      if (var("$CardProfilesRuns") != "1")
         found += "$CardProfilesRuns is \"" + var("$CardProfilesRuns") + "\"\n";
      if (eval("return isFullScreen();") != "1")
         found += "the device did not end in full screen\n";
      // Used up: the next full-screen activation sets the requested mode straight away.
      sLines.clear();
      Video::installDevices();
      if (!Video::setDevice("OpenGL", 1024, 768, 32, true) || printed("Setting screen mode to 800x600x32 (w)..."))
         found += "the step ran a second time\n";
      return found;
   };
   // The step runs on the first full-screen activation of the program only, so the test runs
   // in a fresh copy of this program (this test again, alone), where no other test can have
   // used it up; the copy prints its faults and exits with 1 when there are any.
   const std::string style = GTEST_FLAG_GET(death_test_style);
   GTEST_FLAG_SET(death_test_style, "threadsafe");
   EXPECT_EXIT(
      {
         const std::string found = faults();
         TearDown();
         std::fputs(found.c_str(), stderr);
         std::exit(found.empty() ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
   GTEST_FLAG_SET(death_test_style, style);
}

TEST_F(CardProfileTest, MachineScorePicksTheSettingsScript)
{
   struct Case
   {
      U32 mhz;
      bool multitexture, compiledArrays, s3tc, packedPixels;
      const char* processor;
      const char* settings;
      const char* osFile;
   } cases[] = {
      {300, false, false, false, false, nullptr, "Low", "Intel"},         // 0 + 25
      {500, false, false, false, false, "AMD Athlon", "Low", "AMD"},      // 5 + 25 = 30
      {700, false, false, false, false, nullptr, "Medium", "Intel"},      // 10 + 25
      {1000, true, false, false, false, nullptr, "Medium", "Intel"},      // 15 + 50 = 65
      {1000, true, true, false, false, nullptr, "High", "Intel"},         // 15 + 65
      {399, true, true, true, true, "AMD K6", "High", "AMD"},             // 0 + 75
   };
   for (const Case& c : cases)
   {
      Platform::gProcessorInfo.mhz = c.mhz;
      Platform::gProcessorInfo.name = c.processor;
      gGLCaps.multitexture = c.multitexture;
      gGLCaps.compiledVertexArray = c.compiledArrays;
      gGLCaps.s3tcCompression = c.s3tc;
      gGLCaps.packedPixels = c.packedPixels;
      Con::setVariable("$pref::Video::defaultsVendor", "");
      Con::setVariable("$SettingsRuns", "");
      Con::setVariable("$OSProfilesRuns", "");
      OpenGLDevice::profileCard("Unknown Vendor", "Unknown Renderer");
      EXPECT_EQ(var("$SettingsRuns"), c.settings) << c.mhz;
      EXPECT_EQ(var("$OSProfilesRuns"), c.osFile) << c.mhz;
      // No card profile matched: the defaults.
      EXPECT_EQ(var("$pref::Video::safeModeOn"), "1");
      EXPECT_EQ(var("$pref::Interior::lockArrays"), "1");
      EXPECT_EQ(var("$pref::Video::allowD3D"), "1");
   }
}

TEST_F(CardProfileTest, ChosenProfileNamesItsSettingsScript)
{
   OpenGLDevice::profileCard("Other Vendor Inc.", "Anything");
   EXPECT_EQ(var("$SettingsRuns"), "Other");
   EXPECT_EQ(var("$pref::Video::deleteContext"), "1");
   // The lists are emptied after each run: a second run sees only what the scripts add again.
   OpenGLDevice::profileCard("Other Vendor Inc.", "Anything");
   EXPECT_EQ(var("$CardProfilesRuns"), "2");
}
