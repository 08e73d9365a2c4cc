// The demo mod's start screen as the program shows it: the real game/QMV/main.cs runs in the
// real program on a virtual X server, the window is captured from the X server once the test
// scene's ghosts have arrived, and the 3D view below the panel must show the test boxes' front
// faces in their colours. The start screen's button still answers a click over the view, and
// Escape still quits.
#include "programRun.h"
#include <chrono>
#include <cstdio>
#include <gtest/gtest.h>
#include <thread>

namespace
{
struct Rgb
{
   int r, g, b;
};

/// A binary PPM picture (P6, 8 bits per channel) as rows of pixels; empty when unreadable.
struct Picture
{
   int width = 0, height = 0;
   std::vector<unsigned char> rgb;

   Rgb at(int x, int y) const
   {
      const size_t i = (size_t(y) * size_t(width) + size_t(x)) * 3;
      return {rgb[i], rgb[i + 1], rgb[i + 2]};
   }
};

Picture readPpm(const std::string& path)
{
   Picture picture;
   std::ifstream in(path, std::ios::binary);
   std::string magic;
   int maxValue = 0;
   in >> magic >> picture.width >> picture.height >> maxValue;
   in.get();
   if (!in || magic != "P6" || maxValue != 255 || picture.width <= 0 || picture.height <= 0)
      return {};
   picture.rgb.resize(size_t(picture.width) * size_t(picture.height) * 3);
   in.read(reinterpret_cast<char*>(picture.rgb.data()), std::streamsize(picture.rgb.size()));
   return in ? picture : Picture{};
}

std::string readText(const std::string& path)
{
   std::stringstream text;
   text << std::ifstream(path).rdbuf();
   return text.str();
}

class DemoViewDisplayTest : public ::testing::Test
{
protected:
   static inline const char* const Window = "xdotool search --sync --name '^Velmar$'";

   void SetUp() override
   {
      char pattern[] = "/tmp/velmarDemoViewXXXXXX";
      mDir = mkdtemp(pattern);
      const std::string demo = readText(VELMAR_DEMO_MOD);
      ASSERT_FALSE(demo.empty());
      mProgram = std::thread([this, demo] { mRun = runProgram({{"QMV/main.cs", demo}}, {}, "", mDir, "timeout 60"); });
   }

   void TearDown() override
   {
      if (mProgram.joinable())
      {
         std::system((std::string(Window) + " key Escape > /dev/null 2>&1").c_str());
         mProgram.join();
      }
      std::system(("rm -rf '" + mDir + "'").c_str());
   }

   /// Waits up to 30 s for the log to hold the texts in order.
   bool waitForLog(const std::vector<std::string>& texts)
   {
      for (int i = 0; i < 300; i++)
      {
         if (containsInOrder(readText(mDir + "/console.log"), texts))
            return true;
         std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      return false;
   }

   /// The window's content as the X server holds it.
   Picture capture()
   {
      const std::string file = mDir + "/window.ppm";
      const std::string command =
         "import -depth 8 -window \"$(" + std::string(Window) + " | head -n 1)\" '" + file + "'";
      EXPECT_EQ(std::system(command.c_str()), 0) << command;
      return readPpm(file);
   }

   /// Runs an xdotool command on the window (its words after the focus).
   void xdo(const std::string& words)
   {
      const std::string command = std::string(Window) + " windowfocus --sync " + words;
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
   }

   std::string mDir;
   std::thread mProgram;
   ProgramRun mRun;
};

/// Pixels in the rows from top down whose colour is within 2 of the given one.
int countColour(const Picture& picture, int top, Rgb colour)
{
   int count = 0;
   for (int y = top; y < picture.height; y++)
      for (int x = 0; x < picture.width; x++)
      {
         const Rgb p = picture.at(x, y);
         if (std::abs(p.r - colour.r) <= 2 && std::abs(p.g - colour.g) <= 2 && std::abs(p.b - colour.b) <= 2)
            count++;
      }
   return count;
}
} // namespace

TEST_F(DemoViewDisplayTest, TheStartScreenShowsTheTestSceneInItsThreeDView)
{
   ASSERT_TRUE(waitForLog({"Start screen shown", "Test scene shown: 3 shapes", "The server gave us shape"}))
      << readText(mDir + "/console.log");

   // The view lies below the 20-pixel menu bar. The boxes' front faces are 80% of their colours:
   // red (220, 40, 40), green (40, 200, 60) and blue (50, 90, 230). The ghosts reach the
   // client's scene within a few frames of the control object; a slow machine gets 5 s.
   const int viewTop = 20;
   const Rgb red = {176, 32, 32};
   Picture picture;
   for (int i = 0; i < 20; i++)
   {
      picture = capture();
      if (picture.width > 0 && countColour(picture, viewTop, red) > 100)
         break;
      std::this_thread::sleep_for(std::chrono::milliseconds(250));
   }
   ASSERT_EQ(picture.width, 800);
   ASSERT_EQ(picture.height, 600);
   EXPECT_GT(countColour(picture, viewTop, red), 100);
   EXPECT_GT(countColour(picture, viewTop, {32, 160, 48}), 100);
   EXPECT_GT(countColour(picture, viewTop, {40, 72, 184}), 100);
   // The backdrop shows between them.
   EXPECT_GT(countColour(picture, viewTop, {32, 48, 72}), 10000);

   // The button on the panel over the view still answers a click.
   xdo("mousemove --window %1 400 250 click 1");
   EXPECT_TRUE(waitForLog({"Hello from the start screen."}));

   xdo("key Escape");
   mProgram.join();
   EXPECT_EQ(mRun.status, 0);
   EXPECT_TRUE(containsInOrder(mRun.log, {"Goodbye."})) << mRun.log;
   // Every function the engine calls into the mod on the way (the video layer's resetCanvas
   // among them) is defined.
   EXPECT_EQ(mRun.log.find("Unable to find function"), std::string::npos) << mRun.log;
}
